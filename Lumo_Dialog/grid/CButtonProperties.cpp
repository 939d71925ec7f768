/*
 * Draws push buttons inside the value cells of grid rows and turns presses there into callbacks
 * and row notifications. The buttons are only painted, so OnMouseDown must work out from the
 * press's x which one was hit, with the same geometry that PaintValue used. Disabled rows ignore
 * presses.
 */
#include "Lumo_Dialog/grid/CButtonProperties.h"

#include "Lumo_Dialog/grid/CPropertiesPropGrid.h"
#include "Lumo_Dialog/grid/PaintHelpers.h"

CFullButtonProperty::CFullButtonProperty(const wxString& caption, const wxString& name, const wxString& buttonText)
    : CMouseEventProperty(caption, name), m_text(buttonText)
{
    SetValue(wxString());
}

bool CFullButtonProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    DrawPushButton(grid, dc, rect, m_text);
    return true;
}

void CFullButtonProperty::OnMouseDown(const wxPoint&)
{
    if (!IsEnabled())
        return;
    if (CPropertiesPropGrid* grid = Grid())
        grid->NotifyRowChanged(this);
}

CSingleButtonProperty::CSingleButtonProperty(const wxString& caption, const wxString& name, const wxString& value,
                                             const wxString& buttonText, std::function<void(int)> onClick)
    : CMouseEventProperty(caption, name), m_text(buttonText), m_onClick(std::move(onClick))
{
    SetValue(value);
}

bool CSingleButtonProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    // OnMouseDown repeats this two-thirds split, and the two must stay equal. A cell 200 wide
    // splits at 133, which leaves 67 for the button.
    const int split = rect.width * 2 / 3;
    dc.DrawLabel(GetValueAsString(), wxRect(rect.x + 2, rect.y, split - 2, rect.height),
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    DrawPushButton(grid, dc, wxRect(rect.x + split, rect.y, rect.width - split, rect.height), m_text);
    return true;
}

void CSingleButtonProperty::OnMouseDown(const wxPoint& point)
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid || !IsEnabled())
        return;
    const int width = grid->ValueRect(this).width;
    // A press on the text part, or a row without a callback, reports nothing.
    if (point.x < width * 2 / 3 || !m_onClick)
        return;
    // The button fills the row's value, which is then committed like a typed one.
    m_onClick(0);
    grid->NotifyRowChanged(this);
}

CMultiButtonProperty::CMultiButtonProperty(const wxString& caption, const wxString& name, std::vector<wxString> texts,
                                           std::function<void(int)> onClick)
    : CMouseEventProperty(caption, name), m_texts(std::move(texts)), m_onClick(std::move(onClick))
{
    SetValue(wxString());
}

// Rounds each edge to the nearest pixel and uses the same formula for one button's right edge and
// the next one's left, so the slots meet and the last ends at the cell's edge. With three buttons
// in a width of 100 the edges are 0, 33, 67 and 100, and the gaps of 2 leave widths of 29, 30 and
// 29. It divides by the number of texts, so there must be at least one.
wxRect CMultiButtonProperty::ButtonRect(size_t i, const wxRect& cell) const
{
    const int n = static_cast<int>(m_texts.size());
    const int gap = n < 4 ? 2 : 1;
    const int left = cell.x + static_cast<int>((static_cast<long long>(cell.width) * static_cast<int>(i) + n / 2) / n);
    const int right =
        cell.x + static_cast<int>((static_cast<long long>(cell.width) * (static_cast<int>(i) + 1) + n / 2) / n);
    return {left + gap, cell.y, right - left - 2 * gap, cell.height};
}

int CMultiButtonProperty::ButtonAt(int x, int width) const
{
    const wxRect cell(0, 0, width, 1);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        const wxRect r = ButtonRect(i, cell);
        // In that example x = 34 lies between the first button (2 to 30) and the second (35 to
        // 64), so the result is -1.
        if (x >= r.x && x < r.x + r.width)
            return static_cast<int>(i);
    }
    return -1;
}

bool CMultiButtonProperty::PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const
{
    for (size_t i = 0; i < m_texts.size(); ++i)
        DrawPushButton(grid, dc, ButtonRect(i, rect), m_texts[i]);
    return true;
}

void CMultiButtonProperty::OnMouseDown(const wxPoint& point)
{
    CPropertiesPropGrid* grid = Grid();
    if (!grid || !IsEnabled() || m_texts.empty())
        return;
    // A press in a gap is passed on as well: the callback gets -1 and the row is still reported.
    const int index = ButtonAt(point.x, grid->ValueRect(this).width);
    if (m_onClick)
        m_onClick(index);
    grid->NotifyRowChanged(this);
}
