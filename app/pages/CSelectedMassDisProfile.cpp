/*
 * Builds the property rows for one mass-distribution profile and turns each committed edit back
 * into a profile value. FillValues creates the rows group by group and ends in
 * RefreshPropertyGrid, which writes the stored values into them by data id. An edit comes back
 * through the base class, which hands ApplyValue a copy of the stored profile and stores that copy
 * only when ApplyValue returns true. List rows carry their meaning in the option data, so the
 * option tables, RefreshPropertyGrid and ApplyValue must agree on those numbers.
 */
#include "app/pages/CSelectedMassDisProfile.h"
#include "app/pages/PageTexts.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Dialog/api/GridRowActions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

using lumo::SMassDisProfile;

namespace {

constexpr uint32_t kBlankUnit = 8619;

// The fourth number of an option is its data. Here it lies one below the profile's scheme: data 2
// stands for scheme 3. RefreshPropertyGrid subtracts the one and ApplyValue adds it back.
const std::vector<SGridOption> kMethods = {
    {30901, 0, 0, 0, 30849}, {30905, 1, 0, 1, 30851}, {30906, 2, 0, 2, 30852}, {32166, 3, 0, 3, 32167}};
// The data goes into the profile's symmetry unchanged, so a new number here would change what
// stored profiles mean. The order of the entries is free, because options are selected by data and
// not by position.
const std::vector<SGridOption> kSymmetries = {
    {30902, 8, 0, 15, 30850}, {30909, 6, 0, 3, 30855}, {30881, 7, 0, 12, 30834}, {30910, 0, 0, 1, 30856},
    {30911, 1, 0, 2, 30857},  {30895, 3, 0, 8, 30843}, {30896, 2, 0, 4, 30844}};
// Shared by the main and the forging direction. The axes count from 1, which lets ApplyValue treat
// anything below 1 as no axis chosen.
const std::vector<SGridOption> kAxes = {{30887, -1, 0, 1, 0}, {30888, -1, 0, 2, 0}, {30889, -1, 0, 3, 0}};
// The data of these buttons are the row ids RowConvertCold, RowConvertWarm and RowConvertNone;
// ConversionRow and ApplyValue rely on the match.
const std::vector<SGridOption> kConversions = {
    {30923, -1, 0, 192, 0}, {30925, -1, 0, 193, 0}, {30924, -1, 0, 194, 0}};

// The data of the option a list row shows; -1 for none.
int64_t ShownData(const IGridRow& row)
{
    // The index is checked at both ends, so a row whose value fits no option gives -1 instead of a
    // read past the choices.
    const int option = GetPropertyOptionIndex(row);
    const auto choices = row.Choices();
    return option >= 0 && option < int(choices.size()) ? int64_t(choices[option].data) : -1;
}

// The inverse of the three conversion cases in ApplyValue. A stored value other than 1 or 2 shows
// as no conversion.
uint64_t ConversionRow(uint8_t conversion)
{
    switch (conversion) {
    case 1:
        return CSelectedMassDisProfile::RowConvertCold;
    case 2:
        return CSelectedMassDisProfile::RowConvertWarm;
    default:
        return CSelectedMassDisProfile::RowConvertNone;
    }
}

} // namespace

CSelectedMassDisProfile::CSelectedMassDisProfile(const SSelectionIdent& ident)
    : CSelectedProfile(ident, &GetMassDisProfiles, 30926, 30921)
{
}

// Expects the grid to be set on the page already, since the closing refresh finds the new rows
// through it. Check boxes and number rows are created with their values, while the lists and the
// radio group start on a placeholder.
void CSelectedMassDisProfile::FillValues(IPropertyGrid& grid, const SMassDisProfile& p)
{
    const auto check = [&](uint32_t caption, uint32_t description, bool value, uint64_t id,
                           IGridRow* parent) {
        CreateCheckboxProperty(grid, PageText(caption), PageText(description), std::string(), value ? 1 : 0,
                               id, parent);
    };
    const auto list = [&](uint32_t caption, uint32_t description, const std::vector<SGridOption>& options,
                          uint64_t id, uint32_t picture, IGridRow* parent) {
        IGridRow* row = CreateComboBoxExProperty(grid, caption, description, options, 0, id, picture, parent);
        row->SetEditable(false); // a choice, no free text
        return row;
    };
    const auto group = [&](uint32_t caption, uint32_t header, uint32_t headerDescription) {
        IGridRow* g = CreateGroupProperty(grid, caption, nullptr);
        CreateHeaderProperty(grid, header, headerDescription, g);
        return g;
    };

    IGridRow* cad = group(30915, 31429, 30262);
    list(30907, 30853, kMethods, RowMethod, 481, cad);
    list(30908, 30854, kSymmetries, RowSymmetry, 920, cad);
    list(30897, 30845, kAxes, RowMainDirection, 0, cad);
    list(30893, 30841, kAxes, RowForgeDirection, 0, cad);
    check(31427, 30260, p.autoDirection, RowAutoDirection, cad);

    IGridRow* spine = group(31065, 31446, 30279);
    CreateNumberWithUnitProperty(grid, 31432, 30265, p.cornerRadius, kTextUnitMm, RowCornerRadius, 1.0, 1000.0, 0,
                                 spine);

    IGridRow* post = group(30542, 31442, 30275);
    check(31433, 30266, p.filter2, RowFilter2, post);
    check(31434, 30267, p.filter4, RowFilter4, post);
    check(31439, 30272, p.shiftZero, RowShiftZero, post);
    check(31428, 30261, p.autoColor, RowAutoColour, post);

    IGridRow* scan = group(30543, 31445, 30278);
    check(31438, 30271, p.scanSubfolders, RowScanSubfolders, scan);
    IGridRow* files = CreateNumberWithUnitProperty(grid, 31441, 30274, p.scanFiles, kBlankUnit, RowScanFiles,
                                                   -DBL_MAX, DBL_MAX, 0, scan);
    // The row factory's number settings are read, changed and written back, so that only step and
    // precision differ: the file count moves in whole numbers and shows no decimals.
    SNumberSettings whole = files->Number();
    whole.step = 1.0;
    whole.precision = 0;
    files->SetNumber(whole);
    check(31439, 30272, p.scanShiftZero, RowScanShiftZero, scan);
    check(31440, 30273, p.scanLabel, RowScanLabel, scan);
    check(31437, 30270, p.scanFullPath, RowScanFullPath, scan);
    CreateNumberWithUnitProperty(grid, 31444, 30277, p.scanMin, kTextUnitMm, RowScanMin, 0.0, 1000.0, 0, scan);
    CreateNumberWithUnitProperty(grid, 31443, 30276, p.scanMax, kTextUnitMm, RowScanMax, 0.0, 1000.0, 0, scan);
    CreateRadioButtonGroup(grid, 31431, 30264, kConversions, 0, scan);

    IGridRow* finished = group(30922, 31436, 30269);
    CreateCrossSectionProperty(grid, p.csType, finished);
    CreateNumberWithUnitProperty(grid, 31435, 30268, p.firstRadius, kTextUnitMm, RowFirstFillet, 1.0, 1000.0, 0,
                                 finished);
    CreateNumberWithUnitProperty(grid, 30884, 30836, p.otherRadius, kTextUnitMm, RowOtherFillet, 1.0, 1000.0, 0,
                                 finished);
    // Gives the lists and radio buttons their stored choice, so it has to come after the last row
    // is created.
    RefreshPropertyGrid();
}

void CSelectedMassDisProfile::RefreshPropertyGrid()
{
    // With the profile gone from its list, or before a grid is set, the rows stay as they are.
    const SMassDisProfile* p = Profile();
    if (!p || !GetGrid())
        return;
    const auto set = [&](uint64_t id, const RowValue& value) {
        if (IGridRow* row = Row(id))
            row->SetValue(value);
    };
    // Lists are set by option data; writing the number as a plain value would not name an option.
    const auto choose = [&](uint64_t id, uint64_t data) {
        if (IGridRow* row = Row(id))
            SelectOptionByData(*row, data);
    };
    set(RowName, p->name);
    set(RowCurrent, int32_t(p->current ? 1 : 0));
    // Scheme 1 selects data 0 and scheme 4 data 3. A scheme of 0 or less is shown as the first
    // method instead of wrapping to a huge unsigned number.
    choose(RowMethod, uint64_t(std::max(p->scheme - 1, 0)));
    choose(RowSymmetry, uint64_t(p->symmetry));
    choose(RowMainDirection, uint64_t(p->mainDirection));
    choose(RowForgeDirection, uint64_t(p->forgeDirection));
    set(RowAutoDirection, int32_t(p->autoDirection));
    set(RowCornerRadius, p->cornerRadius);
    set(RowFilter2, int32_t(p->filter2));
    set(RowFilter4, int32_t(p->filter4));
    set(RowShiftZero, int32_t(p->shiftZero));
    set(RowAutoColour, int32_t(p->autoColor));
    set(RowScanSubfolders, int32_t(p->scanSubfolders));
    set(RowScanFiles, double(p->scanFiles));
    set(RowScanShiftZero, int32_t(p->scanShiftZero));
    set(RowScanLabel, int32_t(p->scanLabel));
    set(RowScanFullPath, int32_t(p->scanFullPath));
    set(RowScanMin, p->scanMin);
    set(RowScanMax, p->scanMax);
    // The radio group is reached through the id of one of its buttons; the button to mark is then
    // named by its own id, for example 192 for a stored conversion of 1.
    if (IGridRow* radio = Row(RowConvertNone))
        SelectRadioSubItemByData(*radio, ConversionRow(p->scanConvert));
    choose(RowShape, p->csType);
    set(RowFirstFillet, p->firstRadius);
    set(RowOtherFillet, p->otherRadius);
}

// Changes only the copy, never the stored profile. False makes the base class drop the copy, so
// nothing is stored and no change event goes out. The name and current rows are handled there and
// do not arrive here.
bool CSelectedMassDisProfile::ApplyValue(SMassDisProfile& copy, IGridRow& row)
{
    // Read once for all cases: number rows use the first, check boxes the second. List rows use
    // neither and go through ShownData.
    const double value = RowValueAsDouble(row.Value());
    const bool ticked = RowValueAsInt(row.Value()) != 0;
    switch (row.DataId()) {
    case RowCornerRadius:
        copy.cornerRadius = value;
        return true;
    case RowFirstFillet:
        copy.firstRadius = value;
        return true;
    case RowOtherFillet:
        copy.otherRadius = value;
        return true;
    case RowScanMin:
        copy.scanMin = value;
        return true;
    case RowScanMax:
        copy.scanMax = value;
        return true;
    // A typed 3.6 is kept as 4, and 1e12 as 2147483647. The clamp has to come before the cast,
    // which is undefined for a double outside the int range.
    case RowScanFiles:
        // The row has no bounds; a count past an int is kept at the nearest one.
        copy.scanFiles = static_cast<int>(std::clamp(std::round(value), double(std::numeric_limits<int>::min()),
                                                     double(std::numeric_limits<int>::max())));
        return true;
    case RowMethod: {
        const int64_t d = ShownData(row);
        // Data 1 to 3 become scheme 2 to 4. Data 0, and -1 for no option, both become scheme 1, so
        // this list is never refused.
        copy.scheme = d >= 1 && d <= 3 ? int(d) + 1 : 1;
        return true;
    }
    case RowSymmetry:
        // Without a matching option there is nothing to store; -1 must not reach the profile as a
        // symmetry.
        if (ShownData(row) < 0)
            return false;
        copy.symmetry = int(ShownData(row));
        return true;
    case RowShape:
        if (ShownData(row) < 0)
            return false;
        copy.csType = uint8_t(ShownData(row));
        return true;
    case RowMainDirection:
    case RowForgeDirection: {
        const bool main = row.DataId() == RowMainDirection;
        const int64_t axis = ShownData(row);
        // The axis is checked against the opposite direction, not its own old value. With main 1
        // and forging 3, choosing 3 as main is refused and 2 is taken; choosing 1 again passes but
        // changes nothing.
        const int other = main ? copy.forgeDirection : copy.mainDirection;
        if (axis < 1 || axis == other) {
            // The two directions must differ: refused with a beep, the list
            // shows the stored axis again and the profile stays as it was.
            MessageBeep(0);
            SelectOptionByData(row, uint64_t(main ? copy.mainDirection : copy.forgeDirection));
            return false;
        }
        (main ? copy.mainDirection : copy.forgeDirection) = int(axis);
        return true;
    }
    case RowAutoDirection:
        copy.autoDirection = ticked;
        return true;
    case RowFilter2:
        copy.filter2 = ticked;
        return true;
    case RowFilter4:
        copy.filter4 = ticked;
        return true;
    case RowShiftZero:
        copy.shiftZero = ticked;
        return true;
    case RowAutoColour:
        copy.autoColor = ticked;
        return true;
    case RowScanSubfolders:
        copy.scanSubfolders = ticked;
        return true;
    case RowScanShiftZero:
        copy.scanShiftZero = ticked;
        return true;
    case RowScanLabel:
        copy.scanLabel = ticked;
        return true;
    case RowScanFullPath:
        copy.scanFullPath = ticked;
        return true;
    // The picked button is known by its data id alone, so the row's value is not looked at.
    case RowConvertCold:
        copy.scanConvert = 1;
        return true;
    case RowConvertWarm:
        copy.scanConvert = 2;
        return true;
    case RowConvertNone:
        copy.scanConvert = 0;
        return true;
    default:
        return false;
    }
}
