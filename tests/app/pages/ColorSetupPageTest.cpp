/*
 * Drives a colour setup's property page by typing, clicking and choosing in its grid and by
 * toolbar commands, then checks the stored setup, the global settings, the posted events and the
 * hints given to the pane. The fixture replaces the process-wide setup list with fresh defaults,
 * points XDG_CONFIG_HOME at its own folder and undoes both in TearDown. Its handlers append to
 * m_events, and the tests drain that record with TakeEvents before a step whose events they
 * compare.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedColorSetup.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/CConfigStorage.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/settings/StandardSettingsSections.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

using lumo::CColorSetup;
using lumo::GetColorSetups;
using lumo::InitDefaultColorSetups;

namespace {

using namespace pagetest;
using ColorSetup = CSelectedColorSetup;

// The two default setups, "Screen" and "Printer"; the page shows "Printer".
// Settings writes go to a folder of the test's own.
class ColorSetupPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // List and settings are process-wide, so copies are taken before the first change; taken
        // any later, TearDown would put the test's own values back.
        m_savedList = GetColorSetups();
        m_savedSettings = GetGlobalSettings();
        // Starting from an empty list makes the defaults the only entries, which the reads of
        // index 0 and 1 below depend on.
        GetColorSetups() = CConfigStorage<CColorSetup>();
        InitDefaultColorSetups();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The text is copied at once because the pointer from getenv may go stale when setenv
        // changes the variable. An unset variable becomes nullopt, which stays distinct from one
        // set to empty text.
        m_oldConfig = old ? std::optional<std::string>(old) : std::nullopt;
        m_config = std::filesystem::temp_directory_path() / ("kestrova_colour_page_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        ResetSettingsSections();
        RegisterStandardSettingsSections();
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CColorSetupChangedEvent>(
            [this](CColorSetupChangedEvent* e) { m_events.push_back({"Setup", e->GetObjectKind(), 0, e->m_setupId, 0}); }));
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CGlobalSettingChangedEvent>(
            [this](CGlobalSettingChangedEvent* e) { m_events.push_back({"Global", e->GetObjectKind(), 0, 0, 0}); }));
        m_screen = GetColorSetups()[0].id;
        m_printer = GetColorSetups()[1].id;
        // A failed ASSERT in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // the saved state is put back even then.
        ASSERT_TRUE(Show(CSelectedObject::MakeIdent(ColorSetup::kKind, 0, m_printer, -1, -1)));
        TakeEvents();
    }
    void TearDown() override
    {
        PageTest::TearDown();
        GetColorSetups() = m_savedList;
        GetGlobalSettings() = m_savedSettings;
        // A variable that was unset must be removed again, since setting it to empty text would be
        // a different state.
        if (m_oldConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ResetSettingsSections();
        std::filesystem::remove_all(m_config);
    }
    // Looks the setup up anew at each call, so edits show at once. The id must be in the list,
    // because the lookup result is dereferenced.
    const CColorSetup& Setup(std::int32_t id) { return *GetColorSetups().GetById(id); }
    // Clicks the font row, the font dialog answering `chosen` (nothing: cancelled).
    void PickFont(std::optional<SGridFont> chosen)
    {
        struct Picker : IFontPicker {
            std::optional<SGridFont> answer;
            std::optional<SGridFont> PickFont(const SGridFont&, const std::string&) override { return answer; }
        } picker;
        picker.answer = std::move(chosen);
        Grid().SetFontPicker(&picker);
        Grid().Click(Row(ColorSetup::RowFont));
        // The picker lives on this function's stack, so the grid must let go of it before the
        // return.
        Grid().SetFontPicker(nullptr);
    }

    CConfigStorage<CColorSetup> m_savedList;
    GlobalSettings m_savedSettings;
    std::int32_t m_screen = 0;
    std::int32_t m_printer = 0;
    std::filesystem::path m_config;
    std::optional<std::string> m_oldConfig;
};

// Compares the whole dump, so a changed caption, order, default or id fails the test. The number
// after # is the row id that Row() takes, such as 140 for the background and 404 for the grid
// lines.
TEST_F(ColorSetupPage, ShowsTheSetupsRows)
{
    // The printer setup: its printing box ticked, its colours those of the printer.
    EXPECT_EQ(Grid().Dump(), R"dump(group "Profiles" =  #0
  check "Use for display" = 0 #137 [Use for display]
  check "Use for printing" = 1 #138 [Use for printing]
group "Edit this color profile" =  #0
  value "Name" = Printer #5
  header "Geometry" =  #0
  colour "Background" = #ffffff #140
  colour "Background gradient color" = #ffffff #141
  colour "Wire color geometry" = #000000 #142
  colour "Shade color geometry" = #bbbbbb #143
  colour "Wire color overlay lines" = #787878 #144
  colour "Wire color selected geometry" = #000000 #146
  colour "Shade color selected geometry" = #646464 #147
  colour "Wire color hovered geometry" = #0000ff #148
  colour "Shade color hovered geometry" = #0000ff #149
  header "Color for dimension and annotation" =  #0
  colour "2D Dimensioning" = #000000 #153
  colour "2D Annotation" = #000000 #154
  colour "2D Contour" = #000000 #155
  colour "2D Hatch" = #d4d4d4 #156
  header "Colors in draft view" =  #0
  colour "Background color" = #ffffff #403
  colour "Gridlines" = #c8c8c8 #404
  colour "Clickable elements" = #ffc8c8 #405
  colour "Single selection" = #0000ff #406
  colour "Multi selection" = #ff0000 #407
  header "Mass distribution diagram" =  #0
  colour "Section group color 1" = #fafafa #150
  colour "Section group color 2" = #e6e6e6 #151
  colour "Curve label color" = #e6e6e6 #152
  colour "Old finished part line" = #e6e6e6 #157
group "Settings" =  #0
  font "Font" = Segoe UI, 12 pt #158
  slider "Light intensity" = 30 #159
group "3D View" =  #0
  number "Secant tolerance" = 0.10 mm #160
  number "Triangle size" = 1000 mm #161
  number "Surface quality" = 1 #169
)dump");
}

// Each edit: what it stores, the events posted and the hint the pane gets.
TEST_F(ColorSetupPage, EditsAreStoredAndAnnounced)
{
    // Read before the first edit: the case that picks the same colour needs the value already
    // stored, and still expects an event for it.
    const COLORREF background = Setup(m_printer).GetColor(CT_BACKGROUND);
    // The cases share one page and run in order, each on the state left by the one before. The
    // cancelled font dialog, for instance, must leave the Liberation Serif chosen just above it.
    // The light row counts in percent while the setting is a fraction, so 45 is stored as 0.45.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> holds;
        std::vector<SSeenEvent> events;
        // 4 goes with an edit that posts an event, 0 with one that is committed but posts none,
        // such as clicking the printing box that is already ticked.
        int hint;
    } cases[] = {
        {"rename to a taken name", [&] { Grid().Type(Row(ColorSetup::RowName), "Screen"); },
         [&] { return Setup(m_printer).name == "Screen (1)" && RowValueText(Row(ColorSetup::RowName).Value()) == "Screen (1)"; },
         {{"Setup", 16, 0, m_printer, 0}}, 4},
        {"use for printing again", [&] { Grid().Click(Row(ColorSetup::RowUseForPrinting)); },
         [&] { return Setup(m_printer).IsUsedFor(CColorSetup::USED_FOR_PRINTER) && RowValueAsInt(Row(ColorSetup::RowUseForPrinting).Value()) == 1; },
         {}, 0},
        {"use for display", [&] { Grid().Click(Row(ColorSetup::RowUseForDisplay)); },
         [&] { return Setup(m_printer).IsUsedFor(CColorSetup::USED_FOR_SCREEN) && !Setup(m_screen).IsUsedFor(CColorSetup::USED_FOR_SCREEN); },
         {{"Setup", 19, 0, m_printer, 0}}, 4},
        {"same colour", [&] { Choose(Row(140), SGridColour{background}); },
         [&] { return Setup(m_printer).GetColor(CT_BACKGROUND) == background; }, {{"Setup", 15, 0, m_printer, 0}}, 4},
        {"sketch grid colour", [&] { Choose(Row(404), SGridColour{0x123456}); },
         [&] { return Setup(m_printer).GetColor(CT_SKETCHER_GRIDLINES) == 0x123456u; },
         {{"Setup", 15, 0, m_printer, 0}}, 4},
        {"font", [&] { PickFont(SGridFont{"Liberation Serif", -24, 700, true, false, false}); },
         [&] {
             // The row turns the height into points: 24 units at 96 per inch are 24 * 72 / 96 = 18
             // pt. The minus sign does not reach the text.
             const lumo::SLogFont& f = Setup(m_printer).GetFont();
             return f.faceName == "Liberation Serif" && f.height == -24 && f.weight == 700 && f.italic &&
                    !f.underline && RowValueText(Row(ColorSetup::RowFont).Value()) == "Liberation Serif, 18 pt, bold, italic";
         },
         {{"Setup", 15, 0, m_printer, 0}}, 4},
        {"font dialog cancelled", [&] { PickFont(std::nullopt); },
         [&] { return Setup(m_printer).GetFont().faceName == "Liberation Serif"; }, {}, -1},
        {"light", [&] { Choose(Row(ColorSetup::RowLight), int32_t(45)); },
         [&] { return GetGlobalSettings().lightIntensity == 0.45 && std::filesystem::exists(GetSettingsPath("settings")); },
         {{"Setup", 18, 0, m_printer, 0}}, 4},
        {"surface quality", [&] { Grid().Type(Row(ColorSetup::RowSurfaceQuality), "7"); },
         [&] { return GetGlobalSettings().tridesign.submin == 7; }, {{"Global", 5, 0, 0, 0}}, 4},
        {"secant tolerance", [&] { Grid().Type(Row(ColorSetup::RowSecantTolerance), "0.25"); },
         [&] { return GetGlobalSettings().tridesign.sektol == 0.25; }, {{"Global", 5, 0, 0, 0}}, 4},
    };
    for (const auto& c : cases) {
        // Hints are cleared here and events are drained by TakeEvents below, so each case sees
        // only its own.
        m_hints.clear();
        c.edit();
        EXPECT_TRUE(c.holds()) << c.what;
        EXPECT_EQ(TakeEvents(), c.events) << c.what;
        // -1: nothing was committed.
        EXPECT_EQ(m_hints, c.hint < 0 ? std::vector<int>{} : std::vector<int>{c.hint}) << c.what;
    }
}

TEST_F(ColorSetupPage, ToolbarCopiesAndDeletes)
{
    auto& list = GetColorSetups();
    EXPECT_EQ(m_pane->OnPageCommand(ColorSetup::CmdCopy), 0);
    const CColorSetup& copy = list[list.GetCount() - 1];
    // The id is copied out because the element behind the reference is deleted further down.
    const std::int32_t copyId = copy.id;
    // The printing mark stays with the setup it was on.
    EXPECT_FALSE(copy.IsUsedFor(CColorSetup::USED_FOR_PRINTER));
    EXPECT_TRUE(Setup(m_printer).IsUsedFor(CColorSetup::USED_FOR_PRINTER));
    // The vectors are compared in order: the setup event must come before the selection event.
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Setup", 13, 0, copyId, 0},
                                                     {"Selection", int(ColorSetup::kKind), 0, -1, -1}}));

    // Deleting the last setup selects the first one.
    ASSERT_TRUE(Show(CSelectedObject::MakeIdent(ColorSetup::kKind, 0, copyId, -1, -1)));
    TakeEvents();
    EXPECT_EQ(m_pane->OnPageCommand(ColorSetup::CmdDelete), 0);
    EXPECT_EQ(list.IndexOfId(copyId), -1);
    EXPECT_EQ(TakeEvents(), (std::vector<SSeenEvent>{{"Setup", 14, 0, copyId, 0},
                                                     {"Selection", int(ColorSetup::kKind), 0, -1, -1}}));

    // The current (screen) setup is never deleted.
    ASSERT_TRUE(Show(CSelectedObject::MakeIdent(ColorSetup::kKind, 0, m_screen, -1, -1)));
    TakeEvents();
    // The refused command returns the same 0 as a successful delete, so only the count and the
    // missing events tell them apart. Two setups remain, the copy having been deleted above.
    EXPECT_EQ(m_pane->OnPageCommand(ColorSetup::CmdDelete), 0);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ColorSetupPage, RemovedSetupLeavesThePageWithoutEffect)
{
    // The setup is taken from the list behind the page's back, so the rows still exist and accept
    // text. The edit then finds no setup, posts nothing and ends in hint 0.
    GetColorSetups().RemoveById(m_printer);
    Grid().Type(Row(ColorSetup::RowName), "X");
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(m_hints, std::vector<int>{0});
}

} // namespace
