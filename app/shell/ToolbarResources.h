#pragma once
// The buttons of the program's toolbars by resource id: the four of the
// main frame, the eight page toolbars of a project window and the toolbars
// of the property pages. The window layer builds its toolbars from these.

#include <span>
#include <string>

// CheckDropDown: a drop-down button that also shows a state (pressed while
// what it switches is on).
enum class EToolButton { Normal, Check, DropDown, CheckDropDown, Separator, Slider };

struct SToolButton {
    int command = 0; // the program's command number (0 for a separator)
    const char* label = "";
    const char* art = ""; // a stock picture name, empty for a text button
    EToolButton kind = EToolButton::Normal;
    // String id of the button's own help text, "status prompt\ntooltip"
    // (a text without the line break serves as both); 0: the label is both.
    unsigned helpId = 0;
};

struct SToolButtonHelp {
    std::string tooltip;
    std::string statusText;
};

// The tooltip and status-bar prompt of a button: its help text from the
// string table when it has one, else its label.
SToolButtonHelp ToolButtonHelp(const SToolButton& button);

struct SToolbarResource {
    int id;
    unsigned titleId; // string id of the caption, 0 for none
    const char* title; // the caption when the string table has none
    std::span<const SToolButton> buttons;
};

// Main frame, in creation order: standard 140, view 460, zoom 463, draw mode 464.
std::span<const SToolbarResource> GetFrameToolbars();
// Project window page toolbars, in creation order: 465, 494, 2490, 21030,
// 21029, 482, 2480, 483.
std::span<const SToolbarResource> GetPageToolbars();
// Any toolbar by resource id (the page toolbars of the properties pane too);
// null for an unknown id.
const SToolbarResource* FindToolbarResource(int id);
