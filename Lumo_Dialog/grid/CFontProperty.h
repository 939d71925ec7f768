#pragma once
// A font: its face, size and effects as text, with a button at the right
// end. A click anywhere on the value asks the grid's font picker, once the
// click is over; a font other than the shown one is committed.

#include "Lumo_Dialog/api/IFontPicker.h"
#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include <memory>

class CFontProperty : public CMouseEventProperty {
public:
    CFontProperty(const wxString& caption, const wxString& name, const SGridFont& font,
                  std::weak_ptr<IFontPicker> picker);

    const SGridFont& Font() const { return m_font; }
    void SetFont(const SGridFont& font);

    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;

    // Asks the picker now and commits a changed font (the click's later half).
    void Pick();

private:
    SGridFont m_font;
    std::weak_ptr<IFontPicker> m_picker;
};
