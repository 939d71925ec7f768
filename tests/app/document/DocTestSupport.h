#pragma once
// What the project-document tests share: a document manager whose projects
// run their worker on a clock the test moves and with cheap geometry work,
// the output lines and the explorer calls the documents made, and a few
// project contents.

#include "tests/Lumo_Techno/passdesign/FakeWorkerClock.h"

#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CCPUpdateThread.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/CDocManagerCore.h"
#include "app/document/CDocTemplate.h"
#include "app/document/CKestrovaDoc.h"
#include "app/document/IDocumentHost.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CVertexArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace doctest {

// Output lines of every channel, from any thread.
class OutputRecorder {
public:
    OutputRecorder() { SetOutputCallback(&Record); }
    ~OutputRecorder() { SetOutputCallback(nullptr); }

    static std::vector<std::pair<int, std::string>> Lines()
    {
        std::lock_guard lock(Mutex());
        return Store();
    }
    static void Clear()
    {
        std::lock_guard lock(Mutex());
        Store().clear();
    }
    // Whether a line of the channel contains the text.
    static bool Has(int channel, const std::string& text)
    {
        for (const auto& [c, line] : Lines())
            if (c == channel && line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Record(OutputChannel channel, const std::string& text)
    {
        std::lock_guard lock(Mutex());
        Store().emplace_back(channel, text);
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::pair<int, std::string>>& Store()
    {
        static std::vector<std::pair<int, std::string>> lines;
        return lines;
    }
};

// The explorer's side of the document's change events.
class RecordingHost : public IDocumentHost {
public:
    RecordingHost() { SetDocumentHost(this); }
    ~RecordingHost() override { SetDocumentHost(nullptr); }
    void AddDocumentEntry(int32_t id) override { calls.push_back("add " + std::to_string(id)); }
    void RemoveDocumentEntry(int32_t id) override { calls.push_back("remove " + std::to_string(id)); }
    void RenameDocumentEntry(int32_t id, const std::string& title) override
    {
        calls.push_back("rename " + std::to_string(id) + " " + title);
    }
    void ShowImportedGeometry(int32_t id) override { calls.push_back("show " + std::to_string(id)); }
    bool AnnounceDocumentClose() override { return true; }
    std::vector<std::string> calls;
};

// Geometry work of the worker that costs nothing: every product's area
// curve is a flat line at 100 * (index + 1); the product building can be
// held until the test lets it go on.
class CheapServices {
public:
    SPlanRebuildServices Get()
    {
        SPlanRebuildServices s;
        s.buildProducts = [this](CKaliberplan&) { BuildProducts(); };
        s.build3DGroup = [](CKaliberplan& plan) { plan.productBodies = std::make_unique<CGroupArray>("3D-Products"); };
        s.buildMeshes = [](CGroupArray&) {};
        s.areaCurve = [](CWalzprodukt& product) {
            const double area = 100.0 * (product.GetIndexInPlan() + 1);
            return CVertexArray(CVertex(0, area, 0), CVertex(50, area, 0));
        };
        return s;
    }
    void Hold()
    {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    bool WaitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, FakeWorkerClock::kPatience, [&] { return m_held; });
    }
    void LetGo()
    {
        {
            std::lock_guard lock(m_mutex);
            m_hold = false;
        }
        m_changed.notify_all();
    }
    int Builds()
    {
        std::lock_guard lock(m_mutex);
        return m_builds;
    }

private:
    void BuildProducts()
    {
        std::unique_lock lock(m_mutex);
        if (m_hold) {
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_hold; });
        }
        ++m_builds;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hold = false;
    bool m_held = false;
    int m_builds = 0;
};

// A manager of Kestrova projects in a folder of its own, installed as the
// document registry; the worker of every project sleeps on the test's clock.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("kestrova_doc_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        // The test's thread is the UI thread: message boxes ask the test.
        MarkUIThread();
        CEventManager::GetInstance().DispatchPendingEvents();
        auto docTemplate = CKestrovaDoc::CreateDocTemplate();
        m_manager.AddTemplate(std::make_unique<CDocTemplate>(
            docTemplate->GetDefaultExtension(), docTemplate->GetFilterName(), docTemplate->GetDocName(), [this] {
                auto doc = std::make_unique<CKestrovaDoc>();
                doc->SetWorkerSetup(m_clock, m_services.Get());
                return doc;
            }));
        m_manager.InstallHooks();
        OutputRecorder::Clear();
    }
    void TearDown() override
    {
        m_manager.CloseAllDocuments();
        m_manager.RemoveHooks();
        CEventManager::GetInstance().DispatchPendingEvents();
        std::filesystem::remove_all(m_dir);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    CKestrovaDoc* NewProject() { return dynamic_cast<CKestrovaDoc*>(m_manager.NewDocument()); }
    CKestrovaDoc* Open(const std::string& path) { return dynamic_cast<CKestrovaDoc*>(m_manager.OpenDocument(path)); }

    // A plan made the way a user makes it from a real forged part: import,
    // derive the mass distribution along the part's own axis, make it the
    // target, create the finished part (which designs the plan; with
    // `passes` above 0 it is designed again with that many passes); the
    // products are built at once. Null when a step fails.
    CKestrovaDoc* RealPartsPlan(const std::string& file, int passes = 0)
    {
        CKestrovaDoc* doc = NewProject();
        if (!doc || !doc->ImportCAD(file, 0, true))
            return nullptr;
        lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
        const lumo::SMassDisProfile saved = profile;
        profile.scheme = 1;
        profile.symmetry = 15;
        profile.autoDirection = true;
        const std::vector<int> made = doc->DeriveMassDistribution();
        profile = saved;
        // Create Finished Product designs the plan; a given pass count is
        // designed again.
        if (made.empty() || !doc->MakeTargetCurve(made.front()) || !doc->OnCreateFinishedProduct() ||
            (passes > 0 && !doc->GenerateCalibrationPlan(passes)))
            return nullptr;
        CCPOwnerGuard lock(doc);
        doc->GetPlan()->BuildProductsExact();
        return doc;
    }

    // Lets the worker of a quiet document run one pass and waits until it
    // sleeps again; the clock moves on by more than the quiet time each call.
    void RunWorkerPass()
    {
        m_now += 2 * CCPUpdateThread::kQuietTimeMs;
        m_clock.AdvanceTo(m_now);
        ASSERT_TRUE(m_clock.WaitForSleeperUntil(m_now + CCPUpdateThread::kPollMs));
    }

    OutputRecorder m_output;
    FakeWorkerClock m_clock;
    CheapServices m_services;
    int32_t m_now = 0;
    std::filesystem::path m_dir;
    CDocManagerCore m_manager;
};

// A curve of the type with a few (x, area) points.
inline CMasListItem MakeCurve(CMassenverteilung& owner, int32_t type, const std::string& name, double scale)
{
    CMasListItemInfo header;
    header.type = type;
    header.name = name;
    CMasListItem curve(&owner, header);
    {
        auto points = curve.GetPointsUpdate();
        for (int i = 0; i < 5; ++i)
            points->Add(CPoint2D(40.0 * i, scale * (300.0 + 50.0 * std::sin(i))));
    }
    return curve;
}

// A finished product from a wavy target and a plan of `passes` passes before it.
inline void BuildPlan(CKaliberplan& plan, int passes)
{
    std::vector<std::pair<double, double>> target;
    for (int i = 0; i < 8; ++i)
        target.emplace_back(i * 20.0, 900.0 + 450.0 * std::sin(0.9 * i + 0.3));
    std::unique_ptr<CFertigprodukt> finished(CFertigprodukt::CreateFromPoints(target));
    finished->dimensionsCold = true;
    plan.SetFinishedProduct(finished.get());
    plan.fixedPassCount = true;
    plan.passCountSetting = passes;
    plan.GeneratePlan();
    plan.LinkOwners();
}

} // namespace doctest
