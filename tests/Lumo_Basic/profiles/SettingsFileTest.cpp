/*
 * Checks that the global settings and the print margins survive a trip through their two files,
 * and how the readers answer a binary, a missing and a damaged file. Each test changes the
 * process-wide objects, works on files in a fresh temporary folder and then looks at the same
 * objects again. The fixture copies both objects before a test and puts them back after it, so a
 * test may overwrite them freely.
 */
#include "Lumo_Basic/exception/CArchive2Exception.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {
// A private folder for the section files; the process-wide settings are put
// back afterwards.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable string,
        // and dir can take the path only after the call.
        std::string tmpl = (fs::temp_directory_path() / "kestrova-profiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        savedSettings = GetGlobalSettings();
        savedMargins = GetPrintMargins();
    }
    void TearDown() override
    {
        GetGlobalSettings() = savedSettings;
        GetPrintMargins() = savedMargins;
        fs::remove_all(dir);
    }
    fs::path dir;
    GlobalSettings savedSettings;
    PrintMargins savedMargins;
};
} // namespace

TEST_F(SettingsFileTest, SaveAndReadBothSections)
{
    GetGlobalSettings().viewMode = 6;
    GetGlobalSettings().uiLanguage = 2;
    GetPrintMargins() = {5, 6, 7, 8};
    SaveGlobalSettingsFile(dir / "settings.dat");
    SavePrintSettingsFile(dir / "print_settings.dat");
    // Cleared between saving and reading, so that values left over from the lines above cannot
    // satisfy the checks.
    GetGlobalSettings() = GlobalSettings{};
    GetPrintMargins() = PrintMargins{};

    EXPECT_TRUE(ReadGlobalSettingsFile(dir / "settings.dat"));
    EXPECT_TRUE(ReadPrintSettingsFile(dir / "print_settings.dat"));
    EXPECT_EQ(GetGlobalSettings().viewMode, 6);
    EXPECT_EQ(GetGlobalSettings().uiLanguage, 2);
    EXPECT_EQ(GetPrintMargins().bottom, 8);

    // Written in the text form.
    std::ifstream in(dir / "settings.dat", std::ios::binary);
    std::string first;
    std::getline(in, first);
    // rfind with position 0 tries just the start of the line, which makes this a prefix test.
    EXPECT_EQ(first.rfind("# TALMO Archive Text File", 0), 0u);
}

TEST_F(SettingsFileTest, BinaryFormIsReadMissingFileChangesNothingDamagedFileThrows)
{
    CArchiveNode root;
    root.SetInt("viewmode", 3);
    CArchive2(dir / "settings.dat").Save(root, CArchive2::modeBinary);
    EXPECT_TRUE(ReadGlobalSettingsFile(dir / "settings.dat"));
    EXPECT_EQ(GetGlobalSettings().viewMode, 3);

    // Top is the third member: it must still be 3 after the reader has found no file and returned
    // false.
    GetPrintMargins() = {1, 2, 3, 4};
    EXPECT_FALSE(ReadPrintSettingsFile(dir / "print_settings.dat"));
    EXPECT_EQ(GetPrintMargins().top, 3);

    // Streaming a literal stops at its zero byte, so the file holds the three bytes E4 A1 20, a
    // cut-off start of the binary form.
    std::ofstream(dir / "print_settings.dat", std::ios::binary) << "\xE4\xA1\x20\x00garbage";
    EXPECT_THROW(ReadPrintSettingsFile(dir / "print_settings.dat"), CArchive2Exception);
    EXPECT_THROW(SavePrintSettingsFile(dir / "missing-folder" / "print_settings.dat"), CArchive2Exception);
}
