#pragma once
// What a CAD view asks of the main frame's panes and toolbars: the view sits
// below the shell, so the frame installs this hook and the view calls it.
// Without a hook (tests, tools) the calls do nothing.

#include "Lumo_Basic/host/SSelectionIdent.h"

#include <cstdint>
#include <string>

class IViewPaneHook {
public:
    virtual ~IViewPaneHook() = default;
    // Whether the properties pane shows a page now.
    virtual bool HasPropertiesPage() const = 0;
    // Takes the shown page down (a mode switch, a finished sketch too short
    // for a page).
    virtual void ClearPropertiesPage() = 0;
    // Builds the page for the identity and shows it (the spine line after
    // digitising); false when no page was made or the shown one was kept.
    virtual bool ShowPropertiesPage(const SSelectionIdent& ident) = 0;
    // Refills the toolbar drop-down of the command in every project window
    // (0: all of them) before a page shows it.
    virtual void RefreshToolbarDropDowns(int command) = 0;
    // A command of the geometry menu (copy, cut, paste, delete, the Select
    // extensions) chosen in the view on a geometry of the document.
    virtual void GeometryCommand(int documentId, std::uint64_t geometryUid, int command)
    {
        (void)documentId, (void)geometryUid, (void)command;
    }
    // The status bar's line: what a mouse tool does, why a click was refused.
    virtual void ShowStatusText(const std::string& text) { (void)text; }
};

// Installs the hook (not owned); null removes it.
void SetViewPaneHook(IViewPaneHook* hook);
IViewPaneHook* GetViewPaneHook();
