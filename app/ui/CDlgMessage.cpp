#include "app/ui/CDlgMessage.h"

#include "Lumo_Basic/host/SProductIdentity.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

CDlgMessage::CDlgMessage(wxWindow* parent, const std::string& text, std::vector<SMessageButton> buttons)
    : wxDialog(parent, wxID_ANY, wxString()), m_list(std::move(buttons))
{
    const SProductIdentity& id = GetProductIdentity();
    SetTitle(wxString::FromUTF8(id.productName + " " + id.versionText));
    m_list.resize(std::min<std::size_t>(m_list.size(), 3));

    auto* label = new wxStaticText(this, wxID_ANY, wxString());
    label->SetLabelText(wxString::FromUTF8(text)); // no mnemonics, no markup
    label->Wrap(FromDIP(460));

    int rowHeight = 0;
    int sideWidth = 0; // the wider of the left and the right button
    int middleWidth = 0;
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new wxButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        if (i < static_cast<int>(m_list.size())) {
            m_buttons[i]->SetLabelText(wxString::FromUTF8(m_list[i].text));
            m_buttons[i]->SetMinSize(m_buttons[i]->GetBestSize() + FromDIP(wxSize(16, 4)));
            m_buttons[i]->SetSize(m_buttons[i]->GetMinSize());
            rowHeight = std::max(rowHeight, m_buttons[i]->GetMinSize().y);
            if (i == 2)
                middleWidth = m_buttons[i]->GetMinSize().x;
            else
                sideWidth = std::max(sideWidth, m_buttons[i]->GetMinSize().x);
        } else {
            m_buttons[i]->Hide();
        }
        m_buttons[i]->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { Press(i); });
    }

    const int margin = FromDIP(12);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 1, wxEXPAND | wxALL, margin);
    // The buttons are placed by hand below the text (see PlaceButtons).
    // Wide enough that the centred button keeps clear of the other two.
    sizer->Add(std::max(FromDIP(320), 2 * sideWidth + middleWidth + 2 * margin), rowHeight + margin);
    SetSizerAndFit(sizer);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        PlaceButtons();
    });
    PlaceButtons();
    CentreOnParent();
}

void CDlgMessage::PlaceButtons()
{
    const wxSize client = GetClientSize();
    const int margin = FromDIP(12);
    // The first keeps the place at the left; the second stands as far from
    // the right edge as from the bottom; the third is centred.
    const wxSize s0 = m_buttons[0]->GetSize();
    const int top = client.y - margin - s0.y;
    m_buttons[0]->Move(margin, top);
    const wxSize s1 = m_buttons[1]->GetSize();
    m_buttons[1]->Move(client.x - margin - s1.x, top);
    const wxSize s2 = m_buttons[2]->GetSize();
    m_buttons[2]->Move((client.x - s2.x) / 2, top);
}

void CDlgMessage::Press(int index)
{
    if (index < 0 || index >= static_cast<int>(m_list.size()))
        return;
    const int command = m_list[index].command;
    if (command != 0 && GetParent()) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(this);
        GetParent()->GetEventHandler()->ProcessEvent(event);
    }
    if (IsModal()) {
        EndModal(command);
    } else {
        SetReturnCode(command);
        Hide();
    }
}
