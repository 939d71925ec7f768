/*
 * Puts the shared sketcher settings on a property page and writes edited rows straight back into
 * the same object. Tables pair a row id and caption with a pointer to a settings member; building
 * the rows, applying an edit and comparing two states all go through them. The unit and the
 * background file have no table entry and are handled by hand. An edit posts an event only if the
 * settings really differ afterwards.
 */
#include "app/pages/CSelectedSketcherSettings.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowFactories.h"

#include <cfloat>

namespace {

// Event code for a change to any setting but the background file, which has kFileChanged.
constexpr int kChanged = 15;
constexpr int kFileChanged = 16;

struct SNumberRow {
    std::uint64_t id;
    uint32_t caption;
    double SketcherSettings::*field;
};
// Fill places these by position, not by id: 0 and 1 go to the basic group, 2 to the grid group, 3
// and 4 to the dimensions. Reordering moves rows to other groups, and a new entry shows only when
// Fill gets a call for it.
constexpr SNumberRow kNumbers[] = {
    {371, 11602, &SketcherSettings::radius},         {373, 11606, &SketcherSettings::searchRadius},
    {377, 11613, &SketcherSettings::gridSize},       {379, 11621, &SketcherSettings::dimensionDirection},
    {388, 11629, &SketcherSettings::dimensionZeroX},
};

struct SCheckRow {
    std::uint64_t id;
    uint32_t caption;
    bool SketcherSettings::*field;
};
// Entry 0 belongs to the grid group. Fill lists the entries from 1 on, in this order, in a group
// of their own, so a new switch can simply be appended.
constexpr SCheckRow kChecks[] = {
    {375, 11611, &SketcherSettings::showGrid},
    {389, 11651, &SketcherSettings::showDimensions},
    {390, 11648, &SketcherSettings::showPointMarker},
    {391, 11649, &SketcherSettings::showCircularArcs},
    {392, 11650, &SketcherSettings::showLines},
    {393, 11652, &SketcherSettings::showFinishedPartContour},
    {394, 11653, &SketcherSettings::showDimensionalChains},
    {395, 11654, &SketcherSettings::showRadiusDimensions},
    {396, 11655, &SketcherSettings::showDiameterDimensions},
    {397, 11656, &SketcherSettings::showPolygonPoints},
    {398, 11657, &SketcherSettings::showCircles},
    {399, 11658, &SketcherSettings::showBothSides},
    {400, 11659, &SketcherSettings::showCenterLines},
    {401, 11660, &SketcherSettings::showBackgroundImage},
};

const SNumberRow* NumberRow(std::uint64_t id)
{
    for (const SNumberRow& n : kNumbers)
        if (n.id == id)
            return &n;
    return nullptr;
}

const SCheckRow* CheckRow(std::uint64_t id)
{
    for (const SCheckRow& c : kChecks)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Compares the table fields and then the two fields that have no table entry. A setting added
// outside the tables must be added here too, or its edits would post no event. Numbers are
// compared exactly, so even the smallest edit counts.
bool SameSettings(const SketcherSettings& a, const SketcherSettings& b)
{
    for (const SNumberRow& n : kNumbers)
        if (a.*n.field != b.*n.field)
            return false;
    for (const SCheckRow& c : kChecks)
        if (a.*c.field != b.*c.field)
            return false;
    return a.dimensionUnit == b.dimensionUnit && a.backgroundImageFile == b.backgroundImageFile;
}

} // namespace

void CSelectedSketcherSettings::Fill(IPropertyGrid& grid)
{
    const SketcherSettings& s = GetSketcherSettings();
    const auto number = [&](const SNumberRow& n, IGridRow* parent) {
        CreateNumberWithUnitProperty(grid, n.caption, n.caption, s.*n.field, 31839, n.id, -DBL_MAX, DBL_MAX,
                                     0, parent);
    };
    const auto check = [&](const SCheckRow& c, IGridRow* parent) {
        CreateCheckboxProperty(grid, c.caption, c.caption, 12901, s.*c.field ? 1 : 0, c.id, parent);
    };

    CreateHeaderProperty(grid, 11600, 11600, nullptr);
    IGridRow* basic = CreateGroupProperty(grid, 11601, nullptr);
    number(kNumbers[0], basic);
    number(kNumbers[1], basic);
    IGridRow* gridGroup = CreateGroupProperty(grid, 11610, nullptr);
    check(kChecks[0], gridGroup);
    number(kNumbers[2], gridGroup);
    IGridRow* dims = CreateGroupProperty(grid, 11620, nullptr);
    number(kNumbers[3], dims);
    RowDesc unitGroup;
    unitGroup.kind = RowKind::RadioGroup;
    unitGroup.caption = PageText(11626);
    unitGroup.description = PageText(11626);
    unitGroup.value = std::string();
    unitGroup.dataId = 101;
    unitGroup.editable = false;
    IGridRow* units = grid.AddRow(dims, unitGroup);
    IGridRow* radio = CreateRadioButtonGroup(
        grid, 0, 0, {{31843, -1, 0, RowUnitPixel, 31843}, {31839, -1, 0, RowUnitMm, 31839}}, 0, units);
    // Any unit value other than 0 selects mm; ApplyRow itself stores exactly 0 or 1.
    if (radio)
        SelectRadioSubItemByData(*radio, s.dimensionUnit != 0.0 ? RowUnitMm : RowUnitPixel);
    number(kNumbers[4], dims);
    CreateGroupProperty(grid, 11640, nullptr);
    IGridRow* shown = CreateGroupProperty(grid, 11647, nullptr);
    for (size_t i = 1; i < std::size(kChecks); ++i)
        check(kChecks[i], shown);
    // The pictures a sketch background can be; a name chosen without an
    // extension is taken as a PNG file.
    CreateFileProperty(grid, 11661, 11661, s.backgroundImageFile.empty() ? PageText(31050) : s.backgroundImageFile,
                       PageText(30517), "png", RowBackgroundFile, shown);
}

int CSelectedSketcherSettings::ApplyRow(IGridRow& row)
{
    SketcherSettings& settings = GetSketcherSettings();
    // A real copy, taken before the edit: settings is a reference to the shared object, so
    // afterwards the old values are gone.
    const SketcherSettings before = settings;
    const std::uint64_t id = row.DataId();
    int code = 0;
    if (const SNumberRow* n = NumberRow(id))
        settings.*n->field = RowValueAsDouble(row.Value());
    else if (const SCheckRow* c = CheckRow(id))
        settings.*c->field = RowValueAsInt(row.Value()) != 0;
    else if (id == RowUnitPixel)
        settings.dimensionUnit = 0.0;
    else if (id == RowUnitMm)
        settings.dimensionUnit = 1.0;
    else if (id == RowBackgroundFile) {
        // File names differ by case on this system's file systems: compared exactly.
        const std::string file = RowValueAsText(row.Value());
        // Choosing the same file again leaves code at 0, and the comparison below then finds no
        // difference, so no event goes out.
        if (file != settings.backgroundImageFile) {
            settings.backgroundImageFile = file;
            code = kFileChanged;
        }
    } else
        return 0;
    if (code == 0 && !SameSettings(before, settings))
        code = kChanged;
    if (code != 0)
        CEventManager::GetInstance().PostEvent(new CCADEvent(code, 0));
    return 4;
}
