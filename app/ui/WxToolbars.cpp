#include "app/ui/WxToolbars.h"
#include "app/ui/CToolBarArt.h"

#include "app/shell/AppCommands.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CToolPictureBundle.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <wx/menu.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/slider.h>

#include <algorithm>
#include <vector>

namespace {

// A button shows the picture the program draws for its command; a stock
// picture, else the first letters of its label, only where none is drawn.
wxBitmap LetterBitmap(const wxString& label, const wxSize& size)
{
    wxBitmap bitmap(size, 32);
    bitmap.UseAlpha();
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(90, 110, 140)));
    dc.SetBrush(wxBrush(wxColour(220, 230, 245)));
    dc.DrawRoundedRectangle(0, 0, size.x, size.y, 3);
    wxFont font = wxNORMAL_FONT->Bold();
    font.SetPixelSize(wxSize(0, size.y * 9 / 16));
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(30, 50, 90));
    const wxString letters = label.Left(2);
    const wxSize text = dc.GetTextExtent(letters);
    dc.DrawText(letters, (size.x - text.x) / 2, (size.y - text.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmapBundle ButtonBitmap(const SToolButton& button, const wxSize& size)
{
    if (wxBitmapBundle drawn = ToolPictureBundle(button.command); drawn.IsOk())
        return drawn;
    if (*button.art) {
        const wxBitmapBundle art = wxArtProvider::GetBitmapBundle(button.art, wxART_TOOLBAR, size);
        if (art.IsOk())
            return art;
    }
    return LetterBitmap(wxString::FromUTF8(button.label), size);
}

ToolMenuChooser& Chooser()
{
    static ToolMenuChooser chooser;
    return chooser;
}

// The idle update asks for the bar itself too, under the bar's own id (a
// resource number, no command): answered here, so that no command handler
// takes the bar's id for a command of its own and disables the whole bar
// (a disabled window gets no mouse at all: no highlight, no tooltip, no
// click), while its tools keep their own states.
void KeepBarEnabled(wxWindow& bar)
{
    bar.Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {}, bar.GetId());
}

// The toolkit's drop-down tools cannot be check tools: the state of the
// command behind one is asked here and shown as a checked tool shows it.
void ShowCheckOfDropDown(wxAuiToolBar& bar, wxAuiToolBarItem& tool)
{
    wxWindow* parent = bar.GetParent();
    if (!parent)
        return;
    wxUpdateUIEvent ask(tool.GetId());
    ask.SetEventObject(&bar);
    parent->GetEventHandler()->ProcessEvent(ask);
    if (!ask.GetSetChecked())
        return;
    const int state = tool.GetState();
    const int shown = ask.GetChecked() ? state | wxAUI_BUTTON_STATE_CHECKED : state & ~wxAUI_BUTTON_STATE_CHECKED;
    if (shown != state) {
        tool.SetState(shown);
        bar.Refresh(false);
    }
}

wxItemKind KindOf(const SToolButton& button)
{
    return button.kind == EToolButton::Check ? wxITEM_CHECK : wxITEM_NORMAL;
}

} // namespace

wxString ToolbarTitle(const SToolbarResource& resource)
{
    const std::string text = resource.titleId ? LoadResourceString(resource.titleId) : std::string();
    return wxString::FromUTF8(text.empty() ? resource.title : text);
}

wxAuiToolBar* CreateAuiToolBar(wxWindow* parent, const SToolbarResource& resource,
                               std::function<bool(int tool)> servedHere)
{
    auto* bar = new wxAuiToolBar(parent, resource.id, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_PLAIN_BACKGROUND);
    bar->SetArtProvider(new CToolBarArt);
    const wxSize size = parent->FromDIP(wxSize(16, 16));
    bar->SetToolBitmapSize(size);
    for (const SToolButton& button : resource.buttons) {
        const wxString label = wxString::FromUTF8(button.label);
        switch (button.kind) {
        case EToolButton::Separator:
            bar->AddSeparator();
            break;
        case EToolButton::Slider: {
            auto* slider = new wxSlider(bar, CommandId(button.command), 0, 0, 100, wxDefaultPosition,
                                        wxSize(parent->FromDIP(360), -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
            slider->SetTickFreq(5);
            bar->AddControl(slider, label);
            break;
        }
        default: {
            const SToolButtonHelp help = ToolButtonHelp(button);
            bar->AddTool(CommandId(button.command), label, ButtonBitmap(button, size), wxNullBitmap, KindOf(button),
                         wxString::FromUTF8(help.tooltip), wxString::FromUTF8(help.statusText), nullptr);
            if (button.kind == EToolButton::DropDown || button.kind == EToolButton::CheckDropDown)
                bar->SetToolDropDown(CommandId(button.command), true);
        }
        }
    }
    bar->SetName(ToolbarTitle(resource));
    bar->Realize();
    KeepBarEnabled(*bar);
    // The tools' states: controls (the slider) speak for themselves; the
    // others get theirs from the frame (view and document commands).
    std::vector<int> checkDropDowns;
    for (const SToolButton& button : resource.buttons)
        if (button.kind == EToolButton::CheckDropDown)
            checkDropDowns.push_back(CommandId(button.command));
    bar->Bind(wxEVT_UPDATE_UI, [bar, servedHere = std::move(servedHere), checkDropDowns](wxUpdateUIEvent& event) {
        wxAuiToolBarItem* tool = bar->FindTool(event.GetId());
        if (tool && !tool->GetWindow() && !(servedHere && servedHere(event.GetId())) &&
            !IsCommandRouted(*bar, event.GetId())) {
            event.Enable(false);
            return;
        }
        if (tool && std::find(checkDropDowns.begin(), checkDropDowns.end(), event.GetId()) != checkDropDowns.end())
            ShowCheckOfDropDown(*bar, *tool);
        event.Skip();
    });
    return bar;
}

wxToolBar* CreatePlainToolBar(wxWindow* parent, const SToolbarResource& resource)
{
    auto* bar = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER);
    const wxSize size = parent->FromDIP(wxSize(16, 16));
    bar->SetToolBitmapSize(size);
    for (const SToolButton& button : resource.buttons) {
        if (button.kind == EToolButton::Separator) {
            bar->AddSeparator();
            continue;
        }
        const wxString label = wxString::FromUTF8(button.label);
        const SToolButtonHelp help = ToolButtonHelp(button);
        bar->AddTool(CommandId(button.command), label, ButtonBitmap(button, size), wxNullBitmap, KindOf(button),
                     wxString::FromUTF8(help.tooltip), wxString::FromUTF8(help.statusText));
    }
    bar->Realize();
    KeepBarEnabled(*bar);
    return bar;
}

bool IsCommandRouted(const wxWindow& window, int command)
{
    const auto* frame = dynamic_cast<const CMainFrame*>(wxGetTopLevelParent(const_cast<wxWindow*>(&window)));
    return frame && frame->GetRouter().FindTarget(command).has_value();
}

std::unique_ptr<wxMenu> BuildCommandMenu(int buttonCommand, const wxWindow* owner)
{
    const std::vector<SCommandMenuItem> items = GetCommandMenu(buttonCommand);
    if (items.empty())
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    for (const SCommandMenuItem& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(CommandId(item.command), wxString::FromUTF8(item.text), wxString(),
                         item.check ? wxITEM_CHECK : wxITEM_NORMAL)
                ->Enable(!owner || IsCommandRouted(*owner, CommandId(item.command)));
    }
    return menu;
}

void SetToolMenuChooser(ToolMenuChooser chooser)
{
    Chooser() = std::move(chooser);
}

int ChooseFromToolMenu(wxAuiToolBar& bar, int tool, wxMenu& menu)
{
    if (Chooser())
        return Chooser()(bar, tool, menu);
    bar.SetToolSticky(tool, true);
    const int chosen = bar.GetPopupMenuSelectionFromUser(menu, bar.GetToolRect(tool).GetBottomLeft());
    bar.SetToolSticky(tool, false);
    return chosen;
}

void BindCommandDropDowns(wxAuiToolBar& bar)
{
    // The toolbar asks before every click, the arrow or not: only an arrow
    // with a menu is taken here, everything else goes on (a handled event
    // would keep the click from becoming a command).
    bar.Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [&bar](wxAuiToolBarEvent& event) {
        std::unique_ptr<wxMenu> menu = event.IsDropDownClicked() ? BuildCommandMenu(event.GetId(), &bar) : nullptr;
        if (!menu) {
            event.Skip();
            return;
        }
        // The items' states (the tick of the iso mode in use) come from
        // the commands' owners, asked through the bar as its tools are:
        // the popup's own asking does not reach them.
        menu->UpdateUI(bar.GetEventHandler());
        const int chosen = ChooseFromToolMenu(bar, event.GetId(), *menu);
        if (chosen == wxID_NONE)
            return;
        // Posted: the command may close the window that holds the bar.
        if (wxWindow* top = wxGetTopLevelParent(&bar)) {
            wxCommandEvent choice(wxEVT_MENU, chosen);
            wxPostEvent(top->GetEventHandler(), choice);
        }
    });
}
