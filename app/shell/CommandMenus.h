#pragma once
// The command menus behind the drop-down buttons of the project windows'
// toolbars: the curve visibility and creation menus and the label tools of
// the mass-distribution toolbar, the iso modes of the isolines button, the
// predefined viewpoints of the viewpoint button, the product choice of the
// roller products page and the commands of the sketch page.
// Each entry is a command routed like a menu command; a choice runs it.

#include <string>
#include <vector>

struct SCommandMenuItem {
    int command = 0; // 0 separates groups
    std::string text;
    // A choice that stays in force (an iso mode): the menu ticks the one in use.
    bool check = false;
};

// The menu behind the drop-down button of that command; empty when the
// button has no command menu.
std::vector<SCommandMenuItem> GetCommandMenu(int buttonCommand);
