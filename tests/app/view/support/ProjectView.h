#pragma once
// A new project (its default plan, curves and sheet) shown in a headless
// product view, found by the diagram and the marks through the installed
// document registry.

#include "HeadlessView.h"

#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/diagram/CMassDisDiagram.h"

#include <chrono>
#include <thread>

namespace viewtest {

class ProjectViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedBinder().IsOK()) << SharedBinder().Error();
        CCADViewEx::ResetLastCursorPosition();
        // Earlier views leave their last page in the settings: every test
        // starts on the plan's 3D page.
        GetGlobalSettings().viewMode = VIEWMODE_PLAN;
        GetGlobalSettings().view2D = false;
        manager.AddTemplate(CKestrovaDoc::CreateDocTemplate());
        manager.InstallHooks();
        doc = dynamic_cast<CKestrovaDoc*>(manager.NewDocument());
        ASSERT_NE(doc, nullptr);
        view = std::make_unique<CKestrovaView>(host, doc);
        view->OnCreate();
        view->AdoptRenderContext(std::move(ReusedRenderContext()));
    }
    void TearDown() override
    {
        DrainUIThreadTasks();
        ReusedRenderContext() = view->TakeRenderContext();
        view.reset();
        manager.CloseAllDocuments();
        manager.RemoveHooks();
        CEventManager::GetInstance().DispatchPendingEvents();
        DrainUIThreadTasks();
    }
    // A screen frame of the host's size; its pixels in `pixels`.
    bool Frame()
    {
        cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(t);
        bool drawn;
        {
            CGraphics2D g(cr, CGraphics2D::ETarget::Window);
            drawn = view->OnDraw(g);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(t);
        if (drawn)
            pixels = view->ReadFramePixels();
        return drawn;
    }
    // Waits until the worker has made the plan's curves, the diagram's content.
    bool WaitForPlanCurves()
    {
        for (int i = 0; i < 500; ++i) {
            DrainUIThreadTasks();
            {
                CPlanLockGuard lock(*doc);
                if (CMassDisDiagram::HasCurvesToShow(*doc->GetMassDistribution()))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The colour of a pixel of the last frame as opaque ARGB.
    ARGB PixelAt(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(host.width) + size_t(x)) * 4;
        return MakeARGB(0xFF, pixels[i + 2], pixels[i + 1], pixels[i]);
    }

    CHeadlessViewHost host;
    CDocManagerCore manager;
    CKestrovaDoc* doc = nullptr;
    std::unique_ptr<CKestrovaView> view;
    std::vector<uint8_t> pixels;
};

} // namespace viewtest
