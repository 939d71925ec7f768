/*
 * Edits the shared iso colour settings: the mode, its limits, and how colours and legend are
 * drawn. Fill lays out the rows and ends in RefreshPropertyGrid, which loads the current settings
 * into them. ApplyRow changes a setting and then calls Publish, which posts an event and saves;
 * for mode, appearance and limit changes the constructor's handler refreshes the rows, so rows
 * that depend on the edit follow it. Limits and colour direction are written to the current mode's
 * own entry, and mode 0 means that no mode is active. The listed mode and the sign filter together
 * decide the stored mode, through ApplyCurvatureSign.
 */
#include "app/pages/CSelectedIsoColorSettings.h"

#include "app/pages/PageTexts.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/ListPictures.h"
#include "Lumo_Dialog/api/RowPictures.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "render/CIsoTextureMap.h"
#include "render/IsoColors.h"

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Object kinds of the settings-changed event.
constexpr int kModeChanged = 1;
constexpr int kAppearanceChanged = 2;
constexpr int kLimitsChanged = 3;
// The page's own handler does not follow this kind, as moving the legend alters no other row.
constexpr int kLegendMoved = 4;

// Text id of the unit shown when there is no current mode or the mode has no unit of its own.
constexpr uint32_t kNoUnit = 30581;
constexpr uint32_t kModePictures = kPicIsoModes;

// A function-local static, so one source serves all pages and exists from its first use.
CSelectedIsoColorSettings::ValueRange& RangeSource()
{
    static CSelectedIsoColorSettings::ValueRange source;
    return source;
}

// A source that has been set wins over the texture map. With neither there is no range, which
// callers must handle.
std::optional<std::pair<double, double>> StoredRange()
{
    if (RangeSource())
        return RangeSource()();
    // Read without the map's mutex: the range only changes while this thread
    // recomputes iso values.
    if (const auto map = GetIsoTextureMapInstance())
        return std::pair<double, double>(map->MinValue(), map->MaxValue());
    return std::nullopt;
}

// The sign variants of the radius modes are shown as their family's mode.
bool IsSignVariant(int mode)
{
    return mode == 5 || mode == 6 || mode == 8 || mode == 9 || mode == 11 || mode == 12;
}

// Integer division maps each variant to the first mode of its group of three: 5 and 6 give 4, 8
// and 9 give 7, 11 and 12 give 10. Other modes pass through unchanged.
int FamilyOf(int mode)
{
    return IsSignVariant(mode) ? (mode - 4) / 3 * 3 + 4 : mode;
}

// Null for mode 0 and for a number the table does not hold, so callers must test the result.
const SIsoMode* CurrentMode()
{
    const IsoColorSettings& s = GetIsoColorSettings();
    if (s.isoMode == 0)
        return nullptr;
    const IsoModeTable& table = GetIsoModeTable();
    const auto it = table.find(s.isoMode);
    return it == table.end() ? nullptr : &it->second;
}

// Announces the change and writes the settings file at once.
void Publish(int code)
{
    // The settings must already hold the new value here, because handlers such as the refresh read
    // them and not the event.
    CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(code));
    SaveGlobalSettings();
}

// Accepts a null row, so the result of Row() can be passed directly. The number settings are read
// and written back whole, which keeps limits and precision.
void SetUnit(IGridRow* row, uint32_t unitId)
{
    if (!row)
        return;
    SNumberSettings number = row->Number();
    number.unit = PageText(unitId);
    row->SetNumber(number);
}

// Returns the number stored with the selected choice, not its place in the list. Without a valid
// selection it returns 0, which the mode row reads as no mode and the legend row as placement 1.
uint64_t ChosenData(const IGridRow& row)
{
    const int index = GetPropertyOptionIndex(row);
    const std::vector<SRowChoice> choices = row.Choices();
    if (index < 0 || static_cast<size_t>(index) >= choices.size())
        return 0;
    return choices[static_cast<size_t>(index)].data;
}

} // namespace

void CSelectedIsoColorSettings::SetValueRangeSource(ValueRange source)
{
    // Setting an empty source makes StoredRange fall back on the texture map.
    RangeSource() = std::move(source);
}

CSelectedIsoColorSettings::CSelectedIsoColorSettings(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    Follow<CGlobalSettingChangedEvent>([this](CGlobalSettingChangedEvent* event) {
        const int kind = event->GetObjectKind();
        if (kind == kModeChanged || kind == kAppearanceChanged || kind == kLimitsChanged)
            RefreshPropertyGrid();
    });
}

void CSelectedIsoColorSettings::Fill(IPropertyGrid& grid)
{
    IGridRow* group = CreateGroupProperty(grid, 30539, nullptr);

    CreateHeaderProperty(grid, 31401, 30228, group);
    CreateNumberWithUnitProperty(grid, 31412, 30239, 0.0, kNoUnit, RowLowerLimit, -DBL_MAX, DBL_MAX, 0, group);
    CreateNumberWithUnitProperty(grid, 31408, 30235, 0.0, kNoUnit, RowUpperLimit, -DBL_MAX, DBL_MAX, 0, group);
    CreateIntervalSearchProperty(grid, group);
    for (const auto& [id, caption, description] :
         {std::tuple{RowDataMinimum, 31409u, 30236u}, std::tuple{RowDataMaximum, 31405u, 30232u}}) {
        IGridRow* row =
            CreateNumberWithUnitProperty(grid, caption, description, 0.0, kNoUnit, id, -DBL_MAX, DBL_MAX, 0, group);
        // The measured minimum and maximum are for reading only; the limits above are what the
        // user edits.
        row->Enable(false);
    }

    CreateHeaderProperty(grid, 31420, 30245, group);
    // Built here rather than by the combo factory: each mode by the name the
    // isolines menu and the legend give it; one without a name by its
    // settings key, so that no two choices read alike and the choice found
    // by its text is the right one.
    RowDesc modes;
    modes.kind = RowKind::ComboBoxEx;
    modes.caption = PageText(31397);
    modes.description = PageText(30224);
    modes.dataId = RowMode;
    modes.pictureId = kModePictures;
    modes.editable = false; // a choice, no free text
    for (const auto& [number, mode] : GetIsoModeTable()) {
        // Variants are reached through the sign buttons below, so the list offers only their
        // family.
        if (IsSignVariant(number))
            continue;
        std::string text = LoadIsoModeName(mode);
        if (text.empty())
            text = mode.name;
        // The picture follows the mode, not its place in the list, so that a
        // table without some modes still shows each quantity's own picture.
        modes.choices.push_back({text, IsoModePictureIndex(number), 0, static_cast<uint64_t>(number), std::string()});
    }
    if (!modes.choices.empty()) {
        // Starts on the third choice, or on the last of a shorter list: with two modes the index
        // is min(2, 1) = 1. The refresh at the end of Fill then selects the current mode.
        modes.value = modes.choices[std::min<size_t>(2, modes.choices.size() - 1)].text;
        grid.AddRow(group, modes);
    }
    CreateRadioButtonGroup(grid, 31413, 30240,
                           {{31393, -1, 0, RowConcaveOnly, 30240},
                            {31396, -1, 0, RowConvexOnly, 0},
                            {31394, -1, 0, RowBothSigns, 0}},
                           RowConcaveOnly, group);

    CreateHeaderProperty(grid, 31403, 30230, group);
    CreateRadioButtonGroup(grid, 31392, 30222, {{31415, -1, 0, RowRainbow, 30242}, {31400, -1, 0, RowGreenRed, 30227}},
                           0, group);
    CreateCheckboxProperty(grid, 31402, 30229, 31402, 0, RowInvertMap, group);
    CreateRadioButtonGroup(grid, 31399, 30226,
                           {{31395, -1, 0, RowContinuous, 30223}, {31398, -1, 0, RowDiscrete, 30225}}, 0, group);
    IGridRow* steps = CreateNumberWithUnitProperty(grid, 31404, 30231, 10.0, 8619, RowColorSteps, 1, 128, 0, group);
    SNumberSettings stepSettings = steps->Number();
    stepSettings.step = 1;
    stepSettings.precision = 0;
    stepSettings.integerOnly = true;
    steps->SetNumber(stepSettings);
    CreateRadioButtonGroup(grid, 31391, 30221,
                           {{31390, -1, 0, RowNoColorAbove, 30220},
                            {31416, -1, 0, RowLimitColorAbove, 30243},
                            {31389, -1, 0, RowBlackAbove, 30219}},
                           RowNoColorAbove, group);
    // The choices carry 1 to 4, one more than the stored placement 0 to 3, which leaves 0 free for
    // "nothing chosen" in ChosenData.
    IGridRow* legend = CreateComboBoxExProperty(
        grid, 31414, 30241, {{30690, -1, 0, 1, 0}, {31047, -1, 0, 2, 0}, {30056, -1, 0, 3, 0}, {31832, -1, 0, 4, 0}},
        1, RowLegendPosition, 0, group);
    legend->SetEditable(false);

    // The values given above are only starting values; this call replaces them with the settings.
    RefreshPropertyGrid();
}

void CSelectedIsoColorSettings::RefreshPropertyGrid()
{
    // An event can arrive while the page has no grid.
    if (!GetGrid())
        return;
    const IsoColorSettings& s = GetIsoColorSettings();
    const SIsoMode* mode = CurrentMode();

    // The list holds no sign variants, so the family is looked up: mode 8 selects the choice for
    // 7.
    if (IGridRow* row = Row(RowMode))
        SelectOptionByData(*row, static_cast<uint64_t>(FamilyOf(s.isoMode)));
    if (IGridRow* row = Row(RowLowerLimit))
        row->SetValue(s.GetMinValue());
    if (IGridRow* row = Row(RowUpperLimit))
        row->SetValue(s.GetMaxValue());
    const auto range = StoredRange();
    if (IGridRow* row = Row(RowDataMinimum))
        row->SetValue(range ? range->first : 0.0);
    if (IGridRow* row = Row(RowDataMaximum))
        row->SetValue(range ? range->second : 0.0);
    const uint32_t unit = mode && mode->unitId != 0 ? static_cast<uint32_t>(mode->unitId) : kNoUnit;
    for (std::uint64_t id : {RowLowerLimit, RowUpperLimit, RowDataMinimum, RowDataMaximum})
        SetUnit(Row(id), unit);

    // A radio group is reached through the id of one of its buttons; the second id names the
    // button to select.
    const auto select = [this](std::uint64_t anyButton, std::uint64_t chosen) {
        if (IGridRow* row = Row(anyButton))
            SelectRadioSubItemByData(*row, chosen);
    };
    select(RowConcaveOnly, s.signFilter == 0 ? RowConcaveOnly : s.signFilter == 1 ? RowConvexOnly : RowBothSigns);
    select(RowContinuous, s.gradient == 1 ? RowDiscrete : RowContinuous);
    select(RowNoColorAbove, s.colorLimit == 1 ? RowLimitColorAbove : s.colorLimit == 2 ? RowBlackAbove : RowNoColorAbove);
    select(RowRainbow, s.colorMap == 1 ? RowGreenRed : RowRainbow);
    if (IGridRow* row = Row(RowColorSteps))
        row->SetValue(static_cast<double>(s.colorLevels));
    // The tick means "differs from the mode's default direction", not "top down". For a mode that
    // is inverted by default, top down on shows unticked and top down off shows ticked. Without a
    // mode it stays unticked.
    if (IGridRow* row = Row(RowInvertMap))
        row->SetValue(static_cast<int32_t>(mode && (s.GetTopDown() != mode->inverted) ? 1 : 0));
    // A placement outside 0 to 2 selects the fourth choice.
    if (IGridRow* row = Row(RowLegendPosition))
        SelectOptionByData(*row, s.placement >= 0 && s.placement <= 2 ? static_cast<uint64_t>(s.placement + 1) : 4u);
}

int CSelectedIsoColorSettings::ApplyRow(IGridRow& row)
{
    IsoColorSettings& s = GetIsoColorSettings();
    const std::uint64_t id = row.DataId();
    switch (id) {
    case RowMode: {
        // Choosing the family of the current sign variant ends on the same
        // mode: judged after the sign is applied, so that it announces nothing.
        const int before = s.isoMode;
        s.isoMode = static_cast<int>(ChosenData(row));
        // Must follow the assignment: the list yields only family numbers, and this step applies
        // the sign filter to them.
        ApplyCurvatureSign(s);
        if (s.isoMode != before)
            Publish(kModeChanged);
        break;
    }
    case RowLowerLimit:
    case RowUpperLimit:
        // Limits are kept per mode, so mode 0 has no entry to write. The event is still posted,
        // and the refresh puts the stored limits back into the rows.
        if (s.isoMode != 0) {
            SIsoModeEntry& entry = s.GetEntry(s.isoMode);
            (id == RowLowerLimit ? entry.minValue : entry.maxValue) = RowValueAsDouble(row.Value());
        }
        Publish(kLimitsChanged);
        break;
    case RowIntervalSearch:
        if (const auto range = StoredRange()) {
            // Rounding outwards to whole numbers keeps the whole range inside the limits: 0.3 to
            // 7.2 becomes 0 to 8, and -1.5 becomes -2 as a lower limit.
            if (s.isoMode != 0)
                SetIsoLimits(s, std::floor(range->first), std::ceil(range->second));
            Publish(kLimitsChanged);
        }
        break;
    case RowConcaveOnly:
    case RowConvexOnly:
    case RowBothSigns:
        // Gives 0 concave, 1 convex, 2 both, as RefreshPropertyGrid reads it, so the three row ids
        // must stay consecutive and in this order.
        s.signFilter = static_cast<int>(id - RowConcaveOnly);
        if (ApplyCurvatureSign(s))
            Publish(kModeChanged);
        break;
    case RowContinuous:
    case RowDiscrete:
        s.gradient = id == RowDiscrete ? 1 : 0;
        Publish(kAppearanceChanged);
        break;
    case RowColorSteps: {
        // Fractions are cut, so 10.9 counts as 10; an unchanged count posts and saves nothing.
        const int levels = static_cast<int>(std::trunc(RowValueAsDouble(row.Value())));
        if (levels != s.colorLevels) {
            s.colorLevels = levels;
            Publish(kAppearanceChanged);
        }
        break;
    }
    case RowNoColorAbove:
    case RowLimitColorAbove:
    case RowBlackAbove:
        // Gives 0 no colour, 1 limit colour, 2 black, which again relies on consecutive row ids.
        s.colorLimit = static_cast<int>(id - RowNoColorAbove);
        Publish(kAppearanceChanged);
        break;
    case RowInvertMap:
        if (s.isoMode != 0) {
            const SIsoMode* mode = CurrentMode();
            // The reverse of the comparison in RefreshPropertyGrid: ticked on a mode inverted by
            // default stores false, ticked on another mode stores true.
            s.GetEntry(s.isoMode).topDown = (RowValueAsInt(row.Value()) != 0) != (mode && mode->inverted);
        }
        Publish(kAppearanceChanged);
        break;
    case RowRainbow:
    case RowGreenRed:
        s.colorMap = id == RowGreenRed ? 1 : 0;
        Publish(kAppearanceChanged);
        break;
    case RowLegendPosition: {
        const uint64_t data = ChosenData(row);
        // Turns the choice's number back into the placement, one lower: 1 gives 0, 3 gives 2, 4
        // gives 3. Everything else, including 0 for no valid choice, gives 1.
        const int placement = data == 1 ? 0 : data == 3 ? 2 : data == 4 ? 3 : 1;
        if (placement != s.placement) {
            s.placement = placement;
            Publish(kLegendMoved);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
