#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedSketcherSettings.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"

namespace {

using namespace pagetest;
using Page = CSelectedSketcherSettings;

class SketcherSettingsPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        m_saved = GetSketcherSettings();
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CCADEvent>([this](CCADEvent* e) {
            if (e->GetEventKind() == 0 && e->GetDocumentId() == 0)
                m_codes.push_back(e->GetObjectKind());
        }));
        SSelectionIdent ident;
        ident.kind = Page::kKind;
        ident.serial = 9900;
        ASSERT_TRUE(Show(ident));
    }
    void TearDown() override
    {
        GetSketcherSettings() = m_saved;
        PageTest::TearDown();
    }
    std::vector<int> TakeCodes()
    {
        CEventManager::GetInstance().DispatchPendingEvents();
        return std::exchange(m_codes, {});
    }

    SketcherSettings m_saved;
    std::vector<int> m_codes;
};

TEST_F(SketcherSettingsPage, EachOptionIsStoredWithHint4)
{
    const struct {
        std::uint64_t id;
        std::string typed;
        double SketcherSettings::*field;
        double expected;
    } numbers[] = {{371, "7", &SketcherSettings::radius, 7},
                   {373, "25", &SketcherSettings::searchRadius, 25},
                   {377, "10", &SketcherSettings::gridSize, 10},
                   {379, "1.5", &SketcherSettings::dimensionDirection, 1.5},
                   {388, "50", &SketcherSettings::dimensionZeroX, 50}};
    for (const auto& n : numbers) {
        m_hints.clear();
        ASSERT_TRUE(Grid().Type(Row(n.id), n.typed)) << n.id;
        EXPECT_EQ(GetSketcherSettings().*n.field, n.expected) << n.id;
        EXPECT_EQ(m_hints, std::vector<int>{4});
        EXPECT_EQ(TakeCodes(), std::vector<int>{15});
    }
    const struct {
        std::uint64_t id;
        bool SketcherSettings::*field;
    } checks[] = {{375, &SketcherSettings::showGrid},
                  {389, &SketcherSettings::showDimensions},
                  {390, &SketcherSettings::showPointMarker},
                  {391, &SketcherSettings::showCircularArcs},
                  {392, &SketcherSettings::showLines},
                  {393, &SketcherSettings::showFinishedPartContour},
                  {394, &SketcherSettings::showDimensionalChains},
                  {395, &SketcherSettings::showRadiusDimensions},
                  {396, &SketcherSettings::showDiameterDimensions},
                  {397, &SketcherSettings::showPolygonPoints},
                  {398, &SketcherSettings::showCircles},
                  {399, &SketcherSettings::showBothSides},
                  {400, &SketcherSettings::showCenterLines},
                  {401, &SketcherSettings::showBackgroundImage}};
    for (const auto& c : checks) {
        Grid().Click(Row(c.id));
        EXPECT_FALSE(GetSketcherSettings().*c.field) << c.id;
        EXPECT_EQ(TakeCodes(), std::vector<int>{15}) << c.id;
    }
    Grid().Click(Row(Page::RowUnitMm));
    EXPECT_EQ(GetSketcherSettings().dimensionUnit, 1.0);
    Grid().Click(Row(Page::RowUnitPixel));
    EXPECT_EQ(GetSketcherSettings().dimensionUnit, 0.0);
}

TEST_F(SketcherSettingsPage, BackgroundFileNamesCompareExactly)
{
    GetSketcherSettings().backgroundImageFile = "/tmp/Back.png";
    ASSERT_TRUE(Grid().Type(Row(Page::RowBackgroundFile), "/tmp/back.png"));
    // Another file on a case-sensitive file system.
    EXPECT_EQ(GetSketcherSettings().backgroundImageFile, "/tmp/back.png");
    EXPECT_EQ(TakeCodes(), std::vector<int>{16});

    // The value it already has: nothing posted, the views redraw all the same.
    Row(Page::RowRadius).SetValue(GetSketcherSettings().radius);
    EXPECT_EQ(m_pane->OnPropertyChanged({Page::RowRadius, "", &Row(Page::RowRadius)}), 4);
    EXPECT_TRUE(TakeCodes().empty());
}

} // namespace
