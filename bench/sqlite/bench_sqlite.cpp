// The sqlite3 module's paths a game uses, each against an anchor that does the same work through
// SQLite's C API from C, on its own memory database with the same table, timed in turn in one loop
// (TimedPair). Counters: rows_per_s (ours) and vs_c_api, our time over the anchor's (above 1 is the
// module's price).
// - Inserts: stmt:bind_values(i, name, i * 0.5) / step() / reset() for kRows rows in one transaction.
//   Anchor: sqlite3_bind_double, sqlite3_bind_text (a copy, as the module makes), bind_double, step,
//   reset, the same values in the same transaction; both sides then empty their table with one DELETE.
// - nrows, rows, urows: for r in db:nrows(sql) (one table per row keyed by column name), db:rows (one
//   array per row), db:urows (the row's values). Anchor: prepare, step, and per row the same Lua values
//   (number, string, number) in a new table filled by column name, a new array, or on the stack,
//   dropped as the loop drops them; finalize.
// - get_values: stmt:step() and stmt:get_values() per row of a prepared statement, then finalize.
//   Anchor: as for rows.
// - exec: db:exec(sql, fn) with fn returning 0. Anchor: sqlite3_exec with a C callback that does what
//   the module must: one values table and one names table for the call, the row's texts set into
//   values, the same Lua function called protected with (nil, ncols, values, names) and its answer read.
//   The texts handed over are kept alive throughout, so that neither side makes them for the other.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sqlite3.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "BenchLua.h"
#include "BenchTiming.h"
#include "lua_sqlite3.h"

namespace {

constexpr int kRows = 1000;

// What a read loop makes of each row.
enum class Shape { Named, Array, Values };

const char* const kSchema = "CREATE TABLE t(a INTEGER, b TEXT, c REAL)";
const char* const kSelect = "SELECT a, b, c FROM t";

std::string nameOf(int i) {
    return "player" + std::to_string(i * 7919 % 100000);
}

// The Lua side: the module over its own memory database, the names as a Lua array, and the loops.
const char* const kLuaSetUp = R"lua(
    db = sqlite3.open_memory()
    assert(db:exec("CREATE TABLE t(a INTEGER, b TEXT, c REAL)") == 0)
    insert = db:prepare("INSERT INTO t VALUES (?, ?, ?)")
    function insertRows(n)
        db:exec("BEGIN")
        for i = 1, n do
            insert:bind_values(i, names[i], i * 0.5)
            insert:step()
            insert:reset()
        end
        db:exec("COMMIT")
    end
    function clear() db:exec("DELETE FROM t") end
    function readNamed(sql)
        local n = 0
        for r in db:nrows(sql) do n = n + 1 end
        return n
    end
    function readArrays(sql)
        local n = 0
        for r in db:rows(sql) do n = n + 1 end
        return n
    end
    function readValues(sql)
        local n = 0
        for a, b, c in db:urows(sql) do n = n + 1 end
        return n
    end
    function readGetValues(sql)
        local stmt = db:prepare(sql)
        local n = 0
        while stmt:step() == 100 do
            local r = stmt:get_values()
            n = n + 1
        end
        stmt:finalize()
        return n
    end
    rowCount = 0
    function onRow(udata, ncols, values, names)
        rowCount = rowCount + 1
        return 0
    end
    function execRows(sql)
        rowCount = 0
        assert(db:exec(sql, onRow) == 0)
        return rowCount
    end
    -- Keeps every text that exec hands over alive, as names keeps the names: whichever side runs
    -- first in a pair would otherwise make them and the other find them made.
    function keepExecTexts(sql)
        kept = {}
        db:exec(sql, function(_, ncols, values)
            for i = 1, ncols do kept[#kept + 1] = values[i] end
            return 0
        end)
        return #kept
    end
)lua";

class Bench {
  public:
    Bench() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luaopen_lsqlite3(L);
        lua_settop(L, 0);
        lua_createtable(L, kRows, 0);
        for (int i = 1; i <= kRows; ++i) {
            names.push_back(nameOf(i));
            lua_pushstring(L, names.back().c_str());
            lua_rawseti(L, -2, i);
        }
        lua_setglobal(L, "names");
        RunBenchScript(L, kLuaSetUp);
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
    }
    ~Bench() {
        sqlite3_finalize(insert);
        sqlite3_close(db);
        lua_close(L);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Calls a global Lua function with one argument; the first result as a number.
    double call(const char* function, int n) {
        return callWith(function, [&] { lua_pushinteger(L, n); });
    }
    double call(const char* function, const char* text) {
        return callWith(function, [&] { lua_pushstring(L, text); });
    }

    void insertInC() {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= kRows; ++i) {
            sqlite3_bind_double(insert, 1, i);
            const std::string& name = names[static_cast<size_t>(i - 1)];
            sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, i * 0.5);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    void clearInC() { sqlite3_exec(db, "DELETE FROM t", nullptr, nullptr, nullptr); }

    int readInC(Shape shape) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
        int n = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(stmt);
            switch (shape) {
            case Shape::Named:
                lua_createtable(L, 0, columns);
                for (int c = 0; c < columns; ++c) {
                    pushColumn(stmt, c);
                    lua_setfield(L, -2, sqlite3_column_name(stmt, c));
                }
                lua_pop(L, 1);
                break;
            case Shape::Array:
                lua_createtable(L, columns, 0);
                for (int c = 0; c < columns; ++c) {
                    pushColumn(stmt, c);
                    lua_rawseti(L, -2, c + 1);
                }
                lua_pop(L, 1);
                break;
            case Shape::Values:
                for (int c = 0; c < columns; ++c)
                    pushColumn(stmt, c);
                lua_pop(L, columns);
                break;
            }
            ++n;
        }
        sqlite3_finalize(stmt);
        return n;
    }

    int execInC() {
        lua_getglobal(L, "onRow");
        lua_newtable(L); // values, one for the whole call
        lua_newtable(L); // names, filled on the first row
        ExecState state{L, 0, false};
        sqlite3_exec(db, kSelect, execRow, &state, nullptr);
        lua_pop(L, 3);
        return state.rows;
    }

  private:
    struct ExecState {
        lua_State* L;
        int rows;
        bool named;
    };

    // Stack on entry: onRow, values, names.
    static int execRow(void* data, int columns, char** values, char** names) {
        ExecState& state = *static_cast<ExecState*>(data);
        lua_State* L = state.L;
        for (int c = 0; c < columns; ++c) {
            if (values[c])
                lua_pushstring(L, values[c]);
            else
                lua_pushnil(L);
            lua_rawseti(L, -3, c + 1);
            if (!state.named) {
                lua_pushstring(L, names[c]);
                lua_rawseti(L, -2, c + 1);
            }
        }
        state.named = true;
        lua_pushvalue(L, -3);
        lua_pushnil(L);
        lua_pushinteger(L, columns);
        lua_pushvalue(L, -5);
        lua_pushvalue(L, -5);
        int answer = 1;
        if (lua_pcall(L, 4, 1, 0) == 0 && lua_isnumber(L, -1)) answer = static_cast<int>(lua_tonumber(L, -1));
        lua_pop(L, 1);
        ++state.rows;
        return answer;
    }

    void pushColumn(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
            lua_pushnumber(L, static_cast<lua_Number>(sqlite3_column_int64(stmt, c)));
            break;
        case SQLITE_FLOAT:
            lua_pushnumber(L, sqlite3_column_double(stmt, c));
            break;
        case SQLITE_TEXT:
            lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                            static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            break;
        default:
            lua_pushnil(L);
            break;
        }
    }

    template <typename Push> double callWith(const char* function, Push push) {
        lua_getglobal(L, function);
        push();
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::fprintf(stderr, "bench: %s\n", lua_tostring(L, -1));
            std::abort();
        }
        const double result = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return result;
    }

    lua_State* L;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::vector<std::string> names;
};

void report(benchmark::State& state, const PairTimes& times) {
    state.counters["rows_per_s"] = times.oursNs > 0 ? kRows * 1e9 / times.oursNs : 0;
    state.counters["vs_c_api"] = times.ratio();
}

void BM_InsertBindValues(benchmark::State& state) {
    Bench bench;
    const PairTimes times = TimedPair(
        state,
        [&] {
            bench.call("insertRows", kRows);
            bench.call("clear", 0);
        },
        [&] {
            bench.insertInC();
            bench.clearInC();
        });
    report(state, times);
}

// A read loop of the module (a global Lua function) against the anchor's loop of that shape.
void readLoop(benchmark::State& state, const char* function, Shape shape) {
    Bench bench;
    bench.call("insertRows", kRows);
    bench.insertInC();
    if (bench.call(function, kSelect) != kRows || bench.readInC(shape) != kRows) {
        state.SkipWithError("row counts differ");
        return;
    }
    report(state, TimedPair(
                      state, [&] { bench.call(function, kSelect); }, [&] { bench.readInC(shape); }));
}

void BM_NrowsLoop(benchmark::State& state) {
    readLoop(state, "readNamed", Shape::Named);
}

void BM_RowsLoop(benchmark::State& state) {
    readLoop(state, "readArrays", Shape::Array);
}

void BM_UrowsLoop(benchmark::State& state) {
    readLoop(state, "readValues", Shape::Values);
}

void BM_GetValuesLoop(benchmark::State& state) {
    readLoop(state, "readGetValues", Shape::Array);
}

void BM_ExecCallback(benchmark::State& state) {
    Bench bench;
    bench.call("insertRows", kRows);
    bench.insertInC();
    bench.call("keepExecTexts", kSelect);
    if (bench.call("execRows", kSelect) != kRows || bench.execInC() != kRows) {
        state.SkipWithError("row counts differ");
        return;
    }
    report(state, TimedPair(
                      state, [&] { bench.call("execRows", kSelect); }, [&] { bench.execInC(); }));
}

BENCHMARK(BM_InsertBindValues)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NrowsLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowsLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UrowsLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetValuesLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExecCallback)->Unit(benchmark::kMicrosecond);

} // namespace
