/*
 * Constructs a menu item from its ids, title, order and command id; it starts unchecked.
 */
#include "PlayerMenuItem.h"

namespace player {

PlayerMenuItem::PlayerMenuItem(const std::string& menuId, const std::string& title,
                               const std::string& parentId, int order, unsigned int commandId)
    : _menuId(menuId), _title(title), _parentId(parentId), _order(order), _commandId(commandId) {}

} // namespace player
