#pragma once
// The cross-section row: the seven cross-section shapes, each with its
// picture, chosen from a list; the value is the shape's type code.

#include "Lumo_Dialog/grid/CChoiceProperties.h"

class CCrossSectionProperty : public CComboBoxExProp {
public:
    // shapes: the shapes in list order, each with its type code as data;
    // shown: the long name of the current shape.
    CCrossSectionProperty(const wxString& caption, const wxString& name, const std::vector<SRowChoice>& shapes,
                          const wxString& shown, uint32_t pictureId);
};
