#pragma once

#include <memory>

// A handler id taken from a script (see tolua_fix), owned: the id is released when its owner goes, so
// a native callable that holds the owner lets the script function go with its last copy. An owner
// that outlives the Lua engine (a test's teardown, static destruction at quit) releases nothing.
// Main thread only: the last copy must go on the main thread.
class LuaHandler {
  public:
    // Takes the id (0, no function, is held as nothing); the id is released if no owner can be made.
    static std::shared_ptr<const LuaHandler> share(int id);

    explicit LuaHandler(int id) noexcept : _id(id) {}
    ~LuaHandler();
    LuaHandler(const LuaHandler&) = delete;
    LuaHandler& operator=(const LuaHandler&) = delete;

    int id() const { return _id; }

  private:
    static void release(int id) noexcept;

    int _id;
};
