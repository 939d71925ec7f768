// The commands that join the mass distribution with the calibration plan,
// the pass-part buttons and the scan of older project files.
#include "app/document/CKestrovaDoc.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/host/FilePrompt.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/MessagePump.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Basic/util/NumberText.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CFertigprodukt.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/PlanCheckReport.h"
#include "app/document/CUndoStepScope.h"
#include "geometry/core/CPoint2DArray.h"

namespace {

namespace fs = std::filesystem;

enum PassPartCommandId : int {
    kCopyBeforeFinished = 2462,
    kDeleteProduct = 2463,
    kCopyInPlace = 2464,
    kSwapWithNext = 2466,
    kSwapWithPrevious = 2467,
};

// Whether the path, with every link resolved, lies inside the folder.
bool LiesInside(const fs::path& path, const fs::path& folder)
{
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec)
        return false;
    const auto [end, ignored] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    return end == folder.end();
}

} // namespace

bool CKestrovaDoc::OnCreateFinishedProduct()
{
    // One step puts back the finished part and the plan before it, and the
    // curves the command moved.
    CUndoStepScope step(*this, "Create Finished Product");
    std::unique_ptr<CFertigprodukt> product;
    {
        CCPOwnerGuard lock(this);
        CMassenverteilung* md = GetMassDistribution();
        const int target = md ? md->GetCurves().IndexOfType(MCT_TARGET) : -1;
        if (target < 0 || md->GetCurve(target).GetRawPoints().GetSize() < 2)
            return false;
        CMasListItem copy = md->GetCurve(target);
        copy.UpdatePoints(true);
        copy.UpdatePoints(false);
        CPoint2DArray points = copy.GetComputedPoints();
        if (points.IsEmpty())
            return false;
        points.SimplifyAreaProfile();
        std::vector<std::pair<double, double>> pairs;
        for (const CPoint2D& p : points)
            pairs.emplace_back(p.x, p.y);
        product.reset(CFertigprodukt::CreateFromPoints(pairs));
    }
    if (!product)
        return false;
    CCPOwnerGuard lock(this);
    CKaliberplan* plan = GetPlan();
    if (!plan)
        return false;
    const double sizeBefore = plan->rawMaterial ? plan->rawMaterial->values.size : 0.0;
    if (!plan->SetFinishedProduct(product.get()))
        return false;
    AlignFinishedCurveWithTarget();
    plan->NotifyChange(CPH_FINISHED_PART_CREATED, -1, -1);
    WriteOutput(OUTPUT_PROJECT, "Finished Part created");
    // The passes follow the part at once: the views show the designed plan,
    // and the worker builds its bodies once the project is quiet.
    DesignPlan(*plan, 0, true);
    if (plan->rawMaterial && std::fabs(plan->rawMaterial->values.size - sizeBefore) > 0.001) {
        WriteOutput(OUTPUT_PROJECT, "Raw material updated");
        WriteOutput(OUTPUT_PROJECT, FormatText("Raw material: %s mm, the smallest bar that holds the part's largest section",
                                DoubleToString(plan->rawMaterial->values.size, 1)));
    }
    ReportPlanCheck(*plan, true);
    StampLastChange();
    SetModifiedFlag();
    CEventManager::GetInstance().PostEvent(new CFinishedPartChangedEvent(52, GetDocumentId(), -1));
    // The designed passes replace those before: the explorer lists them anew.
    CEventManager::GetInstance().PostEvent(new CPassPartChangedEvent(59, GetDocumentId(), 0, -1));
    PostCurveChange(kCurvesChanged, 0);
    step.Done();
    return true;
}

// The plan's curves and stations start where the finished-product curve
// starts; a new project's default plan made that curve before any target
// existed, at 0. The finished part made from the target lies on the target,
// as it does when the project is opened again (its curve is not stored, and
// the stations then start where the target starts).
void CKestrovaDoc::AlignFinishedCurveWithTarget()
{
    CMassenverteilung* md = GetMassDistribution();
    if (!md || md->GetScheme() == 4)
        return;
    const int target = md->GetCurves().IndexOfType(MCT_TARGET);
    const int finished = md->GetCurves().IndexOfType(MCT_FINISHED);
    if (target < 0 || finished < 0)
        return;
    CMasListItem& curve = md->GetCurve(finished);
    CMasListItemInfo header = curve.GetHeader();
    const double start = md->GetCurve(target).GetHeader().initialX;
    if (std::fabs(header.initialX - start) < 0.001)
        return;
    header.initialX = start;
    curve.SetHeader(header);
}

bool CKestrovaDoc::DesignPlan(CKaliberplan& plan, int passes, bool chooseRawMaterial)
{
    // The smallest bar that holds the part's largest section asks the least
    // reduction anywhere: the best chance the part has. A smaller bar cannot
    // make the part at all and is not tried.
    const double fitting = plan.SmallestFittingRawSize();
    SRawMaterialData* raw = plan.rawMaterial ? &plan.rawMaterial->values : nullptr;
    const bool fits = fitting <= CAusgangsmaterial::kMaxSize;
    if (chooseRawMaterial && raw && fits && raw->size < fitting)
        raw->size = fitting;
    plan.DesignPasses(passes);
    SPlanCheck check = plan.CheckRolling();
    if (!check.Rollable() && chooseRawMaterial && raw && fits && std::fabs(fitting - raw->size) > 0.001) {
        raw->size = fitting;
        plan.DesignPasses(passes);
        check = plan.CheckRolling();
    }
    return check.Rollable();
}

void CKestrovaDoc::ReportPlanCheck(const CKaliberplan& plan, bool always)
{
    const SPlanCheck check = plan.CheckRolling();
    const std::vector<std::string> lines = PlanCheckLines(check, plan);
    std::string said;
    for (const std::string& line : lines)
        said += line + "\n";
    if (!always && said == m_reportedPlanCheck)
        return;
    const bool wasFaulty = !m_reportedPlanCheck.empty();
    m_reportedPlanCheck = said;
    if (lines.empty()) {
        if (always || wasFaulty)
            WriteOutput(OUTPUT_PROJECT, PlanRollableLine(check, plan));
        return;
    }
    WriteOutput(OUTPUT_PROJECT, kPlanNotRollable);
    for (const std::string& line : lines)
        WriteOutput(OUTPUT_PROJECT, "  " + line);
}

bool CKestrovaDoc::GenerateCalibrationPlan(int passes)
{
    {
        CCPOwnerGuard lock(this);
        CKaliberplan* plan = GetPlan();
        if (!plan || !plan->GetFinishedProduct())
            return false;
        DesignPlan(*plan, passes, false);
        ReportPlanCheck(*plan, true);
        plan->listener = this;
    }
    StampLastChange();
    SetModifiedFlag();
    CEventManager::GetInstance().PostEvent(new CPassPartChangedEvent(59, GetDocumentId(), 0, 0));
    return true;
}

bool CKestrovaDoc::NewCalibrationPlan()
{
    // Asked before the lock: no question may wait while the worker is locked out.
    if (ShowMessageBox("Are you sure ?", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return false;
    CUndoStepScope step(*this, "Create new calibration");
    {
        CCPOwnerGuard lock(this);
        CKaliberplan* plan = GetPlan();
        if (!plan)
            return false;
        // A part the user made stays: its passes are designed again for the
        // raw material as it now is. Only a plan without one starts over.
        if (plan->HoldsDefaultFinishedProduct()) {
            plan->BuildDefaultPlan();
            m_reportedPlanCheck.clear();
        } else {
            DesignPlan(*plan, 0, false);
            ReportPlanCheck(*plan, true);
        }
        plan->listener = this;
        plan->LinkOwners();
    }
    StampLastChange();
    SetModifiedFlag();
    CEventManager::GetInstance().PostEvent(new CPassPartChangedEvent(59, GetDocumentId(), 0, 0));
    step.Done();
    return true;
}

bool CKestrovaDoc::PassPartCommand(int command)
{
    // Named as the pass-part buttons are.
    const char* name = command == kCopyBeforeFinished ? "New pass"
                       : command == kDeleteProduct    ? "Delete pass"
                       : command == kCopyInPlace      ? "Duplicate pass"
                       : command == kSwapWithNext     ? "Move pass right"
                                                      : "Move pass left";
    CUndoStepScope step(*this, name);
    bool changed = true;
    int kind = 0;
    int selected = 0;
    int position = -1;
    {
        CCPOwnerGuard lock(this);
        CKaliberplan* plan = GetPlan();
        if (!plan)
            return false;
        const int n = plan->lastProduct;
        auto [c, p] = plan->FindSelectedPosition();
        if (c < 0)
            c = n;
        position = p;
        switch (command) {
        case kCopyBeforeFinished:
            plan->DuplicateProduct(c, n);
            selected = n;
            kind = 57;
            break;
        case kCopyInPlace:
            plan->DuplicateProduct(c, std::max(c, 1));
            selected = std::max(c, 1);
            kind = 57;
            break;
        case kDeleteProduct: {
            if (c == 0)
                return false;
            const CWalzprodukt* product = plan->GetProduct(c);
            const std::string question =
                FormatText("Pass %s", product ? product->GetPassNumberText() : std::string("?")) + "\nAre you sure ?";
            // No question may wait while the worker is locked out.
            UnlockPlan();
            const int answer = ShowMessageBox(question, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2);
            LockPlan();
            if (answer != IDOK || GetPlan() != plan)
                return false;
            // The finished product is asked about too, but stays.
            changed = c > 0 && c < plan->GetProductCount() - 1 && plan->DeletePass(c);
            selected = c - 1;
            kind = 58;
            break;
        }
        case kSwapWithNext:
            if (c > 0 && plan->SwapProducts(c, +1))
                kind = 59;
            selected = c;
            break;
        case kSwapWithPrevious:
            if (c > 1 && plan->SwapProducts(c, -1))
                kind = 59;
            selected = c;
            break;
        default:
            break;
        }
    }
    if (kind == 0)
        return false;
    SetModifiedFlag();
    CEventManager::GetInstance().PostEvent(new CPassPartChangedEvent(kind, GetDocumentId(), selected, position));
    if (changed)
        step.Done();
    return true;
}

int CKestrovaDoc::ScanProjects(const std::string& folderPath)
{
    const lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    const int limit = std::max(0, profile.scanFiles);
    std::error_code ec;
    const fs::path folder = fs::canonical(folderPath, ec);
    // Every file found is counted and reported; only the first `limit` are
    // kept and scanned, so a huge folder costs time but no memory.
    std::vector<fs::path> files;
    int found = 0;
    if (!ec) {
        // Directory links are not followed; file links only when they stay inside.
        auto consider = [&](const fs::directory_entry& entry) {
            std::error_code entryError;
            if (!entry.is_regular_file(entryError) || entry.path().extension() != ".prj")
                return;
            if (entry.is_symlink(entryError) && !LiesInside(entry.path(), folder))
                return;
            ++found;
            if (static_cast<int>(files.size()) < limit)
                files.push_back(entry.path());
        };
        if (profile.scanSubfolders) {
            for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                consider(*it);
                PumpWaitingMessages();
            }
        } else {
            for (auto it = fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::directory_iterator(); it.increment(ec))
                consider(*it);
        }
    }
    if (found == 0) {
        WriteOutput(OUTPUT_PROJECT, FormatText("Scanning Brinmar project files failed with error: %d", ec.value()));
        return 0;
    }
    WriteOutput(OUTPUT_PROJECT, FormatText("Start scanning %d files in folder: %s", found, folderPath));
    ReportProgress(PROGRESS_PHASE_BRINMAR, found);
    const int count = static_cast<int>(files.size());
    for (int i = 1; i <= count; ++i) {
        const std::string name = files[static_cast<size_t>(i - 1)].filename().string();
        WriteOutput(OUTPUT_PROJECT, FormatText("Scan %d start: %s", i, name));
        ReportProgressText(PROGRESS_DESCRIPTION, FormatText("Project file: %s", name));
        ReportProgressText(PROGRESS_TEXT3, FormatText("Scanning file: %d/%d", i, found));
        ReportProgress(PROGRESS_POS, i);
        // The format of these files is not read here: every file ends so.
        WriteOutput(OUTPUT_PROJECT, FormatText("Scan %d failed", i));
        PumpWaitingMessages();
    }
    ReportProgress(PROGRESS_END, 0);
    WriteOutput(OUTPUT_PROJECT, FormatText("Number of new mass distribution curves: %d", 0));
    return count;
}

int CKestrovaDoc::OnScanProjects()
{
    std::string folder = GetPathName();
    if (const size_t cut = folder.find_last_of("/\\"); cut != std::string::npos)
        folder.erase(cut);
    else
        folder.clear();
    if (!BrowseForFolderPath("Scan existing Brinmar project files", folder))
        return 0;
    return ScanProjects(folder);
}
