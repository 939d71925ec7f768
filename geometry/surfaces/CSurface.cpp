/*
 * Implements what concrete surfaces inherit: copying, the archive record, upkeep of derived data,
 * section-line output and neutral evaluators. Meshes and wireframes are attachments handled
 * through a table of hook functions, so each operation checks its hook and has a fallback when it
 * is not installed. Subclasses supply the geometry by overriding PointAt and the derivatives,
 * which the mid-point, grid and section methods here call virtually. Reading a record depends on
 * the document version, which must be set before surfaces are loaded.
 */
#include "geometry/surfaces/CSurface.h"

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTrirepAttachment.h"
#include "geometry/core/CWireframeAttachment.h"
#include "geometry/curves/CCseg.h"
#include "geometry/core/ConstructionPoints.h"
#include "geometry/curves/SplineWireframeHooks.h"
#include "geometry/curves/Utf16Name.h"
#include "geometry/surfaces/SurfaceMeshHooks.h"
#include "platform/CObjectArchive.h"

#include <atomic>
#include <limits>

KS_IMPLEMENT_DYNCREATE(CSurface, CGeo)

namespace {

// The default lies above kTrimStateAsCodeVersion, so until a reader sets a version the stored trim
// state is taken as the code itself.
std::atomic<std::uint16_t> g_loadingDocumentVersion{0xFFFF};

// Stored trim state -> the code, by the version of the document being read:
// old documents always carry loops, 280 and 281 stored an index 0-3.
std::int32_t MapStoredTrimState(std::int32_t stored, std::uint16_t version)
{
    if (version < 280)
        return TRIM_TRIMMED;
    // The index is a bit position: in version 281 a stored 2 becomes 1 << 2 = 4. An index outside
    // 0 to 3 passes through unchanged.
    if (version < CSurface::kTrimStateAsCodeVersion && stored >= 0 && stored <= 3)
        return std::int32_t(1) << stored;
    return stored;
}

} // namespace

SSurfaceMeshHooks& SurfaceMeshHooks()
{
    // Being local to the function, the table is constructed on the first call, so it can be filled
    // even while other static objects are still being initialised.
    static SSurfaceMeshHooks hooks;
    return hooks;
}

void CSurface::SetLoadingDocumentVersion(std::uint16_t version)
{
    g_loadingDocumentVersion.store(version);
}

std::uint16_t CSurface::GetLoadingDocumentVersion()
{
    return g_loadingDocumentVersion.load();
}

// ---- life cycle ----------------------------------------------------------------

CSurface::CSurface() = default;

CSurface::CSurface(const std::string& surfaceName)
{
    if (!surfaceName.empty())
        name = surfaceName;
}

CSurface::CSurface(const CSurface& other)
    : CGeo(other),
      nu(other.nu),
      nv(other.nv),
      closedU(other.closedU),
      closedV(other.closedV),
      rational(other.rational),
      name(other.name),
      knotsU(other.knotsU),
      knotsV(other.knotsV)
{
    // Each surface owns its loops through a unique_ptr, so the matrix is cloned; editing the
    // copy's trim leaves the source alone. cutLineCache is left out of the copy and starts null.
    if (other.trimLoops)
        trimLoops = std::make_unique<CVertexMatrix>(*other.trimLoops);
    // The cloned mesh still names the source as its owner.
    if (CTrirep* mesh = GetTrirep()) {
        // Without the hook the owner cannot be changed, so the cloned mesh is dropped rather than
        // left naming another surface.
        if (SurfaceMeshHooks().setTrirepOwner)
            SurfaceMeshHooks().setTrirepOwner(*mesh, this);
        else
            DeleteTrirep();
    }
}

CSurface& CSurface::operator=(const CSurface& other)
{
    // Needed for correctness, not just speed: the resets below would destroy the loops and the
    // mesh before they could be copied from the same object.
    if (this == &other)
        return *this;
    ResetCaches();
    trimLoops.reset();
    CGeo::operator=(other);
    nu = other.nu;
    nv = other.nv;
    closedU = other.closedU;
    closedV = other.closedV;
    rational = other.rational;
    name = other.name;
    knotsU = other.knotsU;
    knotsV = other.knotsV;
    if (other.trimLoops)
        trimLoops = std::make_unique<CVertexMatrix>(*other.trimLoops);
    // The assigned mesh must not keep pointing at the source surface.
    if (CTrirep* mesh = GetTrirep()) {
        if (SurfaceMeshHooks().setTrirepOwner)
            SurfaceMeshHooks().setTrirepOwner(*mesh, this);
        else
            DeleteTrirep();
    }
    return *this;
}

CSurface::~CSurface()
{
    ResetCaches();
}

void CSurface::ResetCaches()
{
    ClearCutLines();
    DeleteTrirep();
    DeleteWireframe();
}

void CSurface::DeleteTrirep()
{
    RemoveAttachment(GetAttachment<CTrirepAttachment>());
}

void CSurface::ClearCutLines()
{
    if (cutLineCache)
        ClearSectionChains(*cutLineCache);
    cutLineCache.reset();
}

// ---- kind --------------------------------------------------------------------

GeoType CSurface::GetType() const
{
    return GT_GEO;
}

// The patch-surface family code belongs to the concrete patch surfaces,
// which answer it themselves; the bare base is not one of them.
bool CSurface::IsType(GeoType type) const
{
    // GetType is virtual, so a subclass that overrides only GetType matches exactly its own code
    // here. Family codes need an IsType override, as the plane surface has.
    return type == GetType();
}

// ---- archive -------------------------------------------------------------------

namespace {

bool SpanCountFitsKnots(std::int32_t spans, const CKnots& knots)
{
    // An empty uniform vector accepts any span count, because its boundaries are implied by the
    // count. Any other vector must match exactly: with knots.spans = 3, a stored count of 4 is
    // refused.
    return (knots.uniform && knots.count == 0) || knots.spans == spans;
}

}  // namespace

void CSurface::Serialize(CObjectArchive& ar)
{
    if (ar.IsStoring()) {
        // Classified once, because the same value is written as the stored state and decides
        // whether loops follow. The reader relies on that state to know whether to read a loop
        // matrix.
        const TrimState state = ClassifyTrimLoops();
        // The patch count comes first and nv precedes nu. The reader follows the same order and
        // ignores the count, recomputing the product from the two span counts.
        ar << std::int32_t(nu * nv) << nv << nu;
        ar << std::int16_t(closedU) << std::int16_t(closedV);
        ar << m_color;
        WriteArchiveName(ar, name);
        ar << std::uint8_t(rational ? 1 : 0);
        ar << std::int32_t(state) << std::int32_t(0);
        knotsU.Serialize(ar);
        knotsV.Serialize(ar);
        if (state != TRIM_NONE)
            trimLoops->Serialize(ar);
        return;
    }

    // Read everything first, so that damaged data leaves the surface as it was.
    std::int32_t patchCount = 0, readNu = 0, readNv = 0, storedState = 0, reserved = 0;
    std::int16_t readClosedU = 0, readClosedV = 0;
    std::uint32_t color = 0;
    std::uint8_t readRational = 0;
    ar >> patchCount >> readNv >> readNu;
    ar >> readClosedU >> readClosedV;
    ar >> color;
    std::string readName = ReadArchiveName(ar);
    ar >> readRational;
    ar >> storedState >> reserved;
    // Span counts feed nu x nv and every loop over the spans.
    if (readNu < 0 || readNv < 0
        || std::int64_t(readNu) * readNv > std::numeric_limits<std::int32_t>::max())
        throw CObjectArchiveException("surface: invalid span counts");
    // Both vectors are read into locals and checked before any member changes; a throw up to the
    // end of the loop record leaves the surface intact.
    CKnots ku, kv;
    ku.Serialize(ar);
    kv.Serialize(ar);
    // An explicit vector without knots has no boundary to read; it means the
    // same as the empty uniform form, which every domain query can answer.
    for (CKnots* k : {&ku, &kv})
        if (!k->uniform && k->count == 0)
            k->uniform = true;
    // Each span count must be the one its knot vector describes (an empty
    // vector means the uniform boundaries 0 .. count): a larger count would
    // read boundaries past the knots.
    if (!SpanCountFitsKnots(readNu, ku) || !SpanCountFitsKnots(readNv, kv))
        throw CObjectArchiveException("surface: span counts disagree with the knot vectors");
    std::unique_ptr<CVertexMatrix> loops;
    // The mapped state decides, not the stored number: below version 280 a loop matrix is read
    // whatever was stored, and skipping it would leave the archive positioned in the middle of the
    // record.
    if (MapStoredTrimState(storedState, GetLoadingDocumentVersion()) != TRIM_NONE) {
        loops = std::make_unique<CVertexMatrix>();
        loops->Serialize(ar);
    }

    // The record is complete from here on. Mesh, wireframe and section lines described the
    // previous shape, so they go before the new fields are moved in.
    ResetCaches();
    nu = readNu;
    nv = readNv;
    closedU = std::uint16_t(readClosedU);
    closedV = std::uint16_t(readClosedV);
    m_color = color;
    name = std::move(readName);
    rational = readRational != 0;
    knotsU = std::move(ku);
    knotsV = std::move(kv);
    trimLoops = std::move(loops);
}

// ---- derived data ------------------------------------------------------------------

void CSurface::Transform(const CTransform& t)
{
    // The cutting planes do not move with the surface, so section lines computed before the move
    // no longer lie on them. Only derived data is handled in this method; a subclass moves its own
    // geometry in its override.
    ClearCutLines();
    const SSurfaceMeshHooks& hooks = SurfaceMeshHooks();
    if (CTrirep* mesh = GetTrirep()) {
        if (hooks.transformTrirep)
            hooks.transformTrirep(*mesh, t);
        else
            DeleteTrirep();  // cannot follow the surface: rebuilt on demand
    }
    if (CWireframe* wire = GetWireframe()) {
        if (hooks.transformWireframe)
            hooks.transformWireframe(*wire, t);
        else
            DeleteWireframe();
    }
}

void CSurface::GenWireframe()
{
    if (SurfaceMeshHooks().genWireframe)
        SurfaceMeshHooks().genWireframe(*this);
}

void CSurface::GenTrirep(const CTridesign& design)
{
    if (SurfaceMeshHooks().genTrirep)
        SurfaceMeshHooks().genTrirep(*this, design);
}

void CSurface::GenTrirepDefault()
{
    if (SurfaceMeshHooks().genTrirepDefault)
        SurfaceMeshHooks().genTrirepDefault(*this);
}

BoundingBox CSurface::GetBoundingBox() const
{
    // A mesh counts only if its hook is installed; otherwise the wireframe is tried next, and an
    // empty box is the last resort.
    if (const CTrirep* mesh = GetTrirep(); mesh && SurfaceMeshHooks().trirepBounds)
        return SurfaceMeshHooks().trirepBounds(*mesh);
    if (const CWireframe* wire = GetWireframe(); wire && SplineWireframeHooks().bounds)
        return SplineWireframeHooks().bounds(*wire);
    return BoundingBox::Empty();
}

int CSurface::CountActiveTriangles() const
{
    const CTrirep* mesh = GetTrirep();
    // Zero therefore means either no mesh or no means of counting, not necessarily a mesh whose
    // triangles are all inactive.
    if (!mesh || !SurfaceMeshHooks().countActiveTriangles)
        return 0;
    return SurfaceMeshHooks().countActiveTriangles(*mesh);
}

bool CSurface::IsTrirepCurrent(const CTridesign& design) const
{
    const CTrirep* mesh = GetTrirep();
    if (!mesh || !SurfaceMeshHooks().trirepMeetsDesign)
        return false;
    return SurfaceMeshHooks().trirepMeetsDesign(*mesh, design);
}

bool CSurface::IsHitByChord(const CGeo* chord) const
{
    // The box test rejects misses cheaply before the mesh is asked. Without a mesh or its hook the
    // box hit alone counts, so the answer can be true for a chord that passes the surface itself.
    if (!chord || !IntersectsChord(GetBoundingBox(), chord))
        return false;
    if (const CTrirep* mesh = GetTrirep(); mesh && SurfaceMeshHooks().trirepHitByChord)
        return SurfaceMeshHooks().trirepHitByChord(*mesh, chord);
    return true;
}

double CSurface::ChordHitParam(const CGeo* chord) const
{
    // A negative result means no hit. The 1.0 at the end stands for a hit on the box alone, with
    // no position along the chord worked out.
    if (!chord || !IntersectsChord(GetBoundingBox(), chord))
        return -1.0;
    if (const CTrirep* mesh = GetTrirep(); mesh && SurfaceMeshHooks().trirepChordHitParam)
        return SurfaceMeshHooks().trirepChordHitParam(*mesh, chord);
    return 1.0;
}

void CSurface::FlipNormals()
{
    ReverseV();
    // The mesh is looked up after ReverseV, so if an override drops it while reversing, there is
    // nothing left to flip and no stale pointer is used.
    if (CTrirep* mesh = GetTrirep(); mesh && SurfaceMeshHooks().flipTrirepNormals)
        SurfaceMeshHooks().flipTrirepNormals(*mesh);
}

// ---- trim and sections shared by every surface --------------------------------------

void CSurface::ResetTrim()
{
    trimLoops.reset();
    // Mesh and section lines may follow the old trim, so they are dropped too. Afterwards
    // trimLoops holds one explicit row, unlike the null pointer of a surface without loops.
    ResetCaches();
    trimLoops = std::make_unique<CVertexMatrix>();
    trimLoops->Add(CVertexArray(GetParamRange()));
}

CVertexMatrix* CSurface::GetCutLines(int plane) const
{
    if (!cutLineCache || plane < 0 || std::size_t(plane) >= cutLineCache->size())
        return nullptr;
    const SectionPlaneLines* lines = (*cutLineCache)[std::size_t(plane)].get();
    if (!lines || lines->polylines.empty())
        return nullptr;
    // The caller owns the matrix. It can come back without rows when every polyline of the plane
    // is null or empty, so a non-null result does not guarantee points.
    auto* result = new CVertexMatrix();
    for (const auto& polyline : lines->polylines) {
        if (!polyline || polyline->empty())
            continue;
        CVertexArray row;
        row.Reserve(polyline->size());
        // With pointsKept set, values 3 to 5 of each section point already hold the model point.
        // Otherwise only the parameters in values 0 and 1 are used, and the point is evaluated on
        // the surface as it is now.
        if (lines->pointsKept)
            for (const SectionPoint& p : *polyline)
                row.Add(CVertex(p.values[3], p.values[4], p.values[5]));
        else
            for (const SectionPoint& p : *polyline)
                row.Add(PointAt(p.values[0], p.values[1]));
        result->Add(std::move(row));
    }
    return result;
}

CVertexMatrix* CSurface::TakeCutLines(int plane)
{
    CVertexMatrix* lines = GetCutLines(plane);
    // The lines are copied out before the slot is emptied. The slot itself stays, so the indices
    // of the other planes remain valid.
    if (cutLineCache && plane >= 0 && std::size_t(plane) < cutLineCache->size())
        (*cutLineCache)[std::size_t(plane)].reset();
    return lines;
}

CGroupArray* CSurface::CollectCutLines(double tolerance) const
{
    auto* group = new CGroupArray("Cutlines");
    const int planes = cutLineCache ? int(cutLineCache->size()) : 0;
    for (int i = 0; i < planes; ++i) {
        std::unique_ptr<CVertexMatrix> lines(GetCutLines(i));
        if (!lines)
            continue;
        lines->JoinPolylines(tolerance);
        for (const CVertexArray& row : *lines)
            if (row.GetSize() > 1)
                group->InsertAt(0, CCseg::FromPolyline(row));
    }
    return group;
}

// ---- neutral surface operations ------------------------------------------------

void CSurface::ResetKnotsU()
{
    knotsU = CKnots();
    // The count comes from a virtual call, so a subclass can change it. With the base version, nu
    // = 3 gives 4 boundaries and 3 spans; nu = 0 gives one boundary and no span.
    knotsU.count = GetKnotCountU();
    knotsU.spans = knotsU.count - 1;
}

void CSurface::ResetKnotsV()
{
    knotsV = CKnots();
    knotsV.count = GetKnotCountV();
    knotsV.spans = knotsV.count - 1;
}

int CSurface::GetPatchDegreeU(int, int) const { return 0; }
int CSurface::GetPatchDegreeV(int, int) const { return 0; }
bool CSurface::PlaneSideTest(const CPlane&) const { return false; }
CVertex CSurface::PointAt(double, double, int, int) const { return kOrigin; }
CVertex CSurface::PointAt(double, double) const { return kOrigin; }

void CSurface::PointsAtGrid(const std::vector<double>& us, const std::vector<double>& vs, CVertexArray& out) const
{
    std::vector<CVertex>& points = out.Points();
    // Earlier contents are discarded, so an empty us or vs leaves out empty. With 2 u values and 3
    // v values, the pair (1, 2) lands at index 1 * 3 + 2 = 5.
    points.clear();
    points.reserve(us.size() * vs.size());
    for (const double u : us)
        for (const double v : vs)
            points.push_back(PointAt(u, v));
}

CVertex CSurface::GetMidPoint() const
{
    // The reference parameter is the first point of the last trim loop when there is one, so on a
    // trimmed surface this point lies on a loop and not at the middle of the face.
    const CVertex uv = GetReferenceParam();
    return PointAt(uv.x, uv.y);
}

CVektor CSurface::GetMidNormal() const
{
    const CVertex uv = GetReferenceParam();
    // Goes through the virtual DerivU and DerivV, so a subclass that overrides those gets a
    // matching normal without overriding this method.
    return UnitNormal(uv.x, uv.y);
}

CVektor CSurface::DerivU(double, double, int, int) const { return kZeroVector; }
CVektor CSurface::DerivU(double, double) const { return kZeroVector; }

CVektor CSurface::GetMidDerivU() const
{
    const CVertex uv = GetReferenceParam();
    return DerivU(uv.x, uv.y);
}

CVektor CSurface::DerivV(double, double, int, int) const { return kZeroVector; }
CVektor CSurface::DerivV(double, double) const { return kZeroVector; }

CVektor CSurface::GetMidDerivV() const
{
    const CVertex uv = GetReferenceParam();
    return DerivV(uv.x, uv.y);
}

// These versions leave out untouched. A caller that may hold a surface without an override has to
// initialise the array before reading it.
void CSurface::FirstDerivsAndNormal(double, double, CVektor[3]) const {}
void CSurface::SecondDerivs(double, double, CVektor[5]) const {}
void CSurface::DerivsU2(double, double, int, int, CVektor[2]) const {}
void CSurface::DerivsU2(double, double, CVektor[2]) const {}
void CSurface::DerivsV2(double, double, int, int, CVektor[2]) const {}
void CSurface::DerivsV2(double, double, CVektor[2]) const {}
CMatrix2D<CVertex> CSurface::GetControlNet() const { return CMatrix2D<CVertex>(); }
void CSurface::ProjectBorderToPlane(const CPlane&, int) {}
// Null here, as in the curve methods below, means that no curve was made, so callers must test the
// result before using it.
CGroupArray* CSurface::CutWithPlane(const CPlane&, double) const { return nullptr; }
void CSurface::MoveSeamU(double) {}
void CSurface::MoveSeamV(double) {}
void CSurface::TrimToParamRange(double, double, double, double) {}
void CSurface::TrimToParamRangeFromStart(double, double) {}
void CSurface::TrimToParamRangeToEnd(double, double) {}
CSpline* CSurface::IsoCurveU(const CVertex&, const CVertex&) const { return nullptr; }
CSpline* CSurface::IsoCurveV(const CVertex&, const CVertex&) const { return nullptr; }
CSpline* CSurface::BoundaryCurve() const { return nullptr; }
CSpline* CSurface::CurveBetweenUv(const CVertex&, const CVertex&, double) const { return nullptr; }
// The origin is read as the parameter point (0, 0, 0), a start value that need not lie inside the
// surface's parameter range.
CVertex CSurface::NearestPatchParam(const CVertex&) const { return kOrigin; }
