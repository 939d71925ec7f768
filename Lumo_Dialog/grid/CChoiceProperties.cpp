#include "Lumo_Dialog/grid/CChoiceProperties.h"

namespace {

wxPGChoices Labels(const std::vector<SRowChoice>& choices, bool indices)
{
    wxPGChoices labels;
    for (size_t i = 0; i < choices.size(); ++i)
        labels.Add(indices ? wxString::Format("%zu", i) : wxString::FromUTF8(choices[i].text), static_cast<int>(i));
    return labels;
}

} // namespace

CComboBoxExProp::CComboBoxExProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& choices,
                                 const wxString& shown)
    : wxEnumProperty(caption, name), m_options(choices)
{
    wxPGChoices labels = Labels(choices, false);
    SetChoices(labels);
    SetText(shown);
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

wxString CComboBoxExProp::ValueToString(wxVariant& value, int argFlags) const
{
    const long index = value.IsNull() ? -1 : value.GetLong();
    if (index < 0 || index >= static_cast<long>(m_options.size()))
        return m_free;
    return wxEnumProperty::ValueToString(value, argFlags);
}

CIconListProp::CIconListProp(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& captions,
                             int selected)
    : wxEnumProperty(caption, name), m_options(captions)
{
    wxPGChoices labels = Labels(captions, true);
    SetChoices(labels);
    SetValue(static_cast<long>(selected));
}

wxString CIconListProp::ValueToString(wxVariant& value, int) const
{
    const long index = value.IsNull() ? -1 : value.GetLong();
    if (index < 0 || index >= static_cast<long>(m_options.size()))
        return {};
    return wxString::FromUTF8(m_options[static_cast<size_t>(index)].text);
}
