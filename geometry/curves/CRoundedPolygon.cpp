/*
 * Holds a row of corners that ask for rounding radii, works out how much of each radius the edges
 * have room for, and builds the rounded outline from that. Edits to the corners only set m_dirty;
 * UpdateCornerRadii turns the wanted radii into signed effective ones and clears the flag.
 * GetOutline runs that step itself before building, but GetTangentLengths and GetCornerCircle read
 * the effective radii as they stand, so the update has to come first.
 */
#include "geometry/curves/CRoundedPolygon.h"

#include "Lumo_Basic/util/IdCounter.h"
#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CTransform.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CComposite.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/core/SmallNumerics.h"

#include <algorithm>
#include <cmath>


KS_IMPLEMENT_DYNCREATE(CRoundedPolygon, CGeo)

QPoint::QPoint()
    : pointId(DrawGlobalId()), attachIds{DrawGlobalId(), DrawGlobalId(), DrawGlobalId()}
{
}

// Delegating to the default constructor draws the point id and the three attachment ids.
QPoint::QPoint(double ax, double ay, double az, double cornerRadius) : QPoint()
{
    x = ax;
    y = ay;
    z = az;
    radius = cornerRadius;
}

CRoundedPolygon::CRoundedPolygon() = default;

CRoundedPolygon::~CRoundedPolygon() = default;

void CRoundedPolygon::AddCorner(const QPoint& corner)
{
    m_corners.push_back(corner);
    m_dirty = true;
}

void CRoundedPolygon::SetCorners(std::vector<QPoint> corners)
{
    m_corners = std::move(corners);
    m_dirty = true;
}

bool CRoundedPolygon::SetCornerRadius(int index, double radius)
{
    if (index < 0 || index >= GetCornerCount())
        return false;
    m_corners[static_cast<std::size_t>(index)].radius = radius;
    m_dirty = true;
    return true;
}

// Linear search in corner order; the first match wins and -1 means that no corner has the id.
int CRoundedPolygon::IndexOfPointId(std::int32_t id) const
{
    for (std::size_t i = 0; i < m_corners.size(); ++i)
        if (m_corners[i].pointId == id)
            return static_cast<int>(i);
    return -1;
}

// Edge i runs from corner i - 1 to corner i. Index 0 is given the first edge, so that
// GetCornerCircle can ask for a direction at the first corner too. Without such an edge the zero
// vector comes back.
CVektor CRoundedPolygon::EdgeVector(int i) const
{
    if (i == 0)
        i = 1;
    if (i < 1 || i >= GetCornerCount())
        return kZeroVector;
    const std::size_t k = static_cast<std::size_t>(i);
    return m_corners[k].Position() - m_corners[k - 1].Position();
}

// A closed outline repeats its first corner at the end, so a closed triangle is stored as four
// corners.
bool CRoundedPolygon::IsClosedOutline(double tolerance) const
{
    return m_corners.size() >= 3 && Distance(m_corners.front().Position(), m_corners.back().Position()) < tolerance;
}

// Moves a corner only if it stays at least 1 away from y = 0 and more than 0.1 from its neighbours
// in x, which keeps the corners in rising x. With neighbours at x = 2 and 5, x = 4.95 is refused.
// A refused or empty move returns false and changes nothing.
bool CRoundedPolygon::MoveCorner(int i, const CVertex& q)
{
    const int n = GetCornerCount();
    if (std::fabs(q.y) < 1.0 || i < 0 || i >= n)
        return false;
    const std::size_t k = static_cast<std::size_t>(i);
    if (i > 0 && q.x <= m_corners[k - 1].x + 0.1)
        return false;
    if (i < n - 1 && q.x >= m_corners[k + 1].x - 0.1)
        return false;
    QPoint& c = m_corners[k];
    if (q.x == c.x && q.y == c.y)
        return false;
    c.x = q.x;
    c.y = q.y;
    c.z = q.z;
    m_dirty = true;
    return true;
}

// Shifts corners i - 1 and i together, so the edge keeps its length and direction. Both new
// positions are tested before either is written, against the corners outside the edge only,
// because the gap between its own ends cannot change.
bool CRoundedPolygon::MoveEdge(int i, const CVektor& v)
{
    const int n = GetCornerCount();
    if (std::hypot(v.x, v.y) < 1e-6 || i < 1 || i >= n)
        return false;
    const std::size_t k = static_cast<std::size_t>(i);
    const CVertex a = m_corners[k - 1].Position() + v;
    const CVertex b = m_corners[k].Position() + v;
    if (std::fabs(a.y) < 1.0 || std::fabs(b.y) < 1.0)
        return false;
    if (i > 1 && !(a.x > m_corners[k - 2].x + 0.1))
        return false;
    if (i < n - 1 && !(b.x < m_corners[k + 1].x - 0.1))
        return false;
    QPoint& p = m_corners[k - 1];
    QPoint& q = m_corners[k];
    p.x = a.x, p.y = a.y, p.z = a.z;
    q.x = b.x, q.y = b.y, q.z = b.z;
    m_dirty = true;
    return true;
}

// Shares the edge lengths out among the corners that want rounding. The early return for fewer
// than three corners leaves m_dirty set.
void CRoundedPolygon::UpdateCornerRadii()
{
    const std::size_t n = m_corners.size();
    if (!m_dirty || n < 3)
        return;
    // Clears the signed results of the last run; the passes below count up from zero and compare
    // plain magnitudes.
    for (QPoint& c : m_corners)
        c.effectiveRadius = 0.0;

    std::vector<double> k(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i)
        k[i] = HalfTurnTangent(m_corners[i - 1].Position(), m_corners[i].Position(), m_corners[i + 1].Position());
    // rest[j]: length of edge j (corner j - 1 to corner j) still free.
    std::vector<double> rest(n, 0.0);
    for (std::size_t j = 1; j < n; ++j)
        rest[j] = Distance(m_corners[j].Position(), m_corners[j - 1].Position());

    // Each pass lets every unsatisfied corner take what its edges still
    // offer; an edge whose other corner still wants more offers only half.
    // The used lengths shrink every pass, so the loop ends; the bound only
    // guards against a pathological creep.
    constexpr int kMaxPasses = 100000;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            QPoint& c = m_corners[i];
            const double want = c.radius;
            double& have = c.effectiveRadius;
            if (!(want > have))
                continue;
            const double a = rest[i];
            double b = rest[i + 1];
            if (m_corners[i + 1].effectiveRadius < m_corners[i + 1].radius)
                b *= 0.5;
            // k[i] is the edge length used per unit of radius. Two neighbouring corners with k = 1
            // that both want 8, on edges of length 10 and with unrounded end corners, get 5 each:
            // the first takes half of the shared edge, the second the rest. A corner with k = 0
            // uses no length and gets its full radius at once.
            double g = k[i] > 0.0 ? std::min(a, b) / k[i] : want;
            if (want < g + have)
                g = want - have;
            if (g > 0.0) {
                have = std::min(have + g, want);
                const double used = g * k[i];
                rest[i] -= used;
                rest[i + 1] -= used;
                if (used > 0.0)
                    changed = true;
            }
        }
        if (!changed)
            break;
    }

    // The sign records the turn: positive for a left turn in the xy plane, negative for a right
    // turn or none. It is set last because the passes need unsigned values.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const CVektor turn = Cross(EdgeVector(static_cast<int>(i)), EdgeVector(static_cast<int>(i + 1)));
        if (turn.z <= 0.0)
            m_corners[i].effectiveRadius = -m_corners[i].effectiveRadius;
    }
    m_dirty = false;
}

// Gives per corner the length its rounding takes from each adjoining edge. The sign of the radius
// is dropped, and lengths below 0.001 count as no rounding.
std::vector<double> CRoundedPolygon::GetTangentLengths() const
{
    const std::size_t n = m_corners.size();
    std::vector<double> t(n, 0.0);
    auto reach = [](double k, double r) {
        const double v = k * std::fabs(r);
        return v < 0.001 ? 0.0 : v;
    };
    for (std::size_t i = 1; i + 1 < n; ++i)
        t[i] = reach(HalfTurnTangent(m_corners[i - 1].Position(), m_corners[i].Position(), m_corners[i + 1].Position()),
                     m_corners[i].effectiveRadius);
    if (n >= 3 && IsClosedOutline(1e-6)) {
        const double v = reach(HalfTurnTangent(m_corners[n - 2].Position(), m_corners[0].Position(), m_corners[1].Position()),
                               m_corners[0].effectiveRadius);
        t.front() = v;
        t.back() = v;
    }
    return t;
}

CCircle* CRoundedPolygon::GetCornerCircle(int i) const
{
    const int n = GetCornerCount();
    if (i < 0 || i >= n)
        return nullptr;
    const std::size_t k = static_cast<std::size_t>(i);
    if (i > 0 && i < n - 1)
        return CCircle::FromCornerFillet(m_corners[k - 1], m_corners[k], m_corners[k + 1]);
    // End corners carry no fillet: a degenerate circle at the corner whose
    // start equals its end.
    const CVertex p = m_corners[k].Position();
    const double rho = m_corners[k].effectiveRadius;
    // The centre lies square to the edge, to its left for a positive radius: an edge along +x puts
    // it at p + (0, rho).
    const CVektor u = Normalized(EdgeVector(i));
    const CVertex c = p + rho * CVektor(-u.y, u.x, 0.0);
    return CCircle::NewExact(c, p, p, rho);
}

// The polygon keeps ownership of the returned outline, so callers must not delete it or hold on to
// it across a later edit or Transform.
CComposite* CRoundedPolygon::GetOutline()
{
    if (m_dirty)
        m_outline.reset();
    else if (m_outline)
        return m_outline.get();
    UpdateCornerRadii();
    m_outline = std::make_unique<CComposite>(*this);
    m_outline->SetColor(GetColor());
    CDrawAttachment* style = GetOrCreateDrawAttachment(*this);
    CopyDrawAttachmentRecursive(*m_outline, *style);
    return m_outline.get();
}

// A matrix within 1e-10 of identity in every entry returns early, which spares the cached outline.
void CRoundedPolygon::Transform(const CTransform& t)
{
    bool identity = true;
    for (int r = 0; r < 4 && identity; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(t(r, c) - (r == c ? 1.0 : 0.0)) > 1e-10) {
                identity = false;
                break;
            }
    if (identity)
        return;
    for (QPoint& q : m_corners) {
        CVertex p = q.Position();
        TransformPoint(p, t);
        q.x = p.x;
        q.y = p.y;
        q.z = p.z;
    }
    // The cached outline was built from the old corners.
    m_outline.reset();
    m_dirty = true;
}

// Encloses the unrounded corners, not the outline, so it needs no radius update.
BoundingBox CRoundedPolygon::GetBoundingBox() const
{
    BoundingBox box;
    for (const QPoint& q : m_corners)
        box.Grow(q.Position());
    return box;
}
