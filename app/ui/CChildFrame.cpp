#include "app/ui/CChildFrame.h"

#include "app/ui/CViewPlaceholder.h"
#include "app/ui/WxToolbars.h"

#include "app/shell/AppCommands.h"
#include "app/document/CDocumentBase.h"

#include "Lumo_Basic/log/Log.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

CChildFrame::ViewFactory& Factory()
{
    static CChildFrame::ViewFactory factory;
    return factory;
}

// The order in which a command is looked for on the page toolbars.
constexpr int kSearchOrder[] = {465, 2490, 21030, 21029, 483, 482, 2480, 494};

// The curve visibility and new-curve buttons are menus only.
constexpr int kMenuOnlyButtons[] = {20640, 20665};

// Menu items of a drop-down are numbered from here by position.
constexpr int kDropDownItemBase = 30000;

} // namespace

void CChildFrame::SetViewFactory(ViewFactory factory)
{
    Factory() = std::move(factory);
}

CChildFrame::CChildFrame(wxWindow* parent, CDocumentBase& doc) : wxPanel(parent), m_doc(&doc)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    CreatePageBars();
    m_view = Factory() ? Factory()(*this, doc) : nullptr;
    if (!m_view)
        m_view = new CViewPlaceholder(this, doc);
    sizer->Add(m_view, 1, wxEXPAND);
    doc.AddView(this);
}

CChildFrame::~CChildFrame()
{
    if (m_doc)
        m_doc->RemoveView(this);
}

void CChildFrame::CreatePageBars()
{
    // Created in resource order; each starts hidden, the view shows the
    // one of its mode.
    for (const SToolbarResource& resource : GetPageToolbars()) {
        wxAuiToolBar* bar = CreateAuiToolBar(this, resource);
        bar->Hide();
        bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CChildFrame::OnDropDown, this);
        // Menu buttons without a command of their own open their menu from
        // the face as well.
        for (int command : kMenuOnlyButtons)
            if (bar->FindTool(CommandId(command)))
                bar->Bind(wxEVT_TOOL, [this, bar](wxCommandEvent& e) { ShowCommandMenu(*bar, e.GetId()); },
                          CommandId(command));
        bar->Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) {
            if (m_onSlider)
                m_onSlider(e.GetInt());
        });
        GetSizer()->Add(bar, 0, wxEXPAND);
        m_bars.push_back(bar);
    }
    std::sort(m_bars.begin(), m_bars.end(), [](wxAuiToolBar* a, wxAuiToolBar* b) {
        auto rank = [](int id) { return std::find(std::begin(kSearchOrder), std::end(kSearchOrder), id) - kSearchOrder; };
        return rank(a->GetId()) < rank(b->GetId());
    });
}

void CChildFrame::ShowPageBar(int resourceId)
{
    for (wxAuiToolBar* bar : m_bars)
        bar->Show(bar->GetId() == resourceId);
    m_shownBar = GetPageBar(resourceId) ? resourceId : 0;
    Layout();
}

wxAuiToolBar* CChildFrame::GetPageBar(int resourceId) const
{
    for (wxAuiToolBar* bar : m_bars)
        if (bar->GetId() == resourceId)
            return bar;
    return nullptr;
}

wxAuiToolBar* CChildFrame::FindBarWithCommand(int command) const
{
    for (wxAuiToolBar* bar : m_bars)
        if (bar->FindTool(CommandId(command)))
            return bar;
    return nullptr;
}

void CChildFrame::FillToolbarDropDownMenu(int command, const std::vector<std::string>& names, int current)
{
    wxAuiToolBar* bar = FindBarWithCommand(command);
    if (!bar || names.empty())
        return;
    current = std::clamp(current, 0, static_cast<int>(names.size()) - 1);
    m_dropDowns[command] = SDropDownContent{names, current};
    const wxString name = wxString::FromUTF8(names[static_cast<size_t>(current)]);
    bar->SetToolShortHelp(CommandId(command), name);
    bar->SetToolLabel(CommandId(command), name);
    bar->Realize();
}

const SDropDownContent* CChildFrame::GetDropDownContent(int command) const
{
    auto it = m_dropDowns.find(command);
    return it == m_dropDowns.end() ? nullptr : &it->second;
}

std::unique_ptr<wxMenu> CChildFrame::BuildDropDownMenu(int command) const
{
    const SDropDownContent* content = GetDropDownContent(command);
    if (!content)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    for (size_t i = 0; i < content->names.size(); ++i)
        menu->AppendRadioItem(kDropDownItemBase + static_cast<int>(i), wxString::FromUTF8(content->names[i]));
    menu->Check(kDropDownItemBase + content->current, true);
    return menu;
}

void CChildFrame::OnDropDown(wxAuiToolBarEvent& event)
{
    // The face of a profile button opens its menu like its arrow.
    const int command = event.GetId();
    std::unique_ptr<wxMenu> menu;
    for (const auto& [program, content] : m_dropDowns)
        if (CommandId(program) == command)
            menu = BuildDropDownMenu(program);
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    if (!menu && bar && event.IsDropDownClicked()) {
        ShowCommandMenu(*bar, command);
        return;
    }
    if (!menu || !bar) {
        event.Skip();
        return;
    }
    bar->SetToolSticky(command, true);
    const wxRect rect = bar->GetToolRect(command);
    const int chosen = bar->GetPopupMenuSelectionFromUser(*menu, rect.GetBottomLeft());
    bar->SetToolSticky(command, false);
    if (chosen == wxID_NONE || !m_onProfileChoice)
        return;
    for (const auto& [program, content] : m_dropDowns)
        if (CommandId(program) == command)
            m_onProfileChoice(program, chosen - kDropDownItemBase);
}

void CChildFrame::ShowCommandMenu(wxAuiToolBar& bar, int command)
{
    // A command menu's choice is routed by the main frame like any menu
    // command (view first, then document).
    std::unique_ptr<wxMenu> menu = BuildCommandMenu(command);
    if (!menu)
        return;
    bar.SetToolSticky(command, true);
    const int chosen = bar.GetPopupMenuSelectionFromUser(*menu, bar.GetToolRect(command).GetBottomLeft());
    bar.SetToolSticky(command, false);
    if (chosen == wxID_NONE)
        return;
    wxCommandEvent choice(wxEVT_MENU, chosen);
    wxPostEvent(wxGetTopLevelParent(this), choice);
}

void CChildFrame::SetMessageHandler(ECommandTarget target, std::function<long(const SAppMessage&)> handler)
{
    if (target == ECommandTarget::View)
        m_viewMessages = std::move(handler);
    else if (target == ECommandTarget::Document)
        m_documentMessages = std::move(handler);
}

long CChildFrame::DeliverMessage(ECommandTarget target, const SAppMessage& message) const
{
    if (target == ECommandTarget::View && m_viewMessages)
        return m_viewMessages(message);
    if (target == ECommandTarget::Document && m_documentMessages)
        return m_documentMessages(message);
    return 0;
}

void CChildFrame::OnUpdate(IDocView*, int hint)
{
    ++m_updateCount;
    m_lastHint = hint;
    if (hint != 0 && m_view)
        m_view->Refresh();
}

void CChildFrame::OnDocumentClosing()
{
    // The document is being taken apart: let go of it now, the page goes
    // once the close is over.
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = nullptr;
    if (auto* placeholder = dynamic_cast<CViewPlaceholder*>(m_view))
        placeholder->ForgetDocument();
    if (m_onClosed)
        m_onClosed(*this);
}
