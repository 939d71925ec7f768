#include "app/ui/CExplorerPanel.h"

#include "app/ui/CExplorerTreeWindow.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

CExplorerPanel::CExplorerPanel(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard)
    : wxPanel(parent, wxID_ANY)
{
    m_tree = new CExplorerTreeWindow(this, pages, clipboard);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    Bind(wxEVT_PAINT, &CExplorerPanel::OnPaint, this);
    m_tree->GetCore().AddDefaultEntries();
}

CExplorerPaneCore& CExplorerPanel::GetCore()
{
    return m_tree->GetCore();
}

void CExplorerPanel::OnPaint(wxPaintEvent&)
{
    // A one-pixel frame in the shadow colour around the tree.
    wxPaintDC dc(this);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxRect rect = m_tree->GetRect().Inflate(1);
    dc.DrawRectangle(rect);
}
