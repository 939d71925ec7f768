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
#include "app/explorer/CExplorerPaneCore.h"
#include "app/explorer/ExplorerIdent.h"
#include "app/ui/CExplorerPanel.h"
#include "app/shell/COutputModel.h"
#include "app/ui/COutputWnd.h"
#include "app/ui/CPropertiesWnd.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <memory>

namespace wxtest {

inline CMainFrame& Frame()
{
    return *App().GetFrame();
}

// What the output pane's Project tab says.
inline std::string ProjectOutput()
{
    return Frame().GetOutputPane()->GetText(COutputModel::kProjectTab).utf8_string();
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

// The curve clicked in the explorer: whether it is the selected curve and
// its page shows.
inline bool ShowCurvePage(CKestrovaDoc& doc, int curveId)
{
    const SSelectionIdent ident = MakeEntryIdent(ENTRY_CURVE, static_cast<std::uint32_t>(doc.GetDocumentId()), curveId);
    CExplorerPaneCore& explorer = Frame().GetExplorer()->GetCore();
    explorer.SelectIdent(ident); // opens the folders above the entry
    Pump();
    const bool found = explorer.SelectIdent(ident);
    Pump();
    const IPropertyPage* page = Frame().GetPropertiesPane()->GetCore().GetPage();
    return found && page && page->GetIdent().objectId == curveId;
}

// Types a value into a row of the properties pane as the user does: its
// groups opened, the row's editor focused and its text selected, the keys
// typed, ending with Enter.
inline void TypeIntoPaneRow(std::uint64_t rowId, const char* text)
{
    CPropertiesWnd* pane = Frame().GetPropertiesPane();
    auto* adapter = dynamic_cast<CWxGridAdapter*>(pane->GetPropertyGrid());
    ASSERT_NE(adapter, nullptr);
    wxPropertyGrid* grid = pane->GetGrid();
    IGridRow* row = adapter->FindByData(rowId);
    ASSERT_NE(row, nullptr) << "page " << (pane->GetCore().GetPage() ? int(pane->GetCore().GetPage()->GetIdent().kind) : -1)
                            << " rows " << grid->GetRoot()->GetChildCount();
    ASSERT_TRUE(row->IsEnabled());
    wxPGProperty* property = adapter->PropertyOf(*row);
    for (wxPGProperty* up = property->GetParent(); up && up != grid->GetRoot(); up = up->GetParent())
        grid->Expand(up);
    grid->SelectProperty(property, true);
    Pump();
    auto* edit = wxDynamicCast(grid->GetEditorControl(), wxTextCtrl);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SelectAll();
    Pump();
    ASSERT_TRUE(edit->HasFocus()) << "the virtual display gave the editor no focus";
    wxUIActionSimulator keys;
    keys.Text(text);
    keys.Char(WXK_RETURN);
    Pump();
}

} // namespace wxtest
