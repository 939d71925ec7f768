// The document's commands on its mass distribution. Every change of the
// curve list happens under the plan lock: the worker replaces derived curves
// of the same list.
#include "app/document/CCADDocEx.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/CEventManager.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "Lumo_Basic/host/SSelectionIdent.h"
#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/profiles/SMassDisProfile.h"
#include "Lumo_Basic/serialize/CArchive2.h"
#include "Lumo_Basic/util/FileType.h"
#include "Lumo_Basic/util/IdCounter.h"
#include "Lumo_Basic/util/FormatText.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/CurveTextFile.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/passdesign/CAusgangsmaterial.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CPChangeHint.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"
#include "app/document/CProjectStateStep.h"
#include "app/document/IDocView.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"

namespace {

// Undo steps kept per document; the oldest goes first.
constexpr size_t kMaxUndoSteps = 20;
constexpr int kViewHintCurves = 5;
constexpr int kQuantityModeRotation = 4;
// Kinds of the plan's change events: the product list rebuilt, a finished
// part made.
constexpr int kPlanRebuilt = 59;
constexpr int kFinishedPartCreated = 52;

// Whether the enabling of a command reads the curve list, which the worker
// changes under the plan lock.
bool NeedsPlanForEnabling(int command)
{
    return command != 57643 && command != 57644 && command != 32045 && command != 20665;
}

// Whether the path is a file this process may read (a folder is none).
bool OpensForReading(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    return std::ifstream(path).is_open();
}

} // namespace

void CCADDocEx::SendCurveChange(int kind, int curveId) const
{
    CMDCurveChangedEvent event(kind, m_documentId, curveId);
    CEventManager::GetInstance().SendEvent(event);
}

void CCADDocEx::PostCurveChange(int kind, int curveId) const
{
    CEventManager::GetInstance().PostEvent(new CMDCurveChangedEvent(kind, m_documentId, curveId));
}

void CCADDocEx::BeginCurveChange(const std::string& name)
{
    if (!m_massDistribution)
        return;
    m_undo.PushUndo(std::make_unique<CProjectStateStep>(name, m_documentId, CaptureState(false)));
    m_undo.DropRedo(m_documentId);
    m_undo.Trim(m_documentId, kMaxUndoSteps);
}

const CUndoStep* CCADDocEx::BeginPendingStep(bool withPlan)
{
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return nullptr;
    auto step = std::make_unique<CProjectStateStep>(std::string(), m_documentId, CaptureState(withPlan));
    const CUndoStep* pending = step.get();
    m_undo.PushUndo(std::move(step));
    return pending;
}

void CCADDocEx::EndPendingStep(const CUndoStep* pending, const std::string& name)
{
    if (pending && m_undo.NameStep(pending, name))
        m_undo.Trim(m_documentId, kMaxUndoSteps);
}

void CCADDocEx::DropPendingStep(const CUndoStep* pending)
{
    if (pending)
        m_undo.DropStep(pending);
}

void CCADDocEx::FinishViewInteractions()
{
    // A copy: a view may close while it ends what it had under way.
    const std::vector<IDocView*> views = GetViews();
    for (IDocView* view : views)
        view->FinishInteraction();
}

bool CCADDocEx::Undo()
{
    FinishViewInteractions();
    CCPOwnerGuard lock(this);
    return RestoreStep(m_undo.TakeNewestUndo(m_documentId), true);
}

bool CCADDocEx::Redo()
{
    FinishViewInteractions();
    CCPOwnerGuard lock(this);
    return RestoreStep(m_undo.TakeFirstRedo(m_documentId), false);
}

int CCADDocEx::UndoSteps(int count)
{
    int done = 0;
    while (done < count && Undo())
        ++done;
    return done;
}

int CCADDocEx::RedoSteps(int count)
{
    int done = 0;
    while (done < count && Redo())
        ++done;
    return done;
}

SProjectState CCADDocEx::CaptureState(bool withPlan) const
{
    SProjectState state;
    if (m_massDistribution)
        state.curves = m_massDistribution->GetCurves();
    if (withPlan) {
        state.plan.emplace();
        if (m_plan)
            m_plan->WriteText(*state.plan);
    }
    return state;
}

bool CCADDocEx::RestoreState(const SProjectState& state)
{
    // The finished-product curve of a step of the curves alone starts where
    // the plan's finished part lies now: a step taken before the part was
    // last placed would move that curve, the billet and every station off
    // the target.
    const int finishedNow = m_massDistribution->GetCurves().IndexOfType(MCT_FINISHED);
    const double finishedStart =
        finishedNow >= 0 ? m_massDistribution->GetCurve(finishedNow).GetHeader().initialX : 0.0;
    m_massDistribution->GetCurves() = state.curves;
    if (!state.plan) {
        const int finished = m_massDistribution->GetCurves().IndexOfType(MCT_FINISHED);
        if (finishedNow >= 0 && finished >= 0) {
            CMasListItem& curve = m_massDistribution->GetCurve(finished);
            CMasListItemInfo header = curve.GetHeader();
            if (header.initialX != finishedStart) {
                header.initialX = finishedStart;
                curve.SetHeader(header);
            }
        }
        return false;
    }
    if (!m_plan)
        return false;
    // Read back only when the plan differs: reading starts every product
    // anew, and the worker then rebuilds all their bodies.
    CArchiveNode now;
    m_plan->WriteText(now);
    if (CArchive2::SaveToString(now, CArchive2::modeBinary) ==
        CArchive2::SaveToString(*state.plan, CArchive2::modeBinary))
        return false;
    m_plan->Clear();
    m_plan->productBodies.reset();
    m_plan->ReadText(*state.plan);
    m_plan->listener = this;
    m_plan->LinkOwners();
    // As a plan read from its file: everything is computed again.
    m_plan->changeBits = CKaliberplan::kNewPlanBits;
    return true;
}

bool CCADDocEx::RestoreStep(std::unique_ptr<CUndoStep> step, bool keepForRedo)
{
    auto* saved = dynamic_cast<CProjectStateStep*>(step.get());
    if (!saved || !m_massDistribution)
        return false;
    // The state being replaced becomes the step of the other direction.
    auto replaced = std::make_unique<CProjectStateStep>(step->GetName(), m_documentId,
                                                        CaptureState(saved->GetState().plan.has_value()));
    if (keepForRedo)
        m_undo.PushRedo(std::move(replaced));
    else
        m_undo.PushUndo(std::move(replaced));
    // Curves and plan come from the same moment, so the plan's own curves
    // (finished product, passes) match the plan put back; after a step of
    // the curves alone they follow the plan as it stands: a pass curve the
    // list holds is refreshed, one of a pass the plan no longer has goes.
    const bool planRestored = RestoreState(saved->GetState());
    if (m_plan)
        m_plan->FollowRestoredMassDisCurves(m_massDistribution.get());
    CheckQuantityMode();
    SetModifiedFlag();
    StampLastChange();
    SendCurveChange(kCurvesChanged, 0);
    UpdateAllViews(nullptr, kViewHintCurves);
    if (planRestored) {
        OnPlanChanged(CPH_DOCUMENT, -1, -1); // the sheet's drawings showed the other plan
        CEventManager::GetInstance().PostEvent(new CPassPartChangedEvent(kPlanRebuilt, m_documentId, 0, -1));
        CEventManager::GetInstance().PostEvent(new CFinishedPartChangedEvent(kFinishedPartCreated, m_documentId, -1));
    }
    return true;
}

void CCADDocEx::CheckQuantityMode()
{
    if (!m_massDistribution)
        return;
    const int before = m_massDistribution->GetQuantityMode();
    if (!m_massDistribution->UpdateQuantityMode())
        return;
    const int after = m_massDistribution->GetQuantityMode();
    if (before == kQuantityModeRotation || after == kQuantityModeRotation)
        OnPlanChanged(CPH_MARK_ALL_PRODUCTS, -1, -1);
}

bool CCADDocEx::OnDeriveMassDistribution(int command)
{
    if (command == kCommandDeriveFromFiles) {
        CGroupArray parts;
        return SelectCADFilesForMassDistribution(parts) && !DeriveMassDistribution(&parts).empty();
    }
    return command == kCommandDerive && !DeriveMassDistribution().empty();
}

std::vector<int> CCADDocEx::DeriveMassDistribution(const CGroupArray* parts)
{
    // One curve of the project's geometry as a whole (an assembly is one
    // forged part, not a curve per member), or one per given part. Hidden
    // geometry is left out: the user hid what is not the part.
    CGroupArray group;
    if (parts) {
        for (const CGeo* part : parts->GetMembers())
            if (part)
                group.Add(VisibleCopy(*part).release());
    } else if (m_geometry) {
        group.Add(VisibleCopy(*m_geometry).release());
    }
    group.DeleteIf([](const CGeo* e) { return e && e->CountLeaves() == 0; });
    if (group.GetSize() == 0) {
        const std::string text = "No CAD geometry to derive a mass distribution from.";
        WriteOutput(OUTPUT_PROJECT, text);
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        return {};
    }
    const int scheme = GetMassDisProfiles().GetCurrent().scheme;
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return {};
    if ((scheme == 2 || scheme == 3) &&
        (!m_massDistribution->GetSpinePoints() || m_massDistribution->GetSpinePoints()->GetSize() == 0)) {
        const std::string text = "Active spineline option, but spineline not found: abort.";
        WriteOutput(OUTPUT_PROJECT, text);
        UnlockPlan(); // no message box while the worker is locked out
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        LockPlan();
        return {};
    }
    BeginCurveChange("Derive mass distribution");
    std::vector<int> made;
    int replaced = 0;
    for (CGeo* member : group.GetMembers()) {
        if (!member)
            continue;
        int id = 0;
        try {
            id = m_massDistribution->GenerateMassCurve(member);
        } catch (const CMassDisException& e) {
            WriteOutput(OUTPUT_PROJECT, FormatText("Mass Distribution failed for: %s (%s)", member->GetName(), e.what()));
        }
        if (id == 0)
            continue;
        made.push_back(id);
        replaced += RemoveEarlierDerivations(id, made);
        SetModifiedFlag();
        // A curve cut from open or empty geometry is no solid's: the user
        // learns so here and on the curve's page, not from its areas.
        const int index = m_massDistribution->GetCurves().IndexOfId(id);
        const std::string note = index >= 0 ? m_massDistribution->GetCurve(index).GetHeader().geometryNote : "";
        if (note.empty())
            WriteOutput(OUTPUT_PROJECT, FormatText("Mass Distribution derived for: %s done.", member->GetName()));
        else
            WriteOutput(OUTPUT_PROJECT, FormatText("Mass Distribution derived for: %s, not from a closed solid. %s",
                                    member->GetName(), note));
        MessageBeep(MB_OK);
    }
    if (made.empty()) {
        m_undo.TakeNewestUndo(m_documentId); // nothing changed: no step
        return made;
    }
    CheckQuantityMode();
    const bool one = made.size() == 1 && replaced == 0;
    SendCurveChange(one ? kCurveAdded : kCurvesChanged, one ? made.front() : 0);
    return made;
}

std::unique_ptr<CGeo> CCADDocEx::VisibleCopy(const CGeo& geometry)
{
    std::unique_ptr<CGeo> copy(geometry.Clone());
    if (auto* group = dynamic_cast<CGroupArray*>(copy.get())) {
        // Leaves only: a hidden group may hold a member shown again on its own.
        group->DeleteIf([](const CGeo* e) { return e && !e->IsVisible() && !dynamic_cast<const CGroupArray*>(e); });
        group->DeleteIf([](const CGeo* e) { return e && e->CountLeaves() == 0; });
    } else if (copy && !copy->IsVisible()) {
        copy.reset(new CGroupArray(geometry.GetName()));
    }
    return copy;
}

int CCADDocEx::RemoveEarlierDerivations(int curveId, const std::vector<int>& keep)
{
    // Deriving the same part by the same method again gives its curve anew:
    // the earlier one goes (the undo step keeps it), so that curves do not
    // pile up under one name, which is also their key in the project file.
    CMasListArray& curves = m_massDistribution->GetCurves();
    const int index = curves.IndexOfId(curveId);
    if (index < 0)
        return 0;
    const std::string name = curves[index].GetName();
    const int32_t type = curves[index].GetType();
    int removed = 0;
    for (int i = m_massDistribution->GetCurveCount(); i-- > 0;) {
        const CMasListItem& curve = m_massDistribution->GetCurve(i);
        if (curve.GetType() == type && curve.GetName() == name &&
            std::find(keep.begin(), keep.end(), curve.GetId()) == keep.end()) {
            m_massDistribution->RemoveCurve(i);
            ++removed;
        }
    }
    return removed;
}

int CCADDocEx::ImportCurves(const std::vector<std::string>& paths)
{
    std::vector<std::string> unopened;
    int imported = 0;
    {
        CCPOwnerGuard lock(this);
        if (!m_massDistribution)
            return 0;
        int lastId = 0;
        for (const std::string& path : paths) {
            if (!OpensForReading(path)) {
                unopened.push_back(path);
                WriteOutput(OUTPUT_PROJECT, FormatText(MassDisText(massdis_text::kCouldNotOpenFile), path));
                continue;
            }
            std::string problem;
            std::unique_ptr<CPoint2DArray> points = ReadCurvePointsFromTextFile(std::filesystem::path(path), &problem);
            if (!points) {
                // The file and the line that stopped the reading; nothing of it is added.
                WriteOutput(OUTPUT_PROJECT, problem.empty() ? "No curve in " + path : problem);
                continue;
            }
            if (!problem.empty())
                WriteOutput(OUTPUT_PROJECT, problem);
            if (imported == 0)
                BeginCurveChange("Import curve(s)");
            std::string title = GetFileNameFromPath(path);
            if (const size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0)
                title.erase(dot);
            CMasListItem curve = MakeImportedCurve(m_massDistribution.get(), title, *points);
            const int index = m_massDistribution->AppendCurve(curve);
            m_massDistribution->ApplyProfileToCurve(index);
            lastId = m_massDistribution->GetCurve(index).GetId();
            ++imported;
        }
        if (imported > 0) {
            SetModifiedFlag();
            CheckQuantityMode();
            SendCurveChange(imported == 1 ? kCurveAdded : kCurvesChanged, imported == 1 ? lastId : 0);
            UpdateAllViews(nullptr, kViewHintCurves);
        }
    }
    // A file that cannot be opened is put to the user, once the worker is
    // no longer locked out.
    for (const std::string& path : unopened)
        ShowMessageBox(FormatText(MassDisText(massdis_text::kCouldNotOpenFile), path), MB_OK);
    return imported;
}

bool CCADDocEx::ExportCurve(int curveId, const std::string& path)
{
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return false;
    const int index = m_massDistribution->GetCurves().IndexOfId(curveId);
    if (index < 0)
        return false;
    std::string problem;
    if (!ExportCurveToTextFile(m_massDistribution->GetCurve(index), path, &problem)) {
        if (!problem.empty())
            WriteOutput(OUTPUT_PROJECT, problem);
        return false;
    }
    return true;
}

int CCADDocEx::NewEmptyCurve()
{
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return 0;
    double length = 100.0;
    double area = 1000.0;
    if (m_plan) {
        if (CWalzprodukt* last = m_plan->GetProduct(m_plan->GetProductCount() - 1))
            length = last->GetTotalLength();
        if (m_plan->rawMaterial) {
            const CAusgangsmaterial& raw = *m_plan->rawMaterial;
            const double s = raw.GetSize(CAusgangsmaterial::StageCold);
            area = 0.5 * (raw.values.type == 1 ? s * s * std::numbers::pi / 4.0 : s * s * raw.values.effective);
        }
    }
    if (!(length > 0.0))
        length = 100.0;
    BeginCurveChange("New empty curve");
    const int finished = m_massDistribution->GetCurves().IndexOfType(MCT_FINISHED);
    CMasListItemInfo header;
    header.name = "Unnamed";
    header.color = 255;
    header.type = MCT_PLAIN;
    header.showcurve = 1;
    if (finished >= 0 && m_massDistribution->GetCurve(finished).GetRawPoints().GetSize() > 0)
        header.initialX = m_massDistribution->GetCurve(finished).GetRawPoints()[0].x;
    CMasListItem curve(m_massDistribution.get(), header);
    {
        auto points = curve.GetPointsUpdate();
        points->Add(CPoint2D(0.0, area));
        points->Add(CPoint2D(length, area));
    }
    const int index = m_massDistribution->AppendCurve(curve);
    const int id = m_massDistribution->GetCurve(index).GetId();
    SetModifiedFlag();
    CheckQuantityMode();
    PostCurveChange(kCurveAdded, id);
    return id;
}

int CCADDocEx::DeleteAllCurves()
{
    if (ShowMessageBox("Do you really want to delete all curves?", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDOK)
        return 0;
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return 0;
    CMasListArray& curves = m_massDistribution->GetCurves();
    const bool any = std::any_of(curves.begin(), curves.end(), [](const CMasListItem& c) { return c.GetType() != MCT_FINISHED; });
    if (!any)
        return 0;
    BeginCurveChange("Delete all curves");
    int removed = 0;
    int lastId = 0;
    for (int i = curves.GetSize() - 1; i >= 0; --i)
        if (curves[i].GetType() != MCT_FINISHED) {
            lastId = curves[i].GetId();
            m_massDistribution->RemoveCurve(i);
            ++removed;
        }
    SetModifiedFlag();
    CheckQuantityMode();
    PostCurveChange(removed == 1 ? kCurveRemoved : kCurvesChanged, removed == 1 ? lastId : 0);
    return removed;
}

bool CCADDocEx::ShowAllCurves(bool shown)
{
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return false;
    return SetCurvesShown([shown](const CMasListItem&) { return shown; });
}

bool CCADDocEx::ShowOnlyCurve(int curveId)
{
    CCPOwnerGuard lock(this);
    if (!m_massDistribution || m_massDistribution->GetCurves().IndexOfId(curveId) < 0)
        return false;
    return SetCurvesShown([curveId](const CMasListItem& curve) { return curve.GetId() == curveId; });
}

int CCADDocEx::CurveIndexOf(int curveId) const
{
    return m_massDistribution ? m_massDistribution->GetCurves().IndexOfId(curveId) : -1;
}

bool CCADDocEx::SetCurvesShown(const std::function<bool(const CMasListItem&)>& shownOf)
{
    bool changed = false;
    for (CMasListItem& curve : m_massDistribution->GetCurves()) {
        const int shown = shownOf(curve) ? 1 : 0;
        if ((curve.GetHeader().showcurve != 0) == (shown != 0))
            continue;
        CMasListItemInfo header = curve.GetHeader();
        header.showcurve = shown;
        curve.SetHeader(header);
        // Whether a curve of the user's is shown is kept in the project file.
        if (IsStoredCurveType(curve.GetType()))
            SetModifiedFlag();
        changed = true;
    }
    if (changed) {
        CheckQuantityMode();
        UpdateAllViews(nullptr, kViewHintCurves);
    }
    return changed;
}

bool CCADDocEx::ToggleCurveShown(int curveId)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return false;
    CMasListItem& curve = m_massDistribution->GetCurve(index);
    CMasListItemInfo header = curve.GetHeader();
    header.showcurve = header.showcurve ? 0 : 1;
    curve.SetHeader(header);
    if (IsStoredCurveType(curve.GetType()))
        SetModifiedFlag(); // kept in the project file
    SendCurveChange(kCurveShown, curveId);
    CheckQuantityMode();
    UpdateAllViews(nullptr, kViewHintCurves);
    return true;
}

bool CCADDocEx::MoveCurve(int curveId, int delta)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return false;
    const int target = std::clamp(index + delta, 0, m_massDistribution->GetCurveCount() - 1);
    const bool moved = target != index;
    if (moved) {
        const CMasListItem copy = m_massDistribution->GetCurve(index);
        m_massDistribution->RemoveCurve(index);
        m_massDistribution->InsertCurve(target, copy);
        SetModifiedFlag();
    }
    // Told also when the curve stood at the end already.
    SendCurveChange(kCurveMoved, curveId);
    UpdateAllViews(nullptr, kViewHintCurves);
    return moved;
}

int CCADDocEx::DuplicateCurve(int curveId)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return 0;
    BeginCurveChange("Copy this curve");
    const int copy = m_massDistribution->DuplicateCurve(index);
    const int id = m_massDistribution->GetCurve(copy).GetId();
    SetModifiedFlag();
    SendCurveChange(kCurveAdded, id);
    UpdateAllViews(nullptr, kViewHintCurves);
    return id;
}

bool CCADDocEx::DeleteCurve(int curveId)
{
    int firstLeft = 0;
    {
        CCPOwnerGuard lock(this);
        const int index = CurveIndexOf(curveId);
        if (index < 0 || m_massDistribution->GetCurve(index).GetType() == MCT_FINISHED)
            return false;
        BeginCurveChange("Delete this curve");
        m_massDistribution->RemoveCurve(index);
        SetModifiedFlag();
        CheckQuantityMode();
        SendCurveChange(kCurveRemoved, curveId);
        if (m_massDistribution->GetCurveCount() > 0)
            firstLeft = m_massDistribution->GetCurve(0).GetId();
    }
    // The selection moves to the first curve left, so that the explorer and
    // the page no longer stand on the deleted one.
    if (firstLeft != 0) {
        SSelectionIdent ident;
        ident.kind = SELKIND_MASSDIS_CURVE;
        ident.serial = DrawGlobalId();
        ident.documentId = static_cast<uint32_t>(m_documentId);
        ident.objectId = firstLeft;
        CEventManager::GetInstance().SendEvent<CSelectionEvent>(ident);
    }
    return true;
}

bool CCADDocEx::MirrorCurve(int curveId)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0 || m_massDistribution->GetCurve(index).GetRawPoints().GetSize() < 2)
        return false;
    BeginCurveChange("Mirror this curve");
    {
        auto points = m_massDistribution->GetCurve(index).GetPointsUpdate();
        std::vector<CPoint2D>& p = points->Points();
        const double sum = p.front().x + p.back().x;
        for (CPoint2D& q : p)
            q.x = sum - q.x;
        std::reverse(p.begin(), p.end());
    }
    SetModifiedFlag();
    UpdateAllViews(nullptr, kViewHintCurves);
    return true;
}

int CCADDocEx::SuperimposeCurve(int curveId)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return 0;
    BeginCurveChange("Superimpose this curve");
    const bool existed = m_massDistribution->GetCurves().IndexOfType(MCT_SUPERPOSITION) >= 0;
    const int super = m_massDistribution->AddToSuperposition(index);
    if (super < 0)
        return 0;
    const int id = m_massDistribution->GetCurve(super).GetId();
    SetModifiedFlag();
    SendCurveChange(existed ? kCurveDataChanged : kCurveAdded, id);
    UpdateAllViews(nullptr, kViewHintCurves);
    return id;
}

bool CCADDocEx::ShiftCurve(int curveId, double offset)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return false;
    CMasListItem& curve = m_massDistribution->GetCurve(index);
    // The preview ends with the shift, applied or not; cleared before the
    // undo copy is taken, so that an undo never brings a preview back.
    if (curve.GetHeader().pendingShift != 0.0) {
        CMasListItemInfo cleared = curve.GetHeader();
        cleared.pendingShift = 0.0;
        curve.SetHeader(cleared);
    }
    CMasListItemInfo header = curve.GetHeader();
    const double shifted = header.initialX + offset;
    const bool changed = std::fabs(shifted - header.initialX) >= 0.001;
    if (changed) {
        BeginCurveChange("Shift the curve");
        header.initialX = shifted;
        curve.SetHeader(header);
        curve.InvalidateComputed();
        SetModifiedFlag();
    }
    m_massDistribution->AlignInitialX(curveId);
    const bool finished = curve.GetType() == MCT_FINISHED;
    for (CMasListItem& other : m_massDistribution->GetCurves())
        if (other.CountActiveComposites() > 0 && (finished || other.GetId() == curveId))
            other.InvalidateComputed();
    UpdateAllViews(nullptr, 4);
    if (changed)
        SendCurveChange(kCurveDataChanged, curveId);
    return changed;
}

bool CCADDocEx::PreviewCurveShift(int curveId, double offset)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0)
        return false;
    CMasListItem& curve = m_massDistribution->GetCurve(index);
    CMasListItemInfo header = curve.GetHeader();
    header.pendingShift = offset;
    curve.SetHeader(header);
    UpdateAllViews(nullptr, 4);
    return true;
}

bool CCADDocEx::OnMDCurveOffsetMessage(int message, double offset)
{
    int selected = 0;
    {
        CCPOwnerGuard lock(this);
        if (!m_massDistribution)
            return false;
        selected = m_massDistribution->GetCurves().GetSelectedId();
    }
    if (selected == 0)
        return false;
    if (message == kApplyCurveShift)
        return ShiftCurve(selected, offset);
    if (message == kPreviewCurveShift)
        PreviewCurveShift(selected, offset);
    return false;
}

bool CCADDocEx::MakeTargetCurve(int curveId)
{
    CCPOwnerGuard lock(this);
    const int index = CurveIndexOf(curveId);
    if (index < 0 || m_massDistribution->GetCurve(index).GetType() == MCT_TARGET)
        return false;
    BeginCurveChange("Target curve");
    // One target: an earlier one becomes a plain curve.
    for (CMasListItem& curve : m_massDistribution->GetCurves())
        if (curve.GetType() == MCT_TARGET) {
            CMasListItemInfo header = curve.GetHeader();
            header.type = MCT_PLAIN;
            curve.SetHeader(header);
        }
    CMasListItem& curve = m_massDistribution->GetCurve(index);
    CMasListItemInfo header = curve.GetHeader();
    header.type = MCT_TARGET;
    curve.SetHeader(header);
    SetModifiedFlag();
    SendCurveChange(kCurvesChanged, 0);
    UpdateAllViews(nullptr, kViewHintCurves);
    return true;
}

bool CCADDocEx::OnCurveCommand(int command)
{
    switch (command) {
    case 20621: return ShowAllCurves(true);
    case 20622: return ShowAllCurves(false);
    case 20624: return NewEmptyCurve() != 0;
    case 20625: return DeleteAllCurves() > 0;
    default: return false;
    }
}

bool CCADDocEx::OnSelectedCurveCommand(int command)
{
    int selected = 0;
    {
        CCPOwnerGuard lock(this);
        if (!m_massDistribution)
            return false;
        selected = m_massDistribution->GetCurves().GetSelectedId();
    }
    if (selected == 0)
        return false;
    switch (command) {
    case 20640: return ShowOnlyCurve(selected);
    case 20642: return ToggleCurveShown(selected);
    case 20643: return MoveCurve(selected, -1);
    case 20644: return MoveCurve(selected, +1);
    case 20645: return DuplicateCurve(selected) != 0;
    case 20646: return DeleteCurve(selected);
    case 20648: return MirrorCurve(selected);
    case 20649: return SuperimposeCurve(selected) != 0;
    default: return false;
    }
}

std::optional<bool> CCADDocEx::IsCommandEnabledNow(int command)
{
    // Undo, redo, the history and the derive ask nothing of the curve list:
    // they are known even while the worker holds the plan, so that a menu
    // opened then (right after an import, say) does not keep a stale state.
    if (!NeedsPlanForEnabling(command))
        return IsCommandEnabled(command);
    std::unique_lock<std::recursive_mutex> lock(m_planMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    return IsCommandEnabled(command);
}

bool CCADDocEx::IsCommandEnabled(int command)
{
    switch (command) {
    case 57643: return m_undo.CanUndo();
    case 57644: return m_undo.CanRedo();
    case 32045: return m_undo.CanShowHistory();
    case 20665: return m_geometry != nullptr;
    default: break;
    }
    CCPOwnerGuard lock(this);
    if (!m_massDistribution)
        return false;
    const CMasListArray& curves = m_massDistribution->GetCurves();
    if (command == 20625)
        return std::any_of(curves.begin(), curves.end(), [](const CMasListItem& c) {
            return c.GetType() < MCT_FINISHED || c.GetType() > MCT_BILLET + 5;
        });
    if (command >= 20621 && command <= 20624)
        return true;
    if (command >= 20640 && command <= 20650) {
        const int index = curves.IndexOfId(curves.GetSelectedId());
        if (index < 0)
            return false;
        const int32_t type = curves[index].GetType();
        if (command == 20646)
            return type != MCT_FINISHED;
        if (command == 20649)
            return type != MCT_SUPERPOSITION;
        return true;
    }
    return false;
}
