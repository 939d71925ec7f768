#pragma once
// Toolbars built from the program's toolbar resources: a picture per button
// (the program's own drawing of the command, drawn at the screen's density;
// a stock picture or the label's first letters only for a command without
// one), check and drop-down buttons, and the slider control in its place.

#include "app/shell/CommandMenus.h"
#include "app/shell/ToolbarResources.h"

#include <wx/aui/auibar.h>
#include <wx/toolbar.h>

#include <functional>
#include <memory>

class wxMenu;

// The caption of a toolbar resource in the UI language.
wxString ToolbarTitle(const SToolbarResource& resource);

// A dockable toolbar of the frame or a page (control id: the resource id).
// A tool whose command reaches no handler of the main frame's routing
// shows disabled, not dead, unless `servedHere` says its window serves it
// (a menu button, a profile list, a popup).
wxAuiToolBar* CreateAuiToolBar(wxWindow* parent, const SToolbarResource& resource,
                               std::function<bool(int tool)> servedHere = {});

// The plain toolbar of a property page (no gripper, no borders).
wxToolBar* CreatePlainToolBar(wxWindow* parent, const SToolbarResource& resource);

// The command menu of a drop-down button (items carry their command ids);
// null when the button has none. With an owner, the items whose command
// reaches no handler from it show disabled.
std::unique_ptr<wxMenu> BuildCommandMenu(int buttonCommand, const wxWindow* owner = nullptr);

// Whether a command sent from the window reaches a handler of the main
// frame's routing (the active view, its document, the frame, the
// application).
bool IsCommandRouted(const wxWindow& window, int command);

// Shows a drop-down's menu under its tool, the tool held down meanwhile,
// and returns the chosen item's id (wxID_NONE for none).
int ChooseFromToolMenu(wxAuiToolBar& bar, int tool, wxMenu& menu);
// How a drop-down menu is shown and answered; the window tests answer it in
// place of a user. Empty: the toolkit's popup menu.
using ToolMenuChooser = std::function<int(wxAuiToolBar& bar, int tool, wxMenu& menu)>;
void SetToolMenuChooser(ToolMenuChooser chooser);

// The arrows of the bar's drop-down buttons open their command menus; a
// choice goes to the bar's top-level window as the menu command it is, so
// that it is routed like a click on a menu item. The button's face runs
// its own command.
void BindCommandDropDowns(wxAuiToolBar& bar);
