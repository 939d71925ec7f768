// The 3D bodies of a rolled product: quarter bodies of the product and of
// the roll groove swept through the positions, their export as mirrored and
// joined pieces (open or capped), and the position volumes measured on them.
//
// A stored body covers one quarter of the section: the station runs along
// +X, the half-height along +Y and the half-width along -Z.

#include "Lumo_Techno/passdesign/CWalzprodukt.h"

#include "Lumo_Basic/log/Log.h"
#include "Lumo_Techno/passdesign/CKaliberplan.h"
#include "Lumo_Techno/passdesign/CQuerschnitt.h"
#include "Lumo_Techno/passdesign/CWalzposition.h"
#include "Lumo_Techno/passdesign/SToolDimensions.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCseg.h"
#include "geometry/curves/CompatibleCurves.h"
#include "geometry/surfaces/BezierBodyVolume.h"
#include "geometry/surfaces/BlendSection.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/FilletSurfaces.h"
#include "geometry/surfaces/SurfaceBuilders.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kBodyColor = 0xFFFF66;
constexpr double kHalfTurn = 0.5 * std::numbers::pi;

const CPlane kPlaneXZ{CVertex(0.0, 0.0, 0.0), CVektor(0.0, 1.0, 0.0)};
const CPlane kPlaneXY{CVertex(0.0, 0.0, 0.0), CVektor(0.0, 0.0, 1.0)};

// Every piece of a product's export group carries the product's place in the plan.
void StampPlanIndex(CGroupArray& group, int index)
{
    for (CGeo* member : group.GetMembers())
        if (member)
            member->SetIdentIndex(index);
}

CBezSurf* AsBez(CSurface* surface)
{
    return surface && surface->IsBezSurf() ? static_cast<CBezSurf*>(surface) : nullptr;
}

std::unique_ptr<CBezSurf> CloneBez(const CSurface* surface)
{
    if (!surface || !surface->IsBezSurf())
        return nullptr;
    return std::unique_ptr<CBezSurf>(static_cast<CBezSurf*>(surface->Clone()));
}

void LogSkipped(const CWalzprodukt& product, int flags, const char* reason)
{
    WriteLog(LOG_INFO, fmt::format("{}: body {:#x} not built: {}.", product.GetCaption(0), flags, reason));
}

// The template slots the template cache builds from a body slot.
std::pair<int, int> TemplatesOfSlot(int slot)
{
    switch (slot) {
    case 0:
    case 1:
        return {0, 1};
    case 2:
        return {3, 5};
    case 3:
        return {2, 4};
    case 4:
        return {7, 7};
    default:
        return {6, 6};
    }
}

int PatchCountU(const CBezSurf& s)
{
    return static_cast<int>(s.patchNet.GetColumns());
}

int PatchCountV(const CBezSurf& s)
{
    return static_cast<int>(s.patchNet.GetRows());
}

} // namespace

// ---- slots and identifiers -------------------------------------------------------------

int CWalzprodukt::BodySlot(int flagWord)
{
    const int a = ((flagWord & 1) ? 0 : 2) + ((flagWord & 8) ? 1 : 0);
    return a + ((flagWord & 0x100) ? 2 : 0);
}

int CWalzprodukt::BodyIdent(int flagWord)
{
    const int body = flagWord & 0x10f;
    if (flagWord & 8)
        return body | 0x18;
    if (flagWord & 4)
        return body | 0x14;
    return body;
}

int CWalzprodukt::ExportIdent(int mask)
{
    static constexpr std::array<int, 4> kQuadrantBits{0x18, 0x28, 0x24, 0x14};
    int ident = 1;
    if (mask & (4 | 8))
        ident |= 4;
    if (mask & (1 | 2))
        ident |= 8;
    for (int q = 0; q < 4; ++q)
        if (mask & (1 << q))
            ident |= kQuadrantBits[static_cast<size_t>(q)];
    return ident;
}

CSurface* CWalzprodukt::GetBody(int flagWord) const
{
    return bodies[static_cast<size_t>(BodySlot(flagWord))].get();
}

CSurface* CWalzprodukt::GetOrBuildBody(int flagWord)
{
    if (!GetBody(flagWord)) {
        if (flagWord & 1)
            BuildProductBody(flagWord);
        else
            BuildGrooveBody(flagWord);
    }
    return GetBody(flagWord);
}

void CWalzprodukt::SetBody(int flagWord, std::unique_ptr<CSurface> body)
{
    const int slot = BodySlot(flagWord);
    const auto [a, b] = TemplatesOfSlot(slot);
    DropBody(slot, a, b);
    if (body)
        body->SetIdent(BodyIdent(flagWord));
    bodies[static_cast<size_t>(slot)] = std::move(body);
}

void CWalzprodukt::PrepareGeometry()
{
    if (bodies[0] || bodies[1])
        return;
    UpdatePositionStations();
    // The ratios read the previous product; an isolated build had them
    // brought up to date before it started.
    if (!m_isolated)
        for (auto& position : m_positions)
            if (position)
                position->UpdateWidthToHeight();
    LimitFillets();
}

// ---- product body ------------------------------------------------------------------------

void CWalzprodukt::BuildProductBody(int flagWord)
{
    if (flagWord == 13) {
        BuildProductBody(9);
        flagWord = 5;
    }
    flagWord &= 0x1fff;
    if (GetBody(flagWord))
        return;
    if (IsSymmetric()) {
        const CSurface* other = (flagWord & 8) ? bodies[0].get() : (flagWord & 4) ? bodies[1].get() : nullptr;
        if (other) {
            SetBody(flagWord, std::unique_ptr<CSurface>(static_cast<CSurface*>(other->Clone())));
            return;
        }
    }
    if (GetCount() < 2) {
        LogSkipped(*this, flagWord, "fewer than two positions");
        return;
    }
    PrepareGeometry();
    std::unique_ptr<CBezSurf> surface;
    if (IsRound()) {
        std::unique_ptr<CComposite> radius = BuildDimensionCurve(5);
        std::unique_ptr<CCseg> profile(radius ? radius->ToCseg() : nullptr);
        if (profile) {
            profile->Rotate(CVektor(0.0, -1.0, 0.0), kHalfTurn);
            RevolutionAxis axis;
            axis.origin = CVertex(0.0, 0.0, 0.0);
            axis.direction = CVektor(0.0, 0.0, -1.0);
            axis.startAngle = 0.0;
            axis.endAngle = kHalfTurn;
            surface = std::make_unique<CBezSurf>(*profile, axis, "Rotsurf");
            surface->ResetKnotsU();
            surface->ResetKnotsV();
        }
    } else {
        surface = SweepProductSurface(flagWord);
    }
    if (!surface || surface->patchNet.GetColumns() == 0) {
        LogSkipped(*this, flagWord, "the positions give no surface");
        return;
    }
    surface->Reduce();
    surface->ReverseU();
    surface->RotateAboutYAxis(kHalfTurn);
    SetBody(flagWord, std::move(surface));
}

namespace {

// The swept surface through the positions first .. last - 1, each piece
// reaching to the next position.
std::unique_ptr<CBezSurf> SweepPieces(CWalzprodukt& product, int flags, int first, int last, bool mirrorPieces)
{
    std::unique_ptr<CBezSurf> surface;
    for (int i = first; i < last; ++i) {
        CWalzposition* position = product.GetAt(i);
        if (!position)
            continue;
        const bool end = position->HasDistinctTransitionPlanes(flags);
        std::unique_ptr<CBezSurf> piece = position->BuildProductSurface(flags, 0.0);
        if (!piece)
            continue;
        if (mirrorPieces)
            piece->Mirror(kPlaneXZ);
        const bool join = position->HasTransitionPlane(flags);
        if (!surface) {
            surface = std::move(piece);
        } else if (!join) {
            if (end)
                surface->AppendSurface(piece.get(), 2, 0.0);
        } else {
            surface.reset(JoinBezSurfsWithTransition(*surface, *piece));
            if (!end) {
                const int nv = PatchCountV(*surface);
                surface->TrimToParamRangeFromStart(surface->SpanBoundaryU(PatchCountU(*surface)), surface->SpanBoundaryV(nv - 1));
            }
        }
    }
    return surface;
}

// Makes the contour parts of all positions compatible in place (common
// knots, equal segment orders), so that neighbouring pieces share borders.
void MakePartsCompatible(CWalzprodukt& product, const std::vector<std::pair<int, int>>& parts)
{
    std::vector<CSpline*> curves;
    for (const auto& [index, flags] : parts) {
        CWalzposition* position = product.GetAt(index);
        CQuerschnitt* section = position ? position->GetSection() : nullptr;
        if (!section)
            continue;
        if (const CCseg* curve = section->GetContourCurve(flags))
            curves.push_back(const_cast<CCseg*>(curve)); // the section's cache, reshaped without change
    }
    if (curves.size() < 2)
        return;
    NormalizeCurveKnots(curves, 0.25, 0);
    EqualizeSegmentOrders(curves);
}

} // namespace

std::unique_ptr<CBezSurf> CWalzprodukt::SweepProductSurface(int flagWord)
{
    const int n = GetCount();
    const int contour = CF_PRODUCT | ((flagWord & 8) ? CF_UPPER : CF_LOWER);
    std::vector<std::pair<int, int>> parts;
    for (int i = 0; i < n; ++i) {
        if (GetAt(i))
            GetAt(i)->RefreshProductContour();
        parts.emplace_back(i, contour | CF_LEFT);
    }
    MakePartsCompatible(*this, parts);
    return SweepPieces(*this, contour, 0, n - 1, false);
}

std::unique_ptr<CBezSurf> CWalzprodukt::SweepGrooveSurface(int flagWord)
{
    const int n = GetCount();
    const int contour = CF_GROOVE | CF_NO_GROOVE_LAND | ((flagWord & 8) ? CF_UPPER : CF_LOWER);
    std::vector<std::pair<int, int>> parts;
    for (int i = 1; i < n; ++i) {
        if (GetAt(i))
            GetAt(i)->RefreshGrooveContour();
        if (i >= 2)
            parts.emplace_back(i, contour | CF_LEFT);
        parts.emplace_back(i, contour | CF_RIGHT);
    }
    MakePartsCompatible(*this, parts);
    return SweepPieces(*this, contour | (flagWord & 0x100), 1, n - 1, true);
}

// ---- groove body ---------------------------------------------------------------------------

namespace {

// The roll surface beside the groove (y = -flash half) turns down into the
// segment's entry face x = 0 through a corner of this radius; the flash
// rounding follows it there.
constexpr double kEntryCornerRadius = 15.0;
// Below this tool corner radius the groove's entry edge stays sharp.
constexpr double kMinFeatherRadius = 0.099;
// How far a ball centre may miss its distance from the entry face and still
// count as touching it.
constexpr double kContactTolerance = 1e-3;

// The section at v, interpolated between the two that bracket it.
BlendSection SectionAtV(const BlendSectionList& sections, double v)
{
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const double a = sections[i].param.y, b = sections[i + 1].param.y;
        if (v >= a && v <= b)
            return b > a ? BlendSection::Interpolate(sections[i], sections[i + 1], (v - a) / (b - a)) : sections[i];
    }
    return v <= sections.front().param.y ? sections.front() : sections.back();
}

// Where along the groove the flash rounding passes from the entry corner
// onto the flat roll surface. The groove is split there, so that a patch row
// ends where the rounding changes what it rests on.
double SplitAtFlashBlendLimit(const CWalzprodukt& product, CBezSurf& groove, double flashHalf)
{
    BlendSectionList sections = product.GetFlashBlendSections(groove);
    const double limit = FindProfileFilletEnd(groove, -flashHalf, kEntryCornerRadius, sections);
    if (!sections.empty() && SectionAtV(sections, limit).radius < kEntryCornerRadius)
        groove.SplitAtV(limit);
    return limit;
}

// Whether the ball of the section, and of the sections a third and two
// thirds of the way to the next one (the rows of the patch between them),
// finds its contacts.
bool PatchRowsSolve(const CBezSurf& groove, double flashHalf, const BlendSection& s0, const BlendSection& s1)
{
    std::vector<CVertex> points;
    for (double f : {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}) {
        BlendSection s = BlendSection::Interpolate(s0, s1, f);
        if (!groove.ProfileFilletSection(-flashHalf, kEntryCornerRadius, s, points) || points.size() < 4)
            return false;
    }
    return true;
}

// Near the entry face the flash radius may leave the ball no room between
// the groove and the face: there the ball shrinks, halving the radius of
// both sections of a patch until all its rows find their contacts. False
// when a patch finds no contact with any sensible ball.
bool FitFlashBallsToRoom(const CBezSurf& groove, double flashHalf, BlendSectionList& sections)
{
    constexpr double kSmallestBall = 0.01;
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        while (!PatchRowsSolve(groove, flashHalf, sections[i], sections[i + 1])) {
            if (sections[i].radius < kSmallestBall && sections[i + 1].radius < kSmallestBall)
                return false;
            sections[i].radius *= 0.5;
            sections[i + 1].radius *= 0.5;
            // A smaller ball at the start of this patch changes the rows of
            // the one before it: check that one again.
            if (i > 0)
                i -= 1;
        }
    }
    return true;
}

// Along the entry corner the rounding's contact turns quickly: patch rows
// that start there are split in four, so that the rounding follows it.
void RefineEntryRows(CBezSurf& groove)
{
    const double uEnd = groove.SpanBoundaryU(PatchCountU(groove));
    std::vector<double> cuts;
    for (int j = 0; j < PatchCountV(groove); ++j) {
        const double v0 = groove.SpanBoundaryV(j), v1 = groove.SpanBoundaryV(j + 1);
        if (groove.PointAt(uEnd, v0).x < kEntryCornerRadius - 1e-6)
            for (double f : {0.25, 0.5, 0.75})
                cuts.push_back(v0 + f * (v1 - v0));
    }
    for (double v : cuts)
        groove.SplitAtV(v);
}

// Rounds the flash edge (the u end) against the roll surface and its entry
// corner, cutting the groove back to where the rounding starts. False when
// the rounding finds no room or does not join the groove.
bool AddFlashBlend(const CWalzprodukt& product, CBezSurf& groove, double flashHalf, double limit)
{
    RefineEntryRows(groove);
    BlendSectionList sections = product.GetFlashBlendSections(groove);
    if (sections.size() < 2 || !FitFlashBallsToRoom(groove, flashHalf, sections))
        return false;
    const std::unique_ptr<CBezSurf> blend(groove.MakeProfileFilletSurface(-flashHalf, kEntryCornerRadius, sections));
    if (!blend || PatchCountV(*blend) != PatchCountV(groove))
        return false;
    double t = sections.front().param.x, u = t;
    for (const BlendSection& s : sections) {
        t = std::min(t, s.param.x);
        u = std::max(u, s.param.x);
    }
    int w = groove.knotsU.FindSpan(u);
    if (groove.knotsU.FindSpan(t) < w) {
        // The contacts wander across patch columns: a transition column
        // follows them.
        sections.PrepareProfileFilletTrim(groove.SpanBoundaryU(w), groove.SpanBoundaryV(0),
                                          groove.SpanBoundaryV(groove.knotsV.NearestBoundary(limit)));
        groove.InsertTransitionColumn(sections);
        w = groove.knotsU.FindSpan(u + 0.02);
    } else {
        ++w;
    }
    if (w < PatchCountU(groove))
        groove.TrimToParamRangeFromStart(groove.SpanBoundaryU(w), groove.SpanBoundaryV(PatchCountV(groove)));
    return groove.ConnectTo(blend.get(), 1);
}

// Whether every section's ball (at its solved contact) rests on the face x = 0.
bool AllTouchEntryFace(const CBezSurf& groove, const BlendSectionList& sections)
{
    for (const BlendSection& s : sections) {
        const CVertex centre =
            groove.PointAt(s.param.x, s.param.y) + s.radius * groove.UnitNormal(s.param.x, s.param.y);
        if (!std::isfinite(centre.x) || std::fabs(centre.x - s.radius) > kContactTolerance)
            return false;
    }
    return true;
}

} // namespace

BlendSectionList CWalzprodukt::GetFlashBlendSections(const CBezSurf& groove) const
{
    BlendSectionList sections;
    const int nv = PatchCountV(groove);
    const double uEnd = groove.SpanBoundaryU(PatchCountU(groove));
    for (int i = 0; i <= nv; ++i) {
        BlendSection s;
        const double v = groove.SpanBoundaryV(i);
        s.param = CVertex(uEnd, v, 0.0);
        s.axis = 1;
        s.pieceCount = 1;
        s.order = 3;
        s.radius = GetFlashRadiusAt(2, groove.PointAt(uEnd, v).x);
        s.pieceAngle = 0.0;
        sections.push_back(s);
    }
    return sections;
}

bool CWalzprodukt::AddGrooveFeather(std::unique_ptr<CBezSurf>& groove, double corner)
{
    if (!groove || PatchCountU(*groove) < 1 || PatchCountV(*groove) < 1)
        return false;
    BlendSectionList sections;
    for (int i = 0; i <= PatchCountU(*groove); ++i) {
        BlendSection s;
        s.param = CVertex(groove->SpanBoundaryU(i), 0.5, 0.0);
        s.axis = 2;
        s.pieceCount = 1;
        s.order = 4;
        s.radius = corner;
        s.pieceAngle = 0.0;
        sections.push_back(s);
    }
    std::unique_ptr<CBezSurf> feather(groove->MakePlaneFilletSurface(sections));
    // A search that finds no contact leaves its section where it started:
    // a rounding through such sections would not touch the entry face.
    if (!feather || !AllTouchEntryFace(*groove, sections))
        return false;
    feather->SwapUV();
    feather->ReverseV();
    auto joined = std::make_unique<CBezSurf>(*groove);
    if (!joined->ConnectTo(feather.get(), 5))
        return false;
    groove = std::move(joined);
    return true;
}

bool CWalzprodukt::BuildGrooveBody(int flagWord)
{
    flagWord &= ~1;
    if (!m_plan || !m_plan->toolDimensions) {
        LogSkipped(*this, flagWord, "the plan has no tool dimensions");
        return false;
    }
    if (GetBody(flagWord))
        return true;
    if (IsSymmetric()) {
        const int second = (flagWord & 0x100) ? 2 : 0;
        const CSurface* other = (flagWord & 8)   ? bodies[static_cast<size_t>(2 + second)].get()
                                : (flagWord & 4) ? bodies[static_cast<size_t>(3 + second)].get()
                                                 : nullptr;
        if (other) {
            SetBody(flagWord, std::unique_ptr<CSurface>(static_cast<CSurface*>(other->Clone())));
            return true;
        }
    }
    if (GetCount() < 3) {
        LogSkipped(*this, flagWord, "a groove needs three positions");
        return false;
    }
    const SToolDimensions& tools = *m_plan->GetToolDimensionData();
    const size_t stage = static_cast<size_t>(std::clamp(GetStageIndex(), 0, SToolDimensions::kToolCount - 1));
    const double rOut = 0.5 * tools.diameterOuter;
    const double rIn = 0.5 * tools.diameterInner;
    const double halfWidth = 0.5 * tools.toolWidth[stage];
    const double flashHalf = 0.5 * tools.flashSize;
    const double corner = tools.toolCornerRadius[stage];

    PrepareGeometry();
    std::unique_ptr<CBezSurf> surface = SweepGrooveSurface(flagWord | CF_NO_GROOVE_LAND);
    if (!surface || surface->patchNet.GetColumns() == 0 || surface->patchNet.GetRows() == 0) {
        LogSkipped(*this, flagWord, "the positions give no groove surface");
        return false;
    }
    surface->RotateAboutYAxis(kHalfTurn);
    const double limit = SplitAtFlashBlendLimit(*this, *surface, flashHalf);
    if (corner > kMinFeatherRadius && !AddGrooveFeather(surface, corner))
        WriteLog(LOG_INFO, fmt::format("{}: body {:#x}: the groove's entry edge stays sharp: a ball of radius {:g} "
                                       "touches no entry face.",
                                       GetCaption(0), flagWord, corner));
    if (!AddFlashBlend(*this, *surface, flashHalf, limit)) {
        LogSkipped(*this, flagWord, "no room for the flash blend");
        return false;
    }
    // Placed on the roll and carried out to the roll's inner radius and to
    // the side of the tool.
    surface->Translate(CVektor(0.0, rOut, 0.0));
    const CVertex toolCorner(0.0, rIn, -halfWidth);
    surface->ExtendSideToPlane(CPlane(toolCorner, CVektor(0.0, 1.0, 0.0)), CVektor(0.0, 1.0, 0.0), 5);
    surface->ExtendSideToPlane(CPlane(toolCorner, CVektor(0.0, 0.0, 1.0)), CVektor(0.0, 0.0, 1.0), 1);
    surface->ResetKnotsU();
    surface->ResetKnotsV();
    surface->ReverseU();
    SetBody(flagWord, std::move(surface));
    return true;
}

// ---- export ----------------------------------------------------------------------------------

std::unique_ptr<CGroupArray> CWalzprodukt::Build3DOutput(int mask)
{
    if ((mask & 0xc) && !bodies[0])
        BuildProductBody(5);
    if ((mask & 0x3) && !bodies[1])
        BuildProductBody(9);
    // Pieces by quadrant: 0 -> mask 1, 1 -> 2, 2 -> 4, 3 -> 8.
    std::array<std::unique_ptr<CBezSurf>, 4> q;
    if (mask & 8) {
        if ((q[3] = CloneBez(bodies[0].get()))) {
            q[3]->Mirror(kPlaneXZ);
            q[3]->ReverseU();
        }
    }
    if (mask & 4) {
        if ((q[2] = CloneBez(bodies[0].get()))) {
            q[2]->Mirror(kPlaneXZ);
            q[2]->Mirror(kPlaneXY);
        }
    }
    if (mask & 1)
        q[0] = CloneBez(bodies[1].get());
    if (mask & 2) {
        if ((q[1] = CloneBez(bodies[1].get()))) {
            q[1]->Mirror(kPlaneXY);
            q[1]->ReverseU();
        }
    }
    for (int i = 0; i < 4; ++i)
        if (q[static_cast<size_t>(i)])
            q[static_cast<size_t>(i)]->SetIdent(ExportIdent(1 << i));

    // Joins: a piece that takes another keeps the identifier of both masks.
    auto join = [](std::unique_ptr<CBezSurf>& into, std::unique_ptr<CBezSurf>& other, int joinedMask) {
        std::unique_ptr<CBezSurf> joined;
        if (into && other && into->AppendSurface(other.get(), 1, 0.5)) {
            into->SetIdent(ExportIdent(joinedMask));
            other.reset();
            joined = std::move(into);
        }
        return joined;
    };
    std::unique_ptr<CBezSurf> half12 = join(q[2], q[3], 12);
    std::unique_ptr<CBezSurf> half3 = join(q[0], q[1], 3);
    std::unique_ptr<CBezSurf> piece9, piece6, whole;
    if (mask == 9)
        piece9 = join(q[3], q[0], 9);
    if (mask == 6)
        piece6 = join(q[1], q[2], 6);
    if (mask == 15)
        whole = join(half12, half3, 15);

    auto group = std::make_unique<CGroupArray>(GetCaption(0));
    for (std::unique_ptr<CBezSurf>* piece : {&q[3], &q[0], &q[2], &q[1], &half12, &half3, &piece9, &piece6, &whole})
        if (*piece)
            group->Add(piece->release());
    group->SetColor(kBodyColor);
    StampPlanIndex(*group, GetIndexInPlan());
    return group;
}

namespace {

std::unique_ptr<CCseg> BorderAlongU(const CBezSurf* s1, const CBezSurf* s2, bool atEnd)
{
    auto curveOf = [&](const CBezSurf& s) {
        return std::unique_ptr<CCseg>(s.KnotLineCurveU(atEnd ? PatchCountV(s) : 0, PatchCountU(s)));
    };
    std::unique_ptr<CCseg> curve = curveOf(*s1);
    if (curve && s2)
        if (std::unique_ptr<CCseg> more = curveOf(*s2))
            curve->Append(*more);
    return curve;
}

// A plane cap bounded by the closed outline (the axis point closes a quarter
// or half section).
CPlaneSurf* MakeCap(const std::string& name, const CVertex& origin, const CVektor& a, const CVektor& b,
                    CCseg& outline, const CVertex& axisPoint)
{
    if ((outline.GetStartPoint() - outline.GetEndPoint()).Length() > 0.001)
        outline.AppendLineTo(axisPoint);
    outline.CloseWithLine(0.001);
    auto* cap = new CPlaneSurf(origin, a, b, name);
    cap->AddBoundaryCurve(&outline, false);
    cap->BuildTrimFromBoundary();
    return cap;
}

} // namespace

std::unique_ptr<CGroupArray> CWalzprodukt::BuildClosed3DOutput(int mask)
{
    std::unique_ptr<CGroupArray> group = Build3DOutput(mask);
    if (!group || group->GetSize() == 0)
        return group;
    CBezSurf* s1 = group->GetAt(0) && group->GetAt(0)->IsBezSurf() ? static_cast<CBezSurf*>(group->GetAt(0)) : nullptr;
    CBezSurf* s2 = group->GetSize() > 1 && group->GetAt(1) && group->GetAt(1)->IsBezSurf()
                       ? static_cast<CBezSurf*>(group->GetAt(1))
                       : nullptr;
    if (!s1)
        return group;
    const int nv = PatchCountV(*s1);
    const CVertex P0(s1->PointAt(0.0, 0.0).x, 0.0, 0.0);
    const CVertex P1(s1->PointAt(0.0, double(nv)).x, 0.0, 0.0);

    std::unique_ptr<CCseg> centre, base;
    if (mask != 15) {
        std::unique_ptr<CCseg> c1(s1->KnotLineCurveV(0, 0, nv));
        const CBezSurf* last = s2 ? s2 : s1;
        std::unique_ptr<CCseg> c2(last->KnotLineCurveV(PatchCountU(*last), 0, PatchCountV(*last)));
        if (c1 && c2) {
            c1->PrependLineFrom(P0);
            c1->AppendLineTo(P1);
            c2->Reverse();
            c2->PrependLineFrom(P1);
            c2->AppendLineTo(P0);
            if (mask == 8 || mask == 2) {
                base = std::move(c2);
                centre = std::move(c1);
            } else if (mask == 1 || mask == 4) {
                base = std::move(c1);
                centre = std::move(c2);
            } else {
                c1->Append(*c2);
                if (mask == 3 || mask == 12)
                    base = std::move(c1);
                else
                    centre = std::move(c1);
            }
        }
    }
    std::vector<CGeo*> caps;
    if (std::unique_ptr<CCseg> front = BorderAlongU(s1, s2, false))
        caps.push_back(MakeCap("Front", P0, CVektor(0.0, 1.0, 0.0), CVektor(0.0, 0.0, -1.0), *front, P0));
    if (std::unique_ptr<CCseg> back = BorderAlongU(s1, s2, true))
        caps.push_back(MakeCap("Back", P1, CVektor(0.0, 1.0, 0.0), CVektor(0.0, 0.0, 1.0), *back, P1));
    if (centre)
        caps.push_back(MakeCap("Center", CVertex(), CVektor(1.0, 0.0, 0.0),
                               CVektor(0.0, (mask & (2 | 4)) ? -1.0 : 1.0, 0.0), *centre, P0));
    if (base)
        caps.push_back(MakeCap("Base", CVertex(), CVektor(1.0, 0.0, 0.0),
                               CVektor(0.0, 0.0, (mask & (4 | 8)) ? -1.0 : 1.0), *base, P0));
    for (CGeo* cap : caps)
        group->Add(cap);
    for (CGeo* face : group->GetMembers())
        if (face)
            GetOrCreateDrawAttachment(*face)->m_nFlags |= DRAW_FLAG_CLOSED_BODY;
    group->SetName(GetCaption(0));
    group->SetColor(kBodyColor);
    StampPlanIndex(*group, GetIndexInPlan());
    return group;
}

// ---- position volumes ------------------------------------------------------------------------

void CWalzprodukt::UpdateRoundVolumes()
{
    std::unique_ptr<CComposite> radius = BuildDimensionCurve(5);
    if (!radius)
        return;
    double x1 = 0.0;
    for (int i = 1; i < GetCount(); ++i) {
        CWalzposition* position = GetAt(i);
        if (!position)
            continue;
        const double x2 = x1 + position->params.positionLength;
        position->params.volume = radius->VolumeIntegral(x1, x2);
        x1 = x2;
    }
}

void CWalzprodukt::UpdateBodyVolumes()
{
    const int n = GetCount();
    if (n < 2)
        return;
    std::vector<double> sums(static_cast<size_t>(n), 0.0);
    const bool symmetric = IsSymmetric();
    int quarters = 0;
    for (int slot : {0, 1}) {
        if (slot == 1 && symmetric)
            break;
        const CBezSurf* stored = AsBez(bodies[static_cast<size_t>(slot)].get());
        if (!stored || PatchCountU(*stored) == 0 || PatchCountV(*stored) == 0)
            continue;
        ++quarters;
        CBezSurf body(*stored);
        const std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(body));
        const int nu = PatchCountU(body), nv = PatchCountV(body);
        auto boundary = [nu](double v) {
            CVertexArray line;
            for (int i = 0; i <= nu; ++i)
                line.Add(CVertex(double(i), v, 0.0));
            return line;
        };
        // Every section polyline is kept whole, however many points it has:
        // a cut-off line would lose volume without a trace.
        CVertexArray previous = boundary(0.0);
        double station = 0.0;
        for (int a = 1; a < n; ++a) {
            CWalzposition* position = GetAt(a);
            if (!position)
                continue;
            station += position->params.positionLength;
            CVertexArray current;
            if (a == n - 1) {
                current = boundary(double(nv));
            } else {
                const CPlane cut(CVertex(station, 0.0, 0.0), CVektor(1.0, 0.0, 0.0));
                std::unique_ptr<CVertexArray> chain(
                    body.PlaneSectionNearestChain(cut, CVertex(0.5 * nu, 0.5 * nv, 0.0)));
                if (!chain || chain->GetSize() < 2)
                    continue; // the plane misses the body: this stretch joins the next one
                current = std::move(*chain);
                if (current.First().x > current.Last().x)
                    current.Reverse();
            }
            sums[static_cast<size_t>(a)] += VolumeBetweenUvPolylines(*power, previous, current);
            previous = std::move(current);
        }
    }
    // An asymmetric product is measured on both halves: one half alone would
    // give half the volume, so without both the volumes stay as they are.
    if (quarters == 0 || (!symmetric && quarters < 2))
        return;
    const double factor = symmetric ? 4.0 : 2.0;
    for (int a = 1; a < n; ++a)
        if (CWalzposition* position = GetAt(a)) {
            SPositionParams block = position->params;
            block.volume = factor * std::abs(sums[static_cast<size_t>(a)]);
            position->SetParameters(block);
        }
}
