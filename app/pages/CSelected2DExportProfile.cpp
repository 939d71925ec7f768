/*
 * Builds the property rows of one 2D export profile and carries edits back into it. FillValues
 * lays out the rows from the profile, ApplyValue writes one edited row into the copy it is handed,
 * and ApplyRow lets the base class handle the edit before it tells the open documents about
 * changed contour switches. The colour rows are driven by a table whose order also fixes their row
 * ids, so filling and applying both depend on it.
 */
#include "app/pages/CSelected2DExportProfile.h"

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Interface/iges/CIGSFile.h"

using lumo::S2DExportProfile;
using lumo::S2DExportValues;

namespace {

// The colour rows: caption, description and the profile's IGES colour number.
struct SColourRow {
    uint32_t caption;
    uint32_t description;
    // The pointer to member lets one loop fill the colour rows and one branch apply them.
    int S2DExportValues::*field;
};
// The position in this table is the offset from RowFirstColour: entry 0 is row 290 and the ninth
// entry is row 298. A tenth entry would take 299, which is already RowShowPrevious.
const SColourRow kColours[] = {
    {31378, 30208, &S2DExportValues::colorContour},    {31382, 30212, &S2DExportValues::colorHelpline},
    {31379, 30209, &S2DExportValues::colorDashed},     {31377, 30207, &S2DExportValues::colorCenterline},
    {31375, 30205, &S2DExportValues::colorAnnotation}, {31380, 30210, &S2DExportValues::colorDimtext},
    {31383, 30213, &S2DExportValues::colorText},       {31381, 30211, &S2DExportValues::colorHatch},
    {31376, 30206, &S2DExportValues::colorArcpoint},
};

// The colour an IGES colour number shows (0xBBGGRR); black for an unknown number.
uint32_t IgesColour(int number)
{
    // Number 1 is at index 0, hence the subtraction below: number 2 reads kRgb[1], 0x0000FF, which
    // is pure red in this byte order.
    static const uint32_t kRgb[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                    0x00FFFF, 0x7F00FF, 0xFFFF00, 0xFFFFFF};
    return number >= 1 && number <= 8 ? kRgb[number - 1] : 0x000000;
}

} // namespace

CSelected2DExportProfile::CSelected2DExportProfile(const SSelectionIdent& ident)
    : CSelectedProfile(ident, &Get2DExportProfiles, 30449, 30531)
{
}

void CSelected2DExportProfile::FillValues(IPropertyGrid& grid, const S2DExportProfile& p)
{
    const auto check = [&](uint32_t caption, uint32_t description, bool value, std::uint64_t id,
                           IGridRow* parent) {
        CreateCheckboxProperty(grid, PageText(caption), PageText(description), std::string(), value ? 1 : 0,
                               id, parent);
    };
    IGridRow* colours = CreateGroupProperty(grid, 30529, nullptr);
    for (size_t i = 0; i < std::size(kColours); ++i)
        CreateColorProperty(grid, kColours[i].caption, kColours[i].description,
                            IgesColour(p.*kColours[i].field), RowFirstColour + i, colours);

    IGridRow* look = CreateGroupProperty(grid, 30530, nullptr);
    check(31329, 30161, p.showPreviousContour, RowShowPrevious, look);
    check(31330, 30162, p.showProductContour, RowShowProduct, look);

    IGridRow* entities = CreateGroupProperty(grid, 30532, nullptr);
    check(31387, 30217, p.useDrawing, RowUseDrawing, entities);
    // Both choices carry a row id of their own, so a click reaches ApplyValue as RowDimInView or
    // RowDimInPart and the row's value is not needed there.
    IGridRow* dims = CreateRadioButtonGroup(
        grid, 31373, 30203, {{31373, -1, 0, RowDimInView, 30203}, {31374, -1, 0, RowDimInPart, 30204}}, 0,
        entities);
    if (dims)
        SelectRadioSubItemByData(*dims, p.bemInPart ? RowDimInPart : RowDimInView);
    check(31372, 30202, p.arcPoint, RowArcPoints, entities);
    IGridRow* hatch = CreateRadioButtonGroup(
        grid, 31385, 30215, {{31384, -1, 0, RowHatchLines, 30214}, {31386, -1, 0, RowHatchPattern, 30216}}, 0,
        entities);
    if (hatch)
        SelectRadioSubItemByData(*hatch, p.entity230 ? RowHatchPattern : RowHatchLines);
}

// False means that the copy was left as it was, either for an unknown row id or for a colour row
// that holds no colour.
bool CSelected2DExportProfile::ApplyValue(S2DExportProfile& copy, IGridRow& row)
{
    const std::uint64_t id = row.DataId();
    const bool ticked = RowValueAsInt(row.Value()) != 0;
    if (id >= RowFirstColour && id < RowFirstColour + std::size(kColours)) {
        const RowValue value = row.Value();
        if (!std::holds_alternative<SGridColour>(value))
            return false;
        // The profile stores a number, not the picked colour. If the nearest number is 3, the
        // field becomes 3 and the row jumps to 0x00FF00.
        copy.*kColours[id - RowFirstColour].field =
            CIGSFile::NearestIgesColorNumber(std::get<SGridColour>(value).rgb);
        // The row shows the colour the number stands for.
        row.SetValue(SGridColour{IgesColour(copy.*kColours[id - RowFirstColour].field)});
        return true;
    }
    switch (id) {
    case RowShowPrevious:
        copy.showPreviousContour = ticked;
        return true;
    case RowShowProduct:
        copy.showProductContour = ticked;
        return true;
    case RowUseDrawing:
        copy.useDrawing = ticked;
        return true;
    case RowArcPoints:
        copy.arcPoint = ticked;
        return true;
    // The id alone tells which radio choice was made, so ticked is ignored here and in the next
    // three cases.
    case RowDimInView:
        copy.bemInPart = false;
        return true;
    case RowDimInPart:
        copy.bemInPart = true;
        return true;
    case RowHatchLines:
        copy.entity230 = 0;
        return true;
    case RowHatchPattern:
        copy.entity230 = 1;
        return true;
    default:
        return false;
    }
}

int CSelected2DExportProfile::ApplyRow(IGridRow& row)
{
    // The base call comes first, so its handling of the edit is over before any document hears of
    // the change.
    CSelectedProfile::ApplyRow(row);
    const std::uint64_t id = row.DataId();
    if ((id != RowShowPrevious && id != RowShowProduct) || !Profile())
        return 0;
    // The template drawings of every open document show the contours anew.
    for (CLookupDocument* doc : GetAllDocuments()) {
        CTemplateChangedEvent event(0, doc->GetDocumentId());
        CEventManager::GetInstance().SendEvent(event);
    }
    return 4;
}
