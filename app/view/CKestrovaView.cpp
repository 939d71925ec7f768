/*
 * Narrows the general CAD view to a start on the plan and a fixed list of modes.
 */
#include "app/view/CKestrovaView.h"

CKestrovaView::CKestrovaView(IViewHost& host, CCADDocEx* document) : CCADViewEx(host, document)
{
    SetInitialRecord(ViewModeRecordOf(VIEWMODE_PLAN));
}

bool CKestrovaView::IsModeAvailable(const ViewModeRecord& record) const
{
    // A mode without a case here is refused, VIEWMODE_TOOLS for example.
    switch (record.mode) {
    case VIEWMODE_CAD:
    case VIEWMODE_INFO:
    case VIEWMODE_PLAN:
    case VIEWMODE_DIAGRAM:
    case VIEWMODE_SHEET:
    case VIEWMODE_DIGITIZE:
        return true;
    default:
        return false;
    }
}
