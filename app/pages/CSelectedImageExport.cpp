/*
 * Builds the rows straight from the global settings and writes an edited row back into the same
 * object before saving it, so the page holds no copy that could go stale.
 */
#include "app/pages/CSelectedImageExport.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Dialog/api/RowFactories.h"

#include <cmath>

void CSelectedImageExport::Fill(IPropertyGrid& grid)
{
    const GlobalSettings& s = GetGlobalSettings();
    IGridRow* group = CreateGroupProperty(grid, 30538, nullptr);
    // The pixel rows share a minimum of 500 and whole-number steps; only the maximum differs from
    // row to row.
    const auto pixels = [&](uint32_t caption, uint32_t description, int value, std::uint64_t id,
                            double maximum) {
        IGridRow* row =
            CreateNumberWithUnitProperty(grid, caption, description, value, 0, id, 500.0, maximum, 0, group);
        SNumberSettings n = row->Number();
        n.step = 1.0;
        n.precision = 0;
        n.integerOnly = true;
        row->SetNumber(n);
    };
    pixels(31371, 30201, s.imageWidth, RowWidth, 3840.0);
    pixels(31370, 30200, s.imageHeight, RowHeight, 2160.0);
    // Any stored value but 0, so also -1, shows as ticked.
    CreateCheckboxProperty(grid, PageText(31368), PageText(30198), std::string(), s.fitContent != 0 ? 1 : 0,
                           RowFitContent, group);
    pixels(31369, 30199, s.maxSize, RowMaxSize, 3840.0);
    CreateGroupProperty(grid, 30537, nullptr);
}

int CSelectedImageExport::ApplyRow(IGridRow& row)
{
    GlobalSettings& s = GetGlobalSettings();
    // Fractions are cut, not rounded: 1920.7 becomes 1920. The tick box case ignores this number.
    const int pixels = static_cast<int>(std::trunc(RowValueAsDouble(row.Value())));
    switch (row.DataId()) {
    case RowWidth:
        s.imageWidth = pixels;
        break;
    case RowHeight:
        s.imageHeight = pixels;
        break;
    case RowMaxSize:
        s.maxSize = pixels;
        break;
    // A ticked box is stored as -1, as the settings file has always held it.
    case RowFitContent:
        s.fitContent = RowValueAsInt(row.Value()) != 0 ? -1 : 0;
        break;
    default:
        // An unknown row returns here, before the settings are written.
        return 0;
    }
    SaveGlobalSettings();
    return 0;
}
