#pragma once
// The numeric row: a number with its unit, limits, step and decimals, an
// optional check box in front that switches the number on and off, and spin
// buttons beside the open editor. A typed text commits only when it is a
// number within the limits; anything else puts the old value back silently.
// Each spin step and each toggle reports the row once.

#include "Lumo_Dialog/api/RowDesc.h"
#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include <wx/valtext.h>

#include <memory>

class CNumberWithUnitProp : public CMouseEventProperty {
public:
    CNumberWithUnitProp(const wxString& label, const wxString& name, double value, const SNumberSettings& settings);

    const SNumberSettings& Settings() const { return m_settings; }
    void SetSettings(const SNumberSettings& settings);

    double Number() const;
    // One spin step (direction < 0 down); reports the row when it moved.
    bool Step(int direction);

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    const wxPGEditor* DoGetEditorClass() const override;
    wxValidator* DoGetValidator() const override;
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;
    void OnMouseDown(const wxPoint& point) override;

private:
    SNumberSettings m_settings;
    mutable std::unique_ptr<wxTextValidator> m_validator;
};
