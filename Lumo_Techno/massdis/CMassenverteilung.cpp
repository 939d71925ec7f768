/*
 * Keeps one document's mass distribution: its curves, the stations between which volumes are
 * taken, and the spine line with its corner radii. Curves live by value in one list and join it
 * through InsertCurve, which makes this object their owner, because a curve asks its owner for
 * scheme, stations and plan scale factor while computing. New stations make cached curve results
 * stale, and UpdateAllCurves builds them again. UpdateSpineCurve derives the drawn spine from
 * points and radii. The project file holds the stored curve types and the spine's points and
 * radii; loading derives spine curve and scheme from them.
 */
#include "Lumo_Techno/massdis/CMassenverteilung.h"

#include "Lumo_Basic/profiles/CColorSetup.h"
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Basic/serialize/CArchiveNode.h"
#include "Lumo_Techno/massdis/AutoCurveColor.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/massdis/PlanScaleFactor.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

KS_IMPLEMENT_DYNCREATE(CMassenverteilung, CObject)

namespace {

// Least distance between neighbouring stations; SetPosLaengen drops a station that lies nearer to
// the last one kept.
constexpr double kMinStationGap = 0.1;
// A spine line whose end returns to its start closer than this has no curve.
constexpr double kClosedSpineGap = 0.001;
constexpr uint32_t kSpineColor = 0xFF0000;
constexpr int kSpineLineType = 2;
constexpr int kPreviousFinishedColorType = 26;

// The spine line's values in the node "massdistribution".
constexpr char kSpinePointsKey[] = "spinepoints";
constexpr char kSpineRadiiKey[] = "spineradii";

// Read from the current profile at each call, so a change of profile affects radii filled in
// later, not those already stored.
double DefaultCornerRadius()
{
    return GetMassDisProfiles().GetCurrent().cornerRadius;
}

uint32_t ScreenColor(int type)
{
    using lumo::CColorSetup;
    CConfigStorage<CColorSetup>& setups = lumo::GetColorSetups();
    const int index = setups.IndexOfId(lumo::GetColorSetupIdFor(CColorSetup::USED_FOR_SCREEN));
    // Without a setup for the screen the built-in default colour is used, so a colour is returned
    // in either case.
    if (index < 0)
        return lumo::GetDefaultColor(type, CColorSetup::USED_FOR_SCREEN);
    return setups[static_cast<std::size_t>(index)].GetColor(type);
}

} // namespace

CMassenverteilung::CMassenverteilung() = default;

CMassenverteilung::CMassenverteilung(int32_t documentId) : m_documentId(documentId) {}

CMassenverteilung::~CMassenverteilung() = default;

// --- curve list ---------------------------------------------------------------

void CMassenverteilung::AdoptCurve(int index)
{
    // The inserted copy may carry no owner or another one, and its scale factor and stations would
    // then come from the wrong place.
    m_curves[index].SetOwner(this);
}

int CMassenverteilung::InsertCurve(int index, const CMasListItem& curve)
{
    std::vector<CMasListItem>& items = m_curves.Items();
    if (index < 0 || index > GetCurveCount())
        throw std::out_of_range("CMassenverteilung::InsertCurve: index outside the curve list");
    // Inserting can reallocate the list: references and pointers to curves taken before this call
    // must not be used after it.
    items.insert(items.begin() + index, curve);
    AdoptCurve(index);
    return index;
}

int CMassenverteilung::AppendCurve(const CMasListItem& curve)
{
    return InsertCurve(GetCurveCount(), curve);
}

int CMassenverteilung::RemoveCurve(int index)
{
    std::vector<CMasListItem>& items = m_curves.Items();
    if (index < 0 || index >= GetCurveCount())
        throw std::out_of_range("CMassenverteilung::RemoveCurve: index outside the curve list");
    items.erase(items.begin() + index);
    return index;
}

int CMassenverteilung::DuplicateCurve(int index)
{
    // A copy keeps the id of its source, so it needs a new one before it joins the list. Type
    // MCT_COPY makes it a user curve: it is saved with the project and no longer scaled between
    // cold and warm.
    CMasListItem copy = m_curves[index];
    copy.NewId();
    CMasListItemInfo header = copy.GetHeader();
    header.name = MassDisText(massdis_text::kCopyOf) + header.name;
    header.type = MCT_COPY;
    header.color = 0;
    copy.SetHeader(header);
    return AppendCurve(copy);
}

int CMassenverteilung::AddToSuperposition(int index)
{
    const int super = m_curves.IndexOfType(MCT_SUPERPOSITION);
    // A superposition cannot be added to itself. The result here is its index, negative while
    // there is none.
    if (index < 0 || index == super || index >= GetCurveCount())
        return super;
    if (super >= 0) {
        m_curves[super].Superimpose(m_curves[index]);
        return super;
    }
    CMasListItem& source = m_curves[index];
    // Forced, because a hidden curve may have no computed points yet.
    source.UpdatePoints(true);
    const CPoint2DArray& shown = source.GetComputedPoints();
    if (shown.IsEmpty())
        return super;
    CMasListItemInfo header;
    header.type = MCT_SUPERPOSITION;
    header.color = 0;
    // Starting at the first shown point makes the later shift zero. The points are already
    // filtered and in the displayed state, and the superposition is no pass-plan type, so they are
    // not converted a second time.
    header.initialX = shown[0].x;
    header.name = MassDisText(massdis_text::kSuperimpose);
    CMasListItem curve(this, header);
    *curve.GetPointsUpdate() = shown;
    return AppendCurve(curve);
}

void CMassenverteilung::InvalidateDerivedCurves()
{
    for (CMasListItem& curve : m_curves)
        if (curve.IsPassPlanCurve())
            curve.InvalidateComputed();
}

void CMassenverteilung::UpdateAllCurves()
{
    // Unforced: hidden curves other than the finished product stay unbuilt.
    for (CMasListItem& curve : m_curves)
        curve.UpdatePoints(false);
}

bool CMassenverteilung::UpdateScheme()
{
    // The first curve with scheme 2, 3 or 4 decides for the whole distribution; with none it is
    // axial, 1.
    int found = 1;
    for (const CMasListItem& curve : m_curves) {
        const int s = curve.GetHeader().scheme;
        if (s == 2 || s == 3 || s == 4) {
            found = s;
            break;
        }
    }
    const bool changed = found != scheme;
    scheme = found;
    return changed;
}

// Copies the finished product's curve into the "previous finished" curve, creating that if needed.
// Returns the id of a newly created curve, and 0 when one was already there or no finished curve
// exists.
int CMassenverteilung::KeepPreviousFinishedCurve()
{
    int finished = m_curves.IndexOfType(MCT_FINISHED);
    if (finished < 0)
        return 0;
    int result = 0;
    int previous = m_curves.IndexOfType(MCT_PREVIOUS_FINISHED);
    if (previous < 0) {
        CMasListItemInfo header;
        header.name = MassDisText(massdis_text::kOld) + MassDisText(massdis_text::kFinishedProduct);
        header.type = MCT_PREVIOUS_FINISHED;
        header.color = ScreenColor(kPreviousFinishedColorType);
        header.composite = 0;
        header.showcurve = 1;
        header.showheader = 0;
        header.scheme = 1;
        const CMasListItem curve(this, header);
        result = curve.GetId();
        // The new curve takes the finished one's place and pushes it down by one: with the
        // finished curve at 3, previous becomes 3 and finished 4.
        previous = InsertCurve(finished, curve);
        ++finished;
    }
    // Both references are taken after the insertion, which could have invalidated them. Raw points
    // are copied rather than computed ones, as the target is itself a pass-plan curve and would be
    // converted to cold twice.
    const CMasListItem& source = m_curves[finished];
    CMasListItem& target = m_curves[previous];
    *target.GetPointsUpdate() = source.GetRawPoints();
    // Only time and start follow the source; name, colour and visibility of an existing curve stay
    // as the user left them.
    CMasListItemInfo header = target.GetHeader();
    header.time = source.GetHeader().time;
    header.initialX = source.GetHeader().initialX;
    target.SetHeader(header);
    return result;
}

void CMassenverteilung::ApplyProfileToCurve(int index)
{
    CMasListItem& curve = m_curves[index];
    const lumo::SMassDisProfile& profile = GetMassDisProfiles().GetCurrent();
    // Header changes are gathered in this copy and set once at the end. Filters are appended, so
    // applying the profile again adds them again.
    CMasListItemInfo header = curve.GetHeader();
    if (profile.filter2)
        curve.AddFilter(CFilter(2.0));
    if (profile.filter4)
        curve.AddFilter(CFilter(4.0));
    if (profile.shiftZero)
        header.initialX = 0.0;
    if (profile.autoColor)
        header.color = NextAutoCurveColor();
    curve.SetHeader(header);
}

bool CMassenverteilung::AlignInitialX(int /*curveId*/)
{
    return false;
}

// --- stations -----------------------------------------------------------------

void CMassenverteilung::SetPosLaengen(const std::vector<double>& lengths)
{
    std::vector<double> sorted = lengths;
    // NaN has no place among the stations and would break the ordering.
    std::erase_if(sorted, [](double v) { return std::isnan(v); });
    std::sort(sorted.begin(), sorted.end());
    posLaengen.clear();
    // The gap is measured from the last station kept, not from the last one read: of 0, 0.05 and
    // 0.12 the second is dropped and the third stays.
    for (double v : sorted)
        if (posLaengen.empty() || v - posLaengen.back() >= kMinStationGap)
            posLaengen.push_back(v);
    InvalidateDerivedCurves();
    // Every other curve keeps its points, but its volumes between the
    // stations belong to the stations before: a part's curve derived before
    // its finished product existed would show no volumes until some other
    // change rebuilt it.
    for (CMasListItem& curve : m_curves)
        if (!curve.IsPassPlanCurve())
            curve.InvalidateSegments();
}

double CMassenverteilung::GetPlanScaleFactor(int stage) const
{
    // The leading :: selects the free function; the bare name would find this member.
    return ::GetPlanScaleFactor(m_documentId, stage);
}

std::vector<double> CMassenverteilung::GetDisplayedPositions() const
{
    double s = 1.0;
    // Stage -1 stands for the finished product. An unusable factor leaves the stations warm, by
    // the same test the curves apply to their points.
    if (GetGlobalSettings().coldWarm != 0) {
        const double f = GetPlanScaleFactor(-1);
        if (f > 0.0 && std::isfinite(f))
            s = f;
    }
    const double r = GetReferenceX();
    std::vector<double> shown = posLaengen;
    for (double& v : shown)
        v = v / s + r;
    return shown;
}

double CMassenverteilung::GetReferenceX() const
{
    // In a rotation profile x is a radius, and such curves are not shifted to a start.
    if (scheme == 4)
        return 0.0;
    const int finished = m_curves.IndexOfType(MCT_FINISHED);
    if (finished >= 0)
        return m_curves[finished].GetHeader().initialX;
    // Before a finished product exists the target curve gives the reference, by its first raw
    // point.
    const int target = m_curves.IndexOfType(MCT_TARGET);
    if (target >= 0) {
        const CPoint2DArray& raw = m_curves[target].GetRawPoints();
        return raw.IsEmpty() ? 0.0 : raw[0].x;
    }
    return 0.0;
}

// --- spine line ---------------------------------------------------------------

void CMassenverteilung::SetSpine(const CVertexArray& points, std::vector<double> radii)
{
    m_spinePoints = std::make_unique<CVertexArray>(points);
    // One radius per point: missing ones are filled with the default, surplus ones cut off.
    radii.resize(points.size(), DefaultCornerRadius());
    m_cornerRadii = std::move(radii);
    UpdateSpineCurve();
}

bool CMassenverteilung::SketchSpineLine(const CVertex& point, int mode)
{
    // Mode 1 collects points, mode 2 ends the sketch; other modes change nothing.
    if (mode == 1) {
        if (!m_sketchPoints)
            m_sketchPoints = std::make_unique<CVertexArray>();
        m_sketchPoints->Add(point);
    } else if (mode == 2) {
        // Moving the sketch out empties the member, so the next point starts a new sketch. One
        // with fewer than two points is discarded and the present spine stays.
        std::unique_ptr<CVertexArray> sketch = std::move(m_sketchPoints);
        if (sketch && sketch->GetSize() >= 2) {
            // Existing corners keep their radii; new ones take the profile's default.
            m_cornerRadii.resize(sketch->size(), DefaultCornerRadius());
            m_spinePoints = std::move(sketch);
            UpdateSpineCurve();
        }
    }
    return true;
}

void CMassenverteilung::InsertSpinePoint(int index)
{
    if (!m_spinePoints || index < 0 || index >= m_spinePoints->GetSize())
        return;
    // Copied by value, since the insertion may move the array's storage. The new point coincides
    // with the one at index, and m_spineCurve stays as it was until UpdateSpineCurve runs.
    const CVertex p = (*m_spinePoints)[index];
    m_spinePoints->InsertAt(index, p);
    // The points already include the new one, so size - 1 is the old count. With 4 points and 2
    // radii the radii are first filled to 4, then the insertion makes 5.
    if (m_cornerRadii.size() < m_spinePoints->size() - 1)
        m_cornerRadii.resize(m_spinePoints->size() - 1, DefaultCornerRadius());
    const double r = m_cornerRadii[static_cast<std::size_t>(index)];
    m_cornerRadii.insert(m_cornerRadii.begin() + index, r);
}

void CMassenverteilung::UpdateSpineCurve()
{
    if (!m_spinePoints || m_spinePoints->GetSize() < 2 ||
        Distance(m_spinePoints->First(), m_spinePoints->Last()) < kClosedSpineGap) {
        // Drop the old curve, or it would still show a line that no longer exists.
        m_spineCurve.reset();
        return;
    }
    const CVertexArray& points = *m_spinePoints;
    CMatrix2D<CVertex> row(static_cast<std::uint32_t>(points.size()), 1);
    for (int i = 0; i < points.GetSize(); ++i)
        row(static_cast<std::uint32_t>(i), 0) = points[i];
    // Padded in a local copy; the stored radii are left alone.
    std::vector<double> radii = m_cornerRadii;
    radii.resize(points.size(), DefaultCornerRadius());
    std::unique_ptr<CCseg> curve(CCseg::FromRoundedPolyline(row, radii));
    if (curve) {
        curve->SetColor(kSpineColor);
        curve->GetOrCreateAttachment<CDrawAttachment>()->m_nLineType = kSpineLineType;
    }
    // If no curve could be formed, this clears the previous one.
    m_spineCurve = std::move(curve);
}

// --- project file -------------------------------------------------------------

void CMassenverteilung::WriteText(CArchiveNode& root) const
{
    CArchiveNode& node = root.AddChild("massdistribution");
    // Replaces whatever the node held. Its children must be curves alone, because ReadText takes
    // each child for one.
    node = CArchiveNode();
    for (const CMasListItem& curve : m_curves)
        if (IsStoredCurveType(curve.GetType()))
            curve.WriteText(node);
    // The spine line is the user's work (imported, digitised or edited) and
    // goes with the curves; values, not children, which are the curves.
    if (m_spinePoints && m_spinePoints->GetSize() >= 2) {
        // Coordinates lie flat, three per point: two points give six values here and two radii.
        CArchiveValueArray xyz;
        CArchiveValueArray radii;
        for (int i = 0; i < m_spinePoints->GetSize(); ++i) {
            const CVertex& p = (*m_spinePoints)[i];
            for (double v : {p.x, p.y, p.z})
                xyz.push_back(CArchiveValue::Double(v));
            const size_t at = static_cast<size_t>(i);
            radii.push_back(CArchiveValue::Double(at < m_cornerRadii.size() ? m_cornerRadii[at] : DefaultCornerRadius()));
        }
        node.SetValue(kSpinePointsKey, CArchiveValue::Array(std::move(xyz)));
        node.SetValue(kSpineRadiiKey, CArchiveValue::Array(std::move(radii)));
    }
}

void CMassenverteilung::ReadText(const CArchiveNode& root)
{
    const CArchiveNode* node = root.GetChild("massdistribution");
    // Without the node nothing changes, the scheme included.
    if (!node)
        return;
    for (const auto& [key, child] : node->m_children) {
        CMasListItem curve(this);
        curve.ReadText(child);
        // The curve's ReadText leaves the name out, so it is set from the node here, before the
        // curve is copied into the list. Curves are appended to those already present.
        CMasListItemInfo header = curve.GetHeader();
        header.name = CMasListItem::NameOfNode(key, child);
        curve.SetHeader(header);
        AppendCurve(curve);
    }
    if (const CArchiveValueArray* xyz = node->GetArray(kSpinePointsKey)) {
        CVertexArray points;
        // An incomplete last point is dropped: eight values give two points.
        for (std::size_t i = 0; i + 2 < xyz->size(); i += 3)
            points.Add(CVertex((*xyz)[i].GetDouble(), (*xyz)[i + 1].GetDouble(), (*xyz)[i + 2].GetDouble()));
        std::vector<double> radii;
        if (const CArchiveValueArray* stored = node->GetArray(kSpineRadiiKey))
            for (const CArchiveValue& r : *stored)
                radii.push_back(r.GetDouble());
        // This only shortens the list; SetSpine fills in missing radii.
        radii.resize(std::min(radii.size(), static_cast<std::size_t>(points.GetSize())));
        // A line of fewer than two points is none; the file may be damaged.
        if (points.GetSize() >= 2)
            SetSpine(points, std::move(radii));
    }
    // Must follow the loop, as the scheme is found from the curves just read.
    UpdateScheme();
}
