#include "app/ui/CDlgWorking.h"

#include "Lumo_Basic/log/CProgressCancelScope.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

CDlgWorking::CDlgWorking(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Main", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_label1 = new wxStaticText(this, wxID_ANY, "Progress description", wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_label2 = new wxStaticText(this, wxID_ANY, "Progress Label 2", wxDefaultPosition, wxDefaultSize,
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_bar = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(FromDIP(440), -1));
    m_cancel = new wxButton(this, wxID_CANCEL);
    m_cancel->Disable();
    // Live only while the operation can be stopped, and until it was asked to.
    m_cancel->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(CanCancel()); });
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    sizer->Add(m_label1, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(10));
    sizer->Add(m_label2, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(6));
    sizer->Add(m_bar, 0, wxEXPAND | wxALL, FromDIP(10));
    sizer->Add(m_cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(10));
    SetSizerAndFit(sizer);
    // Without a window manager's help the dialog must not steal the close.
    SetEscapeId(wxID_NONE);
}

void CDlgWorking::ShowSnapshot(const CProgressModel::SSnapshot& s)
{
    // Texts are shown as they are: no mnemonics, no markup.
    SetTitle(wxString::FromUTF8(s.caption));
    m_label1->SetLabelText(wxString::FromUTF8(s.label1));
    m_label2->SetLabelText(wxString::FromUTF8(s.label2));
    const int range = std::max(1, s.rangeHigh - s.rangeLow);
    m_bar->SetRange(range);
    m_bar->SetValue(std::clamp(s.position - s.rangeLow, 0, range));
    m_cancel->Enable(CanCancel());
}

bool CDlgWorking::CanCancel()
{
    return CProgressCancelScope::IsActive() && !CProgressCancelScope::StopRequested();
}

void CDlgWorking::OnCancel()
{
    // The operation stops at its next safe point; till then the dialog says so.
    CProgressCancelScope::RequestStop();
    m_cancel->Disable();
    m_label2->SetLabelText("Cancelling ...");
}

bool CDlgWorking::IsCancelEnabled() const
{
    return m_cancel->IsEnabled();
}

wxString CDlgWorking::GetLabel1() const
{
    return m_label1->GetLabelText();
}

wxString CDlgWorking::GetLabel2() const
{
    return m_label2->GetLabelText();
}

int CDlgWorking::GetBarRange() const
{
    return m_bar->GetRange();
}

int CDlgWorking::GetBarValue() const
{
    return m_bar->GetValue();
}
