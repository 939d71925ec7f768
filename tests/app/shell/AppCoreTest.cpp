#include "app/shell/CAppCore.h"
#include "app/shell/SFeatureSwitches.h"

#include "Lumo_Basic/host/SProductIdentity.h"
#include "Lumo_Basic/settings/SettingsSections.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Interface/front/CADReaderRegistry.h"
#include "Lumo_Interface/front/CADWriterRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(AppCore, StartUpRegistersEveryFormatAndTheShellTexts)
{
    CAppCore::FillProductIdentity();
    CAppCore::RegisterExchangeFormats();
    for (CADFileType type : {CADFileType_EDX, CADFileType_IGES, CADFileType_VDAFS, CADFileType_STL, CADFileType_STP,
                             CADFileType_STEP}) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_TRUE(FindCADReader(type));
        EXPECT_TRUE(FindCADWriter(type));
    }
    EXPECT_EQ(GetProductIdentity().identString, "Kestrova_110");
    std::string text;
    ASSERT_TRUE(CStringTable::Instance().Find("de-DE", 32012, text));
    EXPECT_EQ(text, "Willkommen bei %s.");
    EXPECT_EQ(LoadResourceString(30455), "You are using the latest Version of %s.");
}

TEST(AppCore, FeatureSwitchesAfterStartUp)
{
    SFeatureSwitches switches;
    EXPECT_FALSE(switches.sketcherSettingsPage);
    switches.EnableAtStartUp();
    EXPECT_TRUE(switches.sketcherSettingsPage);
    EXPECT_TRUE(switches.sketcher);
    EXPECT_FALSE(switches.viewSetups);
    EXPECT_FALSE(switches.toolDimensions);
}

} // namespace
