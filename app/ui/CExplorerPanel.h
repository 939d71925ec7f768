#pragma once
// The explorer as the main frame's left pane: the tree window inside a
// one-pixel frame. The frame creates it with its properties pane as page
// host, forwards the document host's calls (project added, retitled,
// removed) to GetCore(), and leaves selection events to the core, which
// handles CSelectionEvent itself.

#include <wx/panel.h>

#include <memory>

class CExplorerPaneCore;
class CExplorerTreeWindow;
class IExplorerPageHost;
class IGeoClipboard;
struct SExplorerFeatures;
struct SFeatureSwitches;

class CExplorerPanel : public wxPanel {
public:
    // Makes the default entries ("Global settings", "Profiles") at once.
    // Without a clipboard of the caller's, copied geometry goes to the
    // desktop's clipboard.
    CExplorerPanel(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard = nullptr);
    ~CExplorerPanel() override;

    // What the program's feature switches enable of the explorer's entries.
    static void CopyFeatureSwitches(const SFeatureSwitches& from, SExplorerFeatures& to);

    CExplorerTreeWindow& GetTreeWindow() { return *m_tree; }
    CExplorerPaneCore& GetCore();

private:
    void OnPaint(wxPaintEvent& event);

    // Ours when the caller gave none; the tree goes first (destructor).
    std::unique_ptr<IGeoClipboard> m_systemClipboard;
    CExplorerTreeWindow* m_tree = nullptr;
};
