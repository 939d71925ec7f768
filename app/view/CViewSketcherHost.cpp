/*
 * Answers the sketcher from the view, reading offset and scale afresh at each call so that a
 * mapping follows panning and zooming.
 */
#include "app/view/CViewSketcherHost.h"

#include "app/view/CCADViewEx.h"
#include "app/view/ISketchDialogs.h"

CViewSketcherHost::~CViewSketcherHost()
{
    // Another view's host may have been installed since; that one must stay.
    if (GetSketcherHost() == this)
        SetSketcherHost(nullptr);
}

bool CViewSketcherHost::GetSketchMapping(SSketchMapping& mapping)
{
    const CVertex origin = m_view.GetOffset2D();
    mapping.originX = origin.x;
    mapping.originY = origin.y;
    mapping.scale = m_view.GetScale2D();
    return true;
}

bool CViewSketcherHost::ShowDimensionDialog(const SDimensionDialogRequest& request)
{
    ISketchDialogs* dialogs = m_view.GetSketchDialogs();
    return dialogs && dialogs->ShowDimensionDialog(request);
}
