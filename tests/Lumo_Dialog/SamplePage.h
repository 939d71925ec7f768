#pragma once
// A small page built through the row factories, and the row tree it must
// give on any grid (the fake one and the toolkit's).

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"

namespace samplepage {

// Texts of the page, registered under ids no other text uses.
inline const SStringEntry kTexts[] = {
    {64001, "Raw material"}, {64002, "Diameter"}, {64003, "mm"},    {64004, "Heated"},
    {64005, "yes"},          {64006, "Shape"},    {64007, "Round"}, {64008, "Flat"},
    {64009, "Edge"},         {64010, "Sharp"},    {64011, "Soft"},  {64012, "Choose the edge"},
};

inline void RegisterTexts()
{
    CStringTable::Instance().Register("en-US", kTexts);
}

inline void Fill(IPropertyGrid& grid)
{
    IGridRow* group = CreateGroupProperty(grid, 64001, nullptr);
    CreateNumberWithUnitProperty(grid, 64002, 0, 120.0, 64003, 11, 10.0, 500.0, 0, group);
    CreateCheckboxProperty(grid, 64004, 0, 64005, 1, 12, group);
    CreateComboBoxExProperty(grid, 64006, 0, {{64007, 0, 0, 3, 0}, {64008, 1, 0, 4, 0}}, 1, 13, 0, group);
    CreateCrossSectionProperty(grid, 0x18, group);
    IGridRow* last = CreateRadioButtonGroup(grid, 64009, 64012, {{64010, -1, 0, 21, 0}, {64011, -1, 0, 22, 0}}, 14, nullptr);
    SelectRadioSubItemByData(*last, 21);
    CreateVertexProperty(grid, {1, 2.5, -3}, 15, nullptr);
    CreateIntervalSearchProperty(grid, nullptr);
}

inline const char* const kTree =
    "group \"Raw material\" =  #0\n"
    "  number \"Diameter\" = 120 mm #11\n"
    "  check \"Heated\" = 1 #12 [yes]\n"
    "  combo \"Shape\" = Flat #13 {Round:3,Flat:4}\n"
    "  section \"Type\" = Oval #28 {Circle:1,Oval:8,Lens:3,Square:2,Square flat:4,Rhomb:6,Rectangle:5}\n"
    "radiogroup \"Edge\" = Sharp #14 +\n"
    "  radio \"\" = true #21 [Sharp]\n"
    "  radio \"\" = false #22 [Soft]\n"
    "point \"Point\" = 1;2.5;-3 #15\n"
    "button \"Automatic interval search\" =  #349\n";

} // namespace samplepage
