/*
 * Shows the four print margins as number rows and writes each edit straight into the shared
 * settings, which are then saved. Margin ties a row id to its field, for filling and applying
 * alike.
 */
#include "app/pages/CSelectedPrinterSettings.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Dialog/api/RowFactories.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Returns a pointer into the given settings, so writing through it changes them directly; null for
// an id that is no margin.
int* Margin(PrintMargins& m, std::uint64_t id)
{
    switch (id) {
    case CSelectedPrinterSettings::RowTop:
        return &m.top;
    case CSelectedPrinterSettings::RowRight:
        return &m.right;
    case CSelectedPrinterSettings::RowBottom:
        return &m.bottom;
    case CSelectedPrinterSettings::RowLeft:
        return &m.left;
    default:
        return nullptr;
    }
}

} // namespace

void CSelectedPrinterSettings::Fill(IPropertyGrid& grid)
{
    IGridRow* group = CreateGroupProperty(grid, 30545, nullptr);
    PrintMargins& m = GetPrintMargins();
    const struct {
        std::uint64_t id;
        uint32_t caption;
        uint32_t description;
    } rows[] = {
        {RowTop, 31612, 30334}, {RowRight, 31611, 30333}, {RowBottom, 31609, 30331}, {RowLeft, 31610, 30332}};
    // Margin is dereferenced unchecked, so an id added to this table needs its case there too.
    for (const auto& r : rows)
        CreateNumberWithUnitProperty(grid, r.caption, r.description, *Margin(m, r.id), 31839, r.id, 0.0,
                                     DBL_MAX, 0, group);
}

// Fractions are cut off, not rounded: 12.7 is stored as 12.
int CSelectedPrinterSettings::ApplyRow(IGridRow& row)
{
    // The row allows any size; the settings hold an int, so a huge margin is
    // kept at the largest one rather than wrapped into a negative number.
    if (int* margin = Margin(GetPrintMargins(), row.DataId()))
        *margin = static_cast<int>(
            std::min(std::trunc(RowValueAsDouble(row.Value())), double(std::numeric_limits<int>::max())));
    SavePrintSettings();
    return 0;
}
