/*
 * Shows the numbers of two sub-rows as one text and takes a typed pair back into them. The
 * sub-rows hold the numbers, and the row's text is composed from them whenever it is asked for. A
 * typed edit travels in two steps: StringToValue checks it and parks the numbers, then OnSetValue
 * moves them into the sub-rows. While the mouse is over the row, push buttons are painted at its
 * left end, and a click there hands the button's index to the callback.
 */
#include "Lumo_Dialog/grid/CDoublePairButtonProp.h"

#include "Lumo_Dialog/api/NumberRowRules.h"
#include "Lumo_Dialog/api/RowPictures.h"
#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/CNumberWithUnitProp.h"
#include "Lumo_Dialog/grid/PaintHelpers.h"
#include "Lumo_Dialog/grid/RowPictureBitmaps.h"

#include <fmt/format.h>
#include <wx/dc.h>
#include <wx/tokenzr.h>

CDoublePairButtonProp::CDoublePairButtonProp(const wxString& caption, const wxString& name,
                                             std::function<void(int)> onClick, const double (&limits)[4])
    : CMouseEventProperty(caption, name), m_onClick(std::move(onClick))
{
    std::copy(std::begin(limits), std::end(limits), m_limits);
    // No pair is pending yet, so the OnSetValue this leads to changes nothing.
    SetValue(wxString());
}

// A missing sub-row, or one that is not a CNumberWithUnitProp, reads as 0.
double CDoublePairButtonProp::Number(unsigned index) const
{
    if (index >= GetChildCount())
        return 0.0;
    if (auto* n = dynamic_cast<const CNumberWithUnitProp*>(Item(index)))
        return n->Number();
    return 0.0;
}

wxString CDoublePairButtonProp::Compose() const
{
    std::string text;
    // One decimal each: 2.37 and 10 give "2.4, 10.0".
    for (unsigned i = 0; i < GetChildCount(); ++i)
        text += fmt::format("{}{:.1f}", i ? ", " : "", Number(i));
    return wxString::FromUTF8(text);
}

wxString CDoublePairButtonProp::ValueToString(wxVariant&, int) const
{
    return Compose();
}

bool CDoublePairButtonProp::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    // Must come before parsing: the shown text is rounded, so reading an untouched "2.4" back
    // would overwrite a stored 2.37.
    if (text == Compose())
        return false;
    // Starting from the current numbers lets a short text change only the first: "5" keeps the
    // second. Parts after the second are ignored.
    double numbers[2] = {Number(0), Number(1)};
    wxStringTokenizer parts(text, ",");
    for (int i = 0; i < 2 && parts.HasMoreTokens(); ++i) {
        const std::optional<double> number = ReadNumberText(parts.GetNextToken().Trim().Trim(false).utf8_string());
        // A part that is no number or leaves its limits refuses the whole edit.
        if (!number || *number < m_limits[2 * i] || *number > m_limits[2 * i + 1])
            return false;
        numbers[i] = *number;
    }
    // This method is const and returns only a text, so the checked numbers wait in mutable fields
    // for OnSetValue.
    m_pending[0] = numbers[0];
    m_pending[1] = numbers[1];
    m_hasPending = true;
    variant = wxString::FromUTF8(fmt::format("{}, {}", numbers[0], numbers[1]));
    return true;
}

void CDoublePairButtonProp::OnSetValue()
{
    if (!m_hasPending)
        return;
    // Cleared so that one typed pair is applied once; a later SetValue without a new edit leaves
    // the sub-rows alone.
    m_hasPending = false;
    for (unsigned i = 0; i < GetChildCount() && i < 2; ++i)
        if (auto* n = dynamic_cast<CNumberWithUnitProp*>(Item(i)))
            n->SetValue(m_pending[i]);
}

// An edited sub-row needs no merging here, since Compose reads the sub-rows directly.
wxVariant CDoublePairButtonProp::ChildChanged(wxVariant& thisValue, int, wxVariant&) const
{
    return thisValue;
}

void CDoublePairButtonProp::RefreshChildren() {}

bool CDoublePairButtonProp::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    const unsigned n = std::max(GetChildCount(), 1u);
    for (unsigned i = 0; i < GetChildCount(); ++i) {
        // Multiplying before dividing leaves no gap between cells: a width of 101 with two
        // sub-rows splits into 0 to 50 and 50 to 101.
        const int left = rect.x + rect.width * static_cast<int>(i) / static_cast<int>(n);
        const int right = rect.x + rect.width * static_cast<int>(i + 1) / static_cast<int>(n);
        const wxRect cell(left, rect.y, right - left - 6, rect.height);
        dc.DrawLabel(wxString::FromUTF8(fmt::format("{:.1f}", Number(i))), cell,
                     wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    }
    if (m_hover && m_buttonsEnabled) {
        // Copy and delete: the small pictures on low rows, the large ones on high rows.
        const int size = ButtonSize(rect.height);
        const bool large = size > 18;
        const uint32_t strip = large ? kPicPointButtonsLarge : kPicPointButtonsSmall;
        const int imageSize = large ? 30 : 16;
        for (int i = 0; i < kButtons; ++i) {
            // The one-pixel offset and the button size must match the hit test in OnMouseDown.
            const wxRect button(rect.x + 1 + i * size, rect.y, size, std::min(size, rect.height));
            DrawPushButton(grid, dc, button, wxString());
            const wxRect image(button.x + 1, button.y + (button.height - imageSize) / 2, imageSize,
                               std::min(imageSize, button.height - 2));
            DrawRowPicture(dc, {strip, imageSize, i}, image, false);
        }
    }
    return true;
}

void CDoublePairButtonProp::OnMouseDown(const wxPoint& point)
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid || !m_buttonsEnabled || !m_onClick)
        return;
    const int size = ButtonSize(grid->ValueRect(this).height);
    // Undoes the painted offset. With 18-pixel buttons, point.x 1 to 18 is button 0 and 19 to 36
    // is button 1. The check for x below 0 matters because -1 / 18 would also give 0.
    const int x = point.x - 1;
    if (x >= 0 && x < size * kButtons)
        m_onClick(x / size);
}

void CDoublePairButtonProp::OnMouseEnter()
{
    // Set before the redraw, because PaintValue reads it to decide whether to draw the buttons.
    m_hover = true;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}

void CDoublePairButtonProp::OnMouseLeave()
{
    m_hover = false;
    if (CPropertiesPropGrid* grid = Grid())
        grid->RedrawRow(this);
}
