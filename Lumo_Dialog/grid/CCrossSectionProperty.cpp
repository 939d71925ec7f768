/*
 * Passes its arguments unchanged to the combo box row it derives from and adds no behaviour of its
 * own.
 */
#include "Lumo_Dialog/grid/CCrossSectionProperty.h"

CCrossSectionProperty::CCrossSectionProperty(const wxString& caption, const wxString& name,
                                             const std::vector<SRowChoice>& shapes, const wxString& shown,
                                             uint32_t pictureId)
    : CComboBoxExProp(caption, name, shapes, shown, pictureId)
{
}
