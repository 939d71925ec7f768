#pragma once
// A whole number 0 to 100 on a slider. Every position the thumb passes is
// reported once, as the page shows the effect while the thumb moves.

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

class CSliderProp : public CMouseEventProperty {
public:
    CSliderProp(const wxString& caption, const wxString& name, int value);

    int Position() const;
    // Moves to `position`; reports the row when it changed.
    void MoveTo(int position);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    const wxPGEditor* DoGetEditorClass() const override;
    // No text validator: the editor is a slider, not a text.
    wxValidator* DoGetValidator() const override { return nullptr; }
};
