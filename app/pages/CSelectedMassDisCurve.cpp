#include "app/pages/CSelectedMassDisCurve.h"

#include "app/pages/CLockedPlan.h"
#include "app/pages/PageTexts.h"

#include "app/document/CCADDocEx.h"

#include "Lumo_Basic/events/CCADEvent.h"
#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Basic/strings/StringTable.h"
#include "Lumo_Dialog/api/RowFactories.h"
#include "Lumo_Techno/massdis/CMasListItem.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace {

constexpr int kColdWarm = 12;

// The composite row's buttons: start a composite, join the composite before,
// remove the composite.
const char* const kCompositeButtons[] = {"-\u25ba||\u25c4-", "\u2610\u25c4-|", "\u25c4-||-\u25ba"};

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string WithNumber(uint32_t id, int number)
{
    std::string text = PageText(id);
    const size_t at = text.find("%d");
    return at == std::string::npos ? text : text.replace(at, 2, std::to_string(number));
}

std::string DateText(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    char text[129];
    const size_t n = std::strftime(text, sizeof text, PageText(30119).c_str(), &local);
    return std::string(text, n);
}

// Curves the plan rebuilds: their points follow the plan's stations, so the
// page shows them read-only and offers no composites. The target curve is
// drawn by the engineer and stored with the project: it stays editable here
// even though the diagram shows it cold or warm like the plan's curves.
bool IsPlanCurve(const CMasListItem& curve)
{
    return curve.IsPassPlanCurve() && curve.GetType() != MCT_TARGET;
}

IGridRow* Number(IPropertyGrid& grid, uint32_t caption, uint32_t description, double value, uint32_t unit,
                 uint64_t id, double minimum, double maximum, IGridRow* parent)
{
    return CreateNumberWithUnitProperty(grid, caption, description, value, unit, id, minimum, maximum, 0,
                                        parent);
}

} // namespace

CSelectedMassDisCurve::CSelectedMassDisCurve(const SSelectionIdent& ident) : CSelectedObject(ident)
{
    const int32_t documentId = static_cast<int32_t>(ident.documentId);
    const int32_t curveId = ident.objectId;
    Follow<CMDCurveChangedEvent>([this, documentId, curveId](CMDCurveChangedEvent* event) {
        if (event->GetDocumentId() != documentId)
            return;
        // A change of the whole list ("Delete all curves") names no curve:
        // the page goes when its curve went with it, as for a deleted one,
        // rather than show a curve that no edit can reach any more.
        if (event->GetObjectKind() == CCADDocEx::kCurvesChanged && !CurveExists()) {
            RemoveSelfLater();
            return;
        }
        if (event->m_curveId != curveId)
            return;
        if (event->GetObjectKind() == CCADDocEx::kCurveRemoved)
            RemoveSelfLater();
        else if (event->GetObjectKind() == CCADDocEx::kCurveDataChanged)
            RefreshPropertyGrid();
    });
    Follow<CProjectSettingsChangedEvent>([this, documentId](CProjectSettingsChangedEvent* event) {
        if (event->GetDocumentId() == documentId && event->GetObjectKind() == kColdWarm)
            RefreshPropertyGrid();
    });
}

bool CSelectedMassDisCurve::CurveExists() const
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    return FindCurve() != nullptr;
}

CMasListItem* CSelectedMassDisCurve::FindCurve() const
{
    auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(GetIdent().documentId)));
    CMassenverteilung* massDis = doc ? doc->GetMassDistribution() : nullptr;
    if (!massDis)
        return nullptr;
    const int index = massDis->GetCurves().IndexOfId(GetIdent().objectId);
    return index >= 0 ? &massDis->GetCurve(index) : nullptr;
}

bool CSelectedMassDisCurve::GetCaption(std::string& caption)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    const CMasListItem* curve = FindCurve();
    if (!curve)
        return false;
    caption = curve->GetName();
    return true;
}

void CSelectedMassDisCurve::Fill(IPropertyGrid& grid)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    CMasListItem* curve = FindCurve();
    if (!curve)
        return;
    // The volume is the curve's whether or not the diagram shows it.
    curve->UpdatePoints(true);
    const CMasListItemInfo& h = curve->GetHeader();

    IGridRow* info = CreateGroupProperty(grid, 30593, nullptr);
    Number(grid, 31328, 30160, h.volumeCm3, 31833, RowVolume, -DBL_MAX, DBL_MAX, info)->Enable(false);
    CreateValueProperty(grid, 31423, 30256, DateText(h.time), RowDate, info)->Enable(false);
    // A curve cut from open or empty geometry says so where its volume stands.
    if (!h.geometryNote.empty())
        CreateValueProperty(grid, 32961, 32962, h.geometryNote, RowGeometry, info)->Enable(false);

    IGridRow* display = CreateGroupProperty(grid, 30041, nullptr);
    CreateValueProperty(grid, 31325, 30157, h.name, RowName, display);
    CreateCheckboxProperty(grid, PageText(31326), PageText(30158), std::string(), h.showcurve ? 1 : 0,
                           RowShowCurve, display);
    IGridRow* header = CreateCheckboxProperty(grid, PageText(31327), PageText(30159), std::string(),
                                              h.showheader ? 1 : 0, RowShowHeader, display);
    header->Enable(h.showcurve != 0);
    CreateColorProperty(grid, 31324, 30156, h.color, RowColour, display);
    Number(grid, 30894, 30842, h.displayInitialX, 31839, RowInitialPoint, -DBL_MAX, DBL_MAX, display);

    m_filterGroup = CreateGroupProperty(grid, 30904, nullptr);
    FillFilters(grid, *curve);
    // Plan curves follow the plan's stations and are never joined by hand.
    m_compositeGroup = IsPlanCurve(*curve) ? nullptr : CreateGroupProperty(grid, 30883, nullptr);
    FillComposites(grid, *curve, lock.Plan());
    m_pointGroup = CreateGroupProperty(grid, 30891, nullptr);
    FillPoints(grid, *curve);
    m_pointGroup->Expand(false);
}

void CSelectedMassDisCurve::FillFilters(IPropertyGrid& grid, CMasListItem& curve)
{
    const CPoint2DArray& computed = curve.GetComputedPoints();
    // The range a filter can cover: the computed curve from its initial point.
    const double a = computed.IsEmpty() ? 0.0 : curve.GetHeader().initialX;
    const double b = computed.IsEmpty() ? 0.0 : computed[computed.GetSize() - 1].x - computed[0].x + a;
    for (int i = 0; i < curve.GetFilters().GetSize(); ++i) {
        const CFilter& f = curve.GetFilters()[i];
        RowDesc groupDesc;
        groupDesc.kind = RowKind::Group;
        groupDesc.caption = WithNumber(30903, i + 1);
        groupDesc.value = std::string();
        groupDesc.dataId = ItemRow(i, RowFilter);
        IGridRow* group = grid.AddRow(m_filterGroup, groupDesc);
        IGridRow* factor =
            Number(grid, 30892, 30840, f.faktor, 8619, ItemRow(i, RowFactor), 0.0, 10.0, group);
        SNumberSettings s = factor->Number();
        s.precision = 3;
        factor->SetNumber(s);
        Number(grid, 30890, 30839, f.offset, 31840, ItemRow(i, RowOffset), -10000.0, 10000.0, group);
        const double shownMin = std::max(std::min(f.minimum, b), a);
        const double shownMax = std::max(std::min(f.maximum, b), a);
        IGridRow* minimum = Number(grid, 30900, 30848, shownMin, 31839, ItemRow(i, RowMinimum), a, b, group);
        IGridRow* maximum = Number(grid, 30899, 30847, shownMax, 31839, ItemRow(i, RowMaximum), a, b, group);
        // A limit at the end of the range is no limit: its box is cleared.
        SNumberSettings lo = minimum->Number();
        lo.checkState = shownMin == a ? 2 : 1;
        minimum->SetNumber(lo);
        SNumberSettings hi = maximum->Number();
        hi.checkState = shownMax == b ? 2 : 1;
        maximum->SetNumber(hi);
    }
}

void CSelectedMassDisCurve::FillComposites(IPropertyGrid& grid, const CMasListItem& curve,
                                           const CKaliberplan* plan)
{
    if (!m_compositeGroup)
        return;
    grid.RemoveChildren(*m_compositeGroup);
    const CWalzprodukt* finished = plan ? plan->GetFinishedProduct() : nullptr;
    const int n = finished ? finished->GetCount() : 0;
    if (n <= 1)
        return;
    // State i joins sections i and i + 1: 1 starts a composite there, 2
    // continues the one before it.
    const std::vector<int32_t>& states = curve.GetComposites();
    const int count = std::min(static_cast<int>(states.size()), n);
    const auto state = [&](int i) { return i < count ? states[static_cast<size_t>(i)] : 0; };
    int b = 1;
    while (b < n) {
        RowDesc desc;
        desc.kind = RowKind::MultiButton;
        desc.dataId = RowComposite;
        desc.value = std::string();
        for (const char* text : kCompositeButtons)
            desc.buttonTexts.emplace_back(text);
        int e = b;
        if (state(b) == 1) {
            while (e + 1 < count && state(e + 1) == 2)
                ++e;
            desc.caption = fmt::format("{} - {}", b, e + 1) + fmt::format("   [{}]", PageText(30883));
        } else {
            desc.caption = fmt::format("{} - {}", b, b + 1);
        }
        const int start = b - 1;
        desc.onClick = [this, start, e](int button) { OnCompositeButton(start, e, button); };
        grid.AddRow(m_compositeGroup, desc);
        b = state(b) == 1 ? e + 1 : b + 1;
    }
}

void CSelectedMassDisCurve::RebuildCompositesLater()
{
    std::weak_ptr<int> alive = m_alive;
    RunOnUIThread([this, alive] {
        if (alive.expired())
            return;
        IPropertyGrid* grid = GetGrid();
        CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
        const CMasListItem* curve = FindCurve();
        if (grid && curve)
            FillComposites(*grid, *curve, lock.Plan());
    });
}

void CSelectedMassDisCurve::OnCompositeButton(int start, int end, int button)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    CMasListItem* curve = FindCurve();
    if (!curve || IsPlanCurve(*curve) || start < 0 || end < start)
        return;
    uint32_t undoText = 0;
    bool changed = false;
    switch (button) {
    case 0:
        changed = curve->SetCompositeState(start + 1, 1);
        undoText = 30916;
        break;
    case 1:
        if (start == 0)
            changed = curve->SetCompositeState(1, 1);
        else
            for (int i = start + 1; i <= end; ++i)
                changed |= curve->SetCompositeState(i, 2);
        undoText = 30917;
        break;
    case 2:
        for (int i = start + 1; i <= end; ++i)
            changed |= curve->SetCompositeState(i, 0);
        undoText = 30918;
        break;
    default:
        return; // a click between two buttons
    }
    // A press that changed nothing leaves no step to undo.
    if (!changed)
        return;
    RecordUndo(FormatPageText(undoText, curve->GetName()));
    // The clicked row is one of those rebuilt.
    RebuildCompositesLater();
}

void CSelectedMassDisCurve::OnDeselect(IPropertyPage* next)
{
    // Another page of this same curve keeps it selected.
    if (next && GetIdent().Matches(next->GetIdent()))
        return;
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    if (CMasListItem* curve = FindCurve()) {
        CMasListItemInfo header = curve->GetHeader();
        if (header.selected) {
            header.selected = false;
            curve->SetHeader(header);
        }
    }
}

void CSelectedMassDisCurve::FillPoints(IPropertyGrid& grid, CMasListItem& curve)
{
    const bool planCurve = IsPlanCurve(curve);
    const CPoint2DArray& points = curve.GetRawPoints();
    for (int i = 0; i < points.GetSize(); ++i) {
        RowDesc desc;
        desc.kind = RowKind::DoublePair;
        desc.caption = WithNumber(31068, i + 1);
        desc.description = PageText(30257);
        desc.value = std::string();
        desc.editable = false;
        if (!planCurve)
            desc.onClick = [this, i](int button) { OnPointButton(i, button); };
        IGridRow* pair = grid.AddRow(m_pointGroup, desc);
        IGridRow* x =
            Number(grid, 31425, 30258, points[i].x, 31839, ItemRow(i, RowPointX), -10000.0, 10000.0, pair);
        IGridRow* area =
            Number(grid, 31422, 30255, points[i].y, 31840, ItemRow(i, RowPointArea), 100.0, 40000.0, pair);
        SNumberSettings sx = x->Number();
        sx.step = 1.0;
        x->SetNumber(sx);
        SNumberSettings sa = area->Number();
        sa.step = 10.0;
        area->SetNumber(sa);
        x->SetEditable(!planCurve);
        area->SetEditable(!planCurve);
    }
}

void CSelectedMassDisCurve::RefreshPropertyGrid()
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    IPropertyGrid* grid = GetGrid();
    CMasListItem* curve = FindCurve();
    if (!grid || !curve || !m_filterGroup || !m_pointGroup)
        return;
    curve->UpdatePoints(true); // the volume of a hidden curve too
    const CMasListItemInfo& h = curve->GetHeader();
    const auto set = [&](uint64_t id, const RowValue& value) {
        if (IGridRow* row = Row(id))
            row->SetValue(value);
    };
    set(RowVolume, h.volumeCm3);
    set(RowDate, DateText(h.time));
    set(RowName, h.name);
    set(RowShowCurve, int32_t(h.showcurve ? 1 : 0));
    set(RowShowHeader, int32_t(h.showheader ? 1 : 0));
    set(RowColour, SGridColour{h.color});
    set(RowInitialPoint, h.displayInitialX);
    grid->RemoveChildren(*m_filterGroup);
    FillFilters(*grid, *curve);
    FillComposites(*grid, *curve, lock.Plan());
    grid->RemoveChildren(*m_pointGroup);
    FillPoints(*grid, *curve);
    m_pointGroup->Expand(false);
}

void CSelectedMassDisCurve::SendCurveChanged(int kind) const
{
    CMDCurveChangedEvent event(kind, static_cast<int>(GetIdent().documentId), GetIdent().objectId);
    CEventManager::GetInstance().SendEvent(event);
}

void CSelectedMassDisCurve::RecordUndo(const std::string& text) const
{
    if (auto* doc = dynamic_cast<CCADDocEx*>(FindDocumentById(static_cast<int32_t>(GetIdent().documentId))))
        doc->GetUndoHistory().RecordStep(text, doc->GetDocumentId());
}

int CSelectedMassDisCurve::ApplyRow(IGridRow& row)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    CMasListItem* curve = FindCurve();
    if (!curve)
        return 0;
    CMasListItemInfo header = curve->GetHeader();
    const uint64_t id = row.DataId() & 0xFFFF;
    const int item = static_cast<int>(row.DataId() >> 16);
    const double value = RowValueAsDouble(row.Value());
    bool changed = false;
    int kind = 0;
    switch (id) {
    case RowName:
        header.name = Trimmed(RowValueAsText(row.Value()));
        changed = !curve->SetHeader(header); // true means nothing differed
        kind = CCADDocEx::kCurveRenamed;
        if (!changed)
            row.SetValue(curve->GetName());
        break;
    case RowShowCurve:
        header.showcurve = RowValueAsInt(row.Value()) != 0;
        header.showheader =
            header.showcurve && Row(RowShowHeader) && RowValueAsInt(Row(RowShowHeader)->Value());
        if (IGridRow* showHeader = Row(RowShowHeader)) {
            showHeader->SetValue(int32_t(header.showheader ? 1 : 0));
            showHeader->Enable(header.showcurve != 0);
        }
        changed = !curve->SetHeader(header); // true means nothing differed
        kind = CCADDocEx::kCurveShown;
        break;
    case RowShowHeader:
        header.showheader = RowValueAsInt(row.Value()) != 0;
        changed = !curve->SetHeader(header); // true means nothing differed
        break;
    case RowColour:
        if (const RowValue colour = row.Value(); std::holds_alternative<SGridColour>(colour))
            header.color = std::get<SGridColour>(colour).rgb;
        changed = !curve->SetHeader(header); // true means nothing differed
        kind = CCADDocEx::kCurveDataChanged;
        break;
    case RowInitialPoint:
        header.initialX = value;
        changed = !curve->SetHeader(header); // true means nothing differed
        break;
    case RowFactor:
    case RowOffset:
    case RowMinimum:
    case RowMaximum: {
        if (item < 0 || item >= curve->GetFilters().GetSize())
            return 0;
        CFilter f = curve->GetFilters()[item];
        // A limit whose box is cleared stands for no limit at all.
        const bool limited = row.Number().checkState == 1;
        if (id == RowFactor)
            f.faktor = value;
        else if (id == RowOffset)
            f.offset = value;
        else if (id == RowMinimum)
            f.minimum = limited ? value : -DBL_MAX;
        else
            f.maximum = limited ? value : DBL_MAX;
        changed = curve->SetFilterValues(item, f.faktor, f.offset, f.minimum, f.maximum);
        break;
    }
    case RowComposite:
        // The button has recorded its own undo step; the views show the new
        // composite texts.
        return 4;
    case RowPointX:
    case RowPointArea: {
        if (item < 0 || item >= curve->GetRawPoints().GetSize() || IsPlanCurve(*curve))
            return 0;
        const CPoint2D old = curve->GetRawPoints()[item];
        const double stored = id == RowPointX ? old.x : old.y;
        if (std::fabs(stored - value) <= 0.001)
            return 0;
        auto points = curve->GetPointsUpdate();
        ((id == RowPointX) ? (*points)[item].x : (*points)[item].y) = value;
        changed = true;
        break;
    }
    default:
        return 0;
    }
    if (!changed)
        return 0;
    // The volume shown above follows a changed filter, point or start at
    // once, as the diagram's legend does (and for a hidden curve too).
    curve->UpdatePoints(true);
    if (IGridRow* volume = Row(RowVolume))
        volume->SetValue(curve->GetHeader().volumeCm3);
    RecordUndo(FormatPageText(30919, curve->GetName(), row.Caption()));
    if (kind != 0)
        SendCurveChanged(kind);
    return 4;
}

void CSelectedMassDisCurve::OnPointButton(int index, int button)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    CMasListItem* curve = FindCurve();
    if (!curve || IsPlanCurve(*curve) || index < 0 || index >= curve->GetRawPoints().GetSize())
        return;
    if (button == 1 && curve->GetRawPoints().GetSize() < 3)
        return; // a curve keeps at least two points
    {
        auto points = curve->GetPointsUpdate();
        std::vector<CPoint2D>& list = points->Points();
        if (button == 0)
            list.insert(list.begin() + index, list[static_cast<size_t>(index)]);
        else
            list.erase(list.begin() + index);
    }
    // The button's own row is rebuilt after the click is over.
    const int32_t documentId = static_cast<int32_t>(GetIdent().documentId);
    const int32_t curveId = GetIdent().objectId;
    CEventManager::GetInstance().PostEvent(
        new CMDCurveChangedEvent(CCADDocEx::kCurveDataChanged, documentId, curveId));
}

int CSelectedMassDisCurve::OnCommand(int id)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    CMasListItem* curve = FindCurve();
    if (!curve)
        return 0;
    switch (id) {
    case CmdInitialPointZero: {
        CMasListItemInfo header = curve->GetHeader();
        if (std::fabs(header.initialX) < 0.001)
            return 0;
        header.initialX = 0.0;
        curve->SetHeader(header);
        curve->InvalidateComputed();
        break;
    }
    case CmdFilter1:
    case CmdFilter2:
    case CmdFilter4:
        curve->AddFilter(CFilter(id == CmdFilter1 ? 1.0 : id == CmdFilter2 ? 2.0 : 4.0));
        curve->InvalidateComputed();
        break;
    case CmdCreateComposites: {
        // Every section but the first starts a composite of its own.
        const int sections =
            curve->GetOwner() ? static_cast<int>(curve->GetOwner()->GetPosLaengen().size()) : 0;
        bool changed = false;
        for (int i = 1; i < sections; ++i)
            changed |= curve->SetCompositeState(i, 1);
        if (sections > 0)
            changed |= curve->SetCompositeState(0, 0);
        if (!changed)
            return 0;
        curve->InvalidateComputed();
        break;
    }
    case CmdDeleteComposites:
        if (curve->CountActiveComposites() == 0)
            return 0;
        curve->SetCompositeState(0, 3);
        curve->InvalidateComputed();
        break;
    case CmdDeleteFilter:
        if ((m_selectedRow & 0xFFFF) != RowFilter ||
            !curve->RemoveFilter(static_cast<int>(m_selectedRow >> 16)))
            return 0;
        m_selectedRow = 0;
        curve->InvalidateComputed();
        break;
    default:
        return 0;
    }
    const std::string text =
        FormatPageText(30920, curve->GetName(), LoadCommandTipText(static_cast<uint32_t>(id)));
    RecordUndo(text);
    // Our own handler refreshes the rows.
    SendCurveChanged(CCADDocEx::kCurveDataChanged);
    return 4;
}

void CSelectedMassDisCurve::OnUpdateCommandUI(ICmdUI& ui)
{
    // The worker rewrites the plan's curves under the plan lock.
    CLockedPlan lock(static_cast<int32_t>(GetIdent().documentId));
    const CMasListItem* curve = FindCurve();
    switch (ui.GetId()) {
    case CmdDeleteCurve:
    case CmdMirrorCurve:
        ui.Enable(curve && !IsPlanCurve(*curve));
        break;
    case CmdDeleteFilter:
        ui.Enable((m_selectedRow & 0xFFFF) == RowFilter);
        break;
    case CmdDeleteComposites:
        ui.Enable(curve && curve->CountActiveComposites() > 0);
        break;
    default:
        break;
    }
}

bool CSelectedMassDisCurve::OnChangeSelection(std::uint32_t newRow, std::uint32_t /*oldRow*/)
{
    m_selectedRow = newRow;
    return false;
}
