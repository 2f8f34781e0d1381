/*
 * Creates a window's player services, deleting the previous instance first so that the new object
 * becomes the instance.
 */
#include "PlayerWin.h"

#include "PlayerMenuServiceWin.h"

namespace player {

PlayerWin::PlayerWin(os::HWND hwnd) : _hwnd(hwnd), _menuService(new PlayerMenuServiceWin()) {}

PlayerWin::~PlayerWin() = default;

PlayerWin* PlayerWin::createWithHwnd(os::HWND hwnd) {
    delete PlayerProtocol::getInstance();
    return new PlayerWin(hwnd);
}

} // namespace player
