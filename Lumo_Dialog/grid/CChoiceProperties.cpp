#include "Lumo_Dialog/grid/CChoiceProperties.h"

#include <wx/propgrid/propgrid.h>

namespace {

// The list's entries: the options' texts, or the index where a picture
// list has no caption for it.
wxPGChoices Labels(const std::vector<SRowChoice>& choices, bool indices)
{
    wxPGChoices labels;
    for (size_t i = 0; i < choices.size(); ++i)
        labels.Add(indices && choices[i].text.empty() ? wxString::Format("%zu", i)
                                                      : wxString::FromUTF8(choices[i].text),
                   static_cast<int>(i));
    return labels;
}

// The size the grid keeps for a picture: in the drop-down list the
// picture's own size with a little air above and below, in the cell and the
// closed list as high as the row's picture space.
wxSize MeasurePicture(const wxPGProperty& row, const SRowPicture& picture, int item)
{
    const wxSize size = RowPictureSize(picture.stripId, picture.imageWidth);
    if (size.x <= 0 || picture.index < 0)
        return {0, 0};
    if (item >= 0)
        return {size.x, size.y + 4};
    const wxPropertyGrid* grid = row.GetGrid();
    const int height = std::min(size.y, (grid ? grid->GetRowHeight() : 22) - 3);
    return {std::max(1, size.x * height / size.y), -1};
}

void PaintPicture(const wxPGProperty& row, const SRowPicture& picture, wxDC& dc, const wxRect& rect,
                  wxPGPaintData& paintData)
{
    // Item -1 is the row's own cell (or its closed list): greyed with the
    // row, and kept a little apart from the text, which the toolkit puts
    // right after the width drawn (the list items have their own margin).
    const bool cell = paintData.m_choiceItem < 0;
    const int drawn = DrawRowPicture(dc, picture, rect, cell && !row.IsEnabled());
    paintData.m_drawnWidth = drawn > 0 && cell ? drawn + 3 : drawn;
}

} // namespace

CComboBoxExProp::CComboBoxExProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& choices,
                                 const wxString& shown, uint32_t pictureId)
    : wxEnumProperty(caption, name), m_options(choices), m_pictureId(pictureId),
      m_imageWidth(pictureId ? RowPictureImageWidth(pictureId, static_cast<int>(choices.size())) : 0)
{
    wxPGChoices labels = Labels(choices, false);
    SetChoices(labels);
    SetText(shown);
    // The closed list shows the chosen picture as the cell does.
    ChangeFlag(wxPG_PROP_CUSTOMIMAGE, m_imageWidth > 0);
}

wxString CComboBoxExProp::Text() const
{
    wxVariant v = GetValue();
    return ValueToString(v);
}

void CComboBoxExProp::SetText(const wxString& text)
{
    for (size_t i = 0; i < m_options.size(); ++i)
        if (wxString::FromUTF8(m_options[i].text) == text) {
            m_free.clear();
            SetValue(static_cast<long>(i));
            return;
        }
    m_free = text;
    SetValue(-1L);
}

SRowPicture CComboBoxExProp::PictureOf(int option) const
{
    if (option < 0 || option >= static_cast<int>(m_options.size()))
        return {m_pictureId, m_imageWidth, -1};
    return {m_pictureId, m_imageWidth, m_options[static_cast<size_t>(option)].imageIndex};
}

wxString CComboBoxExProp::ValueToString(wxVariant& value, int argFlags) const
{
    const long index = value.IsNull() ? -1 : value.GetLong();
    if (index < 0 || index >= static_cast<long>(m_options.size()))
        return m_free;
    return wxEnumProperty::ValueToString(value, argFlags);
}

wxSize CComboBoxExProp::OnMeasureImage(int item) const
{
    return MeasurePicture(*this, PictureOf(item >= 0 ? item : GetChoiceSelection()), item);
}

void CComboBoxExProp::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintData)
{
    const int option = paintData.m_choiceItem >= 0 ? paintData.m_choiceItem : GetChoiceSelection();
    PaintPicture(*this, PictureOf(option), dc, rect, paintData);
}

CIconListProp::CIconListProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& captions,
                             int selected, uint32_t pictureId)
    : wxEnumProperty(caption, name), m_options(captions), m_pictureId(pictureId),
      m_imageWidth(pictureId ? RowPictureImageWidth(pictureId, static_cast<int>(captions.size())) : 0)
{
    wxPGChoices labels = Labels(captions, true);
    SetChoices(labels);
    SetValue(static_cast<long>(selected));
    ChangeFlag(wxPG_PROP_CUSTOMIMAGE, m_imageWidth > 0);
}

SRowPicture CIconListProp::PictureOf(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_options.size()))
        return {m_pictureId, m_imageWidth, -1};
    return {m_pictureId, m_imageWidth, index};
}

wxString CIconListProp::ValueToString(wxVariant& value, int) const
{
    const long index = value.IsNull() ? -1 : value.GetLong();
    if (index < 0 || index >= static_cast<long>(m_options.size()))
        return {};
    return wxString::FromUTF8(m_options[static_cast<size_t>(index)].text);
}

wxSize CIconListProp::OnMeasureImage(int item) const
{
    return MeasurePicture(*this, PictureOf(item >= 0 ? item : GetChoiceSelection()), item);
}

void CIconListProp::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintData)
{
    const int index = paintData.m_choiceItem >= 0 ? paintData.m_choiceItem : GetChoiceSelection();
    PaintPicture(*this, PictureOf(index), dc, rect, paintData);
}
