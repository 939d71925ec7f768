// The tool page in a real project window: the selected pass's roll
// segments show in 3D as the user sees them.

#include "tests/support/WxTestApp.h"

#include "app/document/CCADDocEx.h"
#include "app/ui/CCADViewWindow.h"
#include "app/ui/CViewPage.h"
#include "app/view/CCADViewEx.h"

#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzenabmessung.h"
#include "Lumo_Techno/passdesign/CWorkerClock.h"
#include "platform/gfx2d/CImage2D.h"
#include "render/CGLRenderContext.h"
#include "tests/Lumo_Techno/passdesign/PlanTestUtil.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <chrono>
#include <thread>

using namespace wxtest;

namespace {

// A worker clock that never moves: the recompute worker waits until the
// document stops it.
class CStillClock : public CWorkerClock {
public:
    int32_t NowMs() const override { return 0; }
    bool SleepFor(int32_t, std::stop_token stop) override
    {
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    }
};

TEST(ToolPageWindow, TheSelectedPasssRollSegmentsShowInTheWindow)
{
    static CStillClock clock;
    CCADDocEx doc;
    doc.SetWorkerSetup(clock, SPlanRebuildServices{});
    ASSERT_TRUE(doc.Initialize());
    {
        // Passes of several positions with the plan's own tools: grooves.
        CPlanLockGuard lock(doc);
        CKaliberplan* plan = doc.GetPlan();
        ASSERT_NE(plan, nullptr);
        plantest::BuildPlanFromCurve(*plan, plantest::TargetCurve(6), 4, 0.01, false);
        plan->toolDimensions = std::make_unique<CWalzenabmessung>();
        plan->LinkOwners();
        plan->BuildProductsExact();
        ASSERT_TRUE(plan->Build3DProducts());
        plan->SelectPosition(2, 1);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tool page");
    auto* page = new CViewPage(frame);
    page->ShowDocument(&doc);
    frame->SetClientSize(frame->FromDIP(wxSize(480, 360)));
    frame->Show();
    CCADViewWindow* window = page->GetViewWindow();
    ASSERT_NE(window, nullptr);
    CCADViewEx& view = window->View();
    ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > 0; }));
    if (view.GetShow2D())
        view.OnCommand(20450);
    ASSERT_TRUE(view.OnCommand(20356));
    view.OnCommand(20709); // a view from the side
    const int frames = view.GetFrameCount();
    ASSERT_TRUE(PumpUntil([&] { return view.GetFrameCount() > frames; }));
    Pump();

    CGLRenderContext* rc = view.RenderContext();
    ASSERT_TRUE(rc && rc->Binder().MakeCurrent());
    const std::vector<uint8_t> bgra = view.ReadFramePixels();
    CImage2D shot(rc->Width(), rc->Height());
    int segment = 0;
    for (int y = 0; y < rc->Height(); ++y)
        for (int x = 0; x < rc->Width(); ++x) {
            const uint8_t* p = &bgra[(size_t(y) * rc->Width() + x) * 4];
            shot.SetPixel(x, y, MakeARGB(0xFF, p[2], p[1], p[0]));
            // Tool grey: the channels close together, unlike the blue background.
            segment += std::abs(p[0] - p[1]) < 12 && std::abs(p[1] - p[2]) < 12 && p[1] > 60;
        }
    if (std::getenv("KESTROVA_VIEW_SHOTS"))
        shot.SavePng(std::string(std::getenv("KESTROVA_VIEW_SHOTS")) + "/tool_page_window.png");
    EXPECT_GT(segment, rc->Width() * rc->Height() / 20) << "the roll segment covers part of the window";

    page->ShowDocument(nullptr);
    frame->Close(true);
    Pump();
}

} // namespace
