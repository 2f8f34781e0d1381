#pragma once

namespace player {

class PlayerMenuServiceWin;

// The player services of the window: the last created one is the instance.
class PlayerProtocol {
  public:
    static PlayerProtocol* getInstance();
    virtual ~PlayerProtocol();
    PlayerProtocol(const PlayerProtocol&) = delete;
    PlayerProtocol& operator=(const PlayerProtocol&) = delete;

    virtual PlayerMenuServiceWin* getMenuService() const = 0;

  protected:
    PlayerProtocol();
};

} // namespace player
