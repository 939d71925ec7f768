/*
 * Builds the property rows of one 3D export profile and writes edits back into the copy that
 * ApplyValue is handed. Combo rows are matched by the data value of their options and not by list
 * position, both when FillValues selects the shown option and when ApplyValue reads the chosen one
 * through ShownData. The distance row depends on the displacement choice, and both methods keep
 * its editable state in step with that choice.
 */
#include "app/pages/CSelected3DExportProfile.h"
#include "app/pages/PageTexts.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Dialog/api/GridRowActions.h"

#include <cfloat>

using lumo::S3DExportProfile;

namespace {

// Gives the data of the selected option, or -1 when nothing valid is selected. The callers treat a
// negative result as no edit, so an option's data must not be negative as a signed number.
int64_t ShownData(const IGridRow& row)
{
    const int option = GetPropertyOptionIndex(row);
    const auto choices = row.Choices();
    return option >= 0 && option < int(choices.size()) ? int64_t(choices[option].data) : -1;
}

} // namespace

CSelected3DExportProfile::CSelected3DExportProfile(const SSelectionIdent& ident)
    : CSelectedProfile(ident, &Get3DExportProfiles, 31277, 30921)
{
}

void CSelected3DExportProfile::FillValues(IPropertyGrid& grid, const S3DExportProfile& p)
{
    const auto list = [&](uint32_t caption, uint32_t description, const std::vector<SGridOption>& options,
                          std::uint64_t id, uint32_t picture, uint64_t shown, IGridRow* parent) {
        // The row starts at option 0; the selection by data below then moves it to the profile's
        // value.
        IGridRow* row = CreateComboBoxExProperty(grid, caption, description, options, 0, id, picture, parent);
        row->SetEditable(false); // a choice, no free text
        SelectOptionByData(*row, shown);
        return row;
    };
    const auto check = [&](uint32_t caption, uint32_t description, bool value, std::uint64_t id,
                           IGridRow* parent) {
        CreateCheckboxProperty(grid, PageText(caption), PageText(description), std::string(), value ? 1 : 0,
                               id, parent);
    };

    IGridRow* common = CreateGroupProperty(grid, 31310, nullptr);
    // The fourth field is the data that is stored in the profile: choosing the first entry stores
    // 2, not its position 0.
    const std::vector<SGridOption> elements = {{31476, -1, 0, 2, 30298},
                                               {31477, -1, 0, 3, 30299},
                                               {31474, -1, 0, 5, 30296},
                                               {31475, -1, 0, 6, 30297}};
    list(31472, 30294, elements, RowElements, 0, uint64_t(p.elements), common);
    // A value the list does not offer becomes its first option in the profile
    // itself, so that what is shown is what an export writes.
    if (p.ChosenElements() != p.elements)
        if (S3DExportProfile* stored = Profile())
            stored->elements = p.ChosenElements();
    check(31487, 30309, p.newFile, RowNewFile, common);

    IGridRow* geometry = CreateGroupProperty(grid, 31357, nullptr);
    IGridRow* solid = CreateRadioButtonGroup(
        grid, 31492, 30314, {{31604, -1, 0, RowImpression, 30326}, {31493, -1, 0, RowSolid, 30315}}, 0,
        geometry);
    // Any value other than 1 shows as the impression choice.
    if (solid)
        SelectRadioSubItemByData(*solid, p.exportSolid == 1 ? RowSolid : RowImpression);
    // The list order is free because options are found by data: a stored symmetry of 9 selects the
    // second entry. Changing a data value would change what existing profiles show.
    const std::vector<SGridOption> symmetries = {
        {31496, 8, 0, 15, 30318}, {31497, 4, 0, 9, 30319},  {31603, 6, 0, 3, 30325},
        {31602, 5, 0, 6, 30324},  {31495, 7, 0, 12, 30317}, {31498, 3, 0, 8, 30320},
        {31600, 0, 0, 1, 30322},  {31601, 1, 0, 2, 30323},  {31499, 2, 0, 4, 30321}};
    list(31494, 30316, symmetries, RowSymmetry, 920, uint64_t(p.symmetry), geometry);

    IGridRow* alignment = CreateGroupProperty(grid, 31461, nullptr);
    list(31462, 30284, {{31463, -1, 0, 1, 0}, {31465, -1, 0, 0, 0}, {31464, -1, 0, 2, 0}}, RowDisplacement, 0,
         p.segmentDisplacement, alignment);
    IGridRow* distance = CreateNumberWithUnitProperty(grid, 31464, 30286, p.displacement, kTextUnitMm,
                                                      RowDistance, -DBL_MAX, DBL_MAX, 0, alignment);
    // The distance can be typed in only while the displacement choice is 2. ApplyValue repeats
    // this test when the choice changes, so change both together.
    distance->SetEditable(p.segmentDisplacement == 2);

    IGridRow* file = CreateGroupProperty(grid, 31480, nullptr);
    CreateHeaderProperty(grid, 31484, 30306, file);
    check(31485, 30307, p.exportNurbs, RowNurbs, file);
    check(31486, 30308, p.export3DBoundary, RowBoundaries, file);
    check(31333, 30165, p.useDataReduce, RowMinimumModel, file);
    CreateHeaderProperty(grid, 31488, 30310, file);
    // The data values 1 and 0 stand for the flag stlAscii, and ApplyValue compares with 1 to get
    // it back.
    list(31489, 30311, {{30053, -1, 0, 1, 0}, {30055, -1, 0, 0, 0}}, RowStlFormat, 0, p.stlAscii ? 1 : 0,
         file);
    IGridRow* secant =
        CreateNumberWithUnitProperty(grid, 31490, 30312, p.stlSektol, kTextUnitMm, RowSecant, 0.01, 1.0, 0, file);
    // Number() is read into a copy, changed and set again, so that the settings not touched here,
    // such as the range from 0.01 to 1.0, stay as the factory made them.
    SNumberSettings s = secant->Number();
    s.step = 0.01;
    s.precision = 2;
    secant->SetNumber(s);
    CreateNumberWithUnitProperty(grid, 31491, 30313, p.stlTrisize, kTextUnitMm, RowTriangle, 1.0, 1000.0, 0,
                                 file);
}

// Changes at most one field of the copy and returns true when it did its part. False, for an
// unknown row or a list without a selection, leaves the copy untouched.
bool CSelected3DExportProfile::ApplyValue(S3DExportProfile& copy, IGridRow& row)
{
    const bool ticked = RowValueAsInt(row.Value()) != 0;
    const double value = RowValueAsDouble(row.Value());
    switch (row.DataId()) {
    case RowElements:
        if (ShownData(row) < 0)
            return false;
        copy.elements = ShownData(row);
        return true;
    case RowSymmetry:
        if (ShownData(row) < 0)
            return false;
        copy.symmetry = int(ShownData(row));
        return true;
    case RowDisplacement:
        if (ShownData(row) < 0)
            return false;
        // The narrowing loses nothing, since this list offers only 0, 1 and 2.
        copy.segmentDisplacement = uint8_t(ShownData(row));
        // Follows the new choice at once: picking 2 opens the distance row, picking 0 or 1 closes
        // it. The number in that row is kept either way.
        if (IGridRow* distance = Row(RowDistance))
            distance->SetEditable(copy.segmentDisplacement == 2);
        return true;
    case RowStlFormat:
        if (ShownData(row) < 0)
            return false;
        copy.stlAscii = ShownData(row) == 1;
        return true;
    // The two radio choices arrive under their own ids, so the id decides the value.
    case RowImpression:
        copy.exportSolid = 0;
        return true;
    case RowSolid:
        copy.exportSolid = 1;
        return true;
    case RowNewFile:
        copy.newFile = ticked;
        return true;
    case RowMinimumModel:
        copy.useDataReduce = ticked;
        return true;
    case RowNurbs:
        copy.exportNurbs = ticked;
        return true;
    case RowBoundaries:
        copy.export3DBoundary = ticked;
        return true;
    case RowDistance:
        // The three numbers are stored as the row gives them; their limits are those set on the
        // rows in FillValues.
        copy.displacement = value;
        return true;
    case RowSecant:
        copy.stlSektol = value;
        return true;
    case RowTriangle:
        copy.stlTrisize = value;
        return true;
    default:
        return false;
    }
}
