#pragma once

#include <memory>

#include "PlayerProtocol.h"
#include "os.h"

namespace player {

// The player services of one window: its menu service.
class PlayerWin : public PlayerProtocol {
  public:
    // Creates the services for the window; they replace those of an earlier window.
    static PlayerWin* createWithHwnd(os::HWND hwnd);
    ~PlayerWin() override;

    PlayerMenuServiceWin* getMenuService() const override { return _menuService.get(); }
    os::HWND getWindowHandle() const { return _hwnd; }

  private:
    explicit PlayerWin(os::HWND hwnd);

    os::HWND _hwnd;
    std::unique_ptr<PlayerMenuServiceWin> _menuService;
};

} // namespace player
