#pragma once
// The sketch page's dialogs for one CAD view window: made on demand as its
// modeless children, their messages posted to the main frame, which hands
// them to the active view.

#include "app/view/ISketchDialogs.h"

class wxWindow;

class CSketchDialogs : public ISketchDialogs {
public:
    explicit CSketchDialogs(wxWindow& viewWindow) : m_window(viewWindow) {}

    bool ShowScaleDialog(int direction, int x, int y) override;
    bool ShowDimensionDialog(const SDimensionDialogRequest& request) override;

private:
    wxWindow& m_window;
};
