#include "app/ui/WxToolbars.h"

#include "app/shell/AppCommands.h"
#include "app/ui/CToolPictureBundle.h"

#include "Lumo_Basic/strings/StringTable.h"

#include <wx/menu.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/slider.h>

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

wxAuiToolBar* CreateAuiToolBar(wxWindow* parent, const SToolbarResource& resource)
{
    auto* bar = new wxAuiToolBar(parent, resource.id, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER | wxAUI_TB_PLAIN_BACKGROUND);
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
            if (button.kind == EToolButton::DropDown)
                bar->SetToolDropDown(CommandId(button.command), true);
        }
        }
    }
    bar->SetName(ToolbarTitle(resource));
    bar->Realize();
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
    return bar;
}

std::unique_ptr<wxMenu> BuildCommandMenu(int buttonCommand)
{
    const std::vector<SCommandMenuItem> items = GetCommandMenu(buttonCommand);
    if (items.empty())
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    for (const SCommandMenuItem& item : items) {
        if (item.command == 0)
            menu->AppendSeparator();
        else
            menu->Append(CommandId(item.command), wxString::FromUTF8(item.text));
    }
    return menu;
}
