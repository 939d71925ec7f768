/*
 * Tests text lookup by id together with the preferred language list that steers it.
 * BuildLanguageList packs names into one string, SetPreferredUILanguages makes that list current,
 * and LoadResourceString then reads the current language or falls back to English. The list
 * outlives a single test, so tests that change it hold a LanguageGuard. Version strings are looked
 * up by key in the last test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/strings/UILanguage.h"
#include "Lumo_Basic/strings/VersionInfo.h"

namespace {

// Restores the system language after a test that sets another one.
struct LanguageGuard {
    // Being a destructor, this also runs when a failed ASSERT leaves the test early.
    ~LanguageGuard() { SetPreferredUILanguages(BuildLanguageList({})); }
};

} // namespace

TEST(StringTable, EnglishTextsAndEmptyForZeroOrUnknown)
{
    LanguageGuard guard;
    ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({"en-US", kSystemDefaultLocale})));
    EXPECT_EQ(LoadResourceString(32157), "Unnamed 3D export proile");
    EXPECT_EQ(LoadResourceString(30083), "Copy of %s");
    EXPECT_EQ(LoadResourceString(0), "");
    EXPECT_EQ(LoadResourceString(4000000000u), "");
}

TEST(StringTable, PreferredLanguageWithEnglishFallback)
{
    LanguageGuard guard;
    // Id 32156 is left out on purpose to exercise the fallback below. The table is static, so its
    // entries stay valid after the test, and the guard restores only the language, not this
    // registration.
    static const SStringEntry german[] = {{32155, "Unbenanntes Massenverteilungsprofil"}, {950001, "Zeile\nTipp"}};
    CStringTable::Instance().Register("de-DE", german);

    ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({"de-DE", "en-US", kSystemDefaultLocale})));
    EXPECT_EQ(GetCurrentUILanguage(), "de-DE");
    EXPECT_EQ(LoadResourceString(32155), "Unbenanntes Massenverteilungsprofil");
    EXPECT_EQ(LoadResourceString(32156), "Unnamed 2D export profile");   // not translated: English
    // The tip is the part after the line feed of "Zeile\nTipp".
    EXPECT_EQ(LoadCommandTipText(950001), "Tipp");

    // A language without texts reads English.
    ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({"fr-FR", "en-US"})));
    // The first preferred language has no table, so the current one is the next in the list that
    // has texts.
    EXPECT_EQ(GetCurrentUILanguage(), "en-US");
    EXPECT_EQ(LoadResourceString(32155), "Unnamed mass distribution profile");
}

TEST(StringTable, CommandTipWithoutLineFeedIsWholeText)
{
    EXPECT_EQ(LoadCommandTipText(30049), "Error while reading application settings.");
    EXPECT_EQ(LoadCommandTipText(0), "");
}

TEST(UILanguage, NamesListsAndRefusal)
{
    LanguageGuard guard;
    const char* expected[] = {kSystemDefaultLocale, "en-US", "de-DE", "tr-TR", "fr-FR",
                              "es-ES_tradnl", "pt-PT", "zh-CN", kSystemDefaultLocale};
    for (int code = 0; code <= 8; ++code)
        EXPECT_STREQ(GetUILanguageName(code), expected[code]) << code;
    EXPECT_STREQ(GetUILanguageName(-1), kSystemDefaultLocale);

    // Each name ends with a zero and one more closes the list: 5 + 1 + 5 + 1 + 1 = 13 bytes. The
    // length is given because a string built from the bare literal would stop at the first zero.
    EXPECT_EQ(BuildLanguageList({"fr-FR", "en-US"}), std::string("fr-FR\0en-US\0\0", 13));
    EXPECT_EQ(BuildLanguageList({}), std::string("\0", 1));

    ASSERT_TRUE(SetPreferredUILanguages(BuildLanguageList({"fr-FR", "en-US", kSystemDefaultLocale})));
    // A name of another letter case is refused and changes nothing.
    EXPECT_FALSE(SetPreferredUILanguages(BuildLanguageList({"FR-fr"})));
    const std::vector<std::string> preferred = GetPreferredUILanguages();
    // Asserted before indexing; the system default entry may add further names, so the exact count
    // is left open.
    ASSERT_GE(preferred.size(), 2u);
    EXPECT_EQ(preferred[0], "fr-FR");
    EXPECT_EQ(preferred[1], "en-US");
}

TEST(VersionInfo, OwnTable)
{
    EXPECT_EQ(GetVersionInfoString("ProductVersion"), "1.1.0.3");
    EXPECT_EQ(GetVersionInfoString("ProductName"), "Kestrova");
    EXPECT_EQ(GetVersionInfoString("NoSuchKey"), "");
    EXPECT_TRUE(IsWindows7OrGreater());
}
