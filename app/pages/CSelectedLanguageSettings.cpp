/*
 * Offers the interface languages as one radio group whose row ids carry the language number: Fill
 * adds kFirstRow to the stored number to select a row, and ApplyRow subtracts it again before
 * saving.
 */
#include "app/pages/CSelectedLanguageSettings.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"

void CSelectedLanguageSettings::Fill(IPropertyGrid& grid)
{
    IGridRow* group = CreateGroupProperty(grid, 30541, nullptr);
    // The fourth value is the row id, so 365 is stored as language 2; renumbering these would
    // change what a saved choice means.
    const std::vector<SGridOption> options = {{30956, -1, 0, 363, 30253}, {30951, -1, 0, 364, 30248},
                                              {30953, -1, 0, 365, 30250}, {30957, -1, 0, 366, 30254},
                                              {30952, -1, 0, 367, 30249}, {30955, -1, 0, 368, 30252},
                                              {30954, -1, 0, 369, 30251}, {30950, -1, 0, 370, 30247}};
    IGridRow* radio = CreateRadioButtonGroup(grid, 31421, 30246, options, 0, group);
    const int language = GetGlobalSettings().uiLanguage;
    // An unknown language counts as the system's.
    if (radio)
        SelectRadioSubItemByData(*radio, kFirstRow + (language >= 1 && language <= 7 ? language : 0));
}

int CSelectedLanguageSettings::ApplyRow(IGridRow& row)
{
    const std::uint64_t id = row.DataId();
    // This range check keeps the subtraction below from wrapping and the stored language within 0
    // to 7.
    if (id < kFirstRow || id > kFirstRow + 7)
        return 0;
    GetGlobalSettings().uiLanguage = static_cast<int>(id - kFirstRow);
    SaveGlobalSettings();
    return 0;
}
