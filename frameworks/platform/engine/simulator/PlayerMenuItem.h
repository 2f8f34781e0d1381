#pragma once

#include <string>

#include "base/Ref.h"

namespace player {

// One item of the player's menu: its id, title, parent, order value, checked state and the command
// id that the window's menu commands carry.
class PlayerMenuItem : public cocos2d::Ref {
  public:
    PlayerMenuItem(const std::string& menuId, const std::string& title, const std::string& parentId,
                   int order, unsigned int commandId);

    const std::string& getMenuId() const { return _menuId; }
    const std::string& getTitle() const { return _title; }
    void setTitle(const std::string& title) { _title = title; }
    const std::string& getParentId() const { return _parentId; }
    int getOrder() const { return _order; }
    unsigned int getCommandId() const { return _commandId; }
    bool isChecked() const { return _checked; }
    void setChecked(bool checked) { _checked = checked; }
    bool isSeparator() const { return _title == "-"; }

  private:
    std::string _menuId;
    std::string _title;
    std::string _parentId;
    int _order;
    unsigned int _commandId;
    bool _checked = false;
};

} // namespace player
