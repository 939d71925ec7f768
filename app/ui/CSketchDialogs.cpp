#include "app/ui/CSketchDialogs.h"

#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CDlgDimension.h"
#include "app/ui/CDlgSketcherScale.h"

#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

// The dialogs' messages travel like every program message: posted to the
// main frame, which routes them to the active view.
void PostToFrame(wxWindow& window, unsigned message, int64_t w, double l)
{
    if (wxWindow* top = wxGetTopLevelParent(&window))
        PostAppMessage(*top, {static_cast<AppMsg>(message), w, l});
}

} // namespace

bool CSketchDialogs::ShowScaleDialog(int direction, int x, int y)
{
    wxWindow* window = &m_window;
    auto* dialog = new CDlgSketcherScale(window, direction, [window](CSketcherScaleModel::Message m, int64_t w, double v) {
        PostToFrame(*window, m, w, v);
    });
    dialog->Move(m_window.ClientToScreen(m_window.FromPhys(wxPoint(x, y))));
    dialog->Show();
    return true;
}

bool CSketchDialogs::ShowDimensionDialog(const SDimensionDialogRequest& request)
{
    wxWindow* window = &m_window;
    auto* dialog = new CDlgDimension(window, [window](CDimensionDialogModel::Message m, int64_t w, double v) {
        PostToFrame(*window, m, w, v);
    });
    dialog->Open(request.dimensionId, request.value, request.lower, request.upper, request.oldValueSuffix);
    // Left edge 10 pixels right of the point, bottom at its height.
    const wxPoint at = m_window.ClientToScreen(m_window.FromPhys(wxPoint(request.x, request.y)));
    dialog->Move(at.x + 10, at.y - dialog->GetSize().y);
    dialog->Show();
    return true;
}
