#pragma once
// Toolbars built from the program's toolbar resources: a picture per button
// (the program's own drawing of the command, drawn at the screen's density;
// a stock picture or the label's first letters only for a command without
// one), check and drop-down buttons, and the slider control in its place.

#include "app/shell/CommandMenus.h"
#include "app/shell/ToolbarResources.h"

#include <wx/aui/auibar.h>
#include <wx/toolbar.h>

#include <memory>

class wxMenu;

// The caption of a toolbar resource in the UI language.
wxString ToolbarTitle(const SToolbarResource& resource);

// A dockable toolbar of the frame or a page (control id: the resource id).
wxAuiToolBar* CreateAuiToolBar(wxWindow* parent, const SToolbarResource& resource);

// The plain toolbar of a property page (no gripper, no borders).
wxToolBar* CreatePlainToolBar(wxWindow* parent, const SToolbarResource& resource);

// The command menu of a drop-down button (items carry their command ids);
// null when the button has none.
std::unique_ptr<wxMenu> BuildCommandMenu(int buttonCommand);
