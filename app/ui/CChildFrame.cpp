#include "app/ui/CChildFrame.h"

#include "app/ui/CAppMessageEvent.h"
#include "app/ui/CViewPlaceholder.h"
#include "app/ui/WxToolbars.h"

#include "app/shell/AppCommands.h"
#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Dialog/controls/CDlgMassShift.h"
#include "Lumo_Dialog/controls/CToolBarDropDownDialog.h"

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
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

// The curve visibility, new-curve and sketch buttons are menus only (the
// sketch button's own command does nothing).
constexpr int kMenuOnlyButtons[] = {20640, 20665, 2454};

// The slider of the products page's toolbar.
constexpr int kSliderControl = 3961;

// Menu items of a drop-down are numbered from here by position.
constexpr int kDropDownItemBase = 30000;

// The buttons that offer a profile list.
constexpr int kProfileDropDowns[] = {dropdown::kMassDisProfiles, dropdown::kExport3DProfiles,
                                     dropdown::kExport3DProfilesTools, dropdown::kViewSetups};

// The button whose arrow opens the curve-shift popup.
constexpr int kShiftButton = 20650;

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
    // The view with its vertical scroll bar beside it (hidden but for
    // pages taller than the window).
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_view, 1, wxEXPAND);
    m_viewScroll = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    m_viewScroll->Hide();
    // Wherever the user moves it (arrow, trough, thumb), the bar's new
    // position is the page's new top.
    for (const wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                   wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                   wxEVT_SCROLL_THUMBRELEASE})
        m_viewScroll->Bind(wxEventTypeTag<wxScrollEvent>(type), [this](wxScrollEvent& e) {
            if (m_onViewScroll)
                m_onViewScroll(e.GetPosition());
        });
    row->Add(m_viewScroll, 0, wxEXPAND);
    sizer->Add(row, 1, wxEXPAND);
    // Below it the horizontal bar, for a page wider than the window.
    m_viewHScroll = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_viewHScroll->Hide();
    for (const wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                   wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                   wxEVT_SCROLL_THUMBRELEASE})
        m_viewHScroll->Bind(wxEventTypeTag<wxScrollEvent>(type), [this](wxScrollEvent& e) {
            if (m_onViewHScroll)
                m_onViewHScroll(e.GetPosition());
        });
    sizer->Add(m_viewHScroll, 0, wxEXPAND);
    if (auto* project = dynamic_cast<CCADDocEx*>(&doc)) {
        // The frame fills the drop-downs of a new window, the mode button too.
        if (project->GetMassDistribution())
            m_shownQuantityMode = project->GetMassDistribution()->GetQuantityMode();
        // The shift popup's apply and preview come back through the main
        // frame to the project's curves.
        SetMessageHandler(ECommandTarget::Document, [this](const SAppMessage& m) -> long {
            auto* shown = dynamic_cast<CCADDocEx*>(m_doc);
            return shown && shown->OnMDCurveOffsetMessage(static_cast<int>(m.msg), m.l) ? 1 : 0;
        });
    }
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
        wxAuiToolBar* bar = CreateAuiToolBar(this, resource, [this](int tool) { return HandlesToolHere(tool); });
        bar->Hide();
        // The arrows of the curve, label, sketch and product buttons open
        // their command menus; the profile buttons open their lists from
        // the face as well.
        BindCommandDropDowns(*bar);
        bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CChildFrame::OnProfileDropDown, this);
        // A profile list whose feature is switched off has nothing to offer.
        for (int command : kProfileDropDowns)
            if (bar->FindTool(CommandId(command)))
                bar->Bind(wxEVT_UPDATE_UI, [this, command](wxUpdateUIEvent& e) {
                    if (m_dropDowns.count(command))
                        e.Skip();
                    else
                        e.Enable(false);
                }, CommandId(command));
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
    CreateShiftPopupButton();
}

void CChildFrame::CreateShiftPopupButton()
{
    wxAuiToolBar* bar = FindBarWithCommand(kShiftButton);
    if (!bar)
        return;
    // The popup's parent is the bar; its apply and preview messages go to
    // the main frame, which hands them to the active project's document.
    auto factory = [](wxWindow* parent) -> CPopupDialog* {
        return new CDlgMassShift(parent, [parent](CMassShiftModel::Message message, double shift) {
            if (wxWindow* top = wxGetTopLevelParent(parent))
                PostAppMessage(*top->GetEventHandler(), {static_cast<AppMsg>(message), 0, shift});
        });
    };
    // Only a project with an id has curves to shift.
    auto canOpen = [this] {
        const auto* project = dynamic_cast<const CCADDocEx*>(m_doc);
        return project && project->GetDocumentId() != 0;
    };
    m_shiftPopup = std::make_unique<CToolBarDropDownDialog>(*bar, kShiftButton, factory, canOpen);
}

CPopupDialog* CChildFrame::OpenShiftPopup()
{
    return m_shiftPopup ? m_shiftPopup->Open() : nullptr;
}

void CChildFrame::ShowViewScrollBar(bool show)
{
    if (!m_viewScroll || m_viewScroll->IsShown() == show)
        return;
    m_viewScroll->Show(show);
    Layout();
}

void CChildFrame::SetViewScroll(int range, int thumb, int position)
{
    if (!m_viewScroll)
        return;
    if (m_viewScroll->GetRange() != range || m_viewScroll->GetThumbSize() != thumb ||
        m_viewScroll->GetThumbPosition() != position)
        m_viewScroll->SetScrollbar(position, thumb, range, thumb);
}

void CChildFrame::SetViewHScroll(int range, int thumb, int position)
{
    if (!m_viewHScroll)
        return;
    const bool show = range > thumb;
    if (show && (m_viewHScroll->GetRange() != range || m_viewHScroll->GetThumbSize() != thumb ||
                 m_viewHScroll->GetThumbPosition() != position))
        m_viewHScroll->SetScrollbar(position, thumb, range, thumb);
    // The view sets the bar while it paints: the bar comes or goes, and the
    // view is resized, once the paint is over.
    if (m_viewHScroll->IsShown() != show)
        CallAfter([this, show] {
            if (m_viewHScroll->IsShown() == show)
                return;
            m_viewHScroll->Show(show);
            Layout();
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

void CChildFrame::SetSliderPosition(int position)
{
    for (wxAuiToolBar* bar : m_bars)
        if (auto* slider = dynamic_cast<wxSlider*>(bar->FindWindow(CommandId(kSliderControl))))
            if (slider->GetValue() != position)
                slider->SetValue(position); // sends no event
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

void CChildFrame::OnProfileDropDown(wxAuiToolBarEvent& event)
{
    // The face of a profile button opens its list like its arrow; a click
    // on any other button goes on to become its command.
    const int command = event.GetId();
    std::unique_ptr<wxMenu> menu;
    int program = 0;
    for (const auto& [profileCommand, content] : m_dropDowns)
        if (CommandId(profileCommand) == command) {
            program = profileCommand;
            menu = BuildDropDownMenu(profileCommand);
        }
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    if (!menu || !bar) {
        event.Skip();
        return;
    }
    const int chosen = ChooseFromToolMenu(*bar, command, *menu);
    if (chosen != wxID_NONE && m_onProfileChoice)
        m_onProfileChoice(program, chosen - kDropDownItemBase);
}

bool CChildFrame::HandlesToolHere(int command) const
{
    // The menu buttons, the profile lists and the shift popup are served
    // by this window whatever the routing says.
    for (int button : kMenuOnlyButtons)
        if (CommandId(button) == command)
            return true;
    for (const auto& [profileCommand, content] : m_dropDowns)
        if (CommandId(profileCommand) == command)
            return true;
    return (command == kShiftButton && m_shiftPopup) || !GetCommandMenu(command).empty();
}

void CChildFrame::ShowCommandMenu(wxAuiToolBar& bar, int command)
{
    // A command menu's choice is routed by the main frame like any menu
    // command (view first, then document); posted, as the command may
    // close this window.
    std::unique_ptr<wxMenu> menu = BuildCommandMenu(command, &bar);
    if (!menu)
        return;
    // Ticks as the arrow's menu shows them: asked of the commands' owners
    // through the bar.
    menu->UpdateUI(bar.GetEventHandler());
    const int chosen = ChooseFromToolMenu(bar, command, *menu);
    if (chosen == wxID_NONE)
        return;
    wxCommandEvent choice(wxEVT_MENU, chosen);
    wxPostEvent(wxGetTopLevelParent(this)->GetEventHandler(), choice);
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
    // The curve commands update the views after every change; one that
    // changed how the curves count shows on the mode button.
    auto* project = dynamic_cast<CCADDocEx*>(m_doc);
    const CMassenverteilung* massDis = project ? project->GetMassDistribution() : nullptr;
    if (massDis && massDis->GetQuantityMode() != m_shownQuantityMode) {
        m_shownQuantityMode = massDis->GetQuantityMode();
        if (wxWindow* top = wxGetTopLevelParent(this))
            PostAppMessage(*top->GetEventHandler(), {AppMsg::RefreshDropDowns, dropdown::kMassDisMode, 0.0});
    }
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
