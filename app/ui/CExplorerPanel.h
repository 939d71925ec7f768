#pragma once
// The explorer as the main frame's left pane: the tree window inside a
// one-pixel frame. The frame creates it with its properties pane as page
// host, forwards the document host's calls (project added, retitled,
// removed) to GetCore(), and leaves selection events to the core, which
// handles CSelectionEvent itself.

#include <wx/panel.h>

class CExplorerPaneCore;
class CExplorerTreeWindow;
class IExplorerPageHost;
class IGeoClipboard;

class CExplorerPanel : public wxPanel {
public:
    // Makes the default entries ("Global settings", "Profiles") at once.
    CExplorerPanel(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard = nullptr);

    CExplorerTreeWindow& GetTreeWindow() { return *m_tree; }
    CExplorerPaneCore& GetCore();

private:
    void OnPaint(wxPaintEvent& event);

    CExplorerTreeWindow* m_tree = nullptr;
};
