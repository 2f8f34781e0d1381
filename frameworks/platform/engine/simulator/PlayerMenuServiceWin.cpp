/*
 * Owns the player's menu items in the order they were added and finds them by menu id or by
 * command id through linear scans. Each new item takes the next command id.
 */
#include "PlayerMenuServiceWin.h"

#include "PlayerMenuItem.h"

namespace player {

// Drops the service's hold on each item it created.
PlayerMenuServiceWin::~PlayerMenuServiceWin() {
    for (auto* item : _items)
        item->release();
}

PlayerMenuItem* PlayerMenuServiceWin::addItem(const std::string& menuId, const std::string& title,
                                              const std::string& parentId, int order) {
    // A repeated menu id keeps its parent, order and command id; only the title changes.
    if (auto* existing = getItem(menuId)) {
        existing->setTitle(title);
        return existing;
    }
    // Command ids rise by one per new item (0x1000, 0x1001, and so on), and none is reused.
    auto* item = new PlayerMenuItem(menuId, title, parentId, order, _nextCommandId++);
    _items.push_back(item);
    return item;
}

PlayerMenuItem* PlayerMenuServiceWin::getItem(const std::string& menuId) const {
    for (auto* item : _items) {
        if (item->getMenuId() == menuId) return item;
    }
    return nullptr;
}

PlayerMenuItem* PlayerMenuServiceWin::getItemByCommandId(unsigned int commandId) const {
    for (auto* item : _items) {
        if (item->getCommandId() == commandId) return item;
    }
    return nullptr;
}

} // namespace player
