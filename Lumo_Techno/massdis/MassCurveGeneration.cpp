/*
 * Turns CAD geometry into a mass-distribution curve and puts it at the front of the curve list.
 * GenerateMassCurve picks the derivation by the scheme of the current profile; each derivation
 * samples the part, thins the points and hands over a new array, which a unique_ptr takes at once.
 * The points then go through DerivedGeometryNote into InsertDerivedCurve. The rotation and spine
 * derivations and the automatic spine search fill a brick matrix held by a MatrixScope, while the
 * axial one works from section areas alone. The spine derivation needs the spine points and spine
 * curve to be in place beforehand.
 */
#include "Lumo_Techno/massdis/MassCurveGeneration.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Basic/log/Progress.h"
#include "Lumo_Basic/profiles/ProfileLists.h"
#include "Lumo_Techno/massdis/BrickMatrixAnalyses.h"
#include "Lumo_Techno/massdis/BrickMatrixFill.h"
#include "Lumo_Techno/massdis/CMassDisException.h"
#include "Lumo_Techno/massdis/CMassenverteilung.h"
#include "Lumo_Techno/massdis/DerivedGeometryNote.h"
#include "Lumo_Techno/massdis/MassDisTexts.h"
#include "Lumo_Techno/massdis/NamedTimerScope.h"
#include "geometry/core/CGeo.h"
#include "geometry/core/CPoint2DArray.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/GeoType.h"
#include "geometry/curves/CCseg.h"

#include <memory>

namespace {

constexpr uint32_t kDerivedCurveColor = 0x0000FF;

// The brick matrix of one call, released on every path out.
struct MatrixScope {
    SBrickMatrix matrix;
    MatrixScope() = default;
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;
    ~MatrixScope() { matrix.Release(); }
};

// Closes the progress display when the call ends, also by an exception.
struct ProgressScope {
    explicit ProgressScope(int range) { ReportProgress(PROGRESS_PHASE_MASSDIS, range); }
    ~ProgressScope() { ReportProgress(PROGRESS_END, 0); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// Stands in as the curve's name when the geometry has none; both spine schemes share one label.
const char* MethodLabel(int method)
{
    switch (method) {
    case 2:
    case 3: return "Spinebased";
    case 4: return "Rotation";
    default: return "Axial derived";
    }
}

int CurveType(int method, const CGeo& geometry)
{
    switch (method) {
    case 2: return MCT_SPINE_PERPENDICULAR;
    case 3: return MCT_SPINE_FLOWLINE;
    case 4: return MCT_ROTATION;
    // Only the axial case looks at the geometry: one that contains triangle meshes gets a type of
    // its own.
    default: return geometry.Count(GT_TRIREP) > 0 ? MCT_AXIAL_MESH : MCT_AXIAL;
    }
}

} // namespace

CVertexArray* GenMassDataXAxis(CMassenverteilung* md, const CGeo& geometry)
{
    NamedTimerScope timer("GenMassDataXAxis");
    ProgressScope progress(static_cast<int>(SBrickMatrix::kDefaultCount));
    // The areas alone, without the brick matrix: the same figures for a
    // fraction of the memory.
    return AxialCurvePoints(GenAxialAreasCPU(md, geometry));
}

// Reduces the matrix to its section areas and passes them to the other overload, so both sources
// share the same placing and thinning of points.
CVertexArray* AxialCurvePoints(const SBrickMatrix& m)
{
    SAxialAreas areas;
    areas.mainOrigin = m.mainOrigin;
    areas.mainWidth = m.mainWidth;
    areas.n = m.n;
    areas.areas.resize(m.n);
    for (unsigned i = 0; i < m.n; ++i)
        areas.areas[i] = m.SectionArea(i);
    return AxialCurvePoints(areas);
}

CVertexArray* AxialCurvePoints(const SAxialAreas& m)
{
    const int n = int(m.n);
    auto points = std::make_unique<CVertexArray>(std::size_t(n));
    int first = -1, last = -1;
    // Each point sits at its cell's centre. With origin 0, width 2 and areas 0, 5, 5, 0 the
    // positions are 1, 3, 5, 7; cells 1 and 2 hold material, so their points move to 2 and 6, and
    // the curve covers the full width of both cells.
    for (int i = 0; i < n; ++i) {
        const double area = m.areas[std::size_t(i)];
        (*points)[i] = CVertex((i + 0.5) * m.mainWidth + m.mainOrigin, area, 0.0);
        if (area > 0.0 && first < 0)
            first = i;
    }
    // Searched from the far end so that empty sections inside the part, such as a gap between two
    // bodies, do not end the curve early. Both indices refer to the unthinned array, so the points
    // must be moved before any are removed.
    for (int i = n - 1; i > 0; --i)
        if ((*points)[i].y > 0.0) {
            last = i;
            break;
        }
    // The outermost cells with material reach to the part's faces.
    if (first >= 0)
        (*points)[first].x -= m.mainWidth / 2;
    if (last >= 0)
        (*points)[last].x += m.mainWidth / 2;
    // Thinned along chords: 2048 samples lie so close that each one is near
    // the line to its neighbour, and a curved stretch (a cone, a fillet)
    // would otherwise drift onto one chord, and the curve its volume with it.
    points->RemoveClosePoints(0.01);
    points->RemoveCollinearAlongChords(0.01);
    return points.release();
}

CVertexArray* GenMassDataRotation(CMassenverteilung* md, const CGeo& geometry)
{
    NamedTimerScope timer("GenMassDataRotation");
    ProgressScope progress(static_cast<int>(SBrickMatrix::kDefaultCount));
    MatrixScope scope;
    GenBrickMatCPU(md, scope.matrix, geometry);
    const CPoint2DArray profile = ComputeRotationProfile(scope.matrix);
    // The points are copied out of the profile, so the result does not depend on the matrix, which
    // the scope releases on return.
    auto points = std::make_unique<CVertexArray>(profile);
    points->RemoveClosePoints(0.01);
    points->RemoveCollinearAlongChords(0.01);
    return points.release();
}

// Measures the part along its spine: the bricks are assigned to samples of the spine curve, then
// projected back to one area per position. Missing spine data throws instead of returning null,
// and only missing spine points also write a message to the project output.
CVertexArray* CMassenverteilung::GenMassDataSpine(const CGeo& geometry)
{
    if (!m_spinePoints) {
        WriteOutput(OUTPUT_PROJECT, MassDisText(massdis_text::kSpineNotFound));
        THROW_MASSDIS(0);
    }
    // The spine curve is missing too when its ends meet: no line to measure along.
    if (m_spinePoints->GetSize() < 2 || !m_spineCurve)
        THROW_MASSDIS(0);
    const int method = GetMassDisProfiles().GetCurrent().scheme;
    ProgressScope progress(static_cast<int>(SBrickMatrix::kDefaultCount));
    MatrixScope scope;
    SBrickMatrix& m = GenBrickMatCPU(this, scope.matrix, geometry);

    const double length = m_spineCurve->GetLength();
    // The last argument follows the spine's length: a spine 4096 long passes 0.1.
    std::unique_ptr<CVertexArray> samples(m_spineCurve->ToPolyline(-2, 0.1, length / 40960.0));
    if (!samples || samples->GetSize() < 2)
        THROW_MASSDIS(0);
    AssignBricksToSpine(m, *samples);
    // Scheme 3 refines the assignment that scheme 2 uses as it is, so this step has to come after
    // AssignBricksToSpine and before the projection.
    if (method == 3)
        FollowShortestFlowlines(m, *samples);
    std::unique_ptr<CVertexArray> points(ProjectToSpineLine(m, *samples));
    samples.reset();
    ReportProgressText(PROGRESS_DESCRIPTION, MassDisText(massdis_text::kFinishingCalculation));
    // Simplified before the two thinning steps that the other derivations also use.
    points->SimplifyAreaPreserving();
    points->RemoveClosePoints(0.01);
    points->RemoveCollinearAlongChords(0.01);
    return points.release();
}

// Finds a spine from the geometry itself and stores it as the spine points. Where nothing usable
// is found it returns early, and the spine points and corner radii from before stay untouched.
void CMassenverteilung::GenBrickMatAutoSpine(const CGeo* geometry)
{
    if (!geometry)
        return;
    NamedTimerScope timer("GenBrickMatAutoSpine");
    ProgressScope progress(static_cast<int>(SBrickMatrix::kDefaultCount));
    MatrixScope scope;
    SBrickMatrix& m = GenBrickMatCPU(this, scope.matrix, *geometry);
    // The three steps build on each other through the matrix: the boundary distances come first,
    // the ridge is thinned from them, and the line is traced along what remains.
    ComputeBoundaryDistance(m);
    ThinRidge(m);
    std::unique_ptr<CVertexArray> found(TraceSpineLine(m));
    if (!found)
        return;
    found->RemoveClosePoints(0.1);
    found->RemoveCollinear(0.1);
    // Checked after thinning, because points lying close together can shrink to a single one,
    // which makes no line.
    if (found->GetSize() <= 1)
        return;
    if (!m_spinePoints)
        m_spinePoints = std::make_unique<CVertexArray>();
    *m_spinePoints = *found;
    // One radius per spine point, so the two arrays keep the same length; radii set for an earlier
    // spine are replaced by the profile's value.
    m_cornerRadii.assign(std::size_t(found->GetSize()), GetMassDisProfiles().GetCurrent().cornerRadius);
}

// Returns the id of the new curve, or 0 when there is no geometry, the scheme is none of 1 to 4,
// or no points came out. Exceptions from the derivation pass through, and the list is then
// unchanged because insertion comes last.
int CMassenverteilung::GenerateMassCurve(const CGeo* geometry)
{
    if (!geometry)
        return 0;
    const int method = GetMassDisProfiles().GetCurrent().scheme;
    std::unique_ptr<CVertexArray> points;
    switch (method) {
    case 1: points.reset(GenMassDataXAxis(this, *geometry)); break;
    case 2:
    case 3: points.reset(GenMassDataSpine(*geometry)); break;
    case 4: points.reset(GenMassDataRotation(this, *geometry)); break;
    default: return 0;
    }
    if (!points || points->IsEmpty())
        return 0;
    return InsertDerivedCurve(*points, *geometry, method, DerivedGeometryNote(*geometry, *points));
}

int CMassenverteilung::InsertDerivedCurve(const CVertexArray& points, const CGeo& geometry, int method,
                                          const std::string& geometryNote)
{
    if (points.IsEmpty())
        return 0;
    CMasListItemInfo header;
    header.name = geometry.GetName();
    if (header.name.empty())
        header.name = MethodLabel(method);
    header.color = kDerivedCurveColor;
    header.type = CurveType(method, geometry);
    header.composite = 0;
    header.showcurve = 1;
    header.showheader = 1;
    header.selected = false;
    header.scheme = method;
    header.time = CurrentTimeSeconds();
    header.initialX = points.First().x;
    header.geometryNote = geometryNote;
    CMasListItem curve(this, header);
    *curve.GetPointsUpdate() = CPoint2DArray(points);
    // The points were replaced directly, so values computed from the earlier ones must be dropped
    // before the curve is copied into the list.
    curve.InvalidateComputed();
    InsertCurve(0, curve);
    ApplyProfileToCurve(0);
    // The id is read from the list entry, not from the local curve, so it belongs to the curve
    // that was stored.
    return m_curves[0].GetId();
}
