#include "geometry/mesh/SurfaceTessellation.h"

#include "Lumo_Basic/log/Log.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"
#include "geometry/mesh/MeshServices.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/TrimState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <fmt/format.h>

namespace {

std::uint8_t Clamp30(int n)
{
    return static_cast<std::uint8_t>(std::clamp(n, 1, 30));
}

// One cell's balancing; true when a count changed.
bool BalanceCell(int& B, int& T, int& L, int& R, bool firstU, bool lastU, bool firstV, bool lastV, bool moreU)
{
    const int before = B + T + L + R;
    if (R > 2 * L + 1)
        L = R / 2;
    else if (L > 2 * R + 1)
        R = L / 2;
    if (T > 2 * B + 1)
        B = T / 2;
    else if (B > 2 * T + 1)
        T = B / 2;
    if (L != R && B != T) {
        const int mBT = std::max(B, T), mLR = std::max(L, R);
        const long costBT = static_cast<long>(L + R) * mBT;
        const long costLR = static_cast<long>(B + T) * mLR;
        bool evenBT;  // true: B = T = mBT, false: L = R = mLR
        if (costBT != costLR)
            evenBT = costBT < costLR;
        else if (firstU && L < mLR)
            evenBT = false;
        else if (lastU && R < mLR)
            evenBT = false;
        else if (firstV && B < mBT)
            evenBT = true;
        else if (lastV && T < mBT)
            evenBT = true;
        else if (mBT < mLR)
            evenBT = true;
        else if (mBT > mLR)
            evenBT = false;
        else
            evenBT = moreU;
        if (evenBT)
            B = T = mBT;
        else
            L = R = mLR;
    }
    return B + T + L + R != before;
}

} // namespace

void BalanceSpanCounts(SpanCountGrid& g)
{
    const int uSpans = g.columns - 1, vSpans = g.rows - 1;
    if (uSpans < 1 || vSpans < 1)
        return;
    // Counts only grow and stay below the largest one, so the sweeps end.
    for (bool changed = true; changed;) {
        changed = false;
        for (int r = 0; r < vSpans; ++r)
            for (int c = 0; c < uSpans; ++c) {
                int B = g.U(c, r), T = g.U(c, r + 1), L = g.V(c, r), R = g.V(c + 1, r);
                if (BalanceCell(B, T, L, R, c == 0, c == uSpans - 1, r == 0, r == vSpans - 1, uSpans >= vSpans)) {
                    changed = true;
                    g.U(c, r) = Clamp30(B);
                    g.U(c, r + 1) = Clamp30(T);
                    g.V(c, r) = Clamp30(L);
                    g.V(c + 1, r) = Clamp30(R);
                }
            }
    }
}

namespace {

// True when the side from p to q is no longer than the chord tolerance in
// space: the pole of a surface of revolution whose profile ends on (or a
// hair beside) the axis.
bool IsCollapsedSide(const CSurface& surface, const CVertex& p, const CVertex& q, double tolerance)
{
    const CVertex a = surface.PointAtUv(p);
    for (const double t : {0.25, 0.5, 0.75, 1.0})
        if (Distance(a, surface.PointAtUv(LerpPoint(p, q, t))) > tolerance)
            return false;
    return true;
}

// Pieces of a side: its own count, and for a collapsed side the count of
// the line across the middle of each cell beside it. Measured on a pole
// alone, a cell between two poles (a sphere-like span from pole to pole)
// would get one piece round the whole span.
int SideCount(const CSurface& surface, const CMatrix2D<CVertex>& G, int c, int r, bool alongU,
              const CTridesign& design)
{
    const int dc = alongU ? 1 : 0, dr = alongU ? 0 : 1;
    const CVertex& p = G(Slot(c), Slot(r));
    const CVertex& q = G(Slot(c + dc), Slot(r + dr));
    int n = surface.SegmentSubdivisionCount(p, q, design);
    if (!IsCollapsedSide(surface, p, q, std::max(std::fabs(design.sektol), 1e-6)))
        return n;
    const int lines = alongU ? static_cast<int>(G.GetRows()) : static_cast<int>(G.GetColumns());
    const int at = alongU ? r : c;
    for (const int beside : {at - 1, at + 1}) {
        if (beside < 0 || beside >= lines)
            continue;
        const int bc = alongU ? c : beside, br = alongU ? beside : r;
        const CVertex mp = LerpPoint(p, G(Slot(bc), Slot(br)), 0.5);
        const CVertex mq = LerpPoint(q, G(Slot(bc + dc), Slot(br + dr)), 0.5);
        n = std::max(n, surface.SegmentSubdivisionCount(mp, mq, design));
    }
    return n;
}

// Raises the counts of a cell's two sides along one direction to the count
// of the line across the cell's middle, where the middle needs more than
// twice the pieces of either side: a cell whose sides run straight while
// its middle bulges (a face of one span standing out like a cushion) was
// meshed as two flat triangles. Within twice the pieces the middle's sag
// stays within four chord tolerances, and the meshes of cells whose sides
// curve as their middle does stay as they were.
void RaiseToCellMiddles(const CSurface& surface, const CMatrix2D<CVertex>& G, const CTridesign& design,
                        SpanCountGrid& g)
{
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c) {
            const CVertex& p00 = G(Slot(c), Slot(r));
            const CVertex& p10 = G(Slot(c + 1), Slot(r));
            const CVertex& p01 = G(Slot(c), Slot(r + 1));
            const CVertex& p11 = G(Slot(c + 1), Slot(r + 1));
            const int alongU = surface.SegmentSubdivisionCount(LerpPoint(p00, p01, 0.5), LerpPoint(p10, p11, 0.5), design);
            if (alongU > 2 * std::max<int>(g.U(c, r), g.U(c, r + 1))) {
                g.U(c, r) = std::max(g.U(c, r), Clamp30(alongU));
                g.U(c, r + 1) = std::max(g.U(c, r + 1), Clamp30(alongU));
            }
            const int alongV = surface.SegmentSubdivisionCount(LerpPoint(p00, p10, 0.5), LerpPoint(p01, p11, 0.5), design);
            if (alongV > 2 * std::max<int>(g.V(c, r), g.V(c + 1, r))) {
                g.V(c, r) = std::max(g.V(c, r), Clamp30(alongV));
                g.V(c + 1, r) = std::max(g.V(c + 1, r), Clamp30(alongV));
            }
        }
}

SpanCountGrid CountsOnGrid(const CSurface& surface, const CMatrix2D<CVertex>& G, const CTridesign& design)
{
    SpanCountGrid g;
    g.columns = static_cast<int>(G.GetColumns());
    g.rows = static_cast<int>(G.GetRows());
    g.counts.assign(Slot(g.columns * g.rows), {0, 0});
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c + 1 < g.columns; ++c)
            g.U(c, r) = Clamp30(SideCount(surface, G, c, r, true, design));
    for (int r = 0; r + 1 < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            g.V(c, r) = Clamp30(SideCount(surface, G, c, r, false, design));
    RaiseToCellMiddles(surface, G, design, g);
    BalanceSpanCounts(g);
    return g;
}

} // namespace

SpanCountGrid ComputeSpanCounts(const CSurface& surface, const CTridesign& design)
{
    return CountsOnGrid(surface, surface.KnotGridInRange(surface.GetTrimmedKnotRange()), design);
}

// ---- the tessellating constructor ---------------------------------------------------

namespace {

struct SCellSide {
    std::vector<int> points;  // corner to corner
    std::uint16_t flags = 0;
};

struct SCellTriangulator {
    CTrirep& mesh;
    std::uint16_t interior;

    void AddTriangle(int a, int b, int c, std::uint16_t f0, std::uint16_t f1, std::uint16_t f2, bool swapped)
    {
        CTripel t;
        t.owner = &mesh;
        t.index = static_cast<int>(mesh.triangles.size());
        t.kept = 1;
        t.cell = 0;
        t.uvIndex = {a, b, c};
        t.edgeFlags = {f0, f1, f2};
        if (swapped) {
            std::swap(t.uvIndex[0], t.uvIndex[1]);
            std::swap(t.edgeFlags[0], t.edgeFlags[1]);
        }
        mesh.triangles.push_back(std::move(t));  // a fresh triangle: no texture layer to drop
    }

    // Line K of the strips: its end points and the interior ones appended.
    std::vector<int> Line(int left, int right, int pieces)
    {
        std::vector<int> line{left};
        const CVertex a = mesh.uvPoints[Slot(left)];
        const CVertex b = mesh.uvPoints[Slot(right)];
        for (int l = 1; l < pieces; ++l) {
            line.push_back(static_cast<int>(mesh.uvPoints.size()));
            mesh.uvPoints.push_back(LerpPoint(a, b, static_cast<double>(l) / pieces));
        }
        line.push_back(right);
        return line;
    }

    // Strips between line 0 (first) and line n (last), the rails joining
    // their ends.
    void Fill(const SCellSide& first, const SCellSide& last, const SCellSide& railL, const SCellSide& railR, bool swapped)
    {
        const int n = static_cast<int>(railL.points.size()) - 1;
        const int B = static_cast<int>(first.points.size()) - 1;
        const int T = static_cast<int>(last.points.size()) - 1;
        std::vector<int> previous = first.points;
        for (int K = 1; K <= n; ++K) {
            const std::vector<int> current =
                K == n ? last.points : Line(railL.points[Slot(K)], railR.points[Slot(K)], B + (K * (T - B)) / n);
            const std::uint16_t belowFlags = K == 1 ? first.flags : interior;
            const std::uint16_t aboveFlags = K == n ? last.flags : interior;
            const int p = static_cast<int>(previous.size()) - 1;
            const int q = static_cast<int>(current.size()) - 1;
            int i = 0, j = 0, d = p - q;
            for (int step = 0; step < p + q; ++step) {
                const bool firstOfStrip = step == 0;
                const bool lastOfStrip = step == p + q - 1;
                const std::uint16_t f0 = firstOfStrip ? railL.flags : interior;
                const std::uint16_t diagonal = lastOfStrip ? railR.flags : interior;
                if (d < 0) {
                    AddTriangle(current[Slot(j + 1)], current[Slot(j)], previous[Slot(i)], f0, diagonal, aboveFlags,
                                swapped);
                    ++j;
                    d += 2 * p;
                } else {
                    AddTriangle(previous[Slot(i + 1)], current[Slot(j)], previous[Slot(i)], f0, belowFlags, diagonal,
                                swapped);
                    ++i;
                    d -= 2 * q;
                }
            }
            previous = current;
        }
    }
};

} // namespace

std::unique_ptr<CTrirep> CTrirep::TessellateSurface(const CTridesign& meshDesign, CSurface& source)
{
    auto mesh = std::make_unique<CTrirep>();
    mesh->design = meshDesign;
    mesh->SetSurface(&source);
    mesh->m_color = source.GetColor();

    const CMatrix2D<CVertex> G = source.KnotGridInRange(source.GetTrimmedKnotRange());
    const int a = static_cast<int>(G.GetColumns()), b = static_cast<int>(G.GetRows());
    if (a >= 2 && b >= 2)
        mesh->TriangulateCells(G, CountsOnGrid(source, G, mesh->design));
    mesh->flags = Tessellated;
    mesh->RelinkTriangles();
    mesh->BuildUVNeighbours();
    mesh->FlagIsoEdges();
    if (!(mesh->flags & UVBoundsValid)) {
        mesh->uRange = mesh->vRange = STrirepRange();
        for (const CTripel& t : mesh->triangles)
            if (t.kept)
                for (const int p : t.uvIndex) {
                    mesh->uRange.Grow(mesh->uvPoints[Slot(p)].x);
                    mesh->vRange.Grow(mesh->uvPoints[Slot(p)].y);
                }
        mesh->flags |= UVBoundsValid;
    }
    return mesh;
}

void CTrirep::TriangulateCells(const CMatrix2D<CVertex>& G, SpanCountGrid counts)
{
    const int a = static_cast<int>(G.GetColumns()), b = static_cast<int>(G.GetRows());
    std::size_t expected = 0;
    for (const auto& c : counts.counts)
        expected += std::size_t(c[0] + 1) * (c[1] + 1);
    uvPoints.reserve(expected);
    triangles.reserve(2 * expected);

    std::vector<int> crossing(Slot(a * b)), vFirst(Slot(a * b));
    const auto at = [a](int c, int r) { return Slot(c + r * a); };
    for (int r = 0; r < b; ++r)
        for (int c = 0; c < a; ++c) {
            crossing[at(c, r)] = static_cast<int>(uvPoints.size());
            uvPoints.push_back(G(Slot(c), Slot(r)));
            if (c + 1 < a) {
                const int n = counts.U(c, r);
                for (int l = 1; l < n; ++l)
                    uvPoints.push_back(LerpPoint(G(Slot(c), Slot(r)), G(Slot(c + 1), Slot(r)), double(l) / n));
            }
        }
    for (int c = 0; c < a; ++c)
        for (int r = 0; r + 1 < b; ++r) {
            vFirst[at(c, r)] = static_cast<int>(uvPoints.size());
            const int n = counts.V(c, r);
            for (int l = 1; l < n; ++l)
                uvPoints.push_back(LerpPoint(G(Slot(c), Slot(r)), G(Slot(c), Slot(r + 1)), double(l) / n));
        }

    const int f = (design.mask >> 7) & 0x7F;
    const auto interior = static_cast<std::uint16_t>(f & 0x01);
    const auto knotLine = static_cast<std::uint16_t>(f & 0x05);
    const auto boundary = static_cast<std::uint16_t>(f & 0x67);
    const auto uSide = [&](int c, int r, bool onBoundary) {
        SCellSide s;
        const int n = counts.U(c, r);
        for (int l = 0; l < n; ++l)
            s.points.push_back(crossing[at(c, r)] + l);
        s.points.push_back(crossing[at(c + 1, r)]);
        s.flags = onBoundary ? boundary : knotLine;
        return s;
    };
    const auto vSide = [&](int c, int r, bool onBoundary) {
        SCellSide s;
        const int n = counts.V(c, r);
        s.points.push_back(crossing[at(c, r)]);
        for (int l = 1; l < n; ++l)
            s.points.push_back(vFirst[at(c, r)] + l - 1);
        s.points.push_back(crossing[at(c, r + 1)]);
        s.flags = onBoundary ? boundary : knotLine;
        return s;
    };
    SCellTriangulator cells{*this, interior};
    for (int c = 0; c + 1 < a; ++c)
        for (int r = 0; r + 1 < b; ++r) {
            const SCellSide bottom = uSide(c, r, r == 0);
            const SCellSide top = uSide(c, r + 1, r + 1 == b - 1);
            const SCellSide left = vSide(c, r, c == 0);
            const SCellSide right = vSide(c + 1, r, c + 1 == a - 1);
            if (left.points.size() == right.points.size())
                cells.Fill(bottom, top, left, right, false);
            else
                cells.Fill(left, right, bottom, top, true);
        }
}

// ---- building and reusing a surface's mesh ----------------------------------------------

namespace {

// Moves the points outside the tessellated rectangle onto its border, so
// that a loop leaving the domain still closes inside it (along the border)
// instead of leaving an open trim that no region can be told apart by.
int ClampIntoMeshRange(CVertexArray& polyline, const CTrirep& mesh)
{
    if (mesh.uRange.IsEmpty() || mesh.vRange.IsEmpty())
        return 0;
    int moved = 0;
    for (CVertex& p : polyline.Points()) {
        const double u = std::clamp(p.x, mesh.uRange.min, mesh.uRange.max);
        const double v = std::clamp(p.y, mesh.vRange.min, mesh.vRange.max);
        if (u != p.x || v != p.y) {
            p.x = u;
            p.y = v;
            ++moved;
        }
    }
    return moved;
}

// Trim loops cut the knot-line cells into fans whose long edges can run far
// across a curved surface (a hole in a cylinder whose cells span its whole
// height): split the interior edges of kept triangles whose midpoint lies
// farther than the chord tolerance from the surface, until none does. Trim
// edges and domain borders stay as they are, so the face border still
// matches its neighbours. The number of new points is bounded.
int RefineKeptTrianglesToChord(CTrirep& mesh, const CSurface& surface, double tolerance)
{
    constexpr int kPasses = 12;
    const std::size_t pointLimit = 8 * mesh.uvPoints.size() + 4096;
    std::vector<CVertex> space;
    const auto pointOf = [&](int p) -> CVertex {
        while (space.size() <= Slot(p)) {
            const CVertex& uv = mesh.uvPoints[space.size()];
            space.push_back(surface.PointAt(uv.x, uv.y));
        }
        return space[Slot(p)];
    };
    // Edges (from a to b, as a triangle runs) found within the tolerance:
    // their points never move, so a later pass that meets them again,
    // unsplit, would find the same. Most edges pass on the first pass, and
    // their midpoints were evaluated anew in every pass after it.
    std::unordered_set<std::uint64_t> within;
    const auto edgeKey = [](int a, int b) {
        return (std::uint64_t{static_cast<std::uint32_t>(a)} << 32) | static_cast<std::uint32_t>(b);
    };
    int inserted = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        // An edge of two kept triangles is met twice; its second insertion
        // finds the point of the first.
        std::vector<std::pair<CVertex, int>> splits;
        for (const CTripel& t : mesh.triangles) {
            if (!t.kept)
                continue;
            for (int e = 0; e < 3; ++e) {
                if (t.edgeFlags[Slot(e)] & (EdgeBorder | EdgeDomainBorder))
                    continue;
                const int a = t.uvIndex[Slot((e + 1) % 3)], b = t.uvIndex[Slot((e + 2) % 3)];
                if (within.contains(edgeKey(a, b)))
                    continue;
                const CVertex& A = mesh.uvPoints[Slot(a)];
                const CVertex& B = mesh.uvPoints[Slot(b)];
                const CVertex M = LerpPoint(A, B, 0.5);
                const double deviation =
                    Distance(surface.PointAt(M.x, M.y), LerpPoint(pointOf(a), pointOf(b), 0.5));
                if (deviation > tolerance)
                    splits.emplace_back(M, t.index);
                else
                    within.insert(edgeKey(a, b));
            }
        }
        if (splits.empty())
            break;
        for (const auto& [M, start] : splits) {
            if (mesh.uvPoints.size() >= pointLimit)
                return inserted;
            const std::size_t before = mesh.uvPoints.size();
            if (mesh.InsertUVPoint(M, start) >= 0 && mesh.uvPoints.size() > before)
                ++inserted;
        }
    }
    return inserted;
}

// Box of the face in space: of its trim loops' points and of a grid over
// the parameter range they span (the whole domain when the surface is not
// trimmed).
BoundingBox FaceBox(const CSurface& surface)
{
    BoundingBox box;
    if (surface.trimLoops)
        for (const CVertexArray& loop : *surface.trimLoops)
            for (const CVertex& p : loop)
                box.Grow(surface.PointAtUv(p));
    const BoundingRect range = surface.trimLoops ? surface.GetTrimmedParamRange() : surface.GetParamRange();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            box.Grow(surface.PointAt(range.xmin + (range.xmax - range.xmin) * i / 8.0,
                                     range.ymin + (range.ymax - range.ymin) * j / 8.0));
    return box;
}

double FaceDiagonal(const CSurface& surface)
{
    const BoundingBox box = FaceBox(surface);
    return box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
}

} // namespace

double ModelDiagonal(CGeo& model)
{
    std::vector<CGeo*> surfaces;
    model.CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, surfaces);
    BoundingBox box;
    for (const CGeo* surface : surfaces)
        box.Grow(FaceBox(static_cast<const CSurface&>(*surface)));
    const double diagonal = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    return std::isfinite(diagonal) ? diagonal : 0.0;
}

CTridesign ModelDesign(const CTridesign& design, CGeo& model)
{
    CTridesign result(design);
    const double diagonal = ModelDiagonal(model);
    if (diagonal <= 0.0)
        return result;
    result.sektol = std::max(design.sektol, kModelChord * diagonal);
    result.trisize = std::max(design.trisize, kModelPiece * diagonal);
    return result;
}

double FaceChordTolerance(const CSurface& surface, double sektol)
{
    const double relative = std::max(kRelativeChord * FaceDiagonal(surface), 0.001);
    return std::isfinite(relative) ? std::min(sektol, relative) : sektol;
}

namespace {

void BuildSurfaceTrirep(CSurface& surface, const CTridesign& required, bool faceRelativeChord)
{
    if (CTrirep* existing = surface.GetTrirep()) {
        if (existing->IsTrirepCurrent(required))
            return;
        surface.DeleteTrirep();
    }
    const TrimState state = surface.ClassifyTrimLoops();
    CTridesign local;
    local = required;
    // A chord of 0.1 on a face a few millimetres across (a thin rod of a
    // small part) cuts away a large share of what it bounds: no face is
    // meshed coarser than a fixed share of its own size.
    if (faceRelativeChord && (local.mask & UseSektol))
        local.sektol = FaceChordTolerance(surface, local.sektol);
    // The domain boundary of a trimmed surface is no border of its face.
    if (state == TRIM_TRIMMED)
        local.mask &= ~(0x1000 | 0x2000);
    std::unique_ptr<CTrirep> owned = CTrirep::TessellateSurface(local, surface);
    CTrirep* mesh = owned.release();
    AttachTrirep(surface, mesh);
    if (state == TRIM_NONE || state == TRIM_FULL_RECT || !surface.trimLoops) {
        mesh->ComputeNormals();
        return;
    }

    local.mask &= ~SplitKnotLines;
    const int first = state == TRIM_FULL_RECT_HOLES ? 1 : 0;
    for (int loop = first; loop < surface.trimLoops->GetSize(); ++loop) {
        CVertexArray polyline = (*surface.trimLoops)[loop];
        surface.SplitUvPolylineAtKnots(polyline, local);
        surface.RefineUvPolyline(polyline, local);
        if (const int moved = ClampIntoMeshRange(polyline, *mesh); moved > 0)
            WriteLog(LOG_WARNING, fmt::format("Surface \"{}\": trim loop {} leaves the parameter domain at {} point(s); "
                                              "it is cut back to the domain border.",
                                              surface.GetName(), loop, moved));
        const int missing = mesh->InsertBoundaryPolyline(polyline);
        if (missing > 0)
            WriteLog(LOG_WARNING, fmt::format("Surface \"{}\": {} piece(s) of trim loop {} could not be inserted; the "
                                              "face is meshed without them.",
                                              surface.GetName(), missing, loop));
        if (loop == 0)
            mesh->MarkTrimEdgesOuter();
    }
    mesh->flags |= Trimmed;
    mesh->ClassifyTrimRegions();
    if (mesh->CountActiveTriangles() == 0)
        WriteLog(LOG_WARNING, fmt::format("Surface \"{}\": its trim loops leave no part of the face.", surface.GetName()));
    if (mesh->design.mask & Refine) {
        mesh->FlipToDelaunayUV();
        mesh->SmoothUVVertices();
        mesh->EvaluateVertices();
        mesh->FlipToDelaunay3D();
        mesh->SmoothUVVertices();
    }
    if ((mesh->design.mask & UseSektol) && mesh->design.sektol > 0.0 &&
        RefineKeptTrianglesToChord(*mesh, surface, mesh->design.sektol) > 0)
        mesh->EvaluateVertices();
    mesh->ClassifyEdges();
    mesh->ComputeNormals();
}

} // namespace

void GenSurfaceTrirep(CSurface& surface, const CTridesign& design)
{
    BuildSurfaceTrirep(surface, design, true);
}

void GenSurfaceTrirepDefault(CSurface& surface)
{
    BoundingBox box = surface.GetBoundingBox();
    if (box.IsEmpty()) {
        // Without a mesh or wireframe the surface has no box yet: sample it.
        const BoundingRect range = surface.GetParamRange();
        for (int i = 0; i <= 8; ++i)
            for (int j = 0; j <= 8; ++j)
                box.Grow(surface.PointAt(range.xmin + (range.xmax - range.xmin) * i / 8.0,
                                         range.ymin + (range.ymax - range.ymin) * j / 8.0));
    }
    const double d = box.IsEmpty() ? 0.0 : Distance(box.Min(), box.Max());
    const CTridesign design(std::max(0.001 * d, 0.001), std::max(0.55 * d, 0.01), 0.6108652381980153, 1,
                            TridesignFullMask);
    // Already in proportion to the surface.
    BuildSurfaceTrirep(surface, design, false);
}
