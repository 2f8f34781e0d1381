// The lsqlite3 interface written over SQLite. Only plain C values live in these frames: Lua errors
// unwind with longjmp.
#include "lua_sqlite3.h"

#include <cmath>
#include <cstring>

#include <sqlite3.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char* const kDbType = "sqlite3.db";
const char* const kStmtType = "sqlite3.stmt";

struct Db {
    sqlite3* handle;
};

struct Stmt {
    sqlite3_stmt* vm;
    Db* db;
    // Made by db:nrows/rows/urows: finalized when its loop ends.
    bool temporary;
};

Db* checkDb(lua_State* L, int index) {
    Db* db = static_cast<Db*>(luaL_checkudata(L, index, kDbType));
    if (!db->handle) luaL_argerror(L, index, "attempt to use closed sqlite database");
    return db;
}

Stmt* checkStmt(lua_State* L, int index) {
    Stmt* stmt = static_cast<Stmt*>(luaL_checkudata(L, index, kStmtType));
    // Closing the database finalizes its statements.
    if (!stmt->vm || !stmt->db->handle) luaL_argerror(L, index, "attempt to use closed sqlite statement");
    return stmt;
}

void pushColumn(lua_State* L, sqlite3_stmt* vm, int column) {
    switch (sqlite3_column_type(vm, column)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, static_cast<lua_Number>(sqlite3_column_int64(vm, column)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_column_double(vm, column));
        break;
    case SQLITE_TEXT:
        lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_column_text(vm, column)),
                        static_cast<size_t>(sqlite3_column_bytes(vm, column)));
        break;
    case SQLITE_BLOB:
        lua_pushlstring(L, static_cast<const char*>(sqlite3_column_blob(vm, column)),
                        static_cast<size_t>(sqlite3_column_bytes(vm, column)));
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

// Binds the Lua value at lindex to parameter index (1-based); returns the SQLite result code.
int bindValue(lua_State* L, sqlite3_stmt* vm, int index, int lindex) {
    switch (lua_type(L, lindex)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return sqlite3_bind_null(vm, index);
    case LUA_TBOOLEAN:
        return sqlite3_bind_int(vm, index, lua_toboolean(L, lindex) ? 1 : 0);
    case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, lindex);
        // Whole numbers go in as integers so that they read back as such from any column.
        if (std::floor(n) == n && std::fabs(n) < 9.0e15)
            return sqlite3_bind_int64(vm, index, static_cast<sqlite3_int64>(n));
        return sqlite3_bind_double(vm, index, n);
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, lindex, &length);
        return sqlite3_bind_text(vm, index, text, static_cast<int>(length), SQLITE_TRANSIENT);
    }
    default:
        return luaL_argerror(L, lindex, "incompatible type for binding");
    }
}

Stmt* newStmt(lua_State* L, int dbIndex, Db* db, bool temporary) {
    Stmt* stmt = static_cast<Stmt*>(lua_newuserdata(L, sizeof(Stmt)));
    stmt->vm = nullptr;
    stmt->db = db;
    stmt->temporary = temporary;
    luaL_getmetatable(L, kStmtType);
    lua_setmetatable(L, -2);
    // The statement's environment holds its database, which then outlives it.
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, dbIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    return stmt;
}

// sqlite3.open(filename) -> db | nil, errcode, errmsg
int l_open(lua_State* L) {
    const char* filename = luaL_checkstring(L, 1);
    Db* db = static_cast<Db*>(lua_newuserdata(L, sizeof(Db)));
    db->handle = nullptr;
    luaL_getmetatable(L, kDbType);
    lua_setmetatable(L, -2);
    if (sqlite3_open(filename, &db->handle) == SQLITE_OK) return 1;
    lua_pushnil(L);
    lua_pushinteger(L, sqlite3_errcode(db->handle));
    lua_pushstring(L, sqlite3_errmsg(db->handle));
    sqlite3_close(db->handle);
    db->handle = nullptr;
    return 3;
}

int l_open_memory(lua_State* L) {
    lua_settop(L, 0);
    lua_pushliteral(L, ":memory:");
    return l_open(L);
}

int closeDb(Db* db) {
    sqlite3_stmt* vm;
    while ((vm = sqlite3_next_stmt(db->handle, nullptr)) != nullptr)
        sqlite3_finalize(vm);
    const int rc = sqlite3_close(db->handle);
    db->handle = nullptr;
    return rc;
}

int db_close(lua_State* L) {
    lua_pushinteger(L, closeDb(checkDb(L, 1)));
    return 1;
}

int db_gc(lua_State* L) {
    Db* db = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    if (db->handle) closeDb(db);
    return 0;
}

int db_tostring(lua_State* L) {
    Db* db = static_cast<Db*>(luaL_checkudata(L, 1, kDbType));
    lua_pushfstring(L, db->handle ? "sqlite database (%p)" : "sqlite database (closed)", db);
    return 1;
}

int db_errcode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(checkDb(L, 1)->handle));
    return 1;
}

int db_errmsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(checkDb(L, 1)->handle));
    return 1;
}

int db_changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes(checkDb(L, 1)->handle));
    return 1;
}

int db_total_changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes(checkDb(L, 1)->handle));
    return 1;
}

int db_last_insert_rowid(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(checkDb(L, 1)->handle)));
    return 1;
}

// Called by sqlite3_exec for each row: func(udata, columns, values, names); a number other than 0,
// no number, or an error in the callback aborts the statement.
int execCallback(void* user, int columns, char** values, char** names) {
    lua_State* L = static_cast<lua_State*>(user);
    const int top = lua_gettop(L);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
    lua_pushinteger(L, columns);
    lua_createtable(L, columns, 0);
    for (int i = 0; i < columns; ++i) {
        if (values[i])
            lua_pushstring(L, values[i]);
        else
            lua_pushnil(L);
        lua_rawseti(L, -2, i + 1);
    }
    lua_createtable(L, columns, 0);
    for (int i = 0; i < columns; ++i) {
        lua_pushstring(L, names[i]);
        lua_rawseti(L, -2, i + 1);
    }
    int result = SQLITE_ABORT;
    if (lua_pcall(L, 4, 1, 0) == 0 && lua_isnumber(L, -1)) result = static_cast<int>(lua_tointeger(L, -1));
    lua_settop(L, top);
    return result;
}

// db:exec(sql [, func [, udata]]) -> result code
int db_exec(lua_State* L) {
    Db* db = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    int rc;
    if (lua_isnoneornil(L, 3)) {
        rc = sqlite3_exec(db->handle, sql, nullptr, nullptr, nullptr);
    } else {
        luaL_checktype(L, 3, LUA_TFUNCTION);
        lua_settop(L, 4);
        rc = sqlite3_exec(db->handle, sql, execCallback, L, nullptr);
    }
    lua_pushinteger(L, rc);
    return 1;
}

// db:prepare(sql) -> stmt, tail | nil, errcode
int db_prepare(lua_State* L) {
    Db* db = checkDb(L, 1);
    size_t length = 0;
    const char* sql = luaL_checklstring(L, 2, &length);
    Stmt* stmt = newStmt(L, 1, db, false);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db->handle, sql, static_cast<int>(length), &stmt->vm, &tail) != SQLITE_OK) {
        stmt->vm = nullptr;
        lua_pushnil(L);
        lua_pushinteger(L, sqlite3_errcode(db->handle));
        return 2;
    }
    lua_pushstring(L, tail ? tail : "");
    return 2;
}

void pushRow(lua_State* L, sqlite3_stmt* vm, int kind) {
    const int columns = sqlite3_data_count(vm);
    if (kind == 0) { // named
        lua_createtable(L, 0, columns);
        for (int i = 0; i < columns; ++i) {
            lua_pushstring(L, sqlite3_column_name(vm, i));
            pushColumn(L, vm, i);
            lua_rawset(L, -3);
        }
    } else { // packed
        lua_createtable(L, columns, 0);
        for (int i = 0; i < columns; ++i) {
            pushColumn(L, vm, i);
            lua_rawseti(L, -2, i + 1);
        }
    }
}

// Iterator step shared by nrows (0), rows (1) and urows (2); the kind is the upvalue.
int nextRow(lua_State* L) {
    Stmt* stmt = checkStmt(L, 1);
    const int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const int rc = sqlite3_step(stmt->vm);
    if (rc == SQLITE_ROW) {
        if (kind == 2) {
            const int columns = sqlite3_data_count(stmt->vm);
            luaL_checkstack(L, columns, "too many columns");
            for (int i = 0; i < columns; ++i)
                pushColumn(L, stmt->vm, i);
            return columns;
        }
        pushRow(L, stmt->vm, kind);
        return 1;
    }
    int done;
    if (stmt->temporary) {
        done = sqlite3_finalize(stmt->vm);
        stmt->vm = nullptr;
    } else {
        done = sqlite3_reset(stmt->vm);
    }
    if (done != SQLITE_OK || (rc != SQLITE_DONE))
        return luaL_error(L, "%s", sqlite3_errmsg(stmt->db->handle));
    return 0;
}

void pushIterator(lua_State* L, int kind, int stmtIndex) {
    lua_pushinteger(L, kind);
    lua_pushcclosure(L, nextRow, 1);
    lua_pushvalue(L, stmtIndex);
}

int dbRows(lua_State* L, int kind) {
    Db* db = checkDb(L, 1);
    size_t length = 0;
    const char* sql = luaL_checklstring(L, 2, &length);
    Stmt* stmt = newStmt(L, 1, db, true);
    if (sqlite3_prepare_v2(db->handle, sql, static_cast<int>(length), &stmt->vm, nullptr) != SQLITE_OK) {
        stmt->vm = nullptr;
        return luaL_error(L, "%s", sqlite3_errmsg(db->handle));
    }
    pushIterator(L, kind, lua_gettop(L));
    return 2;
}

int db_nrows(lua_State* L) {
    return dbRows(L, 0);
}
int db_rows(lua_State* L) {
    return dbRows(L, 1);
}
int db_urows(lua_State* L) {
    return dbRows(L, 2);
}

int stmt_step(lua_State* L) {
    lua_pushinteger(L, sqlite3_step(checkStmt(L, 1)->vm));
    return 1;
}

int stmt_reset(lua_State* L) {
    lua_pushinteger(L, sqlite3_reset(checkStmt(L, 1)->vm));
    return 1;
}

int stmt_finalize(lua_State* L) {
    Stmt* stmt = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    int rc = SQLITE_OK;
    if (stmt->vm && stmt->db->handle) rc = sqlite3_finalize(stmt->vm);
    stmt->vm = nullptr;
    lua_pushinteger(L, rc);
    return 1;
}

int stmt_gc(lua_State* L) {
    Stmt* stmt = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    if (stmt->vm && stmt->db->handle) sqlite3_finalize(stmt->vm);
    stmt->vm = nullptr;
    return 0;
}

int stmt_tostring(lua_State* L) {
    Stmt* stmt = static_cast<Stmt*>(luaL_checkudata(L, 1, kStmtType));
    lua_pushfstring(L, stmt->vm ? "sqlite statement (%p)" : "sqlite statement (finalized)", stmt);
    return 1;
}

// stmt:bind(n, value) -> result code
int stmt_bind(lua_State* L) {
    Stmt* stmt = checkStmt(L, 1);
    const int index = luaL_checkint(L, 2);
    lua_pushinteger(L, bindValue(L, stmt->vm, index, 3));
    return 1;
}

// stmt:bind_values(v1, v2, ...) -> result code; the count must match the parameters.
int stmt_bind_values(lua_State* L) {
    Stmt* stmt = checkStmt(L, 1);
    const int given = lua_gettop(L) - 1;
    const int wanted = sqlite3_bind_parameter_count(stmt->vm);
    if (given != wanted)
        return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", given, wanted);
    for (int i = 1; i <= given; ++i) {
        const int rc = bindValue(L, stmt->vm, i, i + 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

// stmt:bind_names(table) -> result code; ":name", "@name" and "$name" look up "name", others their index.
int stmt_bind_names(lua_State* L) {
    Stmt* stmt = checkStmt(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const int count = sqlite3_bind_parameter_count(stmt->vm);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt->vm, i);
        if (name && (name[0] == ':' || name[0] == '@' || name[0] == '$'))
            lua_pushstring(L, name + 1);
        else
            lua_pushinteger(L, i);
        lua_gettable(L, 2);
        const int rc = bindValue(L, stmt->vm, i, -1);
        lua_pop(L, 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

// stmt:get_value(n): column n counted from 0.
int stmt_get_value(lua_State* L) {
    Stmt* stmt = checkStmt(L, 1);
    const int column = luaL_checkint(L, 2);
    if (column < 0 || column >= sqlite3_data_count(stmt->vm))
        return luaL_argerror(L, 2, "index out of range");
    pushColumn(L, stmt->vm, column);
    return 1;
}

int stmt_get_values(lua_State* L) {
    pushRow(L, checkStmt(L, 1)->vm, 1);
    return 1;
}

int stmt_get_named_values(lua_State* L) {
    pushRow(L, checkStmt(L, 1)->vm, 0);
    return 1;
}

int stmtRows(lua_State* L, int kind) {
    checkStmt(L, 1);
    pushIterator(L, kind, 1);
    return 2;
}

int stmt_nrows(lua_State* L) {
    return stmtRows(L, 0);
}
int stmt_rows(lua_State* L) {
    return stmtRows(L, 1);
}
int stmt_urows(lua_State* L) {
    return stmtRows(L, 2);
}

const luaL_Reg kDbMethods[] = {
    {"close", db_close},
    {"exec", db_exec},
    {"prepare", db_prepare},
    {"nrows", db_nrows},
    {"rows", db_rows},
    {"urows", db_urows},
    {"errcode", db_errcode},
    {"errmsg", db_errmsg},
    {"changes", db_changes},
    {"total_changes", db_total_changes},
    {"last_insert_rowid", db_last_insert_rowid},
    {"__gc", db_gc},
    {"__tostring", db_tostring},
    {nullptr, nullptr},
};

const luaL_Reg kStmtMethods[] = {
    {"step", stmt_step},
    {"reset", stmt_reset},
    {"finalize", stmt_finalize},
    {"bind", stmt_bind},
    {"bind_values", stmt_bind_values},
    {"bind_names", stmt_bind_names},
    {"get_value", stmt_get_value},
    {"get_values", stmt_get_values},
    {"get_named_values", stmt_get_named_values},
    {"nrows", stmt_nrows},
    {"rows", stmt_rows},
    {"urows", stmt_urows},
    {"__gc", stmt_gc},
    {"__tostring", stmt_tostring},
    {nullptr, nullptr},
};

const luaL_Reg kModule[] = {
    {"open", l_open},
    {"open_memory", l_open_memory},
    {nullptr, nullptr},
};

struct Constant {
    const char* name;
    int value;
};

const Constant kConstants[] = {
    {"OK", SQLITE_OK},
    {"ERROR", SQLITE_ERROR},
    {"INTERNAL", SQLITE_INTERNAL},
    {"PERM", SQLITE_PERM},
    {"ABORT", SQLITE_ABORT},
    {"BUSY", SQLITE_BUSY},
    {"LOCKED", SQLITE_LOCKED},
    {"NOMEM", SQLITE_NOMEM},
    {"READONLY", SQLITE_READONLY},
    {"INTERRUPT", SQLITE_INTERRUPT},
    {"IOERR", SQLITE_IOERR},
    {"CORRUPT", SQLITE_CORRUPT},
    {"NOTFOUND", SQLITE_NOTFOUND},
    {"FULL", SQLITE_FULL},
    {"CANTOPEN", SQLITE_CANTOPEN},
    {"PROTOCOL", SQLITE_PROTOCOL},
    {"EMPTY", SQLITE_EMPTY},
    {"SCHEMA", SQLITE_SCHEMA},
    {"TOOBIG", SQLITE_TOOBIG},
    {"CONSTRAINT", SQLITE_CONSTRAINT},
    {"MISMATCH", SQLITE_MISMATCH},
    {"MISUSE", SQLITE_MISUSE},
    {"NOLFS", SQLITE_NOLFS},
    {"AUTH", SQLITE_AUTH},
    {"FORMAT", SQLITE_FORMAT},
    {"RANGE", SQLITE_RANGE},
    {"NOTADB", SQLITE_NOTADB},
    {"ROW", SQLITE_ROW},
    {"DONE", SQLITE_DONE},
};

void newMetatable(lua_State* L, const char* type, const luaL_Reg* methods) {
    luaL_newmetatable(L, type);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, methods);
    lua_pop(L, 1);
}

} // namespace

int luaopen_lsqlite3(lua_State* L) {
    newMetatable(L, kDbType, kDbMethods);
    newMetatable(L, kStmtType, kStmtMethods);
    luaL_register(L, "sqlite3", kModule);
    for (const Constant& c : kConstants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    return 1;
}
