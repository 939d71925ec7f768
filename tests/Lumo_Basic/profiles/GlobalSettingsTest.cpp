/*
 * Checks how the global settings, the iso colour settings and the print margins travel through
 * CArchiveNode trees. Writer and reader both take an IsoModeTable, because per-mode entries are
 * stored under the mode's name and must be mapped back to its number. The fallback for a missing
 * or mistyped key depends on where it sits: root keys take fixed defaults, keys inside "tridesign"
 * and "image_export" keep the value held before the read, and margins become 0. Some values are
 * also narrowed while reading, so a read value can differ from the stored one.
 */
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/GlobalSettingsIO.h"
#include "Lumo_Basic/profiles/IsoColorSettings.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"

#include <gtest/gtest.h>

namespace {
// A small table with gaps between its mode numbers. The names double as child node names under
// "per_mode", so both directions of a round trip must be given the same table.
IsoModeTable TwoModes()
{
    return {{3, {"Gaussian curvature"}}, {7, {"Draft angle"}}};
}

// Compares field by field with non-fatal checks, so one run reports each field that differs. A
// field added to GlobalSettings has to be added here as well, or the tests that rely on this
// helper will not notice when it is lost. Doubles are compared exactly, which is why callers
// account for single-precision rounding themselves.
void ExpectSame(const GlobalSettings& a, const GlobalSettings& b)
{
    EXPECT_EQ(a.lightIntensity, b.lightIntensity);
    EXPECT_EQ(a.coldWarm, b.coldWarm);
    EXPECT_EQ(a.cpecidOrientation, b.cpecidOrientation);
    EXPECT_EQ(a.updateCheck, b.updateCheck);
    EXPECT_EQ(a.playIntro, b.playIntro);
    EXPECT_EQ(a.viewMode, b.viewMode);
    EXPECT_EQ(a.view2D, b.view2D);
    EXPECT_EQ(a.initAnimation, b.initAnimation);
    EXPECT_EQ(a.tridesign, b.tridesign);
    EXPECT_EQ(a.imageWidth, b.imageWidth);
    EXPECT_EQ(a.imageHeight, b.imageHeight);
    EXPECT_EQ(a.fitContent, b.fitContent);
    EXPECT_EQ(a.maxSize, b.maxSize);
    EXPECT_EQ(a.uiLanguage, b.uiLanguage);
    EXPECT_EQ(a.updateServer, b.updateServer);
}
} // namespace

TEST(GlobalSettings, Defaults)
{
    const GlobalSettings s;
    // Holds for a constructed object only; after a read without this key the value is 0.3f widened
    // to double, which is not equal to 0.3.
    EXPECT_EQ(s.lightIntensity, 0.3);
    EXPECT_EQ(s.coldWarm, 1);
    EXPECT_TRUE(s.updateCheck);
    EXPECT_TRUE(s.playIntro);
    EXPECT_EQ(s.viewMode, 1);
    EXPECT_FALSE(s.view2D);
    // The parentheses keep the commas in the braces from being taken as macro argument separators.
    EXPECT_EQ(s.tridesign, (STridesignValues{0.1, 1000.0, 1.5882496193148399, 1}));
    EXPECT_EQ(s.imageWidth, 1920);
    EXPECT_EQ(s.imageHeight, 1080);
    EXPECT_EQ(s.fitContent, 0);
    EXPECT_EQ(s.maxSize, 1920);
    EXPECT_EQ(s.uiLanguage, 0);

    const IsoColorSettings iso;
    EXPECT_EQ(iso.isoMode, 0);
    EXPECT_EQ(iso.colorLimit, 2);
    EXPECT_EQ(iso.signFilter, 2);
    EXPECT_EQ(iso.placement, 3);
    EXPECT_EQ(iso.colorLevels, 10);

    const SketcherSettings sk;
    EXPECT_EQ(sk.radius, 5.0);
    EXPECT_EQ(sk.angle3, 1.5533430342749535);
    EXPECT_EQ(sk.count1, 2);
    EXPECT_TRUE(sk.showBackgroundImage);
    EXPECT_TRUE(sk.backgroundImageFile.empty());
}

TEST(GlobalSettings, RoundTripEveryKey)
{
    GlobalSettings s;
    s.lightIntensity = 0.75; // exact in single precision
    s.coldWarm = 0;
    s.cpecidOrientation = 3;
    s.updateCheck = false;
    s.playIntro = false;
    s.viewMode = 6;
    s.view2D = true;
    s.initAnimation = true;
    s.tridesign = {0.00001, 12.5, 0.5, 4};
    s.imageWidth = 800;
    s.imageHeight = 600;
    s.fitContent = 1;
    s.maxSize = 4096;
    s.uiLanguage = 4;
    s.updateServer = "http://127.0.0.1:8080";
    IsoColorSettings iso;
    iso.colorLimit = 1;
    iso.gradient = 1;
    iso.colorMap = 2;
    iso.signFilter = 0;
    iso.placement = 1;
    iso.colorLevels = 24;
    // GetEntry creates the entry for a mode that has none yet and returns it for assignment, in
    // contrast to the lookups such as GetMinValue, which leave the map alone.
    iso.GetEntry(3) = {-0.5, 0.25, true};
    iso.GetEntry(7) = {1.0, 9.0, false};

    CArchiveNode root;
    WriteGlobalSettingsNode(root, s, iso, TwoModes());
    // The language is stored as a code and not as its index: 4 is written as "fr-FR".
    EXPECT_EQ(root.GetChild("language")->GetString("interface"), "fr-FR");
    EXPECT_EQ(root.GetChild("iso_color")->GetChild("per_mode")->m_children.size(), 2u);

    GlobalSettings back;
    IsoColorSettings isoBack;
    ReadGlobalSettingsNode(root, back, isoBack, TwoModes());
    ExpectSame(back, s);
    EXPECT_EQ(isoBack.colorLimit, 1);
    EXPECT_EQ(isoBack.gradient, 1);
    EXPECT_EQ(isoBack.colorMap, 2);
    EXPECT_EQ(isoBack.signFilter, 0);
    EXPECT_EQ(isoBack.placement, 1);
    EXPECT_EQ(isoBack.colorLevels, 24);
    // Compares the whole map, so an entry that is lost, added or filed under the wrong mode number
    // fails here.
    EXPECT_EQ(isoBack.perMode, iso.perMode);

    // Four different values, so two margins swapped between writer and reader would be noticed.
    PrintMargins m{10, 20, 30, 40};
    CArchiveNode print;
    WritePrintSettingsNode(print, m);
    PrintMargins mb;
    ReadPrintSettingsNode(print, mb);
    EXPECT_EQ(mb.left, 10);
    EXPECT_EQ(mb.right, 20);
    EXPECT_EQ(mb.top, 30);
    EXPECT_EQ(mb.bottom, 40);
}

TEST(GlobalSettings, MissingAndMistypedKeysGiveDefaults)
{
    // Every root key present with the wrong type reads as its default, just
    // like an empty file; the children that are missing leave their values.
    CArchiveNode wrong;
    // Each value is stored in a type its reader does not accept, even where a conversion looks
    // harmless, such as the int 1 for a double.
    wrong.SetInt("light_intensity", 1);
    wrong.SetDouble("cold_warm", 0.0);
    wrong.SetBool("cpecid_orientation", true);
    wrong.SetInt("update_check", 0);
    wrong.SetInt("play_intro", 0);
    wrong.SetString("viewmode", "4");
    wrong.SetInt("viewmode2D", 1);
    wrong.SetInt("init_animation", 1);
    // The null pointer stands for the empty file and is replaced by an empty node in the loop. The
    // casts give both list elements one type, without which the range could not be deduced.
    for (const CArchiveNode* root : {static_cast<const CArchiveNode*>(&wrong), static_cast<const CArchiveNode*>(nullptr)}) {
        CArchiveNode empty;
        GlobalSettings s;
        s.tridesign.submin = 3; // held before the read: kept, no "tridesign" child
        s.imageWidth = 640;
        s.uiLanguage = 2;
        IsoColorSettings iso;
        ReadGlobalSettingsNode(root ? *root : empty, s, iso, TwoModes());
        GlobalSettings expected;
        expected.lightIntensity = static_cast<double>(0.3f); // the default passes single precision too
        expected.tridesign.submin = 3;
        expected.imageWidth = 640;
        expected.uiLanguage = 2;
        ExpectSame(s, expected);
    }

    // Keys inside the children default to the values held before the read.
    CArchiveNode root;
    // The int 5 is not accepted for the double sektol, so the held 0.2 stays. In "image_export"
    // the height is read as 720 while the absent width keeps the constructed 1920.
    root.AddChild("tridesign").SetInt("sektol", 5);
    root.AddChild("image_export").SetInt("height", 720);
    GlobalSettings s;
    s.tridesign.sektol = 0.2;
    IsoColorSettings iso;
    ReadGlobalSettingsNode(root, s, iso, TwoModes());
    EXPECT_EQ(s.tridesign.sektol, 0.2);
    EXPECT_EQ(s.imageWidth, 1920);
    EXPECT_EQ(s.imageHeight, 720);

    CArchiveNode print;
    print.SetInt("margin-left", 10);
    print.SetDouble("margin-top", 3.0);
    // Non-zero start values show that margins do not keep what they held: the missing right and
    // bottom and the mistyped top all become 0.
    PrintMargins m{1, 2, 3, 4};
    ReadPrintSettingsNode(print, m);
    EXPECT_EQ(m.left, 10);
    EXPECT_EQ(m.right, 0);
    EXPECT_EQ(m.top, 0);
    EXPECT_EQ(m.bottom, 0);
}

TEST(GlobalSettings, TheUpdateServerIsWrittenOnlyWhenSet)
{
    // Files of the standard setup keep their keys; another server is kept.
    CArchiveNode standard;
    WriteGlobalSettingsNode(standard, GlobalSettings(), IsoColorSettings(), TwoModes());
    EXPECT_EQ(standard.GetValue("update_server"), nullptr);
    GlobalSettings read;
    // A value held before the read must not survive: without the key the reader puts back the
    // default server, so a file that lacks it still has a definite meaning.
    read.updateServer = "stale";
    IsoColorSettings iso;
    ReadGlobalSettingsNode(standard, read, iso, TwoModes());
    EXPECT_EQ(read.updateServer, kDefaultUpdateServer);
}

TEST(GlobalSettings, ReadConversions)
{
    CArchiveNode root;
    root.SetDouble("light_intensity", 0.1);
    // Only the low byte counts, so 256 reads as 0. The default is 1, which shows that the 0 comes
    // from the stored value and not from a fallback.
    root.SetInt("cold_warm", 256);
    root.AddChild("tridesign").SetDouble("sektol", 0.00001);
    root.SetString("interface", "de-DE"); // outside "language": ignored
    GlobalSettings s;
    IsoColorSettings iso;
    ReadGlobalSettingsNode(root, s, iso, TwoModes());
    // The stored 0.1 passes through single precision and comes back as the nearest float widened
    // to double; sektol below keeps full double precision.
    EXPECT_EQ(s.lightIntensity, 0.10000000149011612);
    EXPECT_EQ(s.coldWarm, 0);
    EXPECT_EQ(s.tridesign.sektol, 0.00001);
    EXPECT_EQ(s.uiLanguage, 0);

    CArchiveNode out;
    WriteGlobalSettingsNode(out, s, iso, TwoModes());
    // Rounding to single precision a second time changes nothing, so the value does not drift over
    // repeated reads and writes.
    EXPECT_EQ(out.GetDouble("light_intensity", 0), 0.10000000149011612);
}

TEST(GlobalSettings, UILanguageCodes)
{
    // Codes must match exactly, including case: "FR-fr" is not recognised and gives 0, the same
    // index as the system default code and the empty string.
    const struct {
        const char* code;
        int index;
    } cases[] = {
        {"en-US", 1}, {"de-DE", 2}, {"tr-TR", 3}, {"fr-FR", 4}, {"es-ES_tradnl", 5}, {"pt-PT", 6},
        {"zh-CN", 7}, {"!x-sys-default-locale", 0}, {"FR-fr", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        CArchiveNode root;
        root.AddChild("language").SetString("interface", c.code);
        GlobalSettings s;
        // A non-zero start value shows that an unrecognised code resets the index to 0 and does
        // not leave it as it was.
        s.uiLanguage = 6;
        IsoColorSettings iso;
        ReadGlobalSettingsNode(root, s, iso, {});
        EXPECT_EQ(s.uiLanguage, c.index) << c.code;
    }
    EXPECT_STREQ(UILanguageCode(0), "!x-sys-default-locale");
    // Indexes outside the table, 8 above and -1 below, give the system default code, so an invalid
    // setting still yields a usable string.
    EXPECT_STREQ(UILanguageCode(8), "!x-sys-default-locale");
    EXPECT_STREQ(UILanguageCode(-1), "!x-sys-default-locale");
    EXPECT_STREQ(UILanguageCode(7), "zh-CN");
}

TEST(IsoColorSettings, ReadSkipsUnknownModesAndStartsWithoutIsoColouring)
{
    CArchiveNode root;
    CArchiveNode& node = root.AddChild("iso_color");
    // Neither this stored 7 nor the 3 held in isoMode below is in effect after the read: isoMode
    // ends as 0.
    node.SetInt("line_mode", 7);
    CArchiveNode& perMode = node.AddChild("per_mode");
    perMode.AddChild("Draft angle").SetDouble("max_value", 12.0);
    perMode.AddChild("draft angle").SetDouble("max_value", 99.0); // case differs: not a mode
    perMode.AddChild("Nowhere").SetDouble("min_value", 5.0);

    GlobalSettings s;
    IsoColorSettings iso;
    iso.isoMode = 3;
    // The node for this mode has just "max_value", so 4.0 becomes 12.0 while the minimum 2.0 and
    // the top-down flag stay.
    iso.GetEntry(7) = {2.0, 4.0, true};
    ReadGlobalSettingsNode(root, s, iso, TwoModes());
    EXPECT_EQ(iso.isoMode, 0);
    // Mode 3 is in the table but has no node, and the two unmatched names are skipped, so mode 7
    // remains the sole entry.
    EXPECT_EQ(iso.perMode.size(), 1u);
    EXPECT_EQ(iso.perMode.at(7), (SIsoModeEntry{2.0, 12.0, true})); // others keep their values

    // Lookups: mode 0 is the current mode; no entry gives zeros.
    EXPECT_EQ(iso.GetMaxValue(0), 0.0);
    EXPECT_EQ(iso.GetMaxValue(7), 12.0);
    // With a current mode set, an argument of 0 or none resolves to mode 7 and returns its values.
    iso.isoMode = 7;
    EXPECT_EQ(iso.GetMinValue(0), 2.0);
    EXPECT_TRUE(iso.GetTopDown());
    EXPECT_EQ(iso.GetMinValue(3), 0.0);
    EXPECT_FALSE(iso.GetTopDown(3));
    EXPECT_EQ(iso.perMode.count(3), 0u); // lookups create nothing
}
