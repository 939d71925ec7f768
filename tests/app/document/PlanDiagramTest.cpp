// The mass-distribution diagram of a plan made from a real part the way a
// user makes it (import, derive, target, finished part, plan, the worker's
// products): every text it writes stands clear of every other, its x range
// fits the curves, and its legend names every curve drawn, the billet too.
#include "DocTestSupport.h"

#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"
#include "Lumo_Techno/massdis/diagram/SMassDisPaintContext.h"
#include "platform/gfx2d/CGraphics2D.h"
#include "platform/gfx2d/CImage2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace doctest;

namespace {

struct SDrawnText {
    std::string text;
    SRectF box;
};

bool Overlap(const SRectF& a, const SRectF& b)
{
    // A shared edge pixel is no overlap.
    constexpr float kTouch = 0.5f;
    return a.x + a.w > b.x + kTouch && b.x + b.w > a.x + kTouch && a.y + a.h > b.y + kTouch &&
           b.y + b.h > a.y + kTouch;
}

// The area curve of a crankshaft of 590 mm: journals and pins of about 60 mm
// between webs twice their section, with fillets; many points, as a
// derived curve has.
CMasListItem CrankshaftCurve(CMassenverteilung& owner)
{
    CMasListItemInfo header;
    header.type = MCT_PLAIN;
    header.name = "Crankshaft";
    CMasListItem curve(&owner, header);
    auto points = curve.GetPointsUpdate();
    for (int i = 0; i <= 236; ++i) {
        const double x = 2.5 * i;
        const double phase = std::fmod(x, 73.75) / 73.75; // eight webs
        const double web = 0.5 - 0.5 * std::cos(2.0 * M_PI * phase);
        points->Add(CPoint2D(x, 2800.0 + 3400.0 * web * web));
    }
    return curve;
}

// A project with a plan whose products the worker built with the program's
// own services (their meshes left out), on the test's clock.
class PlanDiagram : public ::testing::Test {
protected:
    void SetUp() override
    {
        MarkUIThread();
        CEventManager::GetInstance().DispatchPendingEvents();
        m_manager.AddTemplate(std::make_unique<CDocTemplate>("kpf", "Kestrova", "Project", [this] {
            auto doc = std::make_unique<CKestrovaDoc>();
            SPlanRebuildServices services = SPlanRebuildServices::Default();
            services.buildMeshes = [](CGroupArray&) {};
            doc->SetWorkerSetup(m_clock, services);
            return doc;
        }));
        m_manager.InstallHooks();
    }
    void TearDown() override
    {
        m_manager.CloseAllDocuments();
        m_manager.RemoveHooks();
        CEventManager::GetInstance().DispatchPendingEvents();
    }

    CKestrovaDoc* PlannedProject()
    {
        auto* doc = dynamic_cast<CKestrovaDoc*>(m_manager.NewDocument());
        if (!doc)
            return nullptr;
        int id = 0;
        {
            CCPOwnerGuard lock(doc);
            CMassenverteilung& md = *doc->GetMassDistribution();
            id = md.GetCurve(md.AppendCurve(CrankshaftCurve(md))).GetId();
        }
        // Create Finished Product designs the plan.
        if (!doc->MakeTargetCurve(id) || !doc->OnCreateFinishedProduct())
            return nullptr;
        m_now += 2 * CCPUpdateThread::kQuietTimeMs;
        m_clock.AdvanceTo(m_now);
        if (!m_clock.WaitForSleeperUntil(m_now + CCPUpdateThread::kPollMs))
            return nullptr;
        return doc;
    }

    FakeWorkerClock m_clock;
    int32_t m_now = 0;
    CDocManagerCore m_manager;
};

} // namespace

TEST_F(PlanDiagram, ARealPartsPlanShowsEveryTextClearOfTheOthersOverCurvesThatFillTheRange)
{
    CKestrovaDoc* doc = PlannedProject();
    ASSERT_NE(doc, nullptr);
    {
        CCPOwnerGuard lock(doc);
        ASSERT_GT(doc->GetMassDistribution()->GetPosLaengen().size(), 40u) << "a plan of many stations";
    }

    for (const auto& [width, height] : {std::pair{1600, 1000}, std::pair{900, 600}}) {
        CImage2D image(width, height);
        CGraphics2D g(image);
        std::vector<SDrawnText> texts;
        g.SetTextObserver([&](std::string_view text, const SRectF& box) { texts.push_back({std::string(text), box}); });
        CMassDisDiagram diagram(static_cast<uint32_t>(doc->GetDocumentId()));
        SMassDisPaintContext context;
        context.graphics = &g;
        context.pageWidth = width;
        context.pageHeight = height;
        diagram.Draw(context);
        if (const char* keep = std::getenv("KESTROVA_KEEP_DIAGRAM_PNG"))
            image.SavePng(std::string(keep) + "_" + std::to_string(width) + ".png");

        ASSERT_GT(texts.size(), 10u);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(Overlap(texts[i].box, texts[j].box))
                    << width << " px: \"" << texts[i].text << "\" and \"" << texts[j].text << "\" at "
                    << texts[i].box.x << "," << texts[i].box.y << " and " << texts[j].box.x << "," << texts[j].box.y;

        // The range holds the curves and not much more: the longest curve
        // reaches past nine tenths of the x axis.
        const SMassDisExtent extent = diagram.GetCurvesExtent();
        const SMassDisRange range = diagram.GetRange();
        EXPECT_LE(range.xFrom, extent.xmin + 1e-9);
        EXPECT_GE(range.xTo, extent.xmax - 1e-9);
        EXPECT_GT(extent.xmax - range.xFrom, 0.9 * (range.xTo - range.xFrom)) << "x axis to " << range.xTo;

        // Every curve drawn with a header stands in the legend.
        CCPOwnerGuard lock(doc);
        for (const CMasListItem& curve : doc->GetMassDistribution()->GetCurves()) {
            const CMasListItemInfo& h = curve.GetHeader();
            if (!h.showcurve || curve.GetRawPoints().GetSize() < 2)
                continue;
            const bool listed = std::any_of(texts.begin(), texts.end(), [&](const SDrawnText& t) {
                return t.text.rfind(curve.GetCaption().substr(0, 3), 0) == 0 && t.box.y < diagram.GetPlotRect().top;
            });
            EXPECT_TRUE(listed) << "legend lacks " << curve.GetCaption() << " (showheader " << h.showheader << ")";
        }
    }
}

// The diagram says "cold" by default: the plan's curves (built from the
// products' warm bodies) must then show the cold part, whose volume is the
// target's, and the warm display mode the same part grown by the finished
// product's thermal factor.
TEST_F(PlanDiagram, ThePlansCurvesShowTheColdPartInTheColdModeAndTheWarmPartInTheWarmMode)
{
    struct SColdWarmScope {
        uint8_t saved = GetGlobalSettings().coldWarm;
        ~SColdWarmScope() { GetGlobalSettings().coldWarm = saved; }
    } restore;
    GetGlobalSettings().coldWarm = 1;
    CKestrovaDoc* doc = PlannedProject();
    ASSERT_NE(doc, nullptr);

    CCPOwnerGuard lock(doc);
    const double t = doc->GetPlan()->ThermalFactor(-1);
    ASSERT_GT(t, 1.001) << "a plan whose parts grow when warm";
    CMassenverteilung& md = *doc->GetMassDistribution();
    const auto volumeOf = [&md](int type) {
        for (CMasListItem& curve : md.GetCurves())
            if (curve.GetType() == type) {
                curve.InvalidateComputed();
                curve.UpdatePoints(true);
                return curve.GetHeader().volume;
            }
        return 0.0;
    };
    const double target = volumeOf(MCT_TARGET);
    const double coldFinished = volumeOf(MCT_FINISHED);
    const double coldBillet = volumeOf(MCT_BILLET);
    ASSERT_GT(target, 0.0);
    EXPECT_NEAR(coldFinished, target, 0.02 * target) << "the cold finished part holds the target's volume";
    EXPECT_NEAR(coldBillet, coldFinished, 0.01 * coldFinished);

    GetGlobalSettings().coldWarm = 0;
    const double warmFinished = volumeOf(MCT_FINISHED);
    EXPECT_NEAR(warmFinished / coldFinished, t * t * t, 1e-6);
}
