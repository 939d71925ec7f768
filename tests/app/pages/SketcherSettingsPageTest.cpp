#include "tests/app/pages/PageTestSupport.h"

#include "app/pages/CSelectedSketcherSettings.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"

namespace {

using namespace pagetest;
using SketcherPage = CSelectedSketcherSettings;

// The page is shown once per test, in SetUp, so a test starts with its rows built and its settings
// equal to the saved copy.
class SketcherSettingsPage : public PageTest {
  protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // This must be a copy: the getter hands out the live object that the tests edit, and
        // TearDown assigns the copy back to it.
        m_saved = GetSketcherSettings();
        // Only events of kind 0 that belong to no document (id 0) are recorded, so CAD events of
        // an open project cannot mix into the expected codes.
        m_handlers.push_back(CEventManager::GetInstance().AddScopedHandler<CCADEvent>([this](CCADEvent* e) {
            if (e->GetEventKind() == 0 && e->GetDocumentId() == 0)
                m_codes.push_back(e->GetObjectKind());
        }));
        SSelectionIdent ident;
        ident.kind = SketcherPage::kKind;
        ident.serial = 9900;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test looks
        // up rows on a page that was not shown.
        ASSERT_TRUE(Show(ident));
    }
    void TearDown() override
    {
        GetSketcherSettings() = m_saved;
        PageTest::TearDown();
    }
    std::vector<int> TakeCodes()
    {
        // Posted events reach the handler only here. Handing the list over with exchange leaves it
        // empty, so each call returns just the codes posted since the previous one.
        CEventManager::GetInstance().DispatchPendingEvents();
        return std::exchange(m_codes, {});
    }

    SketcherSettings m_saved;
    std::vector<int> m_codes;
};

TEST_F(SketcherSettingsPage, EachOptionIsStoredWithHint4)
{
    // Each typed value differs from the one the page starts with (radius 5 becomes 7, search
    // radius 30 becomes 25), because an unchanged value posts no code.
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
        // Cleared for each row, so the check below proves that this single edit reported one hint
        // 4 and nothing else.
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
        // All these boxes start ticked, as ShowsItsRows records, so one click has to leave the
        // field false.
        Grid().Click(Row(c.id));
        EXPECT_FALSE(GetSketcherSettings().*c.field) << c.id;
        EXPECT_EQ(TakeCodes(), std::vector<int>{15}) << c.id;
    }
    // Pixel is the starting unit. Going to mm first makes both clicks real changes: 0 to 1, then
    // back to 0.
    Grid().Click(Row(SketcherPage::RowUnitMm));
    EXPECT_EQ(GetSketcherSettings().dimensionUnit, 1.0);
    Grid().Click(Row(SketcherPage::RowUnitPixel));
    EXPECT_EQ(GetSketcherSettings().dimensionUnit, 0.0);
}

TEST_F(SketcherSettingsPage, BackgroundFileNamesCompareExactly)
{
    // Written straight into the settings, so the typed name differs from the stored one only in
    // the case of one letter. A comparison that ignores case would keep Back.png and post nothing.
    GetSketcherSettings().backgroundImageFile = "/tmp/Back.png";
    ASSERT_TRUE(Grid().Type(Row(SketcherPage::RowBackgroundFile), "/tmp/back.png"));
    // Another file on a case-sensitive file system.
    EXPECT_EQ(GetSketcherSettings().backgroundImageFile, "/tmp/back.png");
    EXPECT_EQ(TakeCodes(), std::vector<int>{16});

    // The value it already has: nothing posted, the views redraw all the same.
    Row(SketcherPage::RowRadius).SetValue(GetSketcherSettings().radius);
    EXPECT_EQ(m_pane->OnPropertyChanged({SketcherPage::RowRadius, "", &Row(SketcherPage::RowRadius)}), 4);
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(SketcherSettingsPage, ShowsItsRows)
{
    // The number after # is the row's data id, which the other tests use to find rows. Renumbering
    // a row therefore breaks them as well as this text.
    EXPECT_EQ(Grid().Dump(), R"dump(header "Draft options" =  #0
group "Basic settings of draft drawing" =  #0
  number "Radius" = 5 mm #371
  number "Search radius" = 30 mm #373
group "Grid settings" =  #0
  check "Show/hide grid" = 1 #375 [ ]
  number "Grid size" = 0 mm #377
group "Representation of the dimensions" =  #0
  number "Dimension direction" = 0 mm #379
  radiogroup "Dimension unit" = Pixel #101
    radio "" = true #384 [Pixel]
    radio "" = false #385 [mm]
  number "Dimension zero point X" = 100 mm #388
group "Show test items" =  #0
group "Show draft and design elements" =  #0
  check "Show dimensions" = 1 #389 [ ]
  check "Show point marker" = 1 #390 [ ]
  check "Show circular arcs" = 1 #391 [ ]
  check "Show lines" = 1 #392 [ ]
  check "Show finished part contour" = 1 #393 [ ]
  check "Show dimensional chains" = 1 #394 [ ]
  check "Show radius dimensions" = 1 #395 [ ]
  check "Show diameter dimensions" = 1 #396 [ ]
  check "Show polygon points" = 1 #397 [ ]
  check "Show circles" = 1 #398 [ ]
  check "Show both sides" = 1 #399 [ ]
  check "Show center lines" = 1 #400 [ ]
  check "Show background image" = 1 #401 [ ]
  file "File for background image" = Search file ... #402
)dump");
}

// Answers every open prompt with one path (empty: cancelled) and keeps the request.
class CPathPrompt : public IFilePrompt {
  public:
    // Installs itself for its own lifetime and remembers the prompt it replaced. Objects of this
    // kind must be destroyed in reverse order of creation, or the wrong prompt is put back.
    explicit CPathPrompt(std::string answer) : m_answer(std::move(answer)), m_previous(GetFilePrompt())
    {
        SetFilePrompt(this);
    }
    ~CPathPrompt() override { SetFilePrompt(m_previous); }
    bool PromptFileName(const SFilePromptRequest& r, SFilePromptResult& result) override
    {
        // Kept before the answer is decided, so a test can inspect the request of a cancelled
        // prompt too.
        request = r;
        if (m_answer.empty())
            return false;
        result.paths = {m_answer};
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }
    SFilePromptRequest request;

  private:
    std::string m_answer;
    IFilePrompt* m_previous;
};

TEST_F(SketcherSettingsPage, TheBackgroundFileIsChosenThroughTheFilePrompt)
{
    // Starts from no file, so the name checked at the end can only come from the second prompt.
    GetSketcherSettings().backgroundImageFile.clear();
    {
        // The inner block ends this prompt's life before the next one is installed.
        CPathPrompt cancelled("");
        Grid().Click(Row(SketcherPage::RowBackgroundFile));
        EXPECT_TRUE(m_hints.empty());
        EXPECT_NE(cancelled.request.filter.find("*.png"), std::string::npos);
    }
    {
        // A name without an extension is taken as a PNG picture.
        CPathPrompt chosen("/tmp/sketch background");
        Grid().Click(Row(SketcherPage::RowBackgroundFile));
    }
    EXPECT_EQ(GetSketcherSettings().backgroundImageFile, "/tmp/sketch background.png");
    EXPECT_EQ(RowValueAsText(Row(SketcherPage::RowBackgroundFile).Value()), "/tmp/sketch background.png");
    // The hints are not cleared between the two clicks, so a single 4 also shows that the
    // cancelled prompt added none.
    EXPECT_EQ(m_hints, std::vector<int>{4});
    EXPECT_EQ(TakeCodes(), std::vector<int>{16});
}

} // namespace
