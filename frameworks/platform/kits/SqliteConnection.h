#pragma once

struct lua_State;
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_backup;

// One SQLite connection shared by the script objects over it: database objects (more than one through
// open_ptr), statements and backups. It counts the objects that point at it and the calls that run
// SQLite on it now. A close asked for while such a call runs (from inside one of SQLite's callbacks)
// only marks it closed; the real close happens when the outermost call ends. It frees itself once
// nothing points at it and nothing runs. The threads it keeps are opaque: it never calls Lua.
class SqliteConnection {
  public:
    // A statement made on a connection (the statement object's memory).
    struct Statement {
        sqlite3_stmt* vm;
        SqliteConnection* connection; // null once the object let go of it
        int calls;                    // a step, reset or finalize of it runs now
        bool temporary;               // made by a loop over the database
        bool closing;                 // closed by a script while running: finalized when its call ends
        bool hasRow;                  // the latest step gave a row
        Statement* prev;
        Statement* next;
    };

    // A backup between two connections (the backup object's memory).
    struct Backup {
        sqlite3_backup* handle; // null once finished
        SqliteConnection* dest;
        SqliteConnection* source;
        int calls;
        bool closing;
        Backup* prev;
        Backup* next;
    };

    // Open and held once.
    explicit SqliteConnection(sqlite3* handle);
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    virtual ~SqliteConnection() = default;

    // The open connection over this handle, or null; never reads through the pointer.
    static SqliteConnection* find(const void* handle);

    sqlite3* handle() const { return handle_; }
    bool closed() const { return closed_; }
    // The thread of the innermost call that runs SQLite on it now, or null.
    lua_State* active() const { return active_; }

    void hold() { ++holders_; }
    // Frees it when nothing holds it and nothing runs.
    void release();

    // A call into SQLite on this connection begins on L; leave() gets back what enter() returned.
    lua_State* enter(lua_State* L);
    void leave(lua_State* saved);

    // Links a statement that has its vm, for close and closeStatements.
    void add(Statement* s);
    // Finalizes a statement that no call runs; SQLite's code.
    static int finalize(Statement* s, lua_State* L);
    // Finalizes the statements (or the temporary ones); a running one is finalized when its call ends.
    void closeStatements(bool temporaryOnly, lua_State* L);

    // Links a backup into this connection.
    void add(Backup* b);
    // Steps an unfinished backup that no call runs; SQLite's code.
    static int step(Backup* b, int pages, lua_State* L);
    // Finishes an unfinished backup that no call runs; SQLite's code.
    static int finish(Backup* b, lua_State* L);
    // settle() for both ends of a backup.
    static void settle(Backup* b, lua_State* L);

    // Marks it closed. 5 while a call runs on it (closed when that ends) or while it is the source of
    // an unfinished backup (SQLite lets it go when that finishes); 0 otherwise, closed now.
    int close(lua_State* L);

    // After a call: the real close once it is due, then the memory once nothing points at it. Nothing
    // may use the connection afterwards unless the caller holds it.
    void settle(lua_State* L);

  private:
    void closeNow(lua_State* L);

    sqlite3* handle_;
    bool closed_ = false;
    bool closing_ = false;
    int holders_ = 1;
    int calls_ = 0;
    lua_State* active_ = nullptr;
    Statement* statements_ = nullptr;
    Backup* backupsInto_ = nullptr;
    int backupsFrom_ = 0;
    SqliteConnection* nextLive_ = nullptr;
    SqliteConnection* prevLive_ = nullptr;
};
