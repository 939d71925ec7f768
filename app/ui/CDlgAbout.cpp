/*
 * Builds the about box and turns the release date into text. The constructor takes the product
 * identity, fills the subtitle and version line from it and the string table, and adds three
 * buttons. FormatReleaseDate is static, so a date can be formatted without opening the box.
 */
#include "app/ui/CDlgAbout.h"

#include "app/ui/CDlgMessage.h"
#include "app/ui/ProductPicture.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/ProductTitle.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

constexpr unsigned kTextVersionFormat = 30025;
constexpr unsigned kTextSubtitle = 30043;
constexpr unsigned kTextDateFormat = 30120;
constexpr int kIdAddress = 30011;
constexpr int kIdAuthors = 30012;

} // namespace

std::string CDlgAbout::FormatReleaseDate(const std::tm& date, const std::string& format)
{
    // Through calendar time and back, as the date is a local one.
    std::tm copy = date;
    // mktime normalises what it is given, hence the copy: tm_year 124, tm_mon 0, tm_mday 32
    // becomes 1 February 2024 and prints as 2024/02/01 in the default form. It also works out the
    // weekday, for formats that name the day.
    const std::time_t t = std::mktime(&copy);
    std::tm local{};
    if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local))
        return {};
    char text[128];
    // strftime returns 0 when the result and its terminator do not fit in 128 bytes; n then makes
    // an empty string, and the undefined buffer is not read.
    const std::size_t n = std::strftime(text, sizeof text, format.empty() ? "%Y/%m/%d" : format.c_str(), &local);
    return std::string(text, n);
}

CDlgAbout::CDlgAbout(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About Kestrova")
{
    const SProductIdentity& id = GetProductIdentity();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticBitmap(this, wxID_ANY, GetProductPicture(FromDIP(128))), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(12));

    auto* subtitle = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // For a product kind other than 4 the label is empty but still has its place in the sizer.
    subtitle->SetLabelText(wxString::FromUTF8(id.productKind == 4 ? LoadResourceString(kTextSubtitle) : std::string()));
    sizer->Add(subtitle, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, FromDIP(12));

    std::string format = LoadResourceString(kTextVersionFormat);
    if (format.empty())
        format = "Version %s - Released %s";
    const std::string date = FormatReleaseDate(id.releaseDate, LoadResourceString(kTextDateFormat));
    m_version = new wxStaticText(this, wxID_ANY, wxString());
    // SetLabelText escapes ampersands, so one in the title is shown instead of marking a shortcut
    // key.
    m_version->SetLabelText(wxString::FromUTF8(FormatText(format, GetProductTitle(), date)));
    sizer->Add(m_version, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(12));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* address = new wxButton(this, kIdAddress, "Address");
    buttons->Add(address, 0, wxRIGHT, FromDIP(6));
    buttons->Add(new wxButton(this, kIdAuthors, "Authors"), 0, wxRIGHT, FromDIP(24));
    auto* ok = new wxButton(this, wxID_OK);
    buttons->Add(ok, 0);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizerAndFit(sizer);
    // Return closes the box: OK is the default button and holds the focus
    // from the start (the first button in the tab order would take Return
    // to "Address").
    ok->MoveBeforeInTabOrder(address);
    ok->SetDefault();
    ok->SetFocus();

    // Command 0 means the message sends no menu event to this box, its parent.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CDlgMessage(this, "Kestrova\nRoll pass design for reduce rolling.", {{"OK", 0}}).ShowModal();
    }, kIdAddress);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CDlgMessage(this, "Kestrova is written by the Kestrova developers.", {{"OK", 0}}).ShowModal();
    }, kIdAuthors);
    CentreOnScreen();
}

wxString CDlgAbout::GetVersionText() const
{
    // GetLabelText takes the escaping out again, so callers get the text as displayed.
    return m_version->GetLabelText();
}
