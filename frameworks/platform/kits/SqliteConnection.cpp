#include "SqliteConnection.h"

#include <sqlite3.h>

namespace {

// The open connections, for find(): a pointer is only ever compared with these.
SqliteConnection* liveConnections = nullptr;

// The lists of statements, backups and live connections: doubly linked through each node's Prev and
// Next members.
template <class Node, Node* Node::*Prev = &Node::prev, Node* Node::*Next = &Node::next>
void link(Node*& head, Node* n) {
    n->*Prev = nullptr;
    n->*Next = head;
    if (head) head->*Prev = n;
    head = n;
}

template <class Node, Node* Node::*Prev = &Node::prev, Node* Node::*Next = &Node::next>
void unlink(Node*& head, Node* n) {
    if (n->*Prev)
        (n->*Prev)->*Next = n->*Next;
    else if (head == n)
        head = n->*Next;
    if (n->*Next) (n->*Next)->*Prev = n->*Prev;
    n->*Prev = n->*Next = nullptr;
}

// Runs a call on a backup with both its connections entered.
template <class Call> int onBothEnds(SqliteConnection::Backup* b, lua_State* L, Call call) {
    lua_State* savedDest = b->dest->enter(L);
    lua_State* savedSource = b->source->enter(L);
    const int rc = call();
    b->source->leave(savedSource);
    b->dest->leave(savedDest);
    return rc;
}

} // namespace

SqliteConnection::SqliteConnection(sqlite3* handle) : handle_(handle) {
    link<SqliteConnection, &SqliteConnection::prevLive_, &SqliteConnection::nextLive_>(liveConnections, this);
}

SqliteConnection* SqliteConnection::find(const void* handle) {
    for (SqliteConnection* c = liveConnections; c; c = c->nextLive_)
        if (c->handle_ == handle && !c->closed_) return c;
    return nullptr;
}

void SqliteConnection::release() {
    if (--holders_ == 0 && calls_ == 0) delete this;
}

lua_State* SqliteConnection::enter(lua_State* L) {
    ++calls_;
    lua_State* saved = active_;
    active_ = L;
    return saved;
}

void SqliteConnection::leave(lua_State* saved) {
    active_ = saved;
    --calls_;
}

void SqliteConnection::add(Statement* s) {
    link(statements_, s);
}

int SqliteConnection::finalize(Statement* s, lua_State* L) {
    SqliteConnection* c = s->connection;
    sqlite3_stmt* vm = s->vm;
    if (c) unlink(c->statements_, s);
    s->vm = nullptr;
    s->closing = false;
    s->hasRow = false;
    if (!vm) return SQLITE_OK;
    // Finalizing may run aggregate finals (Lua) on the connection.
    lua_State* saved = c->enter(L);
    const int rc = sqlite3_finalize(vm);
    c->leave(saved);
    return rc;
}

void SqliteConnection::closeStatements(bool temporaryOnly, lua_State* L) {
    // A finalize may run Lua that finalizes others: start over after each one.
    for (;;) {
        Statement* s = statements_;
        while (s && (s->closing || (temporaryOnly && !s->temporary) || s->calls > 0)) {
            if (s->calls > 0 && (!temporaryOnly || s->temporary)) s->closing = true;
            s = s->next;
        }
        if (!s) break;
        finalize(s, L);
    }
}

void SqliteConnection::add(Backup* b) {
    link(backupsInto_, b);
    ++b->source->backupsFrom_;
}

int SqliteConnection::step(Backup* b, int pages, lua_State* L) {
    ++b->calls;
    const int rc = onBothEnds(b, L, [&] { return sqlite3_backup_step(b->handle, pages); });
    --b->calls;
    return rc;
}

int SqliteConnection::finish(Backup* b, lua_State* L) {
    sqlite3_backup* handle = b->handle;
    if (!handle) return SQLITE_OK;
    unlink(b->dest->backupsInto_, b);
    b->handle = nullptr;
    b->closing = false;
    --b->source->backupsFrom_;
    return onBothEnds(b, L, [&] { return sqlite3_backup_finish(handle); });
}

void SqliteConnection::settle(Backup* b, lua_State* L) {
    b->source->settle(L);
    b->dest->settle(L);
}

int SqliteConnection::close(lua_State* L) {
    closed_ = true;
    if (calls_ > 0) return SQLITE_BUSY;
    const bool source = backupsFrom_ > 0;
    closeNow(L);
    return source ? SQLITE_BUSY : SQLITE_OK;
}

void SqliteConnection::settle(lua_State* L) {
    if (closed_ && calls_ == 0 && handle_ && !closing_) closeNow(L);
    if (holders_ == 0 && calls_ == 0) delete this;
}

void SqliteConnection::closeNow(lua_State* L) {
    if (!handle_ || closing_) return;
    closing_ = true;
    while (statements_)
        finalize(statements_, L);
    while (backupsInto_)
        finish(backupsInto_, L);
    unlink<SqliteConnection, &SqliteConnection::prevLive_, &SqliteConnection::nextLive_>(liveConnections, this);
    sqlite3* handle = handle_;
    handle_ = nullptr;
    // A source of unfinished backups lingers inside SQLite until they finish; destroying the
    // script's functions needs a thread, which the call provides.
    lua_State* saved = enter(L);
    sqlite3_close_v2(handle);
    leave(saved);
    closing_ = false;
}
