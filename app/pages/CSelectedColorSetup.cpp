/*
 * Shows and edits one colour setup, together with the light intensity and tessellation values that
 * belong to the whole process. Fill creates the rows, many with placeholder values, and ends in
 * RefreshPropertyGrid, which puts in what the setup holds. ApplyRow works on a copy of the setup,
 * stores it in the list by id and posts one event that tells what kind of edit it was. OnCommand
 * adds, copies and removes setups and then asks for another one to be selected. The table of
 * colour groups drives creating, refreshing and applying the colour rows alike.
 */
#include "app/pages/CSelectedColorSetup.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Dialog/api/RowFactories.h"

#include <cmath>

using lumo::CColorSetup;
using lumo::GetColorSetups;

namespace {

// What an edit did, as the list's change event tells it.
constexpr int kAdded = 13, kRemoved = 14, kChanged = 15, kRenamed = 16, kLight = 18, kUse = 19;
// The settings event's kind for a changed tessellation design.
constexpr int kTessellation = 5;

// Ties a grid row to a colour type of the setup; id is the row's data id and type the index handed
// to GetColor and SetColor.
struct SColourSetupRow {
    std::uint64_t id;
    uint32_t caption;
    uint32_t description; // 0: the caption
    int type;
};

struct SColourGroup {
    uint32_t caption;
    uint32_t description;
    // An initializer_list only refers to its elements. They last here because the table below is a
    // namespace-scope constant built from braces; a group assembled in a function and returned
    // would refer to rows that are gone.
    std::initializer_list<SColourSetupRow> rows;
};

// The ids must be unique over all groups and differ from the RowId values in the header. ColourRow
// returns the first match, and ApplyRow looks here before it tests for the font, light and
// tessellation rows, so a shared id would take over their edits.
const SColourGroup kColourGroups[] = {
    {31358,
     30188,
     {{140, 31294, 30129, CT_BACKGROUND},
      {141, 31320, 30152, CT_BACKGROUND_GRADIENT},
      {142, 31306, 30141, CT_WIRE_GEO},
      {143, 31301, 30136, CT_SHADE_GEO},
      {144, 31300, 30135, CT_OVERLAY},
      {146, 31309, 30144, CT_WIRE_SELECT},
      {147, 31303, 30138, CT_SHADE_SELECT},
      {148, 31307, 30142, CT_WIRE_MARKED},
      {149, 31302, 30137, CT_SHADE_MARKED}}},
    {31287,
     30123,
     {{153, 31291, 30126, CT_2D_DIMENSION},
      {154, 31289, 30124, CT_2D_ANNOTATION},
      {155, 31290, 30125, CT_2D_CONTOUR},
      {156, 31292, 30127, CT_2D_HATCH}}},
    {11670,
     11671,
     {{403, 11672, 0, CT_SKETCHER_BACKGROUND},
      {404, 11674, 0, CT_SKETCHER_GRIDLINES},
      {405, 11676, 0, CT_SKETCHER_CLICKAREA},
      {406, 11678, 0, CT_SKETCHER_SINGLESELECT},
      {407, 11680, 0, CT_SKETCHER_MULTISELECT}}},
    {31430,
     30263,
     {{150, 31298, 30133, CT_MD_SECTION1},
      {151, 31299, 30134, CT_MD_SECTION2},
      {152, 31297, 30132, CT_MD_LABEL},
      {157, 31296, 30131, CT_OLD_FINISHED}}},
};

// Null means that the id is not a colour row, which ApplyRow uses to move on to its next branch.
// The result points into the constant table and stays valid.
const SColourSetupRow* ColourRow(std::uint64_t id)
{
    for (const SColourGroup& group : kColourGroups)
        for (const SColourSetupRow& row : group.rows)
            if (row.id == id)
                return &row;
    return nullptr;
}

void PostSetupEvent(int kind, std::int32_t id)
{
    // A posted event is handed over on the heap, since it has to outlast this function; do not
    // touch it after the call.
    CEventManager::GetInstance().PostEvent(new CColorSetupChangedEvent(kind, 0, id));
}

// Asks the explorer to select the setup.
void PostSelect(std::uint32_t kind, std::int32_t id)
{
    CEventManager::GetInstance().PostEvent(
        new CSelectionEvent(CSelectedObject::MakeIdent(kind, 0, id, -1, -1)));
}

// Carries only the six things the grid's font row knows. The other fields of the record are lost
// here, which is why the way back goes through WithGridFont and the setup's existing font.
SGridFont ToGridFont(const lumo::SLogFont& font)
{
    return SGridFont{font.faceName, font.height, font.weight, font.italic, font.underline, font.strikeOut};
}

// The setup's font with what the font dialog chooses (face, size, weight,
// effects) replaced; the rest of the record stays as it was.
lumo::SLogFont WithGridFont(lumo::SLogFont font, const SGridFont& chosen)
{
    font.faceName = chosen.faceName;
    font.height = chosen.height;
    font.width = 0; // the width follows the new height
    font.weight = chosen.weight;
    font.italic = chosen.italic;
    font.underline = chosen.underline;
    font.strikeOut = chosen.strikeOut;
    return font;
}

// The factory takes value, unit and range; step, precision and the integer rule are added
// afterwards on a copy of the row's settings, which must be set again to take effect.
IGridRow* NumberRow(IPropertyGrid& grid, uint32_t caption, uint32_t description, double value, uint32_t unit,
                    std::uint64_t id, double minimum, double maximum, double step, int precision, bool integers,
                    IGridRow* parent)
{
    IGridRow* row =
        CreateNumberWithUnitProperty(grid, caption, description, value, unit, id, minimum, maximum, 0, parent);
    SNumberSettings number = row->Number();
    number.step = step;
    number.precision = precision;
    number.integerOnly = integers;
    row->SetNumber(number);
    return row;
}

} // namespace

bool CSelectedColorSetup::GetCaption(std::string& caption)
{
    // A setup that is gone still gets a caption, the standard name of a new entry, and the result
    // stays true.
    const CColorSetup* setup = GetColorSetups().GetById(SetupId());
    caption = setup ? setup->name : PageText(CColorSetup::kNewEntryNameId);
    return true;
}

void CSelectedColorSetup::Fill(IPropertyGrid& grid)
{
    const CColorSetup* setup = GetColorSetups().GetById(SetupId());
    if (!setup)
        return;
    IGridRow* profiles = CreateGroupProperty(grid, 31460, nullptr);
    // The ticks, like the zero colours further down, are placeholders that the refresh at the end
    // of Fill replaces.
    CreateCheckboxProperty(grid, 31322, 30154, 31322, 0, RowUseForDisplay, profiles);
    CreateCheckboxProperty(grid, 31323, 30155, 31323, 0, RowUseForPrinting, profiles);

    IGridRow* edit = CreateGroupProperty(grid, 31312, nullptr);
    CreateValueProperty(grid, 31321, 30153, setup->name, RowName, edit);
    for (const SColourGroup& group : kColourGroups) {
        CreateHeaderProperty(grid, group.caption, group.description, edit);
        for (const SColourSetupRow& row : group.rows)
            CreateColorProperty(grid, row.caption, row.description ? row.description : row.caption, 0, row.id,
                                edit);
    }

    const GlobalSettings& settings = GetGlobalSettings();
    IGridRow* general = CreateGroupProperty(grid, 31314, nullptr);
    CreateFontProperty(grid, 31334, 30166, ToGridFont(setup->GetFont()), RowFont, general);
    RowDesc light;
    light.kind = RowKind::Slider;
    light.caption = PageText(31313);
    light.description = PageText(30146);
    // The slider works in whole percent. Rounding matters because 0.29 * 100.0 comes out just
    // below 29, and a plain cast would show 28.
    light.value = static_cast<int32_t>(std::lround(settings.lightIntensity * 100.0));
    light.dataId = RowLight;
    grid.AddRow(general, light);

    IGridRow* view = CreateGroupProperty(grid, 31288, nullptr);
    // This row and the two after it get their real values here, as does the light slider, because
    // RefreshPropertyGrid does not touch them.
    NumberRow(grid, 31641, 30362, settings.tridesign.sektol, 31839, RowSecantTolerance, 0.01, 10, 0.01, 2, false,
              view);
    NumberRow(grid, 31809, 30426, settings.tridesign.trisize, 31839, RowTriangleSize, 0.1, 1000, 0.1, 1, false,
              view);
    NumberRow(grid, 31642, 30363, settings.tridesign.submin, 8619, RowSurfaceQuality, 1, 30, 1, 0, true, view);
    RefreshPropertyGrid();
}

void CSelectedColorSetup::RefreshPropertyGrid()
{
    // Returns quietly when the setup was removed or no grid is attached, so it can be called at
    // any time.
    const CColorSetup* setup = GetColorSetups().GetById(SetupId());
    if (!setup || !GetGrid())
        return;
    if (IGridRow* row = Row(RowName))
        row->SetValue(setup->name);
    if (IGridRow* row = Row(RowUseForDisplay))
        row->SetValue(static_cast<int32_t>(setup->IsUsedFor(CColorSetup::USED_FOR_SCREEN) ? 1 : 0));
    if (IGridRow* row = Row(RowUseForPrinting))
        row->SetValue(static_cast<int32_t>(setup->IsUsedFor(CColorSetup::USED_FOR_PRINTER) ? 1 : 0));
    if (IGridRow* row = Row(RowFont))
        row->SetValue(ToGridFont(setup->GetFont()));
    // GetColor gives the screen default for a type without a row of its own.
    for (const SColourGroup& group : kColourGroups)
        for (const SColourSetupRow& colour : group.rows)
            if (IGridRow* row = Row(colour.id))
                row->SetValue(SGridColour{setup->GetColor(colour.type)});
}

int CSelectedColorSetup::ApplyRow(IGridRow& row)
{
    CConfigStorage<CColorSetup>& list = GetColorSetups();
    CColorSetup* stored = list.GetById(SetupId());
    if (!stored)
        return 0;
    // Name, colour and font edits go into this copy and reach the list only through UpdateById
    // below.
    CColorSetup copy = *stored;
    GlobalSettings& settings = GetGlobalSettings();
    const std::uint64_t id = row.DataId();
    int code = 0;
    if (id == RowName) {
        // The kept name can differ from the typed one, so the row is set to what is really stored.
        copy.name = list.UniqueName(RowValueAsText(row.Value()));
        row.SetValue(copy.name);
        code = kRenamed;
    } else if (id == RowUseForDisplay || id == RowUseForPrinting) {
        // A setup stops serving an output only when another one takes it over.
        row.SetValue(int32_t(1));
        const int output = id == RowUseForDisplay ? CColorSetup::USED_FOR_SCREEN : CColorSetup::USED_FOR_PRINTER;
        if (stored->SetUsedFor(output))
            code = kUse;
    } else if (const SColourSetupRow* colour = ColourRow(id)) {
        const RowValue value = row.Value();
        if (const auto* rgb = std::get_if<SGridColour>(&value))
            copy.SetColor(colour->type, rgb->rgb);
        code = kChanged;
    } else if (id == RowFont) {
        const RowValue value = row.Value();
        if (const auto* font = std::get_if<SGridFont>(&value))
            copy.SetFont(WithGridFont(copy.GetFont(), *font));
        code = kChanged;
    } else if (id == RowLight) {
        // The way back from percent to a fraction: slider position 35 is stored as 0.35.
        settings.lightIntensity = RowValueAsInt(row.Value()) * 0.01;
        SaveGlobalSettings();
        code = kLight;
    } else if (id == RowSecantTolerance || id == RowTriangleSize || id == RowSurfaceQuality) {
        // The first two values are stored as typed; the surface quality is a whole number, so a
        // value of 7.9 would be cut to 7.
        const double value = RowValueAsDouble(row.Value());
        if (id == RowSecantTolerance)
            settings.tridesign.sektol = value;
        else if (id == RowTriangleSize)
            settings.tridesign.trisize = value;
        else
            settings.tridesign.submin = static_cast<int>(std::trunc(value));
        SaveGlobalSettings();
        code = kTessellation;
    }
    // The order of the two conditions matters. UpdateById has to run whatever the code is; with
    // code == 0 tested first, a rename or a colour change would skip the store.
    if (list.UpdateById(SetupId(), copy) && code == 0)
        code = kChanged;
    if (code == 0)
        return 0;
    // Tessellation values belong to no setup, so they go out as a global settings event without a
    // setup id. The other codes name this setup.
    if (code == kTessellation)
        CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(kTessellation));
    else
        PostSetupEvent(code, SetupId());
    return 4;
}

int CSelectedColorSetup::OnCommand(int id)
{
    CConfigStorage<CColorSetup>& list = GetColorSetups();
    // The index is looked up afresh for each command, because adding and removing setups shifts
    // positions while the id stays.
    const int index = list.IndexOfId(SetupId());
    if (index < 0)
        return 0;
    switch (id) {
    case CmdNew:
    case CmdCopy: {
        // New passes -1 and copy passes this setup's index; when the list refuses, nothing is
        // posted.
        if (!list.Add(id == CmdNew ? -1 : index))
            return 0;
        // The added setup is taken from the end of the list, so Add must go on appending.
        CColorSetup& added = list[list.GetCount() - 1];
        // The screen and printing marks stay with the setup they were on.
        added.ClearUsedFor();
        PostSetupEvent(kAdded, added.id);
        PostSelect(GetIdent().kind, added.id);
        return 0;
    }
    case CmdDelete: {
        // The selection moves to the following setup and wraps to the first: with three setups,
        // removing index 1 selects index 2, and removing index 2 selects index 0. The id is read
        // before the removal, since the positions shift afterwards.
        const size_t next = static_cast<size_t>(index) + 1 < list.GetCount() ? static_cast<size_t>(index) + 1 : 0;
        const std::int32_t nextId = list[next].id;
        if (!list.RemoveById(SetupId()))
            return 0; // the current setup stays
        // The removal is posted before the selection, so listeners learn that the setup is gone
        // before they are asked to show its neighbour.
        PostSetupEvent(kRemoved, SetupId());
        PostSelect(GetIdent().kind, nextId);
        return 0;
    }
    default:
        return 0;
    }
}

void CSelectedColorSetup::OnUpdateCommandUI(ICmdUI& ui)
{
    if (ui.GetId() != CmdDelete)
        return;
    // A setup that serves the screen or printing cannot be deleted until another one takes over
    // that output; one that is already gone disables the command too.
    const CColorSetup* setup = GetColorSetups().GetById(SetupId());
    ui.Enable(setup && !setup->IsUsedFor(CColorSetup::USED_FOR_SCREEN) &&
              !setup->IsUsedFor(CColorSetup::USED_FOR_PRINTER));
}
