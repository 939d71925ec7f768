#include "app/ui/CPropertiesWnd.h"

#include "app/ui/WxToolbars.h"

#include "app/shell/AppCommands.h"

#include "Lumo_Dialog/api/IGridRow.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/CWxGridAdapter.h"

#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kGridId = 2;
constexpr int kExpandAll = 2260;
constexpr int kAlphabetic = 2230;

std::uint32_t DataIdOf(wxPGProperty* row)
{
    return row ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(row->GetClientData())) : 0;
}

// A toolbar button's state, asked of the page.
class CWxUpdateUI : public ICmdUI {
public:
    explicit CWxUpdateUI(wxUpdateUIEvent& event) : m_event(event) {}
    int GetId() const override { return m_event.GetId(); }
    void Enable(bool enable) override { m_event.Enable(enable); }
    void Check(bool check) override { m_event.Check(check); }

private:
    wxUpdateUIEvent& m_event;
};

} // namespace

CPropertiesWnd::CPropertiesWnd(wxWindow* parent) : wxPanel(parent, 2220, wxDefaultPosition, wxSize(340, 400))
{
    // Made at a real size: the description box takes its share of the height.
    // The description area is our own text below the grid: the toolkit's
    // managed one sizes itself negatively while the docking manager lays out.
    m_grid = new CPropertiesPropGrid(this, kGridId, wxDefaultPosition, GetClientSize(),
                              wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED | wxPG_TOOLTIPS);
    m_grid->SetColumnCount(2);
    m_description = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { AdjustLayout(); });
    // A splitter the user placed stays where it is until the next page.
    m_grid->Bind(wxEVT_PG_COL_END_DRAG, [this](wxPropertyGridEvent& e) {
        m_splitterPlaced = true;
        e.Skip();
    });

    m_grid->Bind(wxEVT_PG_CHANGED, &CPropertiesWnd::OnGridChanged, this);
    // Pages built from row factories fill the grid through the adapter; its
    // rows' commits arrive here once, with the row.
    m_adapter = std::make_unique<CWxGridAdapter>(*m_grid);
    m_adapter->SetRowChangedHandler([this](IGridRow& row) {
        m_core->OnPropertyChanged({static_cast<std::uint32_t>(row.DataId()), row.ValueText(), &row});
    });
    m_grid->Bind(wxEVT_PG_SELECTED, &CPropertiesWnd::OnGridSelected, this);
    m_core = std::make_unique<CPropertiesPaneCore>(*this);
    m_caption = "Properties";
}

CPropertiesWnd::~CPropertiesWnd()
{
    // The frame around is going: no caption reaches it any more. The page
    // goes before the grid it filled.
    m_captionHandler = nullptr;
    std::unique_ptr<IPropertyPage> none;
    m_core->SetSelectedObject(none);
}

wxPropertyGrid* CPropertiesWnd::GetGrid() const
{
    return m_grid;
}

IPropertyGrid* CPropertiesWnd::GetPropertyGrid()
{
    return m_adapter.get();
}

void CPropertiesWnd::AddRow(const SPaneRow& row)
{
    auto* property = new wxStringProperty(wxString::FromUTF8(row.caption), wxPG_LABEL, wxString::FromUTF8(row.value));
    property->SetClientData(reinterpret_cast<void*>(static_cast<std::uintptr_t>(row.dataId)));
    if (!row.description.empty())
        property->SetHelpString(wxString::FromUTF8(row.description));
    m_grid->Append(property);
    if (row.readOnly)
        property->ChangeFlag(wxPG_PROP_READONLY, true);
}

void CPropertiesWnd::Freeze()
{
    m_grid->Freeze();
}

void CPropertiesWnd::Thaw()
{
    if (m_grid->IsFrozen())
        m_grid->Thaw();
    FitLabelColumn();
    m_grid->Refresh();
}

void CPropertiesWnd::ClearRows()
{
    m_selectedRow = 0;
    m_adapter->Clear();
    m_description->SetLabel(wxString());
}

void CPropertiesWnd::CommitEdit()
{
    m_grid->CommitChangesFromEditor();
}

void CPropertiesWnd::SetCaption(const std::string& caption)
{
    m_caption = wxString::FromUTF8(caption);
    if (m_captionHandler)
        m_captionHandler(m_caption);
}

void CPropertiesWnd::SetToolbar(int toolbarId)
{
    // Rebuilt for every page: a left-over toolbar's buttons would reach a
    // page that does not know them.
    if (m_toolbar) {
        m_toolbar->Destroy();
        m_toolbar = nullptr;
    }
    m_toolbarId = toolbarId;
    m_splitterPlaced = false; // a new page: its labels decide
    if (const SToolbarResource* resource = toolbarId ? FindToolbarResource(toolbarId) : nullptr) {
        m_toolbar = CreatePlainToolBar(this, *resource);
        m_toolbar->Bind(wxEVT_TOOL, [this](wxCommandEvent& e) {
            // The pane keeps its own two commands; every other button is the page's.
            if (e.GetId() == kExpandAll)
                m_grid->ExpandAll();
            else if (e.GetId() == kAlphabetic)
                ToggleAlphabetic();
            else
                m_core->OnPageCommand(e.GetId());
        });
        m_toolbar->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            CWxUpdateUI ui(e);
            m_core->OnUpdatePageCommand(ui);
        });
    }
    AdjustLayout();
}

void CPropertiesWnd::ToggleAlphabetic()
{
    m_alphabetic = !m_alphabetic;
    m_grid->EnableCategories(!m_alphabetic);
    if (m_alphabetic)
        m_grid->Sort();
}

void CPropertiesWnd::AdjustLayout()
{
    // The toolbar over the full width at the top, the grid below. The grid
    // never gets smaller than its description box needs (the docking
    // manager passes tiny sizes while it lays out).
    const wxSize client = GetClientSize();
    const int barHeight = m_toolbar ? m_toolbar->GetBestSize().y : 0;
    if (m_toolbar)
        m_toolbar->SetSize(0, 0, std::max(client.x, 1), barHeight);
    const int textHeight = FromDIP(56);
    const int gridHeight = std::max(client.y - barHeight - textHeight, 1);
    m_grid->SetSize(0, barHeight, std::max(client.x, 1), gridHeight);
    m_description->SetSize(FromDIP(4), barHeight + gridHeight + FromDIP(2), std::max(client.x - FromDIP(8), 1),
                           std::max(textHeight - FromDIP(4), 1));
    FitLabelColumn();
}

void CPropertiesWnd::FitLabelColumn()
{
    // The labels are read whole where the pane allows it: the label column
    // takes the widest label, but never less than half the grid and never
    // so much that the values get less than two fifths of it (a number
    // with its unit and the spin buttons). Longer labels show whole in
    // their tooltip and in the description below.
    const int width = m_grid->GetClientSize().x;
    if (m_splitterPlaced || width <= 1 || m_grid->GetRoot()->GetChildCount() == 0)
        return;
    m_grid->SetSplitterLeft(true);
    const int labels = m_grid->GetSplitterPosition() + FromDIP(4);
    const int most = width - std::max(width * 2 / 5, FromDIP(100));
    m_grid->SetSplitterPosition(std::max(std::min(labels, most), width / 2));
}

void CPropertiesWnd::OnGridChanged(wxPropertyGridEvent& event)
{
    event.Skip();
    wxPGProperty* row = event.GetProperty();
    // Rows of the adapter report through it.
    if (!row || m_adapter->RowOf(row))
        return;
    m_core->OnPropertyChanged({DataIdOf(row), row->GetValueAsString().utf8_string()});
}

void CPropertiesWnd::OnGridSelected(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    // The row's name and help in the description area.
    m_description->SetLabel(property ? property->GetLabel() + "\n" + property->GetHelpString() : wxString());
    m_description->Wrap(std::max(m_description->GetSize().x, 1));
    const std::uint32_t row = DataIdOf(property);
    const std::uint32_t old = std::exchange(m_selectedRow, row);
    m_core->OnGridSelectionChanged(row, old);
}
