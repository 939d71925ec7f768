// Corner normals, edge classes, iso edges, inversion of the kept region,
// single facets.

#include "geometry/mesh/CTrirep.h"
#include "geometry/mesh/MeshIndexMaps.h"

#include "geometry/surfaces/CSurface.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

// In radians, like the angle it is compared with in ClassifyEdges. The comparison is strict, so a
// bend of exactly this size still counts as smooth.
constexpr double kFeatureAngle = 0.2617993877991494;  // 15 degrees

// Guards the GetNormal calls in this file: a triangle with an unset or out-of-range vertex index
// gets a fallback vector instead.
bool HasFaceCorners(const CTrirep& mesh, const CTripel& t)
{
    for (const int v : t.vertexIndex)
        if (v < 0 || Slot(v) >= mesh.vertices.size())
            return false;
    return true;
}

// Consecutive equal normals share one slot.
class NormalStore {
public:
    explicit NormalStore(std::vector<CVektor>& normals) : m_normals(normals) {}
    int Store(const CVektor& n)
    {
        // The comparison is with the first normal of the current run, so slow drift cannot build
        // up within one slot. The limit is a squared distance: 1e-4 means 0.01, about 0.57 degrees
        // between unit normals. Slots are written by index without growing the vector, so the
        // caller must size it for the worst case.
        if (m_last < 0 || SquaredDistance(n, m_normals[Slot(m_last)]) > 1e-4) {
            m_normals[Slot(m_next)] = n;
            m_last = m_next++;
            m_new = true;
        } else {
            m_new = false;
        }
        return m_last;
    }
    bool LastWasNew() const { return m_new; }

private:
    std::vector<CVektor>& m_normals;
    int m_last = -1;
    int m_next = 0;
    bool m_new = false;
};

} // namespace

// Fills normals and each kept triangle's normalIndex, then repairs zero normals in two passes,
// first from the face, then from a neighbour. During the call, mark 0 means a triangle still needs
// repair and 1 means it is done.
void CTrirep::ComputeNormals()
{
    if (flags & NormalsValid)
        return;
    // Without parameter points the surface cannot be evaluated, so normals stay as they are.
    // ClassifyEdges copes with an empty array by using face normals.
    if (surface && uvPoints.empty()) {
        flags |= NormalsValid;
        return;
    }
    // Worst case for the store: ten triangles need up to 30 slots on a surface, one per corner,
    // but only 10 when each facet has a single normal.
    normals.assign(surface ? 3 * triangles.size() : triangles.size(), kZeroVector);
    for (CTripel& t : triangles)
        t.mark = 0;
    flags &= ~MarksInverted;
    NormalStore store(normals);

    // A parameter point is a corner of about six triangles, nearly always
    // read in the same spans: its normal is evaluated once per pair of spans
    // it is asked in (the last pair kept), not once per corner, which was
    // most of the time of classifying a face's edges.
    struct SCornerNormal {
        int su = std::numeric_limits<int>::min(), sv = 0;
        CVektor n;
    };
    std::vector<SCornerNormal> atPoint(surface ? uvPoints.size() : 0);
    bool anyBad = false;
    for (CTripel& t : triangles) {
        if (!t.kept)
            continue;
        bool bad = false;
        if (surface) {
            // The centroid picks the spans for all three corners, so a corner lying on a knot line
            // is evaluated from this triangle's side of it.
            const CVertex centre = t.GetUVCentroid();
            const int su = surface->knotsU.FindSpan(centre.x);
            const int sv = surface->knotsV.FindSpan(centre.y);
            for (int k = 0; k < 3; ++k) {
                const std::size_t p = Slot(t.uvIndex[Slot(k)]);
                const CVertex& uv = uvPoints.at(p);
                SCornerNormal& known = atPoint[p];
                if (known.su != su || known.sv != sv)
                    known = {su, sv, surface->NormalAt(uv.x, uv.y, su, sv)};
                CVektor n = known.n;
                // Only the local copy is replaced. The cached value stays near zero, so each
                // triangle around a degenerate point tries its own centroid.
                if (n.SquaredLength() < 1e-12)
                    n = surface->NormalAt(centre.x, centre.y, su, sv);
                if (n.SquaredLength() < 1e-12)
                    bad = true;
                t.normalIndex[Slot(k)] = store.Store(n);
            }
        } else {
            const CVektor n = HasFaceCorners(*this, t) ? t.GetNormal() : kZeroVector;
            const int slot = store.Store(n);
            t.normalIndex = {slot, slot, slot};
            // Successive degenerate facets share one zero slot, so marking the first is enough:
            // repairing its slot repairs the whole run.
            bad = store.LastWasNew() && n.SquaredLength() < 1e-12;
        }
        t.mark = bad ? 0 : 1;
        anyBad = anyBad || bad;
    }

    // The pointer leads into the shared array, so writing through it changes the normal of every
    // corner using that slot.
    const auto normalOf = [&](const CTripel& t, int k) -> CVektor* {
        const int i = t.normalIndex[Slot(k)];
        return i >= 0 && Slot(i) < normals.size() ? &normals[Slot(i)] : nullptr;
    };
    // A missing normal does not count as zero, which is what makes the unchecked writes through
    // normalOf below valid.
    const auto isZero = [&](const CTripel& t, int k) {
        const CVektor* n = normalOf(t, k);
        return n && n->SquaredLength() <= 1e-12;
    };
    if (anyBad && surface) {
        // Corners at degenerate surface points take the face normal.
        anyBad = false;
        for (CTripel& t : triangles) {
            if (t.mark)
                continue;
            bool stillBad = false;
            for (int k = 0; k < 3; ++k) {
                if (!isZero(t, k))
                    continue;
                const CVektor face = HasFaceCorners(*this, t) ? t.GetNormal() : kZeroVector;
                if (face.SquaredLength() > 1e-12)
                    *normalOf(t, k) = face;
                else
                    stillBad = true;
            }
            t.mark = stillBad ? 0 : 1;
            anyBad = anyBad || stillBad;
        }
    }
    if (anyBad) {
        // The last resort: the normal a neighbour has at the same point.
        const int count = static_cast<int>(triangles.size());
        for (CTripel& t : triangles) {
            if (t.mark)
                continue;
            for (int k = 0; k < 3; ++k) {
                if (!isZero(t, k))
                    continue;
                // The Z axis remains if no neighbour helps, so the corner never keeps a zero
                // normal. Repairs are made in place, so a neighbour mended earlier in this loop
                // can serve as a source.
                CVektor found = kAxisZ;
                for (const int n : t.neighbour) {
                    if (n < 0 || n >= count)
                        continue;
                    const CTripel& q = triangles[Slot(n)];
                    const int c = CTripel::CornerOf(q.uvIndex, t.uvIndex[Slot(k)]);
                    const CVektor* qn = c >= 0 ? normalOf(q, c) : nullptr;
                    if (qn && qn->SquaredLength() > 1e-12) {
                        found = *qn;
                        break;
                    }
                }
                *normalOf(t, k) = found;
            }
        }
    }
    MergeNormals();
    flags |= NormalsValid;
    flags &= ~EdgesClassified;
}

void CTrirep::FlagIsoEdges()
{
    if (!surface || uvPoints.empty())
        return;
    for (CTripel& t : triangles)
        for (int j = 0; j < 3; ++j) {
            // Edge j lies opposite corner j: edge 0 joins corners 1 and 2.
            const CVertex& a = uvPoints.at(Slot(t.uvIndex[Slot((j + 1) % 3)]));
            const CVertex& b = uvPoints.at(Slot(t.uvIndex[Slot((j + 2) % 3)]));
            std::uint16_t& f = t.edgeFlags[Slot(j)];
            // The comparison is exact, without tolerance. Both outcomes are written, so a repeated
            // call also removes outdated flags.
            f = static_cast<std::uint16_t>(a.x == b.x ? (f | EdgeIsoU) : (f & ~EdgeIsoU));
            f = static_cast<std::uint16_t>(a.y == b.y ? (f | EdgeIsoV) : (f & ~EdgeIsoV));
        }
}

// Sorts the edges of kept triangles into border, feature and smooth by comparing the normals on
// both sides.
void CTrirep::ClassifyEdges()
{
    if (flags & EdgesClassified)
        return;
    FlagIsoEdges();
    // Must come before ComputeNormals, which reads vertex positions whenever it needs a face
    // normal.
    EvaluateVertices();
    ComputeNormals();
    const int count = static_cast<int>(triangles.size());
    // Adds the normals at the two ends of edge j. The sum is not averaged because only its
    // direction matters for the angle.
    const auto cornerSum = [&](const CTripel& t, int j) {
        CVektor sum;
        for (const int k : {(j + 1) % 3, (j + 2) % 3}) {
            const int i = t.normalIndex[Slot(k)];
            if (i >= 0 && Slot(i) < normals.size())
                sum = sum + normals[Slot(i)];
        }
        return sum;
    };
    for (CTripel& t : triangles) {
        if (!t.kept)
            continue;
        for (int j = 0; j < 3; ++j) {
            const int n = t.neighbour[Slot(j)];
            if (n < 0 || n >= count) {
                t.edgeFlags[Slot(j)] |= EdgeBorder;
                continue;
            }
            CTripel& q = triangles[Slot(n)];
            // The neighbour must link back to this triangle. With a one-way link there is no
            // matching edge, and the feature flags stay untouched.
            const int k = q.SlotOfNeighbour(t.index);
            if (k < 0)
                continue;
            CVektor a = cornerSum(t, j);
            CVektor b = cornerSum(q, k);
            if (normals.empty() || a.SquaredLength() == 0.0 || b.SquaredLength() == 0.0) {
                a = HasFaceCorners(*this, t) ? t.GetNormal() : kAxisZ;
                b = HasFaceCorners(*this, q) ? q.GetNormal() : kAxisZ;
            }
            // Both sides are written together so they agree. A bend of 20 degrees (0.349) is a
            // feature, one of 10 degrees (0.175) is not.
            if (CVertex::AngleTo(a, b) > kFeatureAngle) {
                t.edgeFlags[Slot(j)] |= EdgeFeature;
                q.edgeFlags[Slot(k)] |= EdgeFeature;
            } else {
                t.edgeFlags[Slot(j)] &= static_cast<std::uint16_t>(~EdgeFeature);
                q.edgeFlags[Slot(k)] &= static_cast<std::uint16_t>(~EdgeFeature);
            }
        }
    }
    // Set last, because ComputeNormals clears this flag when it rebuilds the normals.
    flags |= EdgesClassified;
}

void CTrirep::InvertActiveTriangles()
{
    for (CTripel& t : triangles) {
        // Swaps kept and dropped triangles. Border edges then carry EdgeLeftSide exactly when
        // their triangle is now kept; other edges are unchanged.
        t.kept = t.kept ? 0 : 1;
        for (std::uint16_t& f : t.edgeFlags)
            if (f & EdgeBorder)
                f = static_cast<std::uint16_t>(t.kept ? (f | EdgeLeftSide) : (f & ~EdgeLeftSide));
    }
    flags |= RegionsClassified;
    flags &= ~MarksInverted;
}

void CTrirep::AddFacet(const CVertex& p0, const CVertex& p1, const CVertex& p2, CVektor n)
{
    // A supplied normal shorter than 0.001 counts as missing, and the corner order decides the
    // direction: (0,0,0), (1,0,0), (0,1,0) gives +Z.
    if (n.SquaredLength() < 1e-6)
        n = Cross(p1 - p0, p2 - p0);
    if (n.SquaredLength() > 1e-10) {
        const double length = n.Length();
        n = (1.0 / (length < 1e-20 ? 1.0 : length)) * n;
    } else {
        // Corners that coincide or lie in a line give no usable cross product, so a fixed
        // direction stands in.
        n = kAxisZ;
    }
    // Taken before the insertion: with 12 vertices present, the facet gets 12, 13 and 14. Corners
    // are always appended, never shared with existing facets.
    const int v = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {p0, p1, p2});
    const int ni = static_cast<int>(normals.size());
    normals.push_back(n);
    CTripel t;
    t.index = static_cast<int>(triangles.size());
    t.owner = this;
    t.kept = 1;
    t.cell = 0;
    t.uvIndex = {0, 0, 0};
    t.vertexIndex = {v, v + 1, v + 2};
    t.normalIndex = {ni, ni, ni};
    triangles.push_back(t);
}
