#pragma once
// Two numbers in one row (its two sub-rows, for example a curve point's
// position and area) with command buttons that show while the mouse is over
// the row. Typed as "a, b", each number must lie within its limits, else the
// row keeps its numbers (the cell is marked, no box).

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include <functional>

class CDoublePairButtonProp : public CMouseEventProperty {
public:
    // limits: minimum and maximum of the first number, then of the second.
    CDoublePairButtonProp(const wxString& caption, const wxString& name, std::function<void(int)> onClick,
                          const double (&limits)[4]);

    static constexpr int kButtons = 2;

    void EnableButtons(bool enable) { m_buttonsEnabled = enable; }
    bool IsHovered() const { return m_hover; }
    // The button size for a row of `rowHeight` pixels.
    static int ButtonSize(int rowHeight) { return rowHeight < 32 ? 18 : 32; }

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;
    wxVariant ChildChanged(wxVariant& thisValue, int childIndex, wxVariant& childValue) const override;
    void RefreshChildren() override;
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

private:
    double Number(unsigned index) const;
    wxString Compose() const;

    std::function<void(int)> m_onClick;
    double m_limits[4];
    bool m_buttonsEnabled = true;
    mutable double m_pending[2] = {0.0, 0.0};
    mutable bool m_hasPending = false;
};
