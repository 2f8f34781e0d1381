#pragma once

#include <string>
#include <vector>

namespace player {

class PlayerMenuItem;

// The menu service of a player window: items by menu id, each with its own command id. The window's
// menu commands are looked up here by command id.
class PlayerMenuServiceWin {
  public:
    static constexpr int kMaxOrder = 9999;

    PlayerMenuServiceWin() = default;
    ~PlayerMenuServiceWin();
    PlayerMenuServiceWin(const PlayerMenuServiceWin&) = delete;
    PlayerMenuServiceWin& operator=(const PlayerMenuServiceWin&) = delete;

    // Adds an item under parentId (empty: top level); an existing menu id keeps its item and takes
    // the new title.
    PlayerMenuItem* addItem(const std::string& menuId, const std::string& title, const std::string& parentId,
                            int order = kMaxOrder);
    PlayerMenuItem* getItem(const std::string& menuId) const;
    PlayerMenuItem* getItemByCommandId(unsigned int commandId) const;

  private:
    // Command ids of items start here, clear of the window's fixed commands.
    static constexpr unsigned int kFirstCommandId = 0x1000;

    std::vector<PlayerMenuItem*> _items;
    unsigned int _nextCommandId = kFirstCommandId;
};

} // namespace player
