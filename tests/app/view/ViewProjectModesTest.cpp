#include "support/ProjectView.h"

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "geometry/core/CGeo.h"
#include "Lumo_Basic/events/UIThreadTasks.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace viewtest;

namespace {

using ProjectView = ProjectViewFixture;


TEST_F(ProjectView, ThePlanModeShowsTheProductBodiesAndPicksThem)
{
    view->OnCommand(20354);
    // Held here, the plan lock keeps the worker from rebuilding the bodies
    // between the frame and the checks.
    CPlanLockGuard lock(*doc);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(view->GetDisplayedGeometry() != nullptr);
    std::vector<UID> inside;
    for (int y = 20; y < kHeight; y += 20)
        for (int x = 20; x < kWidth; x += 20)
            if (const UID uid = view->RenderContext()->ReadPickAt(x, y))
                inside.push_back(uid);
    ASSERT_FALSE(inside.empty()) << "the bodies fill part of the window";
    for (UID uid : inside) {
        const CGeo* body = CGeo::FindByUIDGlobal(uid);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(view->GetDisplayedGeometry()->Contains(body));
    }

    // A click on a body asks for the page of its product.
    std::vector<SSelectionIdent> sent;
    auto reg = CEventManager::GetInstance().AddScopedHandler<CSelectionEvent>(
        [&](CSelectionEvent* e) { sent.push_back(e->m_ident); });
    for (int y = 20; y < kHeight && sent.empty(); y += 20)
        for (int x = 20; x < kWidth && sent.empty(); x += 20)
            if (const CGeo* body = CGeo::FindByUIDGlobal(view->RenderContext()->ReadPickAt(x, y));
                body && body->GetIdentIndex() >= 0) {
                view->OnLButtonDown(MK_LEFT, {x, y});
                view->OnLButtonUp(0, {x, y});
                ASSERT_EQ(sent.size(), 1u);
                const int product = body->GetIdentIndex();
                EXPECT_EQ(sent[0].kind, uint32_t(product == 0 ? SELKIND_FIRST_PRODUCT : SELKIND_PASS_ITEM));
                EXPECT_EQ(sent[0].index1, product);
            }
    EXPECT_EQ(sent.size(), 1u) << "some body carries its product index";
}

TEST_F(ProjectView, TheDiagramModeDrawsThePageAndTheWheelZoomsIt)
{
    ASSERT_TRUE(WaitForPlanCurves());
    view->OnCommand(20351);
    ASSERT_TRUE(Frame());
    ASSERT_NE(view->GetDiagram(), nullptr);
    const std::vector<uint8_t> before = view->ReadFramePixels();
    int dark = 0;
    for (size_t i = 0; i + 3 < before.size(); i += 4)
        dark += before[i] + before[i + 1] + before[i + 2] < 600;
    EXPECT_GT(dark, 200) << "axes, grid and curves on the white page";
    EXPECT_TRUE(view->OnMouseWheel(0, 240, {160, 120}));
    ASSERT_TRUE(Frame());
    EXPECT_NE(view->ReadFramePixels(), before);
    EXPECT_FALSE(view->OnUpdateCommand(20504).enabled) << "no geometry selection in the diagram";
    // Every tool of the drop-down can be chosen, the label eraser too.
    for (int id = 20655; id <= 20660; ++id)
        EXPECT_TRUE(view->OnUpdateCommand(id).enabled) << id;
    view->OnCommand(20660);
    EXPECT_EQ(view->GetActiveTool(), 6) << "Delete labels of this curve";
    view->OnCommand(20657);
    EXPECT_EQ(view->GetActiveTool(), 3);
    EXPECT_EQ(view->CursorId(), 546);
    view->OnRButtonDown(MK_RIGHT, {5, 5});
    EXPECT_EQ(view->GetActiveTool(), 0) << "a right press ends the tool";
}

TEST_F(ProjectView, TheDiagramTipShowsTheCoordinatesUnderTheCursorInsideItsRange)
{
    ASSERT_TRUE(WaitForPlanCurves());
    view->OnCommand(20351);
    ASSERT_TRUE(Frame());
    const CMassDisDiagram* diagram = view->GetDiagram();
    ASSERT_NE(diagram, nullptr);
    const SMassDisRange r = diagram->GetRange();
    const double u = r.xFrom + (r.xTo - r.xFrom) / 3, w = r.yFrom + (r.yTo - r.yFrom) / 3;
    const SViewPoint inside{int(std::lround(diagram->GetScaleX() * u + diagram->GetOffsetX())),
                            int(std::lround(diagram->GetScaleY() * w + diagram->GetOffsetY()))};
    const double shownU = (inside.x - diagram->GetOffsetX()) / diagram->GetScaleX();
    const double shownW = (inside.y - diagram->GetOffsetY()) / diagram->GetScaleY();
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.1f, %.0f", shownU, shownW);

    view->OnMouseMove(0, {inside.x + 1, inside.y});
    view->OnMouseMove(0, inside);
    EXPECT_EQ(host.tip, expected);

    // Left of the range the tip goes; panning with the middle button or a
    // diagram tool hides it too.
    const int left = int(std::floor(diagram->GetScaleX() * std::min(r.xFrom, r.xTo) + diagram->GetOffsetX())) - 3;
    view->OnMouseMove(0, {left, inside.y});
    EXPECT_EQ(host.tip, "");
    view->OnMouseMove(0, inside);
    ASSERT_EQ(host.tip, expected);
    view->OnMButtonDown(MK_MIDDLE, inside);
    view->OnMouseMove(MK_MIDDLE, {inside.x + 2, inside.y});
    EXPECT_EQ(host.tip, "");
    view->OnMButtonUp(0, inside);
    view->OnMouseMove(0, inside);
    ASSERT_FALSE(host.tip.empty());
    view->OnCommand(20656);
    view->OnMouseMove(0, {inside.x + 1, inside.y});
    EXPECT_EQ(host.tip, "");
}

TEST_F(ProjectView, TheColdOrWarmStateRecomputesTheDiagramsPlanCurves)
{
    view->OnCommand(20351);
    ASSERT_TRUE(Frame());
    // The worker's first curves are made before the test touches the list.
    ASSERT_TRUE(WaitForPlanCurves());
    CMassenverteilung* massDistribution = doc->GetMassDistribution();
    ASSERT_NE(massDistribution, nullptr);
    // A target curve of the plan, computed as the diagram computes it.
    CMasListItemInfo header;
    header.type = MCT_TARGET;
    header.name = "target";
    CMasListItem target(massDistribution, header);
    *target.GetPointsUpdate() = CPoint2DArray{{0, 10}, {50, 20}, {100, 15}};
    const int planCurve = massDistribution->AppendCurve(target);
    ASSERT_GE(planCurve, 0);
    massDistribution->GetCurve(planCurve).UpdatePoints(true);
    ASSERT_GT(massDistribution->GetCurve(planCurve).GetComputedPoints().GetSize(), 0);

    const int invalidations = host.invalidations;
    CEventManager::GetInstance().PostEvent(new CProjectSettingsChangedEvent(12, doc->GetDocumentId()));
    CEventManager::GetInstance().DispatchPendingEvents();
    EXPECT_EQ(massDistribution->GetCurve(planCurve).GetComputedPoints().GetSize(), 0)
        << "the plan's curve is computed anew for the other state";
    EXPECT_GT(host.invalidations, invalidations);
}

} // namespace

namespace {

TEST_F(ProjectView, TheInformationPageShowsThePlanReportAndScrolls)
{
    // A low window, so that the report is longer than it.
    constexpr int kLow = 60;
    host.height = kLow;
    view->OnCommand(20359);
    ASSERT_TRUE(Frame());
    const std::vector<uint8_t> top = view->ReadFramePixels();
    int dark = 0;
    for (size_t i = 0; i + 3 < top.size(); i += 4)
        dark += top[i] + top[i + 1] + top[i + 2] < 300;
    EXPECT_GT(dark, 100) << "text on the page";
    ASSERT_GT(view->GetInfoHeight(), kLow) << "a report longer than the window";

    const int line = kLow / 10;
    view->OnKeyDown(ViewKey::Down);
    EXPECT_EQ(view->GetInfoScroll(), line);
    view->OnKeyDown(ViewKey::PageDown);
    EXPECT_EQ(view->GetInfoScroll(), std::min(line + kLow, view->GetInfoHeight() - kLow));
    view->OnKeyDown(ViewKey::End);
    EXPECT_EQ(view->GetInfoScroll(), view->GetInfoHeight() - kLow);
    view->OnKeyDown(ViewKey::PageDown);
    EXPECT_EQ(view->GetInfoScroll(), view->GetInfoHeight() - kLow) << "kept within the page";
    {
        // At the end the report's last row stands whole in the window, with
        // white paper below it: nothing is cut off at the bottom edge.
        ASSERT_TRUE(Frame());
        int inkAtBottom = 0;
        for (int y = kLow - 10; y < kLow; ++y)
            for (int x = 0; x < host.width; ++x) {
                const ARGB c = PixelAt(x, y);
                inkAtBottom += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 600;
            }
        EXPECT_EQ(inkAtBottom, 0) << "the bottom 10 pixel rows are paper";
    }
    view->OnMouseWheel(0, 120, {10, 10});
    EXPECT_EQ(view->GetInfoScroll(), view->GetInfoHeight() - kLow - line);
    view->OnKeyDown(ViewKey::Home);
    EXPECT_EQ(view->GetInfoScroll(), 0);
    view->OnKeyDown(ViewKey::PageUp);
    EXPECT_EQ(view->GetInfoScroll(), 0);
    view->OnVScroll(CCADViewEx::SCROLL_THUMB, 17);
    EXPECT_EQ(view->GetInfoScroll(), 17);
    ASSERT_TRUE(Frame());
    EXPECT_NE(view->ReadFramePixels(), top) << "the page moved";
}

} // namespace

namespace {

// The box of the pixels a frame's bodies cover, from the pick target; the
// width and height in pixels, 0 when nothing shows.
std::pair<int, int> ShownExtent(CKestrovaView& view)
{
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    for (int y = 0; y < kHeight; y += 2)
        for (int x = 0; x < kWidth; x += 2)
            if (view.RenderContext()->ReadPickAt(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? std::pair{0, 0} : std::pair{right - left, bottom - top};
}

bool Fills(const std::pair<int, int>& extent)
{
    return extent.first > kWidth / 2 || extent.second > kHeight / 2;
}

// Lets the worker rebuild the plan's bodies and hands its view update over.
bool RebuildBodies(CKestrovaDoc& doc)
{
    {
        CPlanLockGuard lock(doc);
        doc.GetPlan()->changeBits |= 1;
    }
    doc.StampLastChange();
    for (int i = 0; i < 500; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CPlanLockGuard lock(doc);
        if (doc.GetPlan()->changeBits == 0 && doc.GetPlan()->productBodies) {
            DrainUIThreadTasks();
            return true;
        }
    }
    return false;
}

void ZoomFarOut(CKestrovaView& view)
{
    for (int i = 0; i < 12; ++i)
        view.OnMouseWheel(0, -240, {kWidth / 2, kHeight / 2});
}

TEST_F(ProjectView, NewBodiesAreFittedToTheWindowAndZoomAllFitsThemAgain)
{
    view->OnCommand(20354);
    ASSERT_TRUE(RebuildBodies(*doc));
    ZoomFarOut(*view);
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
        ASSERT_FALSE(Fills(ShownExtent(*view)));
    }
    // Bodies built anew (after an edit, or for a project just opened) are
    // shown whole.
    ASSERT_TRUE(RebuildBodies(*doc));
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
        EXPECT_TRUE(Fills(ShownExtent(*view))) << ShownExtent(*view).first << " x " << ShownExtent(*view).second;
    }
    ZoomFarOut(*view);
    view->OnCommand(CMD_ZOOM_ALL);
    CPlanLockGuard lock(*doc);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Fills(ShownExtent(*view))) << ShownExtent(*view).first << " x " << ShownExtent(*view).second;
}

// The products whose bodies the last frame shows (by the pick target).
std::vector<int> ShownProducts(CKestrovaView& view)
{
    std::vector<int> products;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            if (const CGeo* body = CGeo::FindByUIDGlobal(view.RenderContext()->ReadPickAt(x, y)))
                if (std::find(products.begin(), products.end(), body->GetIdentIndex()) == products.end())
                    products.push_back(body->GetIdentIndex());
    return products;
}

// Dark pixels of the last frame: lines and texts of a drawing on white.
int DarkPixels(const std::vector<uint8_t>& bgra)
{
    int n = 0;
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        n += bgra[i] + bgra[i + 1] + bgra[i + 2] < 300;
    return n;
}

// The plan's bodies are closed: from every side their ends and edges show
// the body's colours, never the pink marks of a surface seen from behind.
TEST_F(ProjectView, ThePlansClosedBodiesShowNoBackFaceMarksFromAnySide)
{
    ASSERT_TRUE(RebuildBodies(*doc));
    view->OnCommand(20354);
    for (int viewpoint = 20709; viewpoint <= 20712; ++viewpoint) {
        SCOPED_TRACE(viewpoint);
        ASSERT_TRUE(view->OnCommand(viewpoint));
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
        ASSERT_TRUE(Fills(ShownExtent(*view)));
        int pink = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const ARGB c = PixelAt(x, y);
                pink += RedOf(c) > 230 && BlueOf(c) > 230 && GreenOf(c) > 100 && GreenOf(c) < 160;
            }
        EXPECT_EQ(pink, 0);
    }
}

TEST_F(ProjectView, TheRollerProductsPageShowsOneProductAtATimeAndPlaysThemAll)
{
    ASSERT_TRUE(RebuildBodies(*doc));
    int last = 0;
    {
        CPlanLockGuard lock(*doc);
        last = doc->GetPlan()->lastProduct;
    }
    ASSERT_GE(last, 1);
    view->OnCommand(20357);
    ASSERT_EQ(view->GetViewMode(), VIEWMODE_ROLLERS);
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(ShownProducts(*view), std::vector<int>{0}) << "the billet alone";
        EXPECT_TRUE(Fills(ShownExtent(*view)));
    }
    // The product menu and the slider choose the product; the slider follows.
    EXPECT_TRUE(view->OnCommand(CMD_PRODUCT_FINISHED));
    EXPECT_EQ(view->GetShownProduct(), last);
    EXPECT_EQ(host.slider, CCADViewEx::kProductSliderRange);
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
        EXPECT_EQ(ShownProducts(*view), std::vector<int>{last}) << "the camera went along with the product";
    }
    view->OnProductSlider(0);
    EXPECT_EQ(view->GetShownProduct(), 0);
    EXPECT_FALSE(view->OnUpdateCommand(CMD_PRODUCT_PREVIOUS).enabled);
    EXPECT_TRUE(view->OnUpdateCommand(CMD_PRODUCT_NEXT).enabled);

    // Play steps through every product on the host's timer and stops at the
    // finished product.
    host.ticks.clear();
    EXPECT_TRUE(view->OnCommand(CMD_PRODUCT_PLAY));
    for (int step = 0; step < last && view->IsPlayingProducts(); ++step) {
        ASSERT_FALSE(host.ticks.empty());
        EXPECT_GT(host.ticks.back(), 0.0);
        view->OnTimerTick(0.0);
        EXPECT_EQ(view->GetShownProduct(), step + 1);
    }
    EXPECT_FALSE(view->IsPlayingProducts());
    EXPECT_EQ(host.ticks.back(), 0.0) << "the timer is given back";

    // In 2D the page shows the product's side view, fitted.
    view->OnCommand(CMD_TOGGLE_2D);
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(DarkPixels(pixels), 200) << "a drawing on the white page";
    // The Zoom All of a page that shows a drawing keeps it in the window.
    view->OnCommand(CMD_ZOOM_ALL);
    {
        CPlanLockGuard lock(*doc);
        ASSERT_TRUE(Frame());
    }
    EXPECT_GT(DarkPixels(pixels), 200);
    view->OnCommand(CMD_TOGGLE_2D);
    // Another page ends the play.
    EXPECT_TRUE(view->OnCommand(CMD_PRODUCT_PLAY));
    view->OnCommand(20354);
    EXPECT_FALSE(view->IsPlayingProducts());
    EXPECT_FALSE(view->OnUpdateCommand(CMD_PRODUCT_PLAY).enabled);
}

TEST_F(ProjectView, TheDiagramPageWithoutACurveToShowHasNoDiagram)
{
    {
        CPlanLockGuard lock(*doc);
        CMassenverteilung& md = *doc->GetMassDistribution();
        for (CMasListItem& curve : md.GetCurves()) {
            CMasListItemInfo h = curve.GetHeader();
            h.showcurve = 0;
            curve.SetHeader(h);
        }
    }
    view->OnCommand(20351);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(view->GetDiagram(), nullptr);
    EXPECT_FALSE(view->OnMouseWheel(0, 240, {160, 120})) << "the empty page takes no zoom";
}

} // namespace

// The toggle scales every plan curve by the thermal factor: the diagram's
// range must hold them afterwards as it did before, in both directions.
TEST_F(ProjectView, TheDiagramFitsThePlansCurvesAgainAfterTheColdWarmToggle)
{
    struct SColdWarmScope {
        uint8_t saved = GetGlobalSettings().coldWarm;
        ~SColdWarmScope() { GetGlobalSettings().coldWarm = saved; }
    } restore;
    GetGlobalSettings().coldWarm = 1;
    ASSERT_TRUE(WaitForPlanCurves());
    view->OnCommand(20351);
    ASSERT_TRUE(Frame());
    for (const char* state : {"warm", "cold"}) {
        SCOPED_TRACE(state);
        doc->ToggleColdWarm();
        CEventManager::GetInstance().DispatchPendingEvents();
        ASSERT_TRUE(Frame());
        const CMassDisDiagram* diagram = view->GetDiagram();
        ASSERT_NE(diagram, nullptr);
        const SMassDisExtent extent = diagram->GetCurvesExtent();
        const SMassDisRange range = diagram->GetRange();
        EXPECT_GE(range.yTo, extent.ymax);
        EXPECT_GE(range.xTo, extent.xmax);
        EXPECT_GT(extent.ymax, 0.9 * range.yTo) << "and not much more";
    }
}
