/*
 * Drives the isoline settings page through its grid rows and checks what an edit leaves in the
 * process-wide iso settings, which event codes it posts and whether the settings file appears on
 * disk. The fixture first puts the settings into a known state, points the settings folder at a
 * temporary one and records the posted codes. An edit goes from the row to the page and on to the
 * settings, while events wait in a queue, so a test calls TakeCodes to dispatch them before it
 * reads codes or rows that an event refreshes. SettingsWritten deletes the file it finds, so its
 * answer covers the time since the previous call.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedIsoColorSettings.h"

#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/settings/StandardSettingsSections.h"
#include "Lumo_Dialog/api/GridRowActions.h"
#include "Lumo_Dialog/api/RowPictures.h"
#include "render/CIsoTextureMap.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

using namespace pagetest;
using IsoPage = CSelectedIsoColorSettings;

// The page writes the "settings" section into a settings folder of the
// test's own; the stored iso range comes from the test.
class IsoColorSettingsPage : public PageTest {
  protected:
    // Builds the state the tests start from. A failed ASSERT_TRUE at the end makes the test
    // framework skip the test body, while TearDown still runs and puts the settings, the
    // environment and the folder back.
    void SetUp() override
    {
        PageTest::SetUp();
        RegisterIsoModes();
        // GetIsoColorSettings hands out the shared object by reference, so the copy has to be
        // taken before the first assignment below.
        m_saved = GetIsoColorSettings();
        IsoColorSettings& s = GetIsoColorSettings();
        // Mode 8 is the concave variant of family 7, and sign filter 0 is the matching "concave
        // only" choice; the mode row therefore shows 7 while 8 is stored.
        s.isoMode = 8;
        s.signFilter = 0;
        s.gradient = 0;
        s.colorMap = 0;
        s.colorLimit = 0;
        s.colorLevels = 10;
        s.placement = 1;
        // Limits are kept per mode, so 3 and 100 belong to mode 8 alone. With the false entry the
        // invert box starts ticked.
        s.perMode[8] = {3.0, 100.0, false};
        // The text is copied because the pointer from getenv may not survive the setenv below. An
        // unset variable is kept as nullopt, which TearDown must tell apart from an empty one.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? std::optional<std::string>(old) : std::nullopt;
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        m_config = std::filesystem::temp_directory_path() / ("kestrova_iso_page_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        // The reset follows the change of the variable, here and in TearDown, so that sections
        // registered afterwards meet the folder now in force.
        ResetSettingsSections();
        RegisterStandardSettingsSections();
        // The lambda reads m_range when the page asks, so a test can set the range after the page
        // is shown. It holds this fixture, so it must be taken out again before the fixture goes
        // away.
        IsoPage::SetValueRangeSource([this] { return m_range; });
        // The returned handle is kept in m_handlers so that the subscription outlasts this
        // statement.
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CGlobalSettingChangedEvent>(
            [this](CGlobalSettingChangedEvent* e) { m_codes.push_back(e->GetObjectKind()); }));
        SSelectionIdent ident;
        ident.kind = IsoPage::kKind;
        ident.serial = 9800;
        ASSERT_TRUE(Show(ident));
    }
    void TearDown() override
    {
        // Cleared before anything else because the source still points to this fixture.
        IsoPage::SetValueRangeSource({});
        GetIsoColorSettings() = m_saved;
        // A variable that was unset before is removed again; setting it to an empty text would
        // leave a different environment for later tests.
        if (m_oldConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ResetSettingsSections();
        std::filesystem::remove_all(m_config);
        PageTest::TearDown();
    }
    // Dispatching runs the handlers, both the recorder and whatever refresh the page does, before
    // the codes are handed over in order of arrival. The exchange leaves m_codes empty for the
    // next step.
    std::vector<int> TakeCodes()
    {
        CEventManager::GetInstance().DispatchPendingEvents();
        return std::exchange(m_codes, {});
    }
    // Removing a file that does not exist is no error here, so the call also works after an edit
    // that wrote nothing.
    bool SettingsWritten()
    {
        const bool written = std::filesystem::exists(GetSettingsPath("settings"));
        std::filesystem::remove(GetSettingsPath("settings"));
        return written;
    }
    // Picks an option by its data value, so a test does not depend on the displayed text. FAIL
    // records the error and leaves this helper, not the calling test.
    void ChooseOption(std::uint64_t id, std::uint64_t data)
    {
        for (const SRowChoice& c : Row(id).Choices())
            if (c.data == data)
                return Choose(Row(id), c.text);
        FAIL() << "no option " << data << " in row " << id;
    }
    // Gives 0 when no option is selected; the mode and legend rows have no option with that value.
    std::uint64_t ShownData(std::uint64_t id)
    {
        const int index = GetPropertyOptionIndex(Row(id));
        return index < 0 ? 0 : Row(id).Choices()[static_cast<size_t>(index)].data;
    }

    IsoColorSettings m_saved;
    // Empty stands for "no stored values", the state in which the interval search has nothing to
    // take over.
    std::optional<std::pair<double, double>> m_range;
    std::vector<int> m_codes;
    std::filesystem::path m_config;
    std::optional<std::string> m_oldConfig;
};

// Compares the whole grid as text; the number after # is the row's data id, and a combo lists its
// options as name:data. Option data need not equal the stored value: placement 1 is shown as
// Right, whose data is 2. The data minimum and maximum read 0 because the range source has nothing
// to give yet.
TEST_F(IsoColorSettingsPage, ShowsTheSettingsRows)
{
    // Every mode by the name the isolines menu and the legend give it.
    EXPECT_EQ(Grid().Dump(), R"dump(group "Isolines" =  #0
  header "Interval" =  #0
  number "Lower interval limit" = 3 mm #345
  number "Upper interval limit" = 100 mm #346
  button "Automatic interval search" =  #349
  number "Minimum data value" = 0 mm #347
  number "Maximum data value" = 0 mm #348
  header "Type of isoline data" =  #0
  combo "Type of isoline data" = Radius (long, concave/convex) #344 {Kinks (cross):1,Kinks (long):2,Kinks (long/cross):3,Radius (cross, concave/convex):4,Radius (long, concave/convex):7,Radius (long/cross, concave/convex):10,Draft angle:13,Reduction:14,Height:15,Width:16,Leading groove depth:17,Product draft angle:18,Flash corner radius:19,Impression draft angle:20,Height Correction:21,Width correction:22,Length correction:23,Relative motion:24,Width difference:25,Attack Angle:26,Filling degree:27,Product cross-section area:28,Impression cross-section area:29,Relation width to height:30}
  radio "Show concave/convex" = true #350 [Show concave radii only]
  radio "" = false #351 [Show convex radii only]
  radio "" = false #352 [Show concave and convex radii]
  header "Legend" =  #0
  radio "Color map" = true #360 [Rainbow]
  radio "" = false #361 [Green/Red]
  check "Invert color map" = 1 #359 [Invert color map]
  radio "Color graduation" = true #353 [continuous]
  radio "" = false #354 [discrete]
  number "Number of color steps" = 10 #355
  radio "Color above limit" = true #356 [No color]
  radio "" = false #357 [Upper limit color]
  radio "" = false #358 [Black color]
  combo "Position of legend" = Right #362 {Left:1,Right:2,Bottom:3,Top:4}
)dump");
    EXPECT_FALSE(Row(IsoPage::RowDataMinimum).IsEnabled());
    EXPECT_TRUE(Row(IsoPage::RowColorSteps).Number().integerOnly);
    // Every quantity shows its own picture of the drawn strip.
    const std::vector<SRowChoice> modes = Row(IsoPage::RowMode).Choices();
    // Pictures follow the position in the list, not the option data: "Radius (long,
    // concave/convex)" has data 7 but stands fifth, so its picture is 4.
    for (size_t i = 0; i < modes.size(); ++i)
        EXPECT_EQ(modes[i].imageIndex, static_cast<int>(i)) << modes[i].text;
    // Equal counts mean that the strip holds no picture without a mode.
    EXPECT_EQ(static_cast<int>(modes.size()), RowPictureCount(kPicIsoModes));
}

TEST_F(IsoColorSettingsPage, SignVariantShowsItsFamilyAndTheSignFilterSwitchesIt)
{
    // The stored mode is 8, but the list offers just the family, so 7 is selected. Clicking
    // "convex only" then stores 9 and leaves the shown family at 7.
    EXPECT_EQ(ShownData(IsoPage::RowMode), 7u);
    EXPECT_EQ(Row(IsoPage::RowMode).ValueText(), "Radius (long, concave/convex)");
    Grid().Click(Row(IsoPage::RowConvexOnly));
    EXPECT_EQ(GetIsoColorSettings().isoMode, 9);
    EXPECT_EQ(TakeCodes(), std::vector<int>{1});
    EXPECT_TRUE(SettingsWritten());
    EXPECT_EQ(ShownData(IsoPage::RowMode), 7u);

    // A kink mode has no sign: the filter is kept, nothing announced or written.
    GetIsoColorSettings().isoMode = 2;
    // Mode 2 was written straight into the settings without an event, so the click has to work
    // from the current settings and not from what the page last showed.
    Grid().Click(Row(IsoPage::RowBothSigns));
    EXPECT_EQ(GetIsoColorSettings().signFilter, 2);
    EXPECT_EQ(GetIsoColorSettings().isoMode, 2);
    EXPECT_TRUE(TakeCodes().empty());
    EXPECT_FALSE(SettingsWritten());
}

// Each edit: the settings it changes, the event kinds posted, and always hint 0.
TEST_F(IsoColorSettingsPage, EditsReachTheSettingsAndAreAnnounced)
{
    // The cases share one state and run in order. "same steps" needs the 12 typed by the case
    // before it, and "reduction" comes last because the limit and ramp cases look at mode 8. The
    // expected codes are 1 for the mode, 2 for the colours, 3 for the limits and 4 for the legend
    // position; an empty list means that the value was already set.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::function<bool(const IsoColorSettings&)> holds;
        std::vector<int> codes;
    } cases[] = {
        {"discrete", [&] { Grid().Click(Row(IsoPage::RowDiscrete)); }, [](auto& s) { return s.gradient == 1; }, {2}},
        {"green/red", [&] { Grid().Click(Row(IsoPage::RowGreenRed)); }, [](auto& s) { return s.colorMap == 1; }, {2}},
        {"black above", [&] { Grid().Click(Row(IsoPage::RowBlackAbove)); }, [](auto& s) { return s.colorLimit == 2; },
         {2}},
        {"steps", [&] { Grid().Type(Row(IsoPage::RowColorSteps), "12"); }, [](auto& s) { return s.colorLevels == 12; },
         {2}},
        {"same steps", [&] { Grid().Type(Row(IsoPage::RowColorSteps), "12"); },
         [](auto& s) { return s.colorLevels == 12; }, {}},
        // Radius modes have an inverted ramp, so the box starts ticked;
        // clearing it stores the reversed ramp.
        {"invert", [&] { Grid().Click(Row(IsoPage::RowInvertMap)); },
         [](auto& s) { return s.GetTopDown(8); }, {2}},
        {"lower limit", [&] { Grid().Type(Row(IsoPage::RowLowerLimit), "5"); },
         [](auto& s) { return s.GetMinValue(8) == 5.0; }, {3}},
        {"upper limit", [&] { Grid().Type(Row(IsoPage::RowUpperLimit), "80"); },
         [](auto& s) { return s.GetMaxValue(8) == 80.0; }, {3}},
        {"legend right again", [&] { ChooseOption(IsoPage::RowLegendPosition, 2); },
         [](auto& s) { return s.placement == 1; }, {}},
        {"legend left", [&] { ChooseOption(IsoPage::RowLegendPosition, 1); }, [](auto& s) { return s.placement == 0; },
         {4}},
        {"legend top", [&] { ChooseOption(IsoPage::RowLegendPosition, 4); }, [](auto& s) { return s.placement == 3; },
         {4}},
        // Mode 8 is shown as its family 7; choosing 7 keeps the concave variant.
        {"same mode", [&] { ChooseOption(IsoPage::RowMode, 7); }, [](auto& s) { return s.isoMode == 8; }, {}},
        {"reduction", [&] { ChooseOption(IsoPage::RowMode, 14); }, [](auto& s) { return s.isoMode == 14; }, {1}},
    };
    for (const auto& c : cases) {
        m_hints.clear();
        c.edit();
        EXPECT_TRUE(c.holds(GetIsoColorSettings())) << c.what;
        EXPECT_EQ(TakeCodes(), c.codes) << c.what;
        // The file must appear exactly when a code is expected, so an edit that changes nothing
        // must not write either.
        EXPECT_EQ(SettingsWritten(), !c.codes.empty()) << c.what;
        for (int hint : m_hints)
            EXPECT_EQ(hint, 0) << c.what;
    }
}

TEST_F(IsoColorSettingsPage, IntervalSearchRoundsTheStoredRangeOutward)
{
    // With no range the click has to leave the limits alone, without an event or a file.
    Grid().Click(Row(IsoPage::RowIntervalSearch));
    EXPECT_TRUE(TakeCodes().empty()); // no stored values yet
    EXPECT_FALSE(SettingsWritten());

    m_range = std::pair(-3.2, 47.6);
    // The lower limit goes down from -3.2 to -4 and the upper one up from 47.6 to 48. Cutting off
    // the decimals would give -3 and 47 and leave the outermost values outside the interval. Both
    // limits together post one code 3.
    Grid().Click(Row(IsoPage::RowIntervalSearch));
    EXPECT_EQ(GetIsoColorSettings().GetMinValue(8), -4.0);
    EXPECT_EQ(GetIsoColorSettings().GetMaxValue(8), 48.0);
    EXPECT_EQ(TakeCodes(), std::vector<int>{3});
    EXPECT_TRUE(SettingsWritten());
    // The refresh that followed shows the new limits and the stored range.
    EXPECT_EQ(RowValueAsDouble(Row(IsoPage::RowLowerLimit).Value()), -4.0);
    // The data row keeps the exact 47.6; rounding applies to the limits alone.
    EXPECT_DOUBLE_EQ(RowValueAsDouble(Row(IsoPage::RowDataMaximum).Value()), 47.6);
}

TEST_F(IsoColorSettingsPage, WithoutModeLimitsShowZeroAndEditsChangeNoLimit)
{
    GetIsoColorSettings().isoMode = 0;
    // Writing the settings directly does not tell the page, so the test posts the mode event
    // itself. The TakeCodes after it delivers that event and drops its code.
    CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(1));
    TakeCodes();
    EXPECT_EQ(Row(IsoPage::RowLowerLimit).ValueText(), "0 NN");
    // This has to be a copy; a reference would compare the limits with themselves.
    const auto before = GetIsoColorSettings().perMode;
    Grid().Type(Row(IsoPage::RowUpperLimit), "7");
    EXPECT_EQ(GetIsoColorSettings().perMode, before);
    // The edit is announced although no mode's limits changed.
    EXPECT_EQ(TakeCodes(), std::vector<int>{3});
}

TEST_F(IsoColorSettingsPage, FollowsModeChangesMadeElsewhereButNotLegendMoves)
{
    GetIsoColorSettings().isoMode = 14;
    GetIsoColorSettings().placement = 0;
    // Code 4 tells of a legend move, and the page does not reread its rows for it, so the mode row
    // still shows 7.
    CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(4));
    TakeCodes();
    EXPECT_EQ(ShownData(IsoPage::RowMode), 7u);
    // Code 1 makes the page reread its rows. The legend row now catches up as well: placement 0 is
    // shown as option 1.
    CEventManager::GetInstance().PostEvent(new CGlobalSettingChangedEvent(1));
    TakeCodes();
    EXPECT_EQ(ShownData(IsoPage::RowMode), 14u);
    EXPECT_EQ(ShownData(IsoPage::RowLegendPosition), 1u);
}

} // namespace
