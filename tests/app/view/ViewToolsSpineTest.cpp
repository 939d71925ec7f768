// The tool-segment page, spine-line digitising and what the view asks of the
// frame's panes: on a new project (its default plan) in a headless view.

#include "support/HeadlessView.h"

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"
#include "app/view/IViewPaneHook.h"

#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "geometry/core/CGeo.h"
#include "render/CCoordSymbol.h"
#include "geometry/core/CVertexArray.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace viewtest;

namespace {

// Records what the view asks of the panes.
class CRecordingPaneHook : public IViewPaneHook {
public:
    bool HasPropertiesPage() const override { return pageShown; }
    // Drops pageShown as well as counting, so a second switch of page finds HasPropertiesPage
    // false. A test that expects another clear has to set pageShown again first.
    void ClearPropertiesPage() override
    {
        ++clears;
        pageShown = false;
    }
    // Keeps the idents in call order and always reports success, so a test can check both that a
    // page was asked for and which one.
    bool ShowPropertiesPage(const SSelectionIdent& ident) override
    {
        shown.push_back(ident);
        pageShown = true;
        return true;
    }
    void RefreshToolbarDropDowns(int command) override { dropDowns.push_back(command); }

    // Tests set this directly to stand for a page that is already open; shown then stays empty,
    // because no request went through the hook.
    bool pageShown = false;
    int clears = 0;
    std::vector<SSelectionIdent> shown;
    std::vector<int> dropDowns;
};

// Fixture with a fresh document and view for each test, while the render context is handed on from
// one test to the next. The host and the pane hook stand in for the frame, so what the view asks
// of them can be read back.
class ToolsAndSpine : public ::testing::Test {
protected:
    // The order matters: the template must be registered before NewDocument can use it, and the
    // view needs the document. The pane hook goes in last, so nothing the view does while it is
    // being created is recorded in panes.
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        CCADViewEx::ResetLastCursorPosition();
        manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
        manager.InstallHooks();
        doc = dynamic_cast<CKestrovaDoc*>(manager.NewDocument());
        ASSERT_NE(doc, nullptr);
        view = std::make_unique<CKestrovaView>(host, doc);
        view->OnCreate();
        // Moves the shared context into this view; TearDown puts it back for the next test.
        view->AdoptRenderContext(std::move(ReusedRenderContext()));
        SetViewPaneHook(&panes);
    }
    // Undoes SetUp from the outside in. The hook goes first because it points at a member of this
    // fixture. The context is taken out before the view is destroyed, and the view goes before the
    // document it was built on. The last dispatch empties the event queue, so that no event of
    // this document reaches the next test.
    void TearDown() override
    {
        SetViewPaneHook(nullptr);
        ReusedRenderContext() = view->TakeRenderContext();
        view.reset();
        manager.CloseAllDocuments();
        manager.RemoveHooks();
        CEventManager::GetInstance().DispatchPendingEvents();
    }
    // Draws one frame and returns what OnDraw answers. A surface of one pixel is enough as the
    // target, since the tests read the picture through ReadFramePixels and the pick target, not
    // from this surface.
    bool Frame()
    {
        cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(t);
        bool drawn;
        {
            // The inner block ends the life of g before cr is destroyed, as g draws through it.
            CGraphics2D g(cr, CGraphics2D::ETarget::Window);
            drawn = view->OnDraw(g);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(t);
        return drawn;
    }
    // With KESTROVA_VIEW_SHOTS set, the last frame goes to that folder as a
    // PNG (to look at a page as a user would).
    void SaveShot(const std::string& name)
    {
        const char* folder = std::getenv("KESTROVA_VIEW_SHOTS");
        if (!folder)
            return;
        const std::vector<uint8_t> pixels = view->ReadFramePixels();
        CImage2D image(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel, rows from the top, blue first: pixel (2, 1) starts at byte
                // (kWidth + 2) * 4, with red at + 2. The alpha is set to 0xFF, so the PNG is
                // opaque whatever the frame holds there.
                const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
                image.SetPixel(x, y, MakeARGB(0xFF, pixels[i + 2], pixels[i + 1], pixels[i]));
            }
        image.SavePng(std::filesystem::path(folder) / (name + ".png"));
    }
    // The UIDs the pick target holds on a 10-pixel grid.
    std::set<UID> PickedUids()
    {
        // A set, because one body usually covers many grid points. A pick value of 0 means nothing
        // was hit and is left out; a body narrower than the grid step can be missed.
        std::set<UID> uids;
        for (int y = 5; y < kHeight; y += 10)
            for (int x = 5; x < kWidth; x += 10)
                if (const UID uid = view->RenderContext()->ReadPickAt(x, y))
                    uids.insert(uid);
        return uids;
    }

    // Roll grooves need passes of three positions or more and the plan's
    // own tool dimensions (a new project's plan has neither): a generated
    // plan of four products with tools; the 3D presentation.
    void GiveThePlanTools()
    {
        {
            // Held while the plan is replaced, so the worker never meets it half built. The block
            // ends before the view gets its command below.
            CPlanLockGuard lock(*doc);
            CKaliberplan* plan = doc->GetPlan();
            ASSERT_NE(plan, nullptr);
            plantest::BuildPlanFromCurve(*plan, plantest::TargetCurve(6), 4, 0.01, false);
            // The owners are linked once the new tool dimensions are in place, and the exact
            // products are made before the 3D bodies that are built from them.
            plan->toolDimensions = std::make_unique<CWalzenabmessung>();
            plan->LinkOwners();
            plan->BuildProductsExact();
            ASSERT_TRUE(plan->Build3DProducts());
        }
        // 20450 toggles between 2D and 3D, so it may be sent only when 2D is on; sent
        // unconditionally it would turn a 3D view to 2D.
        if (view->GetShow2D())
            view->OnCommand(20450);
    }

    CHeadlessViewHost host;
    CDocManagerCore manager;
    // Not owned: the manager made it and closes it in TearDown, after the view is gone.
    CKestrovaDoc* doc = nullptr;
    std::unique_ptr<CKestrovaView> view;
    CRecordingPaneHook panes;
};

TEST_F(ToolsAndSpine, TheToolPageShowsTheSelectedPasssRollSegmentsAndPicksThem)
{
    GiveThePlanTools();
    // Pretends a properties page is open, since the view clears only a page that is shown.
    panes.pageShown = true;
    ASSERT_TRUE(view->OnCommand(20356));
    EXPECT_EQ(view->GetViewMode(), VIEWMODE_TOOLS);
    EXPECT_EQ(panes.clears, 1) << "the page of the plan mode goes with the switch";
    EXPECT_EQ(panes.dropDowns, (std::vector<int>{33184, 33185})) << "the tool page's drop-downs, before it shows";
    EXPECT_EQ(host.pageBar, 21030);

    // The plan lock keeps the worker from rebuilding the bodies meanwhile.
    CPlanLockGuard lock(*doc);
    ASSERT_TRUE(Frame());
    CGeo* segments = view->GetDisplayedGeometry();
    ASSERT_NE(segments, nullptr);
    ASSERT_GT(static_cast<CGroupArray*>(segments)->GetSize(), 0) << "the pass's groove halves";
    const std::set<UID> picked = PickedUids();
    ASSERT_FALSE(picked.empty()) << "the roll segments fill part of the window";
    for (UID uid : picked) {
        const CGeo* entity = CGeo::FindByUIDGlobal(uid);
        ASSERT_NE(entity, nullptr);
        // The coordinate symbol is drawn into the pick target too, so a hit on it is as valid as
        // one on a segment.
        EXPECT_TRUE(segments->Contains(entity) || CCoordSymbol::Get()->Contains(entity)) << uid;
    }
    // The picture differs from the bare background: tool grey shows.
    const std::vector<uint8_t> pixels = view->ReadFramePixels();
    // Counts pixels whose neighbouring channels differ by less than 12 and whose blue is above 60.
    // For example (130, 128, 125) counts, with differences of 2 and 3, while (200, 120, 60) does
    // not.
    int grey = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        grey += std::abs(pixels[i] - pixels[i + 1]) < 12 && std::abs(pixels[i + 1] - pixels[i + 2]) < 12 &&
                pixels[i] > 60;
    EXPECT_GT(grey, 500);
    SaveShot("tools_3d");
    // A second frame keeps the segments built before (no rebuild per frame).
    ASSERT_TRUE(Frame());
    // Compares the pointers, not the contents: a rebuild would have to show up as another object.
    EXPECT_EQ(view->GetDisplayedGeometry(), segments);

    // Another selected pass: its segments replace the others, and its
    // groove section is drawn marked on top.
    ASSERT_TRUE(doc->GetPlan()->SelectPosition(2, 1));
    view->OnCommand(20709); // a view from the side, fitted
    ASSERT_TRUE(Frame());
    CGeo* second = view->GetDisplayedGeometry();
    ASSERT_NE(second, nullptr);
    // The 2 is the first argument of SelectPosition above, so a segment left over from the pass
    // shown before would fail here.
    for (const CGeo* member : static_cast<CGroupArray*>(second)->GetMembers())
        EXPECT_EQ(member->GetIdentIndex(), 2);
    SaveShot("tools_3d_pass2");
}

TEST_F(ToolsAndSpine, TheToolPagesMenuListsTheViewSetupsAndChoosesOne)
{
    CConfigStorage<kest::SViewSetup>& setups = GetViewSetups();
    // GetViewSetups hands out a reference to shared storage, so the test keeps a copy and writes
    // it back at its end.
    const CConfigStorage<kest::SViewSetup> saved = setups;
    InitDefaultViewSetups(setups);
    ASSERT_GE(setups.GetCount(), 2u);
    // Starts from setup 0, so that choosing setup 1 is a real change of the current index.
    setups.SetCurrent(0);
    GiveThePlanTools();
    ASSERT_TRUE(view->OnCommand(20356));
    // The switch to the tool page has already recorded 33184 and 33185; without this the exact
    // comparison below would see them as well.
    panes.dropDowns.clear();
    // The host's prepared answer to the menu: the first setup command + 1 stands for setups[1].
    // Press and release share one point, so they make a click and not a drag.
    host.menuAnswer = CMD_VIEW_SETUP_FIRST + 1;
    view->OnRButtonDown(MK_RIGHT, {100, 100});
    view->OnRButtonUp(0, {100, 100});
    ASSERT_EQ(host.menus.size(), 1u);
    ASSERT_EQ(host.menus[0].size(), setups.GetCount());
    EXPECT_TRUE(host.menus[0][0].checked);
    EXPECT_EQ(host.menus[0][1].text, setups[1].name);
    EXPECT_EQ(setups.GetCurrentIndex(), 1) << "the chosen setup is current";
    EXPECT_EQ(panes.dropDowns, std::vector<int>{33185});

    // The current setup's name stands at the top right of the 3D page.
    const auto corner = [&] {
        // EXPECT rather than ASSERT, since an ASSERT can't be used in a lambda that returns a
        // value. The strip covers rows 3 to 21 and the right 14 percent of the columns; with a
        // width of 320 it would start at int(275.2) = 275.
        EXPECT_TRUE(Frame());
        const std::vector<uint8_t> pixels = view->ReadFramePixels();
        std::vector<uint8_t> out;
        for (int y = 3; y < 22; ++y)
            for (int x = int(0.86 * kWidth); x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    out.push_back(pixels[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(c)]);
        return out;
    };
    // Keeps the bodies the same for both frames, so the name is what makes the corners differ.
    CPlanLockGuard lock(*doc);
    const std::vector<uint8_t> named = corner();
    const std::string name = setups[1].name;
    setups[1].name.clear();
    EXPECT_NE(corner(), named) << "no text without a name";
    setups[1].name = name;
    setups = saved;
}

TEST_F(ToolsAndSpine, TheToolPagesTwoDimensionalDrawingsFitAndFollowTheToolView)
{
    GiveThePlanTools();
    ASSERT_TRUE(view->OnCommand(20356));
    ASSERT_TRUE(view->OnCommand(20450)); // the 2D presentation
    ASSERT_TRUE(view->GetShow2D());
    // Each tool view command with the template kind it must lead to.
    struct {
        int command, kind;
    } views[] = {{33178, 8}, {33179, 9}, {33182, 14}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.command);
        ASSERT_TRUE(view->OnCommand(v.command));
        EXPECT_EQ(CCADViewEx::TemplateKindForView(VIEWMODE_TOOLS, view->GetDrawing2DFlags(), view->GetPlanView2D(),
                                                  view->GetToolView2D()),
                  v.kind);
        ASSERT_TRUE(Frame());
        SaveShot("tools_2d_" + std::to_string(v.command));
        // The drawing on its white page: dark lines somewhere.
        const std::vector<uint8_t> pixels = view->ReadFramePixels();
        // White needs each channel above 245; dark needs a channel sum below 450, so (120, 140,
        // 180) with 440 counts and (150, 150, 150) does not. Together they tell a drawing on paper
        // from an empty page or a 3D picture.
        int white = 0, dark = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            white += pixels[i] > 245 && pixels[i + 1] > 245 && pixels[i + 2] > 245;
            dark += pixels[i] + pixels[i + 1] + pixels[i + 2] < 450;
        }
        EXPECT_GT(white, kWidth * kHeight / 3);
        EXPECT_GT(dark, 30);
    }
    // The plan page's 2D presentation draws the pass's cross section the
    // same way.
    ASSERT_TRUE(view->OnCommand(20354));
    // The 2D presentation outlives the switch of mode; no second 20450 is sent, as that would turn
    // it off.
    ASSERT_TRUE(view->GetShow2D());
    ASSERT_TRUE(Frame());
    {
        const std::vector<uint8_t> pixels = view->ReadFramePixels();
        int dark = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            dark += pixels[i] + pixels[i + 1] + pixels[i + 2] < 450;
        EXPECT_GT(dark, 30) << "the cross section on the plan page";
    }
    ASSERT_TRUE(view->OnCommand(20356));
    // The flat tool segment chooses the flat drawing of the same view.
    ASSERT_TRUE(view->OnCommand(33179));
    // The loop ended on 33182, so 33179 is chosen again first. That alone gives kind 9, as in the
    // table; 33183 on top of it gives 11.
    ASSERT_TRUE(view->OnCommand(33183));
    EXPECT_EQ(CCADViewEx::TemplateKindForView(VIEWMODE_TOOLS, view->GetDrawing2DFlags(), view->GetPlanView2D(),
                                              view->GetToolView2D()),
              11);
}

TEST_F(ToolsAndSpine, DigitizingAddsASpinePointPerClickAndTheRightClickShowsTheSpinePage)
{
    ASSERT_TRUE(view->OnCommand(20350));
    ASSERT_TRUE(Frame());
    CMassenverteilung* massDistribution = doc->GetMassDistribution();
    ASSERT_NE(massDistribution, nullptr);
    const int documentId = doc->GetDocumentId();

    view->StartSpineLineDigitizing();
    EXPECT_EQ(view->GetActiveTool(), CCADViewEx::TOOL_SPINE_LINE);
    EXPECT_EQ(view->GetNavState(), 5) << "points are placed with the cross-hair";
    const SViewPoint clicks[] = {{60, 120}, {160, 80}, {260, 120}};
    // The size is checked after each press and release, so a click that added no point, or two,
    // fails at once and not only in the final count.
    for (size_t i = 0; i < std::size(clicks); ++i) {
        view->OnLButtonDown(MK_LEFT, clicks[i]);
        view->OnLButtonUp(0, clicks[i]);
        ASSERT_NE(massDistribution->GetSketchPoints(), nullptr);
        EXPECT_EQ(massDistribution->GetSketchPoints()->size(), i + 1);
    }
    // Clicks left to right go to increasing x on the screen plane.
    const CVertexArray& sketch = *massDistribution->GetSketchPoints();
    EXPECT_LT(sketch[0].x, sketch[1].x);
    EXPECT_LT(sketch[1].x, sketch[2].x);
    // Screen y grows downwards: the second click at y = 80 lies above the first at y = 120 and
    // must get the larger y on the plane.
    EXPECT_GT(sketch[1].y, sketch[0].y) << "higher on the screen, higher y";
    EXPECT_TRUE(host.menus.empty());

    // Turns the three sketch points into the spine points and drops the sketch, so the sketch
    // reference taken above must not be used from here on.
    view->OnRButtonDown(MK_RIGHT, {10, 10});
    view->OnRButtonUp(0, {10, 10});
    EXPECT_TRUE(host.menus.empty()) << "the right click ends the sketch, no menu";
    EXPECT_EQ(view->GetActiveTool(), 0);
    EXPECT_EQ(view->GetNavState(), 1);
    ASSERT_NE(massDistribution->GetSpinePoints(), nullptr);
    EXPECT_EQ(massDistribution->GetSpinePoints()->size(), 3u);
    EXPECT_EQ(massDistribution->GetSketchPoints(), nullptr);
    ASSERT_EQ(panes.shown.size(), 1u);
    EXPECT_EQ(panes.shown[0].kind, 39u);
    EXPECT_EQ(panes.shown[0].documentId, uint32_t(documentId));
    EXPECT_EQ(panes.shown[0].wildcard, 1);
    EXPECT_EQ(panes.shown[0].captionId, 31065u);
}

TEST_F(ToolsAndSpine, ASketchOfOnePointLeavesNoSpinePageAndEmptiesThePane)
{
    ASSERT_TRUE(view->OnCommand(20350));
    ASSERT_TRUE(Frame());
    view->StartSpineLineDigitizing();
    view->OnLButtonDown(MK_LEFT, {100, 100});
    view->OnLButtonUp(0, {100, 100});
    // Set after the left click, so the one clear counted below can only come from the right click.
    panes.pageShown = true;
    view->OnRButtonDown(MK_RIGHT, {10, 10});
    view->OnRButtonUp(0, {10, 10});
    EXPECT_TRUE(panes.shown.empty());
    EXPECT_EQ(panes.clears, 1);
    const CVertexArray* spine = doc->GetMassDistribution()->GetSpinePoints();
    // Accepts no spine array at all as well as one too short to make a line.
    EXPECT_TRUE(spine == nullptr || spine->size() < 2);
}

TEST_F(ToolsAndSpine, OnTheDigitisingPageARightPressEndsSpineDigitisingWithoutPoints)
{
    ASSERT_TRUE(view->OnCommand(20353));
    view->StartSpineLineDigitizing();
    EXPECT_EQ(view->GetNavState(), 5) << "the cross-hair on the digitising page too";
    view->OnRButtonDown(MK_RIGHT, {50, 50});
    view->OnRButtonUp(0, {50, 50});
    EXPECT_EQ(view->GetActiveTool(), 0);
    EXPECT_EQ(view->GetNavState(), 1);
    EXPECT_TRUE(panes.shown.empty());
    // On the plan page no cross-hair: only the tool is set.
    ASSERT_TRUE(view->OnCommand(20354));
    // Asks for the tool and navigation state 5 together; the plan page takes the tool and stays in
    // state 1.
    view->SetInteractionMode(CCADViewEx::TOOL_SPINE_LINE, 5);
    EXPECT_EQ(view->GetNavState(), 1);
    EXPECT_EQ(view->GetActiveTool(), CCADViewEx::TOOL_SPINE_LINE);
}

TEST_F(ToolsAndSpine, DigitizingIsRefusedByAClosedDocumentsView)
{
    ASSERT_TRUE(view->OnCommand(20350));
    // Only the view is told of the closing here; the document itself lives on until TearDown.
    view->OnDocumentClosing();
    view->StartSpineLineDigitizing();
    EXPECT_EQ(view->GetActiveTool(), 0);
}

TEST_F(ToolsAndSpine, ASwitchToTheSameModeKeepsThePageAndAnotherClearsIt)
{
    ASSERT_TRUE(view->OnCommand(20351));
    panes.pageShown = true;
    panes.clears = 0;
    EXPECT_TRUE(view->OnCommand(20351));
    EXPECT_EQ(panes.clears, 0) << "the same mode changes nothing";
    EXPECT_TRUE(view->OnCommand(20350));
    // The clear also reset pageShown in the hook, which is why the next switch must leave the
    // count at 1.
    EXPECT_EQ(panes.clears, 1);
    // Without a page shown nothing is cleared.
    EXPECT_TRUE(view->OnCommand(20359));
    EXPECT_EQ(panes.clears, 1);
}

} // namespace
