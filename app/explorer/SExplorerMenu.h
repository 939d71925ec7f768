#pragma once
// A context menu as the entries describe it, and the state of one command
// as an entry reports it; the window turns both into its toolkit's menus.

#include <cstdint>
#include <string>
#include <vector>

struct SExplorerMenuItem {
    std::uint32_t id = 0; // 0 for a submenu
    std::string text;
    std::vector<SExplorerMenuItem> submenu;
};

struct SExplorerMenu {
    std::uint32_t resourceId = 0;
    std::vector<SExplorerMenuItem> items;
};

struct SExplorerCommandUI {
    enum ECheck : int { CheckUntouched = -1, CheckOff = 0, CheckOn = 1, CheckIndeterminate = 2 };
    std::uint32_t id = 0;
    bool enabled = false;
    int check = CheckUntouched;
};
