#pragma once
// Helpers most window tests share: the files of the program are compiled
// several to a unit, so each is defined here once.
#include "tests/support/WxTestApp.h"

#include "Lumo_Dialog/api/IPropertyPage.h"
#include "Lumo_Techno/passdesign/CCPOwner.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "app/document/CKestrovaDoc.h"
#include "app/ui/CKestrovaApp.h"
#include "app/ui/CMainFrame.h"

#include <memory>

namespace wxtest {

inline CMainFrame& Frame()
{
    return *App().GetFrame();
}

// The project of the active window; null when none is open.
inline CKestrovaDoc* ActiveProject()
{
    return dynamic_cast<CKestrovaDoc*>(Frame().GetSelectedDocument());
}

// A command as a menu item or a toolbar button sends it; whether a handler took it.
inline bool Send(int toolkitId)
{
    return SendToMainFrame(toolkitId);
}

// Whether the worker has built everything the last change asked for.
inline bool WorkerIsDone(CKestrovaDoc& doc)
{
    CCPOwnerGuard lock(&doc);
    return doc.GetPlan() && doc.GetPlan()->changeBits == 0;
}

// The properties pane without a page.
inline void ClearPropertiesPane()
{
    std::unique_ptr<IPropertyPage> none;
    Frame().SetSelectedObject(none);
}

} // namespace wxtest
