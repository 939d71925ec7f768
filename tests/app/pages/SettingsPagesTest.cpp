/*
 * Checks the language, print margin and image export pages: the rows they show, the settings an
 * edit changes and the section files it writes. An edit goes from the fake grid through the pane
 * to the page, and the tests read the process-wide settings and then the file's text. Because
 * those settings and the environment outlive a test, the fixture copies them first, works in a
 * temporary folder and puts them back at the end.
 */
#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedImageExport.h"
#include "app/pages/CSelectedLanguageSettings.h"
#include "app/pages/CSelectedPrinterSettings.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/settings/StandardSettingsSections.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

using namespace pagetest;

// The settings pages write their sections into a settings folder of the test's own.
class SettingsPages : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_settings = GetGlobalSettings();
        m_margins = GetPrintMargins();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because a later setenv may invalidate the pointer from getenv.
        // m_hadConfig tells a variable that was unset from one that was empty.
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        // The process id keeps test runs at the same time out of each other's folder.
        m_config = std::filesystem::temp_directory_path() /
                   ("kestrova_pages_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_config);
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        // Follows the setenv, so the sections are registered afresh with the test's folder already
        // in place.
        ResetSettingsSections();
        RegisterStandardSettingsSections();
    }
    void TearDown() override
    {
        // The getters return references, so these assignments write the process-wide objects
        // themselves.
        GetGlobalSettings() = m_settings;
        GetPrintMargins() = m_margins;
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ResetSettingsSections();
        // Removed last of the settings steps, once the variable no longer points here and the
        // sections are reset.
        std::filesystem::remove_all(m_config);
        PageTest::TearDown();
    }
    // Leaves the document id unset, since these pages show settings and no document. The serial
    // rises with each call, so two identities differ even for the same kind.
    SSelectionIdent Settings(std::uint32_t kind)
    {
        SSelectionIdent ident;
        ident.kind = kind;
        static int serial = 7000;
        ident.serial = ++serial;
        return ident;
    }
    // A file that cannot be opened gives an empty text, so the searches for a key in it then fail.
    static std::string FileText(std::string_view section)
    {
        std::ifstream in(GetSettingsPath(section));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    GlobalSettings m_settings;
    PrintMargins m_margins;
    std::filesystem::path m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
};

TEST_F(SettingsPages, EachPageShowsItsRows)
{
    // A language's row is 363 plus its number, so 2 selects German in row 365.
    GetGlobalSettings().uiLanguage = 2;
    // Four different values show a mix-up of sides: 10, 11, 12 and 13 are left, right, top and
    // bottom, while the page lists top first.
    GetPrintMargins() = PrintMargins{10, 11, 12, 13};
    GetGlobalSettings().imageWidth = 1920;
    GetGlobalSettings().imageHeight = 1080;
    GetGlobalSettings().fitContent = 0;
    GetGlobalSettings().maxSize = 2000;
    const struct {
        std::uint32_t kind;
        const char* dump;
    } pages[] = {{CSelectedLanguageSettings::kKind, R"dump(group "Language Settings" =  #0
  radio "Interface Language" = false #363 [System Language]
  radio "" = false #364 [English]
  radio "" = true #365 [German]
  radio "" = false #366 [Turkish]
  radio "" = false #367 [French]
  radio "" = false #368 [Spanish]
  radio "" = false #369 [Portuguese]
  radio "" = false #370 [Chinese]
)dump"},
                 {CSelectedPrinterSettings::kKind, R"dump(group "General" =  #0
  number "Top margin" = 12 mm #336
  number "Right margin" = 11 mm #337
  number "Bottom margin" = 13 mm #338
  number "Left margin" = 10 mm #339
)dump"},
                 {CSelectedImageExport::kKind, R"dump(group "Resolution" =  #0
  number "Image width in pixels." = 1920 #340
  number "Image height in pixels." = 1080 #341
  check "Fit to content" = 0 #342
  number "Maximum size" = 2000 #343
group "Elements" =  #0
)dump"}};
    // Each Show replaces the page before it; the dump covers the whole grid, so rows left over
    // would fail the comparison.
    for (const auto& page : pages) {
        ASSERT_TRUE(Show(Settings(page.kind))) << page.kind;
        EXPECT_EQ(Grid().Dump(), page.dump) << page.kind;
    }
}

TEST_F(SettingsPages, LanguageIsChosenAndSaved)
{
    GetGlobalSettings().uiLanguage = 9; // unknown: the system's language is shown
    ASSERT_TRUE(Show(Settings(CSelectedLanguageSettings::kKind)));
    EXPECT_EQ(RowValueAsInt(Row(363).Value()), 1);
    // Row 370 is the last language, 370 - 363 = 7, which also makes the 9 above out of range.
    Grid().Click(Row(370));
    EXPECT_EQ(GetGlobalSettings().uiLanguage, 7);
    EXPECT_EQ(m_hints, std::vector<int>{0});
    EXPECT_NE(FileText("settings").find("language"), std::string::npos);
}

TEST_F(SettingsPages, MarginsAreTruncatedAndSaved)
{
    ASSERT_TRUE(Show(Settings(CSelectedPrinterSettings::kKind)));
    // The fractions tell truncating from rounding: 12.9 must give 12 and 7.5 must give 7. The
    // member pointer lets one loop check all four sides.
    const struct {
        std::uint64_t id;
        std::string typed;
        int PrintMargins::*margin;
        int expected;
    } cases[] = {{336, "12.9", &PrintMargins::top, 12},
                 {337, "3", &PrintMargins::right, 3},
                 {338, "7.5", &PrintMargins::bottom, 7},
                 {339, "1", &PrintMargins::left, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Grid().Type(Row(c.id), c.typed)) << c.id;
        EXPECT_EQ(GetPrintMargins().*c.margin, c.expected) << c.id;
    }
    EXPECT_FALSE(Grid().Type(Row(336), "-1")); // no negative margin
    // A margin past what the settings hold is kept at the largest one, never wrapped negative.
    ASSERT_TRUE(Grid().Type(Row(338), "99999999999999"));
    EXPECT_EQ(GetPrintMargins().bottom, std::numeric_limits<int>::max());
    // Looks for the key alone; the values were checked in memory above.
    EXPECT_NE(FileText("print_settings").find("margin-top"), std::string::npos);
}

TEST_F(SettingsPages, ImageSizeAndFitAreSaved)
{
    ASSERT_TRUE(Show(Settings(CSelectedImageExport::kKind)));
    const struct {
        std::uint64_t id;
        std::string typed;
        int GlobalSettings::*field;
        int expected;
    } cases[] = {{340, "2000", &GlobalSettings::imageWidth, 2000},
                 {341, "1200", &GlobalSettings::imageHeight, 1200},
                 {343, "3000", &GlobalSettings::maxSize, 3000}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Grid().Type(Row(c.id), c.typed)) << c.id;
        EXPECT_EQ(GetGlobalSettings().*c.field, c.expected) << c.id;
    }
    // The row refuses 499 as too small, and a refused value must leave the 2000 typed before in
    // place.
    EXPECT_FALSE(Grid().Type(Row(340), "499"));
    EXPECT_EQ(GetGlobalSettings().imageWidth, 2000);

    Grid().Click(Row(342));
    // A ticked box is stored as -1, not 1, so code that compares the setting with 1 would miss it.
    EXPECT_EQ(GetGlobalSettings().fitContent, -1);
    Grid().Click(Row(342));
    EXPECT_EQ(GetGlobalSettings().fitContent, 0);
    EXPECT_NE(FileText("settings").find("image_export"), std::string::npos);
}

} // namespace
