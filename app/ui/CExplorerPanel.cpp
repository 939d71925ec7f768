#include "app/ui/CExplorerPanel.h"

#include "app/ui/CExplorerTreeWindow.h"
#include "app/ui/CSystemGeoClipboard.h"

#include "app/explorer/SExplorerFeatures.h"
#include "app/shell/SFeatureSwitches.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

CExplorerPanel::CExplorerPanel(wxWindow* parent, IExplorerPageHost* pages, IGeoClipboard* clipboard)
    : wxPanel(parent, wxID_ANY)
{
    if (!clipboard) {
        m_systemClipboard = std::make_unique<CSystemGeoClipboard>();
        clipboard = m_systemClipboard.get();
    }
    m_tree = new CExplorerTreeWindow(this, pages, clipboard);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    Bind(wxEVT_PAINT, &CExplorerPanel::OnPaint, this);
    // The settings and profile folders list what the program's switches
    // enable, start-up's changes included.
    CopyFeatureSwitches(GetFeatureSwitches(), GetExplorerFeatures());
    m_tree->GetCore().AddDefaultEntries();
}

void CExplorerPanel::CopyFeatureSwitches(const SFeatureSwitches& from, SExplorerFeatures& to)
{
    to.languagePage = from.languagePage;
    to.printerPage = from.printerPage;
    to.isoColorPage = from.isoColorPage;
    to.imageExportPage = from.imageExportPage;
    to.sketcherSettingsPage = from.sketcherSettingsPage;
    to.colorProfiles = from.colorProfiles;
    to.massDistribution = from.massDistribution;
    to.export2DProfiles = from.export2DProfiles;
    to.export3DProfiles = from.export3DProfiles;
}

CExplorerPanel::~CExplorerPanel()
{
    // The tree (a child window) and its core go before the clipboard they use.
    DestroyChildren();
    m_tree = nullptr;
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
