#pragma once
// Rows that act as buttons: the whole value one button, a value with one
// button in its right third, or several buttons side by side. A press calls
// the page's callback and (but for the value with a button) reports the row.

#include "Lumo_Dialog/grid/CMouseEventProperty.h"

#include <functional>
#include <vector>

class CFullButtonProperty : public CMouseEventProperty {
public:
    CFullButtonProperty(const wxString& caption, const wxString& name, const wxString& buttonText);
    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;

private:
    wxString m_text;
};

class CSingleButtonProperty : public CMouseEventProperty {
public:
    CSingleButtonProperty(const wxString& caption, const wxString& name, const wxString& value,
                          const wxString& buttonText, std::function<void(int)> onClick);
    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;

private:
    wxString m_text;
    std::function<void(int)> m_onClick;
};

class CMultiButtonProperty : public CMouseEventProperty {
public:
    CMultiButtonProperty(const wxString& caption, const wxString& name, std::vector<wxString> texts,
                         std::function<void(int)> onClick);
    const wxPGEditor* DoGetEditorClass() const override { return NoEditor(); }
    bool PaintValue(wxDC& dc, const wxRect& rect, wxWindow* grid) const override;
    void OnMouseDown(const wxPoint& point) override;

    // The button under x (relative to the cell of width `width`); -1 in a gap.
    int ButtonAt(int x, int width) const;
    // Button i's rectangle inside a cell at the origin.
    wxRect ButtonRect(size_t i, const wxRect& cell) const;

private:
    std::vector<wxString> m_texts;
    std::function<void(int)> m_onClick;
};
