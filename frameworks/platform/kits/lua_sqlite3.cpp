// The lsqlite3 interface written over SQLite. Lua errors unwind with longjmp: only plain C values live
// in these frames, and nothing raises while a SQLite call of ours is below it on the stack (callbacks
// that SQLite makes run Lua only under lua_pcall).
//
// Every call into SQLite on a connection is bracketed by SqliteConnection::enter/leave, so that a close
// from inside a callback waits for the outermost call; a statement or backup finalized while its own
// call runs is finalized when that call returns. Hooks and SQL functions run on the thread that opened
// the database object when Lua may run there, else on the thread of the running call.
#include "lua_sqlite3.h"

#include "SqliteConnection.h"

#include <cmath>
#include <new>

#include <sqlite3.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

const char* const kDbType = ":sqlite3";
const char* const kStmtType = ":sqlite3:vm";
const char* const kBackupType = ":sqlite3:bu";
const char* const kCtxType = ":sqlite3:ctx";

const char* const kClosedDb = "attempt to use closed sqlite database";
const char* const kClosedVm = "attempt to use closed sqlite virtual machine";

// A Lua function that SQLite calls, with its extra value and the thread it belongs to, all anchored in
// the registry.
struct Callback {
    lua_State* thread = nullptr;
    int function = LUA_NOREF;
    int data = LUA_NOREF;
    int threadRef = LUA_NOREF;
};

// The connection with the script callbacks that SQLite calls on it.
struct Connection : SqliteConnection {
    using SqliteConnection::SqliteConnection;
    Callback busy, progress, trace, update, commit, rollback;
};

using Stmt = SqliteConnection::Statement;
using Backup = SqliteConnection::Backup;

struct Db {
    Connection* conn;  // null after collection
    lua_State* opener; // hooks and functions registered through this object run on it
    int openerRef;
    bool closed; // closed through this object (its own close answered)
};

struct Function {
    Connection* conn;
    Callback call; // scalar function or aggregate step
    int final;     // aggregate final, LUA_NOREF for scalars
};

struct Collation {
    Connection* conn;
    Callback compare;
};

// The per-group state of an aggregate (SQLite's aggregate context, zeroed at first use).
struct Aggregate {
    int ctxRef;
    int dataRef;
    int count;
};

struct Ctx {
    sqlite3_context* context; // null outside its call
    Function* function;
    Aggregate* aggregate; // null for scalar functions
};

// ---------------------------------------------------------------------------------------------
// Threads and callbacks

// Whether Lua may run on this thread now: running, resuming another coroutine, or finished cleanly.
// A suspended or failed coroutine is left alone.
bool callable(lua_State* T) {
    if (lua_status(T) != 0) return false;
    lua_Debug ar;
    if (lua_getstack(T, 0, &ar)) return true;
    return lua_gettop(T) == 0;
}

lua_State* callThread(lua_State* owner, Connection* conn) {
    if (owner && (owner == conn->active() || callable(owner))) return owner;
    return conn->active();
}

void releaseCallback(lua_State* L, Callback& cb) {
    luaL_unref(L, LUA_REGISTRYINDEX, cb.function);
    luaL_unref(L, LUA_REGISTRYINDEX, cb.data);
    luaL_unref(L, LUA_REGISTRYINDEX, cb.threadRef);
    cb = Callback();
}

// Anchors the function at fi, the value at di (0: nil) and the thread of `owner` (a registry ref).
void storeCallback(lua_State* L, Callback& cb, int fi, int di, lua_State* owner, int ownerRef) {
    lua_pushvalue(L, fi);
    cb.function = luaL_ref(L, LUA_REGISTRYINDEX);
    if (di)
        lua_pushvalue(L, di);
    else
        lua_pushnil(L);
    cb.data = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ownerRef);
    cb.threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    cb.thread = owner;
}

// Pushes the callback's function and data on a thread where they may run; null when there is none.
lua_State* beginCallback(Connection* conn, const Callback& cb, int extra, int* top) {
    if (cb.function == LUA_NOREF) return nullptr;
    lua_State* T = callThread(cb.thread, conn);
    if (!T || !lua_checkstack(T, extra + 3)) return nullptr;
    *top = lua_gettop(T);
    lua_rawgeti(T, LUA_REGISTRYINDEX, cb.function);
    lua_rawgeti(T, LUA_REGISTRYINDEX, cb.data);
    return T;
}

// ---------------------------------------------------------------------------------------------
// Connections

void clearHooks(lua_State* L, Connection* c) {
    if (c->handle()) {
        sqlite3_busy_handler(c->handle(), nullptr, nullptr);
        sqlite3_progress_handler(c->handle(), 0, nullptr, nullptr);
        sqlite3_trace(c->handle(), nullptr, nullptr);
        sqlite3_update_hook(c->handle(), nullptr, nullptr);
        sqlite3_commit_hook(c->handle(), nullptr, nullptr);
        sqlite3_rollback_hook(c->handle(), nullptr, nullptr);
    }
    releaseCallback(L, c->busy);
    releaseCallback(L, c->progress);
    releaseCallback(L, c->trace);
    releaseCallback(L, c->update);
    releaseCallback(L, c->commit);
    releaseCallback(L, c->rollback);
}

// Hooks go at once; SQL functions and collations stay with SQLite until the real close.
int closeConn(lua_State* L, Connection* c) {
    clearHooks(L, c);
    return c->close(L);
}

// After a call on c: finalizes the statement if a script closed it meanwhile, then settles c.
void settleAfter(lua_State* L, SqliteConnection* c, Stmt* s) {
    if (s && s->closing && s->calls == 0) SqliteConnection::finalize(s, L);
    c->settle(L);
}

// Ends a call on c that enter() began.
void finish(lua_State* L, SqliteConnection* c, lua_State* saved, Stmt* s) {
    c->leave(saved);
    settleAfter(L, c, s);
}

// ---------------------------------------------------------------------------------------------
// Values

// A value of SQLite's as Lua's. A column is read through its sqlite3_value: one call that takes the
// connection's lock per value, where reading its type, text and length from the statement takes three.
// The connection is only ever used on the thread that runs Lua.
void pushSqlValue(lua_State* L, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, static_cast<lua_Number>(sqlite3_value_int64(v)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_value_double(v));
        break;
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        lua_pushlstring(L, text ? text : "", text ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0);
        break;
    }
    case SQLITE_BLOB: {
        const char* blob = static_cast<const char*>(sqlite3_value_blob(v));
        lua_pushlstring(L, blob ? blob : "", blob ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0);
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

// Binds the value at li to parameter i: numbers as REAL (NaN as NULL), booleans as INTEGER.
int bindValue(lua_State* L, sqlite3_stmt* vm, int i, int li) {
    switch (lua_type(L, li)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return sqlite3_bind_null(vm, i);
    case LUA_TBOOLEAN:
        return sqlite3_bind_int(vm, i, lua_toboolean(L, li) ? 1 : 0);
    case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, li);
        if (std::isnan(n)) return sqlite3_bind_null(vm, i);
        return sqlite3_bind_double(vm, i, n);
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, li, &length);
        return sqlite3_bind_text64(vm, i, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default:
        return luaL_error(L, "index (%d) - invalid data type for bind (%s)", i, luaL_typename(L, li));
    }
}

// Parameters 1..count from the table at ti: ":name" and "$name" by name, all others by position.
int bindNames(lua_State* L, sqlite3_stmt* vm, int ti, int count) {
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(vm, i);
        if (name && (name[0] == ':' || name[0] == '$'))
            lua_pushstring(L, name + 1);
        else
            lua_pushinteger(L, i);
        lua_gettable(L, ti);
        const int rc = bindValue(L, vm, i, -1);
        lua_pop(L, 1);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------------------------------------
// Objects

// The registry keeps each metatable under its type's name (luaL_newmetatable) and also under the
// address of that name: a light userdata key is found without hashing a string, and a row loop checks
// its statement once per row.
void pushMetatableKey(lua_State* L, const char* const& type) {
    lua_pushlightuserdata(L, const_cast<void*>(static_cast<const void*>(&type)));
}

void pushMetatable(lua_State* L, const char* const& type) {
    pushMetatableKey(L, type);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// The userdata at i if it has type's metatable; raises luaL_checkudata's error otherwise.
template <class T> T* checkObject(lua_State* L, int i, const char* const& type) {
    void* p = lua_touserdata(L, i);
    if (p && lua_getmetatable(L, i)) {
        pushMetatable(L, type);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (same) return static_cast<T*>(p);
    }
    luaL_typerror(L, i, type);
    return nullptr;
}

Db* toDb(lua_State* L, int i) {
    return checkObject<Db>(L, i, kDbType);
}

Connection* checkDb(lua_State* L, int i) {
    Db* db = toDb(L, i);
    if (!db->conn || db->conn->closed()) luaL_argerror(L, i, kClosedDb);
    return db->conn;
}

Stmt* toStmt(lua_State* L, int i) {
    return checkObject<Stmt>(L, i, kStmtType);
}

bool stmtOpen(const Stmt* s) {
    return s->vm && !s->closing && s->connection && !s->connection->closed();
}

Stmt* checkStmt(lua_State* L, int i) {
    Stmt* s = toStmt(L, i);
    if (!stmtOpen(s)) luaL_argerror(L, i, kClosedVm);
    return s;
}

// A statement object over the database at dbIndex, which it keeps alive; linked once it has a vm.
Stmt* newStmt(lua_State* L, int dbIndex, Connection* c, bool temporary) {
    Stmt* s = static_cast<Stmt*>(lua_newuserdata(L, sizeof(Stmt)));
    *s = Stmt{nullptr, nullptr, 0, temporary, false, false, nullptr, nullptr};
    pushMetatable(L, kStmtType);
    lua_setmetatable(L, -2);
    lua_createtable(L, 1, 0);
    lua_pushvalue(L, dbIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    s->connection = c;
    c->hold();
    return s;
}

// Compiles the first statement of sql into s; returns SQLite's code and the tail.
int prepareInto(lua_State* L, Connection* c, Stmt* s, const char* sql, const char** tail) {
    lua_State* saved = c->enter(L);
    sqlite3_stmt* vm = nullptr;
    const int rc = sqlite3_prepare_v2(c->handle(), sql, -1, &vm, tail);
    if (vm) {
        s->vm = vm;
        c->add(s);
    }
    c->leave(saved);
    return rc;
}

// ---------------------------------------------------------------------------------------------
// Module functions

Db* newDb(lua_State* L) {
    Db* db = static_cast<Db*>(lua_newuserdata(L, sizeof(Db)));
    db->conn = nullptr;
    db->opener = L;
    db->openerRef = LUA_NOREF;
    db->closed = false;
    pushMetatable(L, kDbType);
    lua_setmetatable(L, -2);
    lua_pushthread(L);
    db->openerRef = luaL_ref(L, LUA_REGISTRYINDEX);
    return db;
}

int openWith(lua_State* L, const char* filename, int flags) {
    Db* db = newDb(L);
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(filename, &handle, flags, nullptr);
    if (rc == SQLITE_OK) {
        db->conn = new (std::nothrow) Connection(handle);
        if (db->conn) return 1;
        rc = SQLITE_NOMEM;
    }
    const bool fromHandle = handle && rc != SQLITE_NOMEM;
    lua_pushnil(L);
    lua_pushinteger(L, fromHandle ? sqlite3_errcode(handle) : rc);
    lua_pushstring(L, fromHandle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc));
    sqlite3_close(handle);
    return 3;
}

int l_open(lua_State* L) {
    const char* filename = luaL_checkstring(L, 1);
    const int flags = luaL_optint(L, 2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return openWith(L, filename, flags);
}

int l_open_memory(lua_State* L) {
    return openWith(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int l_open_ptr(lua_State* L) {
    luaL_checktype(L, 1, LUA_TLIGHTUSERDATA);
    void* pointer = lua_touserdata(L, 1);
    // Only connections of this module are accepted: the pointer is never read.
    Connection* found = static_cast<Connection*>(SqliteConnection::find(pointer));
    if (!found) return luaL_argerror(L, 1, "not a valid SQLite3 pointer");
    // lsqlite3's check runs SQLite on the connection, which leaves its error code at 0; empty SQL runs
    // no statement and no callback.
    sqlite3_exec(found->handle(), "", nullptr, nullptr, nullptr);
    Db* db = newDb(L);
    db->conn = found;
    found->hold();
    return 1;
}

int l_backup_init(lua_State* L) {
    Connection* dest = checkDb(L, 1);
    const char* destName = luaL_checkstring(L, 2);
    Connection* source = checkDb(L, 3);
    const char* sourceName = luaL_checkstring(L, 4);
    Backup* b = static_cast<Backup*>(lua_newuserdata(L, sizeof(Backup)));
    *b = Backup{nullptr, nullptr, nullptr, 0, false, nullptr, nullptr};
    pushMetatable(L, kBackupType);
    lua_setmetatable(L, -2);
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, 2);
    lua_setfenv(L, -2);
    sqlite3_backup* handle = sqlite3_backup_init(dest->handle(), destName, source->handle(), sourceName);
    if (!handle) return 0;
    b->handle = handle;
    b->dest = dest;
    b->source = source;
    dest->hold();
    source->hold();
    dest->add(b);
    return 1;
}

int l_complete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

#ifndef _WIN32
int l_temp_directory(lua_State* L) {
    if (lua_gettop(L) == 0) {
        lua_pushstring(L, sqlite3_temp_directory);
        return 1;
    }
    const char* dir = luaL_optstring(L, 1, nullptr);
    lua_pushstring(L, sqlite3_temp_directory);
    char* copy = dir ? sqlite3_mprintf("%s", dir) : nullptr;
    if (dir && !copy) return luaL_error(L, "not enough memory");
    char* previous = sqlite3_temp_directory;
    sqlite3_temp_directory = copy;
    sqlite3_free(previous);
    return 1;
}
#endif

int l_version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int l_lversion(lua_State* L) {
    lua_pushliteral(L, "0.9.6");
    return 1;
}

int l_readonly(lua_State* L) {
    lua_pushliteral(L, "attempt to change readonly table");
    return lua_error(L);
}

// ---------------------------------------------------------------------------------------------
// Database methods

int db_isopen(lua_State* L) {
    Db* db = toDb(L, 1);
    lua_pushboolean(L, db->conn && !db->conn->closed());
    return 1;
}

// An object whose connection another object (open_ptr) closed is not closed itself: its close answers
// 21 (the connection is gone already) and closes it.
int db_close(lua_State* L) {
    Db* db = toDb(L, 1);
    if (!db->conn || db->closed) return luaL_argerror(L, 1, kClosedDb);
    db->closed = true;
    lua_pushinteger(L, db->conn->closed() ? SQLITE_MISUSE : closeConn(L, db->conn));
    return 1;
}

int db_gc(lua_State* L) {
    Db* db = toDb(L, 1);
    Connection* c = db->conn;
    if (c) {
        db->conn = nullptr;
        if (!c->closed())
            closeConn(L, c);
        else
            c->settle(L);
        c->release();
    }
    luaL_unref(L, LUA_REGISTRYINDEX, db->openerRef);
    db->openerRef = LUA_NOREF;
    return 0;
}

int db_tostring(lua_State* L) {
    Db* db = toDb(L, 1);
    if (db->conn && !db->conn->closed())
        lua_pushfstring(L, "sqlite database (%p)", static_cast<void*>(db));
    else
        lua_pushliteral(L, "sqlite database (closed)");
    return 1;
}

int db_close_vm(lua_State* L) {
    Connection* c = checkDb(L, 1);
    c->closeStatements(lua_toboolean(L, 2) != 0, L);
    c->settle(L);
    return 0;
}

// One reused values table (6) and the names of the first row (5) for every row of one exec. A row
// takes at most 5 stack slots above these 6, well within the LUA_MINSTACK that exec's frame has.
int execRow(void* user, int columns, char** values, char** names) {
    lua_State* L = static_cast<lua_State*>(user);
    for (int i = 0; i < columns; ++i) {
        lua_pushstring(L, values ? values[i] : nullptr);
        lua_rawseti(L, 6, i + 1);
    }
    if (lua_isnil(L, 5)) {
        lua_createtable(L, columns, 0);
        for (int i = 0; i < columns; ++i) {
            lua_pushstring(L, names[i]);
            lua_rawseti(L, -2, i + 1);
        }
        lua_replace(L, 5);
    }
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 4);
    lua_pushinteger(L, columns);
    lua_pushvalue(L, 6);
    lua_pushvalue(L, 5);
    int result = 1;
    if (lua_pcall(L, 4, 1, 0) == 0 && lua_isnumber(L, -1)) {
        // Truncated toward zero: only values strictly between -1 and 1 go on.
        const lua_Number n = lua_tonumber(L, -1);
        result = (n > -1 && n < 1) ? 0 : 1;
    }
    lua_settop(L, 6);
    return result;
}

int db_exec(lua_State* L) {
    Connection* c = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    const bool withCallback = !lua_isnoneornil(L, 3);
    if (withCallback) {
        luaL_checktype(L, 3, LUA_TFUNCTION);
        lua_settop(L, 4);
        lua_pushnil(L);
        lua_createtable(L, 0, 0);
    }
    lua_State* saved = c->enter(L);
    const int rc = sqlite3_exec(c->handle(), sql, withCallback ? execRow : nullptr, L, nullptr);
    finish(L, c, saved, nullptr);
    lua_pushinteger(L, rc);
    return 1;
}

int db_prepare(lua_State* L) {
    Connection* c = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    Stmt* s = newStmt(L, 1, c, false);
    const char* tail = nullptr;
    const int rc = prepareInto(L, c, s, sql, &tail);
    c->settle(L);
    if (rc != SQLITE_OK) {
        lua_pushnil(L);
        lua_pushinteger(L, rc);
        return 2;
    }
    lua_pushstring(L, tail ? tail : "");
    return 2;
}

int iter_rows(lua_State* L);
int iter_nrows(lua_State* L);
int iter_urows(lua_State* L);

int dbIterate(lua_State* L, lua_CFunction iterator) {
    Connection* c = checkDb(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    const int nargs = lua_gettop(L) - 2;
    Stmt* s = newStmt(L, 1, c, true);
    const int si = lua_gettop(L);
    const int rc = prepareInto(L, c, s, sql, nullptr);
    if (rc != SQLITE_OK) {
        lua_pushstring(L, sqlite3_errmsg(c->handle()));
        c->settle(L);
        return lua_error(L);
    }
    c->settle(L);
    // Empty SQL leaves no statement: it has no parameters, and SQLite answers 21 to a bind on it.
    if (nargs > 0) {
        const int count = sqlite3_bind_parameter_count(s->vm);
        if (nargs == 1 && lua_istable(L, 3)) {
            // One table binds the first parameter only, as lsqlite3 does; a failure raises the number
            // 0, or SQLite's text when there is no statement.
            const bool none = !s->vm;
            const int rc = bindNames(L, s->vm, 3, 1);
            if (rc != SQLITE_OK) {
                SqliteConnection::finalize(s, L);
                c->settle(L);
                if (none)
                    lua_pushstring(L, sqlite3_errstr(rc));
                else
                    lua_pushnumber(L, 0);
                return lua_error(L);
            }
        } else if (nargs == count) {
            for (int i = 1; i <= count; ++i)
                bindValue(L, s->vm, i, i + 2);
        } else {
            SqliteConnection::finalize(s, L);
            c->settle(L);
            return luaL_error(L, "Required either %d parameters or a single table, got %d.", count, nargs);
        }
    }
    lua_pushcfunction(L, iterator);
    lua_pushvalue(L, si);
    return 2;
}

int db_rows(lua_State* L) {
    return dbIterate(L, iter_rows);
}
int db_nrows(lua_State* L) {
    return dbIterate(L, iter_nrows);
}
int db_urows(lua_State* L) {
    return dbIterate(L, iter_urows);
}

int db_changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_changes(checkDb(L, 1)->handle()));
    return 1;
}

int db_total_changes(lua_State* L) {
    lua_pushinteger(L, sqlite3_total_changes(checkDb(L, 1)->handle()));
    return 1;
}

int db_last_insert_rowid(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(checkDb(L, 1)->handle())));
    return 1;
}

int db_errcode(lua_State* L) {
    lua_pushinteger(L, sqlite3_errcode(checkDb(L, 1)->handle()));
    return 1;
}

int db_errmsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(checkDb(L, 1)->handle()));
    return 1;
}

int db_interrupt(lua_State* L) {
    sqlite3_interrupt(checkDb(L, 1)->handle());
    return 0;
}

int db_db_filename(lua_State* L) {
    Connection* c = checkDb(L, 1);
    lua_pushstring(L, sqlite3_db_filename(c->handle(), luaL_checkstring(L, 2)));
    return 1;
}

int db_get_ptr(lua_State* L) {
    lua_pushlightuserdata(L, checkDb(L, 1)->handle());
    return 1;
}

int db_load_extension(lua_State* L) {
    Connection* c = checkDb(L, 1);
    const char* name = luaL_optstring(L, 2, nullptr);
    const char* entry = luaL_optstring(L, 3, nullptr);
#ifdef SQLITE_OMIT_LOAD_EXTENSION
    // This build's SQLite has no extension loading at all: loading is refused, and turning it off
    // holds already.
    (void)c;
    (void)entry;
    if (!name) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushliteral(L, "extension loading is not supported by this build of SQLite");
    return 2;
#else
    if (!name) {
        sqlite3_enable_load_extension(c->handle(), 0);
        lua_pushboolean(L, 1);
        return 1;
    }
    sqlite3_enable_load_extension(c->handle(), 1);
    char* message = nullptr;
    lua_State* saved = c->enter(L);
    const int rc = sqlite3_load_extension(c->handle(), name, entry, &message);
    c->leave(saved);
    if (rc == SQLITE_OK) {
        sqlite3_free(message);
        c->settle(L);
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushstring(L, message ? message : sqlite3_errmsg(c->handle()));
    sqlite3_free(message);
    c->settle(L);
    return 2;
#endif
}

// SQL functions ----------------------------------------------------------------------------------

// SQLite destroys records only inside our calls on the connection (replacing, failing to register,
// closing, finishing a backup out of a closed connection): its active thread is there to let go.
lua_State* registryThread(Connection* c, const Callback& cb) {
    return c->active() ? c->active() : cb.thread;
}

void destroyFunction(void* p) {
    Function* f = static_cast<Function*>(p);
    lua_State* T = registryThread(f->conn, f->call);
    luaL_unref(T, LUA_REGISTRYINDEX, f->final);
    releaseCallback(T, f->call);
    delete f;
}

// A context object for f's calls; it answers only while callWithContext runs.
void pushCtx(lua_State* T, Function* f) {
    Ctx* ctx = static_cast<Ctx*>(lua_newuserdata(T, sizeof(Ctx)));
    *ctx = Ctx{nullptr, f, nullptr};
    pushMetatable(T, kCtxType);
    lua_setmetatable(T, -2);
}

void resultFromError(lua_State* T, sqlite3_context* context) {
    size_t length = 0;
    const char* message =
        lua_type(T, -1) == LUA_TSTRING || lua_type(T, -1) == LUA_TNUMBER ? lua_tolstring(T, -1, &length) : "";
    sqlite3_result_error(context, message, static_cast<int>(length));
}

// Calls the registered function (a registry ref) with the context object at top + 1 and the arguments,
// protected; the context answers only during the call, and an error becomes the function's result.
void callWithContext(lua_State* T, int top, sqlite3_context* context, Aggregate* a, int function, int argc,
                     sqlite3_value** argv) {
    Ctx* ctx = static_cast<Ctx*>(lua_touserdata(T, top + 1));
    ctx->context = context;
    ctx->aggregate = a;
    lua_rawgeti(T, LUA_REGISTRYINDEX, function);
    lua_pushvalue(T, top + 1);
    for (int i = 0; i < argc; ++i)
        pushSqlValue(T, argv[i]);
    if (lua_pcall(T, argc + 1, 0, 0) != 0) resultFromError(T, context);
    ctx->context = nullptr;
    ctx->aggregate = nullptr;
}

// Lets go of an aggregate group's context object and data.
void releaseGroup(lua_State* T, Aggregate* a) {
    if (a->ctxRef > 0) luaL_unref(T, LUA_REGISTRYINDEX, a->ctxRef);
    if (a->dataRef > 0) luaL_unref(T, LUA_REGISTRYINDEX, a->dataRef);
    a->ctxRef = a->dataRef = 0;
}

void onFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Function* f = static_cast<Function*>(sqlite3_user_data(context));
    lua_State* T = callThread(f->call.thread, f->conn);
    if (!T || !lua_checkstack(T, argc + 4)) {
        sqlite3_result_error(context, "no Lua thread to run the function on", -1);
        return;
    }
    const int top = lua_gettop(T);
    // The context stays below the call so that the script cannot have it collected meanwhile.
    pushCtx(T, f);
    callWithContext(T, top, context, nullptr, f->call.function, argc, argv);
    lua_settop(T, top);
}

void onStep(sqlite3_context* context, int argc, sqlite3_value** argv) {
    Function* f = static_cast<Function*>(sqlite3_user_data(context));
    Aggregate* a = static_cast<Aggregate*>(sqlite3_aggregate_context(context, sizeof(Aggregate)));
    lua_State* T = callThread(f->call.thread, f->conn);
    if (!a) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!T || !lua_checkstack(T, argc + 4)) {
        sqlite3_result_error(context, "no Lua thread to run the function on", -1);
        return;
    }
    const int top = lua_gettop(T);
    if (a->ctxRef == 0) {
        pushCtx(T, f);
        a->ctxRef = luaL_ref(T, LUA_REGISTRYINDEX);
        a->dataRef = LUA_NOREF;
    }
    ++a->count;
    lua_rawgeti(T, LUA_REGISTRYINDEX, a->ctxRef);
    callWithContext(T, top, context, a, f->call.function, argc, argv);
    lua_settop(T, top);
}

void onFinal(sqlite3_context* context) {
    Function* f = static_cast<Function*>(sqlite3_user_data(context));
    Aggregate* a = static_cast<Aggregate*>(sqlite3_aggregate_context(context, sizeof(Aggregate)));
    lua_State* T = callThread(f->call.thread, f->conn);
    if (!a) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!T || !lua_checkstack(T, 4)) {
        // Nothing can run: still let go of the group's values.
        releaseGroup(registryThread(f->conn, f->call), a);
        sqlite3_result_error(context, "no Lua thread to run the function on", -1);
        return;
    }
    const int top = lua_gettop(T);
    if (a->ctxRef == 0) {
        pushCtx(T, f);
        a->dataRef = LUA_NOREF;
    } else {
        lua_rawgeti(T, LUA_REGISTRYINDEX, a->ctxRef);
    }
    callWithContext(T, top, context, a, f->final, 0, nullptr);
    releaseGroup(T, a);
    lua_settop(T, top);
}

int createFunction(lua_State* L, bool aggregate) {
    Db* db = toDb(L, 1);
    Connection* c = checkDb(L, 1);
    const char* name = luaL_checkstring(L, 2);
    const int nargs = luaL_checkint(L, 3);
    luaL_checktype(L, 4, LUA_TFUNCTION);
    if (aggregate) luaL_checktype(L, 5, LUA_TFUNCTION);
    const int dataIndex = aggregate ? 6 : 5;
    Function* f = new (std::nothrow) Function();
    if (!f) return luaL_error(L, "not enough memory");
    f->conn = c;
    f->final = LUA_NOREF;
    storeCallback(L, f->call, 4, lua_isnone(L, dataIndex) ? 0 : dataIndex, db->opener, db->openerRef);
    if (aggregate) {
        lua_pushvalue(L, 5);
        f->final = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_State* saved = c->enter(L);
    // SQLite destroys the record when it is replaced, at close, or when registering fails.
    const int rc = aggregate ? sqlite3_create_function_v2(c->handle(), name, nargs, SQLITE_UTF8, f, nullptr,
                                                          onStep, onFinal, destroyFunction)
                             : sqlite3_create_function_v2(c->handle(), name, nargs, SQLITE_UTF8, f,
                                                          onFunction, nullptr, nullptr, destroyFunction);
    c->leave(saved);
    c->settle(L);
    lua_pushboolean(L, rc == SQLITE_OK);
    return 1;
}

int db_create_function(lua_State* L) {
    return createFunction(L, false);
}

int db_create_aggregate(lua_State* L) {
    return createFunction(L, true);
}

void destroyCollation(void* p) {
    Collation* col = static_cast<Collation*>(p);
    releaseCallback(registryThread(col->conn, col->compare), col->compare);
    delete col;
}

int onCollate(void* p, int n1, const void* s1, int n2, const void* s2) {
    Collation* col = static_cast<Collation*>(p);
    int top = 0;
    lua_State* T = beginCallback(col->conn, col->compare, 2, &top);
    if (!T) return 0;
    lua_remove(T, -1); // no extra value for collations
    lua_pushlstring(T, static_cast<const char*>(s1), static_cast<size_t>(n1));
    lua_pushlstring(T, static_cast<const char*>(s2), static_cast<size_t>(n2));
    int result = 0;
    if (lua_pcall(T, 2, 1, 0) == 0 && lua_isnumber(T, -1)) {
        const lua_Number n = lua_tonumber(T, -1);
        result = n >= 1 ? 1 : (n <= -1 ? -1 : 0);
    }
    lua_settop(T, top);
    return result;
}

int db_create_collation(lua_State* L) {
    Connection* c = checkDb(L, 1);
    const char* name = luaL_checkstring(L, 2);
    Collation* col = nullptr;
    if (lua_isfunction(L, 3)) {
        col = new (std::nothrow) Collation();
        if (!col) return luaL_error(L, "not enough memory");
        col->conn = c;
        lua_pushthread(L);
        const int threadRef = luaL_ref(L, LUA_REGISTRYINDEX);
        storeCallback(L, col->compare, 3, 0, L, threadRef);
        luaL_unref(L, LUA_REGISTRYINDEX, threadRef);
    } else if (!lua_isnoneornil(L, 3)) {
        return luaL_error(L, "create_collation: function or nil expected");
    }
    lua_State* saved = c->enter(L);
    const int rc = sqlite3_create_collation_v2(c->handle(), name, SQLITE_UTF8, col, col ? onCollate : nullptr,
                                               col ? destroyCollation : nullptr);
    c->leave(saved);
    // SQLite keeps the record only when registering succeeded.
    if (rc != SQLITE_OK && col) destroyCollation(col);
    c->settle(L);
    return 0;
}

// Hooks ------------------------------------------------------------------------------------------

int onBusy(void* p, int tries) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->busy, 1, &top);
    if (!T) return 0;
    lua_pushinteger(T, tries);
    const int retry = lua_pcall(T, 2, 1, 0) == 0 && lua_toboolean(T, -1);
    lua_settop(T, top);
    return retry;
}

int onProgress(void* p) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->progress, 0, &top);
    if (!T) return 0;
    const int interrupt = lua_pcall(T, 1, 1, 0) != 0 || lua_toboolean(T, -1);
    lua_settop(T, top);
    return interrupt;
}

void onTrace(void* p, const char* sql) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->trace, 1, &top);
    if (!T) return;
    lua_pushstring(T, sql);
    lua_pcall(T, 2, 0, 0);
    lua_settop(T, top);
}

void onUpdate(void* p, int op, const char* dbName, const char* table, sqlite3_int64 rowid) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->update, 4, &top);
    if (!T) return;
    lua_pushinteger(T, op);
    lua_pushstring(T, dbName);
    lua_pushstring(T, table);
    lua_pushnumber(T, static_cast<lua_Number>(rowid));
    lua_pcall(T, 5, 0, 0);
    lua_settop(T, top);
}

int onCommit(void* p) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->commit, 0, &top);
    if (!T) return 0;
    const int veto = lua_pcall(T, 1, 1, 0) == 0 && lua_toboolean(T, -1);
    lua_settop(T, top);
    return veto;
}

void onRollback(void* p) {
    Connection* c = static_cast<Connection*>(p);
    int top = 0;
    lua_State* T = beginCallback(c, c->rollback, 0, &top);
    if (!T) return;
    lua_pcall(T, 1, 0, 0);
    lua_settop(T, top);
}

// Sets SQLite's hook to c's callback (every `steps` VM steps for the progress handler), or takes it
// away when c is null.
using InstallHook = void (*)(sqlite3* handle, Connection* c, int steps);

// db:<hook>([fn [, udata]]), or db:progress_handler([n, fn [, udata]]) when counted. A call that raises
// changes nothing: every argument is checked first. The old hook goes before its callback is
// released, so that SQLite never calls a released callback.
int setHook(lua_State* L, Callback Connection::*slot, InstallHook install, bool counted = false) {
    Connection* c = checkDb(L, 1);
    const bool on = !lua_isnoneornil(L, 2);
    const int fi = counted ? 3 : 2;
    const int steps = on && counted ? luaL_checkint(L, 2) : 0;
    if (on) luaL_checktype(L, fi, LUA_TFUNCTION);
    install(c->handle(), nullptr, 0);
    releaseCallback(L, c->*slot);
    if (on) {
        const Db* db = toDb(L, 1);
        storeCallback(L, c->*slot, fi, lua_isnone(L, fi + 1) ? 0 : fi + 1, db->opener, db->openerRef);
        install(c->handle(), c, steps);
    }
    return 0;
}

int db_busy_handler(lua_State* L) {
    return setHook(L, &Connection::busy,
                   [](sqlite3* h, Connection* c, int) { sqlite3_busy_handler(h, c ? onBusy : nullptr, c); });
}

int db_busy_timeout(lua_State* L) {
    Connection* c = checkDb(L, 1);
    const int ms = luaL_checkint(L, 2);
    sqlite3_busy_timeout(c->handle(), ms);
    releaseCallback(L, c->busy);
    return 0;
}

int db_progress_handler(lua_State* L) {
    return setHook(
        L, &Connection::progress,
        [](sqlite3* h, Connection* c, int steps) {
            sqlite3_progress_handler(h, steps, c ? onProgress : nullptr, c);
        },
        true);
}

int db_trace(lua_State* L) {
    return setHook(L, &Connection::trace,
                   [](sqlite3* h, Connection* c, int) { sqlite3_trace(h, c ? onTrace : nullptr, c); });
}

int db_update_hook(lua_State* L) {
    return setHook(L, &Connection::update,
                   [](sqlite3* h, Connection* c, int) { sqlite3_update_hook(h, c ? onUpdate : nullptr, c); });
}

int db_commit_hook(lua_State* L) {
    return setHook(L, &Connection::commit,
                   [](sqlite3* h, Connection* c, int) { sqlite3_commit_hook(h, c ? onCommit : nullptr, c); });
}

int db_rollback_hook(lua_State* L) {
    return setHook(L, &Connection::rollback, [](sqlite3* h, Connection* c, int) {
        sqlite3_rollback_hook(h, c ? onRollback : nullptr, c);
    });
}

// ---------------------------------------------------------------------------------------------
// Statement methods

// Steps s (which no call runs) on L's behalf; returns SQLite's code.
int stepStmt(lua_State* L, Stmt* s, lua_State** saved) {
    *saved = s->connection->enter(L);
    ++s->calls;
    const int rc = sqlite3_step(s->vm);
    --s->calls;
    s->hasRow = rc == SQLITE_ROW;
    return rc;
}

int stmt_step(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    // SQLite cannot step a statement inside its own step.
    if (s->calls > 0) {
        lua_pushinteger(L, SQLITE_MISUSE);
        return 1;
    }
    lua_State* saved = nullptr;
    const int rc = stepStmt(L, s, &saved);
    finish(L, s->connection, saved, s);
    lua_pushinteger(L, rc);
    return 1;
}

// Resets s (which no call runs) on L's behalf; returns the connection's error code afterwards.
int resetStmt(lua_State* L, Stmt* s) {
    SqliteConnection* c = s->connection;
    lua_State* saved = c->enter(L);
    ++s->calls;
    sqlite3_reset(s->vm);
    const int rc = sqlite3_errcode(c->handle());
    --s->calls;
    c->leave(saved);
    return rc;
}

int stmt_reset(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    if (s->calls > 0) {
        lua_pushinteger(L, SQLITE_BUSY);
        return 1;
    }
    const int rc = resetStmt(L, s);
    settleAfter(L, s->connection, s);
    lua_pushinteger(L, rc);
    return 1;
}

// Finalizes s now and answers SQLite's code; a running s is only marked (closing), finalized when its
// step returns, and answered 5.
int finalizeStmt(lua_State* L, Stmt* s) {
    if (s->calls > 0) {
        s->closing = true;
        return SQLITE_BUSY;
    }
    const int rc = SqliteConnection::finalize(s, L);
    s->connection->settle(L);
    return rc;
}

int stmt_finalize(lua_State* L) {
    lua_pushinteger(L, finalizeStmt(L, checkStmt(L, 1)));
    return 1;
}

int stmt_gc(lua_State* L) {
    Stmt* s = toStmt(L, 1);
    SqliteConnection* c = s->connection;
    if (!c) return 0;
    finalizeStmt(L, s);
    if (s->calls > 0) return 0; // finalized when its step returns
    s->connection = nullptr;
    c->release();
    return 0;
}

int stmt_isopen(lua_State* L) {
    lua_pushboolean(L, stmtOpen(toStmt(L, 1)));
    return 1;
}

int stmt_tostring(lua_State* L) {
    Stmt* s = toStmt(L, 1);
    if (stmtOpen(s))
        lua_pushfstring(L, "sqlite virtual machine (%p)", static_cast<void*>(s));
    else
        lua_pushliteral(L, "sqlite virtual machine (closed)");
    return 1;
}

int stmt_columns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(checkStmt(L, 1)->vm));
    return 1;
}

// The parameter index argument, which must name one of the statement's parameters.
int checkBindIndex(lua_State* L, Stmt* s) {
    const int i = luaL_checkint(L, 2);
    const int count = sqlite3_bind_parameter_count(s->vm);
    if (i < 1 || i > count) luaL_error(L, "bind index out of range [1..%d]", count);
    return i;
}

int stmt_bind(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int i = checkBindIndex(L, s);
    lua_pushinteger(L, bindValue(L, s->vm, i, 3));
    return 1;
}

int stmt_bind_blob(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int i = luaL_checkint(L, 2);
    size_t length = 0;
    const char* blob = luaL_checklstring(L, 3, &length);
    lua_pushinteger(L, sqlite3_bind_blob64(s->vm, i, blob, length, SQLITE_TRANSIENT));
    return 1;
}

int stmt_bind_values(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int given = lua_gettop(L) - 1;
    const int count = sqlite3_bind_parameter_count(s->vm);
    if (given != count)
        return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", given, count);
    for (int i = 1; i <= count; ++i) {
        const int rc = bindValue(L, s->vm, i, i + 1);
        if (rc != SQLITE_OK) {
            lua_pushinteger(L, rc);
            return 1;
        }
    }
    lua_pushinteger(L, SQLITE_OK);
    return 1;
}

int stmt_bind_names(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_pushinteger(L, bindNames(L, s->vm, 2, sqlite3_bind_parameter_count(s->vm)));
    return 1;
}

int stmt_bind_parameter_count(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(checkStmt(L, 1)->vm));
    return 1;
}

int stmt_bind_parameter_name(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushstring(L, sqlite3_bind_parameter_name(s->vm, checkBindIndex(L, s)));
    return 1;
}

// Value getters need a row; after a reset they give nil per column.
Stmt* checkRow(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    if (!s->hasRow) luaL_error(L, "misuse of function");
    return s;
}

enum class Shape { Array, Named, Values };

// The current row in its shape: an array, a table by column name, or the values. After a reset the
// statement has no values any more: each is nil.
int pushRow(lua_State* L, sqlite3_stmt* vm, Shape shape) {
    const int n = sqlite3_column_count(vm);
    const int present = sqlite3_data_count(vm); // n, or 0 after a reset
    switch (shape) {
    case Shape::Array:
        lua_createtable(L, n, 0);
        for (int i = 0; i < present; ++i) {
            pushSqlValue(L, sqlite3_column_value(vm, i));
            lua_rawseti(L, -2, i + 1);
        }
        return 1;
    case Shape::Named:
        lua_createtable(L, 0, n);
        for (int i = 0; i < present; ++i) {
            lua_pushstring(L, sqlite3_column_name(vm, i));
            pushSqlValue(L, sqlite3_column_value(vm, i));
            lua_rawset(L, -3);
        }
        return 1;
    case Shape::Values:
        luaL_checkstack(L, n, "too many columns");
        for (int i = 0; i < present; ++i)
            pushSqlValue(L, sqlite3_column_value(vm, i));
        lua_settop(L, lua_gettop(L) + n - present);
        return n;
    }
    return 0;
}

// Column i, which must be one of the latest step's row (none without a row); a reset keeps that row's
// count until the next step.
int checkColumn(lua_State* L, const Stmt* s, int i) {
    const int n = s->hasRow ? sqlite3_column_count(s->vm) : 0;
    if (i < 0 || i >= n) return luaL_error(L, "index out of range [0..%d]", n - 1);
    return i;
}

int stmt_get_value(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int i = luaL_checkint(L, 2);
    if (!s->hasRow) return luaL_error(L, "misuse of function");
    checkColumn(L, s, i);
    if (sqlite3_data_count(s->vm) == 0)
        lua_pushnil(L); // reset since its row
    else
        pushSqlValue(L, sqlite3_column_value(s->vm, i));
    return 1;
}

int stmt_get_values(lua_State* L) {
    return pushRow(L, checkRow(L)->vm, Shape::Array);
}

int stmt_get_uvalues(lua_State* L) {
    return pushRow(L, checkRow(L)->vm, Shape::Values);
}

int stmt_get_named_values(lua_State* L) {
    return pushRow(L, checkRow(L)->vm, Shape::Named);
}

int stmt_get_name(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushstring(L, sqlite3_column_name(s->vm, checkColumn(L, s, luaL_checkint(L, 2))));
    return 1;
}

int stmt_get_type(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushstring(L, sqlite3_column_decltype(s->vm, checkColumn(L, s, luaL_checkint(L, 2))));
    return 1;
}

using ColumnText = const char* (*)(sqlite3_stmt*, int);

int columnArray(lua_State* L, ColumnText text) {
    Stmt* s = checkStmt(L, 1);
    const int n = sqlite3_column_count(s->vm);
    lua_createtable(L, n, 0);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, text(s->vm, i));
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

int columnValues(lua_State* L, ColumnText text) {
    Stmt* s = checkStmt(L, 1);
    const int n = sqlite3_column_count(s->vm);
    luaL_checkstack(L, n, "too many columns");
    for (int i = 0; i < n; ++i)
        lua_pushstring(L, text(s->vm, i));
    return n;
}

int stmt_get_names(lua_State* L) {
    return columnArray(L, sqlite3_column_name);
}
int stmt_get_unames(lua_State* L) {
    return columnValues(L, sqlite3_column_name);
}
int stmt_get_types(lua_State* L) {
    return columnArray(L, sqlite3_column_decltype);
}
int stmt_get_utypes(lua_State* L) {
    return columnValues(L, sqlite3_column_decltype);
}

int stmt_get_named_types(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    const int n = sqlite3_column_count(s->vm);
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i) {
        lua_pushstring(L, sqlite3_column_name(s->vm, i));
        lua_pushstring(L, sqlite3_column_decltype(s->vm, i));
        lua_rawset(L, -3);
    }
    return 1;
}

int stmt_last_insert_rowid(lua_State* L) {
    Stmt* s = checkStmt(L, 1);
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(s->connection->handle())));
    return 1;
}

// Iterators -------------------------------------------------------------------------------------

// One step of a loop: a row, or nothing at the end (a database's loop statement is finalized, a
// statement's own loop resets it); an error raises SQLite's message.
int iterate(lua_State* L, Shape shape) {
    Stmt* s = checkStmt(L, 1);
    SqliteConnection* c = s->connection;
    if (s->calls > 0) {
        lua_pushstring(L, sqlite3_errstr(SQLITE_MISUSE));
        return lua_error(L);
    }
    lua_State* saved = nullptr;
    const int rc = stepStmt(L, s, &saved);
    int results = 0;
    // Read while the call still holds the statement: a close meanwhile finalizes it at the end.
    if (rc == SQLITE_ROW)
        results = pushRow(L, s->vm, shape);
    else if (rc != SQLITE_DONE)
        lua_pushstring(L, sqlite3_errmsg(c->handle()));
    c->leave(saved);
    if (rc == SQLITE_DONE && !s->temporary && !s->closing)
        resetStmt(L, s);
    else if (rc != SQLITE_ROW && s->temporary)
        SqliteConnection::finalize(s, L);
    settleAfter(L, c, s);
    if (rc == SQLITE_ROW) return results;
    if (rc == SQLITE_DONE) return 0;
    return lua_error(L);
}

int iter_rows(lua_State* L) {
    return iterate(L, Shape::Array);
}
int iter_nrows(lua_State* L) {
    return iterate(L, Shape::Named);
}
int iter_urows(lua_State* L) {
    return iterate(L, Shape::Values);
}

int stmtIterate(lua_State* L, lua_CFunction iterator) {
    checkStmt(L, 1);
    lua_pushcfunction(L, iterator);
    lua_pushvalue(L, 1);
    return 2;
}

int stmt_rows(lua_State* L) {
    return stmtIterate(L, iter_rows);
}
int stmt_nrows(lua_State* L) {
    return stmtIterate(L, iter_nrows);
}
int stmt_urows(lua_State* L) {
    return stmtIterate(L, iter_urows);
}

// ---------------------------------------------------------------------------------------------
// Backup methods

Backup* toBackup(lua_State* L) {
    return checkObject<Backup>(L, 1, kBackupType);
}

Backup* checkBackup(lua_State* L) {
    Backup* b = toBackup(L);
    if (!b->handle || b->closing) luaL_argerror(L, 1, "attempt to use closed sqlite database backup");
    return b;
}

int bu_step(lua_State* L) {
    Backup* b = checkBackup(L);
    const int pages = luaL_checkint(L, 2);
    if (b->calls > 0) {
        lua_pushinteger(L, SQLITE_MISUSE);
        return 1;
    }
    const int rc = SqliteConnection::step(b, pages, L);
    if (b->closing) SqliteConnection::finish(b, L);
    SqliteConnection::settle(b, L);
    lua_pushinteger(L, rc);
    return 1;
}

int bu_remaining(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_remaining(checkBackup(L)->handle));
    return 1;
}

int bu_pagecount(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_pagecount(checkBackup(L)->handle));
    return 1;
}

// Finishes b now and answers SQLite's code; a running b is only marked (closing), finished when its
// step returns, and answered 5.
int finishBackup(lua_State* L, Backup* b) {
    if (b->calls > 0) {
        b->closing = true;
        return SQLITE_BUSY;
    }
    const int rc = SqliteConnection::finish(b, L);
    SqliteConnection::settle(b, L);
    return rc;
}

int bu_finish(lua_State* L) {
    lua_pushinteger(L, finishBackup(L, checkBackup(L)));
    return 1;
}

int bu_gc(lua_State* L) {
    Backup* b = toBackup(L);
    if (!b->dest) return 0;
    finishBackup(L, b);
    if (b->calls > 0) return 0; // finished when its step returns
    SqliteConnection* dest = b->dest;
    SqliteConnection* source = b->source;
    b->dest = b->source = nullptr;
    source->release();
    dest->release();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Function context methods

Ctx* checkCtx(lua_State* L) {
    Ctx* ctx = checkObject<Ctx>(L, 1, kCtxType);
    if (!ctx->context) luaL_argerror(L, 1, "invalid sqlite context");
    return ctx;
}

Ctx* checkAggregateCtx(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    if (!ctx->aggregate) luaL_error(L, "attempt to call aggregate method from scalar function");
    return ctx;
}

int ctx_tostring(lua_State* L) {
    Ctx* ctx = checkObject<Ctx>(L, 1, kCtxType);
    if (ctx->context)
        lua_pushfstring(L, "sqlite function context (%p)", static_cast<void*>(ctx));
    else
        lua_pushliteral(L, "sqlite function context (closed)");
    return 1;
}

int ctx_result(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    switch (lua_type(L, 2)) {
    case LUA_TNONE:
    case LUA_TNIL:
        sqlite3_result_null(ctx->context);
        break;
    case LUA_TNUMBER:
        sqlite3_result_double(ctx->context, lua_tonumber(L, 2));
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        sqlite3_result_text64(ctx->context, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default:
        return luaL_error(L, "invalid result type %s", "userdata");
    }
    return 0;
}

int ctx_result_number(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    sqlite3_result_double(ctx->context, luaL_checknumber(L, 2));
    return 0;
}

int ctx_result_int(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    // Truncated toward zero, then wrapped to 32 bits (what lsqlite3 gives on 64-bit machines).
    const lua_Number n = std::trunc(luaL_checknumber(L, 2));
    long long whole = 0;
    if (n > -9.2e18 && n < 9.2e18) whole = static_cast<long long>(n);
    sqlite3_result_int(ctx->context, static_cast<int>(static_cast<unsigned int>(whole & 0xffffffffLL)));
    return 0;
}

int ctx_result_text(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    sqlite3_result_text64(ctx->context, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
    return 0;
}

int ctx_result_blob(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    size_t length = 0;
    const char* blob = luaL_checklstring(L, 2, &length);
    sqlite3_result_blob64(ctx->context, blob, length, SQLITE_TRANSIENT);
    return 0;
}

int ctx_result_null(lua_State* L) {
    sqlite3_result_null(checkCtx(L)->context);
    return 0;
}

int ctx_result_error(lua_State* L) {
    Ctx* ctx = checkCtx(L);
    size_t length = 0;
    const char* message = luaL_checklstring(L, 2, &length);
    sqlite3_result_error(ctx->context, message, static_cast<int>(length));
    return 0;
}

int ctx_user_data(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, checkCtx(L)->function->call.data);
    return 1;
}

int ctx_get_aggregate_data(lua_State* L) {
    Aggregate* a = checkAggregateCtx(L)->aggregate;
    if (a->dataRef > 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, a->dataRef);
    else
        lua_pushnil(L);
    return 1;
}

int ctx_set_aggregate_data(lua_State* L) {
    Aggregate* a = checkAggregateCtx(L)->aggregate;
    lua_settop(L, 2);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (a->dataRef > 0) luaL_unref(L, LUA_REGISTRYINDEX, a->dataRef);
    a->dataRef = ref;
    return 0;
}

int ctx_aggregate_count(lua_State* L) {
    lua_pushinteger(L, checkAggregateCtx(L)->aggregate->count);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Registration

const luaL_Reg kDbMethods[] = {
    {"isopen", db_isopen},
    {"close", db_close},
    {"close_vm", db_close_vm},
    {"exec", db_exec},
    {"execute", db_exec},
    {"prepare", db_prepare},
    {"rows", db_rows},
    {"nrows", db_nrows},
    {"urows", db_urows},
    {"changes", db_changes},
    {"total_changes", db_total_changes},
    {"last_insert_rowid", db_last_insert_rowid},
    {"errcode", db_errcode},
    {"error_code", db_errcode},
    {"errmsg", db_errmsg},
    {"error_message", db_errmsg},
    {"interrupt", db_interrupt},
    {"db_filename", db_db_filename},
    {"get_ptr", db_get_ptr},
    {"load_extension", db_load_extension},
    {"create_function", db_create_function},
    {"create_aggregate", db_create_aggregate},
    {"create_collation", db_create_collation},
    {"busy_handler", db_busy_handler},
    {"busy_timeout", db_busy_timeout},
    {"progress_handler", db_progress_handler},
    {"trace", db_trace},
    {"update_hook", db_update_hook},
    {"commit_hook", db_commit_hook},
    {"rollback_hook", db_rollback_hook},
    {"__gc", db_gc},
    {"__tostring", db_tostring},
    {nullptr, nullptr},
};

const luaL_Reg kStmtMethods[] = {
    {"isopen", stmt_isopen},
    {"step", stmt_step},
    {"reset", stmt_reset},
    {"finalize", stmt_finalize},
    {"columns", stmt_columns},
    {"bind", stmt_bind},
    {"bind_blob", stmt_bind_blob},
    {"bind_values", stmt_bind_values},
    {"bind_names", stmt_bind_names},
    {"bind_parameter_count", stmt_bind_parameter_count},
    {"bind_parameter_name", stmt_bind_parameter_name},
    {"get_value", stmt_get_value},
    {"get_values", stmt_get_values},
    {"idata", stmt_get_values},
    {"get_uvalues", stmt_get_uvalues},
    {"get_named_values", stmt_get_named_values},
    {"data", stmt_get_named_values},
    {"get_name", stmt_get_name},
    {"get_type", stmt_get_type},
    {"get_names", stmt_get_names},
    {"inames", stmt_get_names},
    {"get_unames", stmt_get_unames},
    {"get_types", stmt_get_types},
    {"itypes", stmt_get_types},
    {"get_utypes", stmt_get_utypes},
    {"get_named_types", stmt_get_named_types},
    {"type", stmt_get_named_types},
    {"rows", stmt_rows},
    {"nrows", stmt_nrows},
    {"urows", stmt_urows},
    {"last_insert_rowid", stmt_last_insert_rowid},
    {"__gc", stmt_gc},
    {"__tostring", stmt_tostring},
    {nullptr, nullptr},
};

const luaL_Reg kBackupMethods[] = {
    {"step", bu_step}, {"remaining", bu_remaining}, {"pagecount", bu_pagecount}, {"finish", bu_finish},
    {"__gc", bu_gc},   {nullptr, nullptr},
};

const luaL_Reg kCtxMethods[] = {
    {"result", ctx_result},
    {"result_number", ctx_result_number},
    {"result_double", ctx_result_number},
    {"result_int", ctx_result_int},
    {"result_text", ctx_result_text},
    {"result_blob", ctx_result_blob},
    {"result_null", ctx_result_null},
    {"result_error", ctx_result_error},
    {"user_data", ctx_user_data},
    {"get_aggregate_data", ctx_get_aggregate_data},
    {"set_aggregate_data", ctx_set_aggregate_data},
    {"aggregate_count", ctx_aggregate_count},
    {"__tostring", ctx_tostring},
    {nullptr, nullptr},
};

const luaL_Reg kModule[] = {
    {"open", l_open},
    {"open_memory", l_open_memory},
    {"open_ptr", l_open_ptr},
    {"backup_init", l_backup_init},
    {"complete", l_complete},
#ifndef _WIN32
    {"temp_directory", l_temp_directory},
#endif
    {"version", l_version},
    {"lversion", l_lversion},
    {nullptr, nullptr},
};

struct Constant {
    const char* name;
    int value;
};

const Constant kConstants[] = {
    // Result codes (primary only).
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
    {"FORMAT", SQLITE_FORMAT},
    {"RANGE", SQLITE_RANGE},
    {"NOTADB", SQLITE_NOTADB},
    {"ROW", SQLITE_ROW},
    {"DONE", SQLITE_DONE},
    // Column types.
    {"INTEGER", SQLITE_INTEGER},
    {"FLOAT", SQLITE_FLOAT},
    {"TEXT", SQLITE_TEXT},
    {"BLOB", SQLITE_BLOB},
    {"NULL", SQLITE_NULL},
    // Authorizer action codes (INSERT, UPDATE and DELETE also name the update hook's operations).
    {"CREATE_INDEX", SQLITE_CREATE_INDEX},
    {"CREATE_TABLE", SQLITE_CREATE_TABLE},
    {"CREATE_TEMP_INDEX", SQLITE_CREATE_TEMP_INDEX},
    {"CREATE_TEMP_TABLE", SQLITE_CREATE_TEMP_TABLE},
    {"CREATE_TEMP_TRIGGER", SQLITE_CREATE_TEMP_TRIGGER},
    {"CREATE_TEMP_VIEW", SQLITE_CREATE_TEMP_VIEW},
    {"CREATE_TRIGGER", SQLITE_CREATE_TRIGGER},
    {"CREATE_VIEW", SQLITE_CREATE_VIEW},
    {"DELETE", SQLITE_DELETE},
    {"DROP_INDEX", SQLITE_DROP_INDEX},
    {"DROP_TABLE", SQLITE_DROP_TABLE},
    {"DROP_TEMP_INDEX", SQLITE_DROP_TEMP_INDEX},
    {"DROP_TEMP_TABLE", SQLITE_DROP_TEMP_TABLE},
    {"DROP_TEMP_TRIGGER", SQLITE_DROP_TEMP_TRIGGER},
    {"DROP_TEMP_VIEW", SQLITE_DROP_TEMP_VIEW},
    {"DROP_TRIGGER", SQLITE_DROP_TRIGGER},
    {"DROP_VIEW", SQLITE_DROP_VIEW},
    {"INSERT", SQLITE_INSERT},
    {"PRAGMA", SQLITE_PRAGMA},
    {"READ", SQLITE_READ},
    {"SELECT", SQLITE_SELECT},
    {"TRANSACTION", SQLITE_TRANSACTION},
    {"UPDATE", SQLITE_UPDATE},
    {"ATTACH", SQLITE_ATTACH},
    {"DETACH", SQLITE_DETACH},
    {"ALTER_TABLE", SQLITE_ALTER_TABLE},
    {"REINDEX", SQLITE_REINDEX},
    {"ANALYZE", SQLITE_ANALYZE},
    {"CREATE_VTABLE", SQLITE_CREATE_VTABLE},
    {"DROP_VTABLE", SQLITE_DROP_VTABLE},
    {"FUNCTION", SQLITE_FUNCTION},
    {"SAVEPOINT", SQLITE_SAVEPOINT},
    // Open flags.
    {"OPEN_READONLY", SQLITE_OPEN_READONLY},
    {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
    {"OPEN_CREATE", SQLITE_OPEN_CREATE},
    {"OPEN_URI", SQLITE_OPEN_URI},
    {"OPEN_MEMORY", SQLITE_OPEN_MEMORY},
    {"OPEN_NOMUTEX", SQLITE_OPEN_NOMUTEX},
    {"OPEN_FULLMUTEX", SQLITE_OPEN_FULLMUTEX},
    {"OPEN_SHAREDCACHE", SQLITE_OPEN_SHAREDCACHE},
    {"OPEN_PRIVATECACHE", SQLITE_OPEN_PRIVATECACHE},
};

// A metatable that is its own __index, kept in the registry for pushMetatable too.
void newMetatable(lua_State* L, const char* const& type, const luaL_Reg* methods) {
    luaL_newmetatable(L, type);
    pushMetatableKey(L, type);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    luaL_register(L, nullptr, methods);
    lua_pop(L, 1);
}

} // namespace

int luaopen_lsqlite3(lua_State* L) {
    newMetatable(L, kDbType, kDbMethods);
    newMetatable(L, kStmtType, kStmtMethods);
    newMetatable(L, kBackupType, kBackupMethods);
    newMetatable(L, kCtxType, kCtxMethods);
    // Also sets the global "sqlite3" and package.loaded.sqlite3.
    luaL_register(L, "sqlite3", kModule);
    for (const Constant& c : kConstants) {
        lua_pushinteger(L, c.value);
        lua_setfield(L, -2, c.name);
    }
    // Read-only: the table is its own metatable; only new keys are refused.
    lua_pushcfunction(L, l_readonly);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    // require "lsqlite3" gives the same table.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "lsqlite3");
    lua_pop(L, 1);
    return 1;
}
