#pragma once
// Choice rows: texts with data words (and picture indices) chosen from a
// drop-down list, and the list of pictures whose value is the index. Rows
// with a picture strip show the chosen option's picture before its text in
// the cell (grey while the row is disabled) and each option's picture in the
// drop-down list.

#include "Lumo_Dialog/api/RowDesc.h"
#include "Lumo_Dialog/grid/RowPictureBitmaps.h"

#include <wx/propgrid/props.h>

#include <vector>

class CComboBoxExProp : public wxEnumProperty {
public:
    // pictureId: the strip holding the options' pictures, 0 for none.
    CComboBoxExProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& choices,
                    const wxString& shown, uint32_t pictureId = 0);

    const std::vector<SRowChoice>& Options() const { return m_options; }
    // The shown text; a text that is no option shows as it is.
    wxString Text() const;
    void SetText(const wxString& text);
    // The picture of an option; none (index -1) for a text that is no option.
    SRowPicture PictureOf(int option) const;

    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintData) override;

private:
    std::vector<SRowChoice> m_options;
    wxString m_free; // a text set by the page that no option has
    uint32_t m_pictureId = 0;
    int m_imageWidth = 0;
};

class CIconListProp : public wxEnumProperty {
public:
    // pictureId: the strip cut into one picture per caption, 0 for none.
    CIconListProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& captions, int selected,
                  uint32_t pictureId = 0);
    const std::vector<SRowChoice>& Options() const { return m_options; }
    SRowPicture PictureOf(int index) const;
    // The caption of the chosen picture (the list's entries are its index).
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    wxSize OnMeasureImage(int item = -1) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintData) override;

private:
    std::vector<SRowChoice> m_options;
    uint32_t m_pictureId = 0;
    int m_imageWidth = 0;
};
