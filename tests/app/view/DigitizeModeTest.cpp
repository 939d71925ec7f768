// The sketch page of the CAD view: its commands, the sketch tools driven by
// the mouse, the dialogs' messages, and the page painted over a stored
// background picture.
#include "support/HeadlessView.h"

#include "app/document/ISketcherHost.h"
#include "app/document/SRoundedProfile.h"
#include "app/view/ISketchDialogs.h"

#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/passdesign/CWorkerClock.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace viewtest;

namespace {

const std::filesystem::path kPicture = std::filesystem::path(KESTROVA_FIXTURES) / "app/sketch/background.png";
const std::filesystem::path kGolden = std::filesystem::path(KESTROVA_FIXTURES) / "app/view/digitize_page.png";

// A clock that never moves: the document's recompute worker sleeps until it
// is stopped.
class CFrozenClock : public CWorkerClock {
public:
    int32_t NowMs() const override { return 0; }
    bool SleepFor(int32_t, std::stop_token stop) override
    {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    }
};

// The test's one document and view as the program's open documents.
class COneDocumentHost : public CLookupHost {
public:
    std::vector<CLookupDocument*> GetAllDocuments() override { return {document}; }
    CLookupView* GetActiveCADView() override { return view; }
    CLookupDocument* document = nullptr;
    CLookupView* view = nullptr;
};

class CRecordingDialogs : public ISketchDialogs {
public:
    bool ShowScaleDialog(int direction, int x, int y) override
    {
        scale.push_back({direction, x, y});
        return true;
    }
    bool ShowDimensionDialog(const SDimensionDialogRequest& request) override
    {
        dimensions.push_back(request);
        return true;
    }
    std::vector<std::array<int, 3>> scale;
    std::vector<SDimensionDialogRequest> dimensions;
};

class DigitizeFixture : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The document gets its sketch record (and a worker that never runs).
        doc->SetWorkerSetup(clock, SPlanRebuildServices{});
        ASSERT_TRUE(doc->Initialize());
        ASSERT_NE(doc->GetSketcher(), nullptr);
        lookup.document = doc.get();
        lookup.view = view.get();
        SetLookupHost(&lookup);
        SketcherSettings& s = GetSketcherSettings();
        s.showGrid = true;
        s.showBackgroundImage = true;
        s.backgroundImageFile.clear();
        view->SetSketchDialogs(&dialogs);
        ASSERT_TRUE(view->OnCommand(20353));
        if (!view->GetShow2D()) {
            ASSERT_TRUE(view->OnCommand(20450));
        }
        ASSERT_TRUE(view->GetShow2D());
        ASSERT_TRUE(Frame());
    }
    void TearDown() override
    {
        GetSketcherSettings().backgroundImageFile.clear();
        SetLookupHost(nullptr);
        ViewFixture::TearDown();
    }
    SRoundedProfile& Sketch() { return *doc->GetSketcher(); }
    // Client pixel of a sketch point through the view's 2D mapping.
    SViewPoint ClientOf(double x, double y) const
    {
        const CVertex o = view->GetOffset2D();
        const double s = view->GetScale2D();
        return {int(std::lround(o.x + s * x)), int(std::lround(o.y - s * y))};
    }
    // The pixel nearest to `p` (at most 6 pixels away) where the last frame
    // drew the named marker; `p` itself when there is none.
    SViewPoint MarkerPixelNear(SViewPoint p, const std::string& name) const
    {
        SViewPoint best = p;
        int bestDistance = 1000;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const CGeo* e = CGeo::FindByUIDGlobal(view->RenderContext()->ReadPickAt(p.x + dx, p.y + dy));
                if (e && e->GetName() == name && dx * dx + dy * dy < bestDistance) {
                    bestDistance = dx * dx + dy * dy;
                    best = {p.x + dx, p.y + dy};
                }
            }
        return best;
    }
    void SketchClick(double x, double y)
    {
        const SViewPoint p = ClientOf(x, y);
        view->OnLButtonDown(MK_LEFT, p);
        view->OnLButtonUp(0, p);
    }

    static inline CFrozenClock clock;
    COneDocumentHost lookup;
    CRecordingDialogs dialogs;
};

TEST_F(DigitizeFixture, SketchCommandsAreEnabledOnlyOnTheSketchPage)
{
    EXPECT_TRUE(view->OnUpdateCommand(2434).enabled);
    EXPECT_TRUE(view->OnUpdateCommand(2458).enabled);
    EXPECT_FALSE(view->OnUpdateCommand(2458).checked);
    for (int page : {20350, 20354, 20358}) {
        view->OnCommand(page);
        EXPECT_FALSE(view->OnUpdateCommand(2437).enabled) << page;
    }
}

TEST_F(DigitizeFixture, PictureToolsSwitchTheGridOffAndThePictureOn)
{
    struct {
        int command;
        int tool;
    } cases[] = {{2455, 19}, {2456, 21}, {2457, 22}};
    SketcherSettings& s = GetSketcherSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        s.showGrid = true;
        s.showBackgroundImage = false;
        view->OnCommand(c.command);
        EXPECT_EQ(view->GetActiveTool(), c.tool);
        EXPECT_FALSE(s.showGrid);
        EXPECT_TRUE(s.showBackgroundImage);
    }
    view->OnCommand(2442);
    EXPECT_TRUE(s.showGrid) << "the grid command alone brings the grid back";
    view->OnCommand(2438);
    EXPECT_EQ(view->GetActiveTool(), 0);
}

TEST_F(DigitizeFixture, FiveClicksDrawAContourAndAMarkerPressDragsItsCorner)
{
    view->OnCommand(2437);
    ASSERT_EQ(view->GetActiveTool(), 8);
    struct {
        double x, y;
        int corners;
    } clicks[] = {{0, 20, 0}, {20, 20, 2}, {40, 10, 3}, {60, 10, 4}, {80, 20, 5}};
    for (const auto& c : clicks) {
        SketchClick(c.x, c.y);
        EXPECT_EQ(Sketch().outline.GetCornerCount(), c.corners) << c.x;
    }
    // Clicked points land on the sketch within a pixel.
    const QPoint& third = Sketch().outline.GetCorners()[2];
    EXPECT_NEAR(third.x, 40, 1.0 / view->GetScale2D());
    EXPECT_NEAR(third.y, 10, 1.0 / view->GetScale2D());
    view->OnRButtonDown(MK_RIGHT, ClientOf(90, 20));
    view->OnRButtonUp(0, ClientOf(90, 20));
    EXPECT_EQ(view->GetActiveTool(), 0);
    EXPECT_EQ(Sketch().drawingState, -1);
    EXPECT_EQ(Sketch().outline.GetCornerCount(), 5) << "the right press ends the contour, keeping it";

    // The paint builds the markers; a press on the third corner's marker
    // selects it for dragging.
    view->OnCommand(20500); // plain navigation again
    ASSERT_TRUE(Frame());
    ASSERT_NE(Sketch().markers, nullptr);
    // The marker's pixels near the corner (the marker square sits beside
    // the rounded corner, a pixel or two off at this scale).
    const SViewPoint corner = MarkerPixelNear(ClientOf(third.x, third.y), "Marker_Top_2");
    view->OnLButtonDown(MK_LEFT, corner);
    EXPECT_EQ(view->GetActiveTool(), 11);
    EXPECT_EQ(Sketch().selectedId, third.pointId);
    view->OnMouseMove(MK_LEFT, corner); // the first move only notes the cursor
    const SViewPoint lower = ClientOf(third.x, third.y - 5);
    view->OnMouseMove(MK_LEFT, lower);
    EXPECT_NEAR(Sketch().outline.GetCorners()[2].y, 5, 2.0 / view->GetScale2D());
    view->OnLButtonUp(0, lower);
    EXPECT_EQ(view->GetActiveTool(), 0);
}

TEST_F(DigitizeFixture, DimensionMessagesChangeTheSketch)
{
    ASSERT_NE(Sketch().drawing, nullptr) << "the paint built the drawing";
    const QPoint& waist = Sketch().outline.GetCorners()[2];
    const int before = host.invalidations;
    EXPECT_EQ(view->OnSketcherMessage(0x8009, waist.attachIds[2], 50.0), 0);
    EXPECT_EQ(Sketch().outline.GetCorners()[2].y, 25.0);
    EXPECT_GT(host.invalidations, before);
    // Unknown ids change nothing.
    EXPECT_EQ(view->OnSketcherMessage(0x8009, 0, 70.0), 0);
    EXPECT_EQ(Sketch().outline.GetCorners()[2].y, 25.0);
}

TEST_F(DigitizeFixture, MeasuringAndCalibratingThePicture)
{
    ASSERT_TRUE(view->LoadSketchBackground(kPicture.string()));
    CSketchBackground& b = view->SketchBackground();
    b.scaleX = b.scaleY = 50; // 200 x 100 pixels
    ASSERT_TRUE(Frame());
    const SRectF r = b.GetImageRect();
    const CVertex origin = view->GetOffset2D();

    // Measuring: a click 50 pixels right of the origin measures 1 picture unit.
    view->OnCommand(2456);
    view->OnLButtonDown(MK_LEFT, {int(origin.x) + 50, int(r.y) + 10});
    view->OnLButtonUp(0, {int(origin.x) + 50, int(r.y) + 10});
    EXPECT_NEAR(b.measuredX, (std::floor(origin.x) + 50 - origin.x) / 50, 1e-9);
    // The right press asks for the scale dialog, the tool stays.
    view->OnRButtonDown(MK_RIGHT, {30, 40});
    ASSERT_EQ(dialogs.scale.size(), 1u);
    EXPECT_EQ(dialogs.scale[0], (std::array<int, 3>{1, 30, 40}));
    EXPECT_EQ(view->GetActiveTool(), 21);

    // The first calibration scales both axes; an entered length of nothing is ignored.
    b.measuredX = 2;
    view->OnSketcherMessage(0x8006, 1, 0.0);
    EXPECT_EQ(b.scaleX, 50);
    view->OnSketcherMessage(0x8006, 1, 4.0);
    EXPECT_EQ(b.scaleX, 100);
    EXPECT_EQ(b.scaleY, 100);
    view->OnSketcherMessage(0x8008, 0, 0.0);
    EXPECT_EQ(view->GetActiveTool(), 0);

    // Moving the origin: the picture stays on screen, the sketch origin moves.
    ASSERT_TRUE(Frame());
    const SRectF placed = b.GetImageRect();
    view->OnCommand(2455);
    const SViewPoint inside{int(placed.x) + 30, int(placed.y) + 20};
    view->OnLButtonDown(MK_LEFT, inside);
    view->OnLButtonUp(0, inside);
    EXPECT_EQ(view->GetOffset2D().x, inside.x);
    ASSERT_TRUE(Frame());
    EXPECT_FLOAT_EQ(b.GetImageRect().x, placed.x);
    // A click outside the picture changes nothing.
    view->OnLButtonDown(MK_LEFT, {2, 2});
    view->OnLButtonUp(0, {2, 2});
    EXPECT_EQ(view->GetOffset2D().x, inside.x);
    view->OnSketcherMessage(0x8007, 0, 0.0);
    EXPECT_EQ(b.offsetX, 0.0);
    EXPECT_EQ(view->GetActiveTool(), 0);
}

TEST_F(DigitizeFixture, AnUnreadablePictureIsRefusedAndTheOldOneKept)
{
    ASSERT_TRUE(view->LoadSketchBackground(kPicture.string()));
    const std::filesystem::path broken = std::filesystem::path(KESTROVA_FIXTURES) / "app/sketch/not-a-picture.png";
    EXPECT_FALSE(view->LoadSketchBackground(broken.string()));
    EXPECT_EQ(view->GetSketchBackground().imagePath, kPicture);
    EXPECT_EQ(GetSketcherSettings().backgroundImageFile, kPicture.string());
}

TEST_F(DigitizeFixture, WithoutTheGridOnlyTheTwoAxesShowShortOfTheEdges)
{
    GetSketcherSettings().showGrid = false;
    view->OnCommand(2434); // an empty sketch: nothing but the axes
    ASSERT_TRUE(Frame());
    const CVertex o = view->GetOffset2D();
    const int ox = int(std::lround(o.x)), oy = int(std::lround(o.y));
    auto blue = [&](int x, int y) {
        const auto c = At(x, y);
        return c[2] > 150 && c[0] < 100 && c[1] < 100;
    };
    EXPECT_TRUE(blue(ox, 20));
    EXPECT_TRUE(blue(20, oy));
    EXPECT_FALSE(blue(ox, 2)) << "5 pixels short of the top";
    EXPECT_FALSE(blue(kWidth - 2, oy)) << "5 pixels short of the right edge";
    const auto background = At(ox + 37, oy - 41);
    EXPECT_EQ(At(ox + 13, oy + 29), background) << "no grid lines";
}

// Answers every file prompt with one path.
class COnePathPrompt : public IFilePrompt {
public:
    bool PromptFileName(const SFilePromptRequest& request, SFilePromptResult& result) override
    {
        filter = request.filter;
        result.paths = {path};
        return true;
    }
    bool PromptFolder(const std::string&, std::string&) override { return false; }
    std::string path;
    std::string filter;
};

TEST_F(DigitizeFixture, TheContextMenuChoosesTheBackgroundPicture)
{
    COnePathPrompt prompt;
    prompt.path = kPicture.string();
    SetFilePrompt(&prompt);
    host.menuAnswer = 1;
    // A right press that ends the drawing tool opens no menu.
    view->OnCommand(2437);
    view->OnRButtonDown(MK_RIGHT, {50, 50});
    view->OnRButtonUp(0, {50, 50});
    EXPECT_TRUE(host.menus.empty());
    view->OnRButtonDown(MK_RIGHT, {50, 50});
    view->OnRButtonUp(0, {50, 50});
    SetFilePrompt(nullptr);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0][0].text, "Background picture...");
    for (const char* type : {"*.bmp", "*.png", "*.jpg", "*.gif"})
        EXPECT_NE(prompt.filter.find(type), std::string::npos) << type;
    EXPECT_TRUE(view->GetSketchBackground().HasImage());
    EXPECT_EQ(GetSketcherSettings().backgroundImageFile, kPicture.string());
}

TEST_F(DigitizeFixture, TheFitShowsTheSketchMirroredAboutTheAxisOrTheDefaultAreaWithoutCorners)
{
    // The six default corners: x -100..100, y up to 30, shown -30..30; the
    // width limits the scale, and the sketch sits in the middle.
    view->OnCommand(20503);
    EXPECT_NEAR(view->GetScale2D(), kWidth / 204.0, 1e-9);
    EXPECT_NEAR(view->GetOffset2D().x, kWidth / 2, 1e-9);
    EXPECT_NEAR(view->GetOffset2D().y, kHeight / 2, 1e-9) << "the axis in the middle";
    // Without corners: x 0..100, y -100..100 and the 2-unit border.
    ASSERT_TRUE(Sketch().DeleteCorner(-1));
    view->OnCommand(20503);
    EXPECT_NEAR(view->GetScale2D(), std::min(kWidth / 104.0, kHeight / 204.0), 1e-9);
    EXPECT_NEAR(view->GetOffset2D().x, kWidth / 2 - 50 * view->GetScale2D(), 1e-9);
}

TEST_F(DigitizeFixture, ThePagePaintsLikeTheStoredPicture)
{
    GetSketcherSettings().backgroundImageFile = kPicture.string();
    view->OnCommand(2442); // grid off: the two axes
    view->OnCommand(2442); // and on again
    ASSERT_TRUE(Frame()); // loads the picture named in the settings
    CSketchBackground& b = view->SketchBackground();
    ASSERT_TRUE(b.HasImage());
    b.scaleX = b.scaleY = 25;
    b.measuredX = 1;
    b.measuredY = 0.5;
    ASSERT_TRUE(Frame());

    CImage2D actual(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto c = At(x, y);
            actual.SetPixel(x, y, MakeARGB(0xFF, uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])));
        }
    // Independent of the stored picture: the picture's red left half lies
    // at the origin, the vertical axis is blue.
    const CVertex o = view->GetOffset2D();
    const ARGB picture = actual.GetPixel(int(o.x) + 10, int(o.y) + 40);
    EXPECT_GT(RedOf(picture), 180);
    EXPECT_LT(BlueOf(picture), 80);
    const ARGB axis = actual.GetPixel(int(std::lround(o.x)), 20);
    EXPECT_GT(BlueOf(axis), 150);

    if (std::getenv("UPDATE_GOLDENS")) {
        ASSERT_TRUE(actual.SavePng(kGolden));
        GTEST_SKIP() << "stored " << kGolden;
    }
    CImage2D golden = CImage2D::LoadPng(kGolden);
    ASSERT_TRUE(golden.IsValid()) << kGolden << " (UPDATE_GOLDENS=1 writes it)";
    ASSERT_EQ(golden.GetWidth(), kWidth);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const ARGB p = actual.GetPixel(x, y), q = golden.GetPixel(x, y);
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 3) {
                    ++differing;
                    break;
                }
        }
    if (differing > kWidth * kHeight / 200)
        actual.SavePng(std::filesystem::temp_directory_path() / "digitize_page.actual.png");
    EXPECT_LE(differing, kWidth * kHeight / 200) << "actual picture in " << std::filesystem::temp_directory_path();
}

} // namespace
