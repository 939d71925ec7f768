/*
 * Lets the user edit a point in three text fields and reports each new valid point at once through
 * a callback. Typing and Reset both end in OnText, which reads all the fields and compares the
 * result with the point last reported. The opening point is kept unchanged for Reset.
 */
#include "Lumo_Dialog/controls/CDlgEditVertex.h"

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/NumberRowRules.h"

#include <fmt/format.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

const SStringEntry kTexts[] = {{32170, "Reset"}};

// The shortest text that reads back as the same double.
wxString Exact(double value)
{
    return wxString::FromUTF8(fmt::format("{}", value));
}

} // namespace

CDlgEditVertex::CDlgEditVertex(wxWindow* parent, const SGridPoint& point,
                               std::function<void(const SGridPoint&)> apply)
    : CPopupDialog(parent, wxID_ANY, wxString()), m_opened(point), m_last(point), m_apply(std::move(apply))
{
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    static const char* const kLabels[] = {"X:", "Y:", "Z:"};
    static const int kIds[] = {kX, kY, kZ};
    for (int i = 0; i < 3; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, kLabels[i]), 0, wxALIGN_CENTER_VERTICAL);
        m_fields[i] = new wxTextCtrl(this, kIds[i]);
        m_fields[i]->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnText(); });
        grid->Add(m_fields[i], 1, wxEXPAND);
    }
    auto* reset = new wxButton(this, kReset, wxString::FromUTF8(LoadResourceStringOr(32170, kTexts)));
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Reset(); });
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 4);
    column->Add(reset, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);
    // m_last already equals this point, so filling the fields doesn't report it as long as the
    // texts read back the same.
    Write(point);
    m_fields[0]->SetFocus();
}

CDlgEditVertex::~CDlgEditVertex()
{
    if (onGone)
        onGone();
}

void CDlgEditVertex::Write(const SGridPoint& point)
{
    // Holds OnText back while the fields are a mix of old and new coordinates; the one call at the
    // end then handles the complete point.
    m_writing = true;
    m_fields[0]->ChangeValue(Exact(point.x));
    m_fields[1]->ChangeValue(Exact(point.y));
    m_fields[2]->ChangeValue(Exact(point.z));
    m_writing = false;
    OnText();
}

void CDlgEditVertex::Reset()
{
    // Goes the same way as typing, so the opening point is reported again if another one was
    // applied since.
    Write(m_opened);
}

void CDlgEditVertex::OnText()
{
    if (m_writing)
        return;
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        // Nothing applies until all three fields hold numbers.
        const std::optional<double> number = ReadNumberText(m_fields[i]->GetValue().utf8_string());
        if (!number)
            return;
        xyz[i] = *number;
    }
    const SGridPoint point{xyz[0], xyz[1], xyz[2]};
    if (point == m_last || !m_apply)
        return;
    // Stored before the callback runs, so a further OnText for the same point from within it
    // reports nothing.
    m_last = point;
    m_apply(point);
}
