#pragma once
// A point x, y, z in three coloured cells; a click edits the coordinate of
// the third it hits. A text that is no number beeps and changes nothing.

#include "Lumo_Dialog/api/RowValue.h"
#include "Lumo_Dialog/grid/CMouseEventProperty.h"

class CDlgEditVertex;

class CVertexProperty : public CMouseEventProperty {
public:
    CVertexProperty(const wxString& caption, const wxString& name, const SGridPoint& point);

    const SGridPoint& Point() const { return m_point; }
    void SetPoint(const SGridPoint& point);
    // 0 x, 1 y, 2 z: the coordinate the editor shows.
    int EditedCoordinate() const { return m_coordinate; }

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    void OnSetValue() override;
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;
    const wxPGEditor* DoGetEditorClass() const override;
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override;

    // Opens the point dialog under the row (its button does the same).
    CDlgEditVertex* OpenDialog();
    ~CVertexProperty() override;

private:
    static wxString Compose(const SGridPoint& p);
    double Coordinate(int i) const;

    SGridPoint m_point;
    int m_coordinate = 0;
    mutable SGridPoint m_pending;
    CDlgEditVertex* m_dialog = nullptr;
};
