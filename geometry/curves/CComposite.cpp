/*
 * Treats an owned list of lines, arcs and other curves as one curve whose parameter is list
 * position plus local fraction. Builders append members end to start. Evaluation splits the
 * parameter, fetches the member and passes the fraction on, while searches run the other way: they
 * ask the members for a local answer, compare the hits and add the list position back. Trimming
 * deletes whole members and shortens the one that was cut. The members are raw pointers owned by
 * the list, so whatever drops or replaces one must delete it exactly once, and callers must not
 * hold on to a replaced member.
 */
#include "geometry/curves/CComposite.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CRoundedPolygon.h"
#include "geometry/core/SmallNumerics.h"

#include <cmath>
#include <memory>
#include <stdexcept>

KS_IMPLEMENT_DYNCREATE(CComposite, CGroupArray)

namespace {

// The point at distance s from a towards b; a for a segment without length.
CVertex PointTowards(const CVertex& a, const CVertex& b, double s)
{
    // The negated test also sends a NaN distance to the early return, and it keeps the division
    // below away from zero.
    const double m = Distance(a, b);
    if (!(m > 1e-12))
        return a;
    return LerpPoint(a, b, s / m);
}

// Splits a composite parameter into member index and fraction. A parameter
// below -1 (or NaN) has no member: the index is -1, which the member access
// rejects. Parameters far above the list are cut before the conversion.
void SplitParam(double t, double count, int& index, double& fraction)
{
    // Values between -1 and 0 pass: t = -0.5 truncates to index 0 with fraction -0.5, so the first
    // member is evaluated before its start. The negated form catches NaN as well.
    if (!(t > -1.0)) {
        index = -1;
        fraction = 0.0;
        return;
    }
    // Cutting at count + 1 keeps the cast within int range. With 3 members, t = 2.75 gives index 2
    // and fraction 0.75, while t = 1e300 gives index 4, which lies outside the list. The fraction
    // is taken from the uncut t, so it is meaningful only when the index is inside.
    const double k = std::trunc(std::fmin(t, count + 1.0));
    index = static_cast<int>(k);
    fraction = t - k;
}

} // namespace

// ---- constructions -------------------------------------------------------------------

CComposite::CComposite(CRoundedPolygon& polygon)
{
    const auto& corners = polygon.GetCorners();
    const std::size_t n = corners.size();
    if (n < 2)
        return;
    if (n == 2) {
        Add(new CEdge(corners[0].Position(), corners[1].Position()));
        return;
    }
    // Must come before the tangent lengths and corner arcs are read, since both are meant to
    // reflect the effective radii.
    polygon.UpdateCornerRadii();
    const std::vector<double> t = polygon.GetTangentLengths();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const CVertex a = corners[i].Position();
        const CVertex b = corners[i + 1].Position();
        const double d = Distance(a, b);
        // The line is what the two fillets leave of the edge. With d = 10 and tangent lengths 2
        // and 3 it runs from 0.2 to 0.7 of the edge. When the fillets use up the edge, no line is
        // added and the arcs follow each other directly.
        if (d - t[i] - t[i + 1] > 1e-6)
            Add(new CEdge(LerpPoint(a, b, t[i] / d), LerpPoint(b, a, t[i + 1] / d)));
        if (t[i + 1] > 1e-6)
            if (CCircle* arc = polygon.GetCornerCircle(static_cast<int>(i + 1)))
                Add(arc);
    }
}

CComposite::CComposite(const CComposite& first, const CComposite& second)
{
    // Cloning gives the new composite members of its own, so the sources can be destroyed
    // independently. Nulls are pushed too, which keeps second's member i at position
    // first.GetSize() + i.
    for (const CComposite* src : {&first, &second})
        for (const CGeo* m : src->m_members)
            m_members.push_back(m ? m->Clone() : nullptr);
}

CComposite* CComposite::FromCorner(const CVertex& p0, const CVertex& p1, const CVertex& p2)
{
    auto* c = new CComposite();
    c->Add(new CEdge(p0, p1));
    c->Add(new CEdge(p1, p2));
    return c;
}

CComposite* CComposite::FromPolyline(std::span<const CVertex> points, int n)
{
    auto* c = new CComposite();
    // The size test comes first because size() - 1 would wrap around on an empty span. Five points
    // allow 4 segments, so n = 9 is cut to 4; a negative n passes the check below and yields an
    // empty composite.
    const int available = points.size() < 2 ? 0 : static_cast<int>(std::min<std::size_t>(points.size() - 1, 1u << 30));
    if (n == 0 || n > available)
        n = available;
    for (int i = 0; i < n; ++i)
        c->Add(new CEdge(points[static_cast<std::size_t>(i)], points[static_cast<std::size_t>(i) + 1]));
    return c;
}

CComposite* CComposite::FromPoints(const std::vector<CVertex>& points)
{
    return FromPolyline(points, 0);
}

CComposite* CComposite::FromRectangle(double x0, double x1, double y0, double y1)
{
    const CVertex a(x0, y1, 0.0), b(x0, y0, 0.0), c(x1, y0, 0.0), d(x1, y1, 0.0);
    auto* r = new CComposite();
    r->Add(new CEdge(a, b));
    r->Add(new CEdge(b, c));
    r->Add(new CEdge(c, d));
    r->Add(new CEdge(d, a));
    return r;
}

CComposite* CComposite::FromRectangle(const BoundingRect& rect)
{
    return FromRectangle(rect.xmin, rect.xmax, rect.ymin, rect.ymax);
}

CComposite* CComposite::FromRoundedPolyline(std::span<const CVertex> P, std::span<const double> radii)
{
    auto* c = new CComposite();
    const std::size_t n = P.size();
    if (n < 2)
        return c;
    if (n == 2) {
        c->Add(new CEdge(P[0], P[1]));
        return c;
    }
    // A closed polyline repeats its first point at the end, so P[0] and P[n - 1] are the same
    // corner and the point after it is P[1].
    const bool closed = Distance(P[0], P[n - 1]) < 1e-6;
    // The corner direction comes from the points; only the size of a radius
    // counts here.
    std::vector<double> wanted(n, 0.0);
    // Corners without an entry in radii keep 0 and stay sharp; surplus entries are ignored.
    for (std::size_t i = 0; i < n && i < radii.size(); ++i)
        wanted[i] = std::fabs(radii[i]);
    const std::vector<double> r = LimitCornerRadii(P, wanted);

    std::vector<double> T(n, 0.0);
    // With five points, corners 1 to 3 are rounded when the polyline is open and 1 to 4 when it is
    // closed. The end points of an open polyline keep T = 0.
    const std::size_t lastCorner = closed ? n - 1 : n - 2;
    for (std::size_t i = 1; i <= lastCorner; ++i) {
        const CVertex& next = i + 1 < n ? P[i + 1] : P[1];
        // The product is the length the fillet takes from both edges at this corner. Below 0.001
        // the corner is treated as sharp, so edges and arc selection below agree on it.
        const double len = HalfTurnTangent(P[i - 1], P[i], next) * std::fabs(r[i]);
        T[i] = len < 0.001 ? 0.0 : len;
    }
    // The first edge has to begin where the closing arc ends, so the start takes over the closing
    // corner's length.
    if (closed)
        T[0] = T[n - 1];

    for (std::size_t j = 0; j + 1 < n; ++j) {
        const double m = Distance(P[j], P[j + 1]);
        const CVertex from = PointTowards(P[j], P[j + 1], T[j]);
        const CVertex to = PointTowards(P[j + 1], P[j], T[j + 1]);
        if (m - T[j] - T[j + 1] > 1e-6)
            c->Add(new CEdge(from, to));
        if (T[j + 1] > 1e-6) {
            const CVertex& after = j + 2 < n ? P[j + 2] : P[1];
            const CVertex arcEnd = PointTowards(P[j + 1], after, T[j + 1]);
            // The arc is fixed by its start, the incoming edge direction and its end, not by the
            // radius. It uses the same points as the neighbouring lines, which keeps the chain
            // connected.
            if (CCircle* arc = CCircle::FromStartTangentEnd(to, P[j + 1] - P[j], arcEnd))
                c->Add(arc);
        }
    }
    return c;
}

CComposite* CComposite::FromRoundedPolygon(CRoundedPolygon& polygon)
{
    return new CComposite(polygon);
}

// ---- attributes ------------------------------------------------------------------------

void CComposite::SetColor(std::uint32_t color) { CGeo::SetColor(color); }
// The setters name CGeo explicitly, so they bypass any version the direct base CGroupArray may
// have.
void CComposite::SetColor2(std::uint32_t color) { CGeo::SetColor2(color); }
void CComposite::SetVisible(std::uint32_t flags) { CGeo::SetVisible(flags); }

// ---- the chain as one curve ----------------------------------------------------------

namespace {

template <class List>
const CGeo* FirstNonNull(const List& members)
{
    for (const CGeo* m : members)
        if (m)
            return m;
    return nullptr;
}

template <class List>
const CGeo* LastNonNull(const List& members)
{
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

// Works for quantities that add up along the chain; an empty list gives 0.
template <class List, class F>
double SumOverMembers(const List& members, F f)
{
    double s = 0.0;
    for (const CGeo* m : members)
        if (m)
            s += f(m);
    return s;
}

} // namespace

CVertex CComposite::GetStartPoint() const
{
    const CGeo* m = FirstNonNull(m_members);
    return m ? m->GetStartPoint() : kOrigin;
}

CVertex CComposite::GetEndPoint() const
{
    const CGeo* m = LastNonNull(m_members);
    return m ? m->GetEndPoint() : kOrigin;
}

CVektor CComposite::GetStartTangent() const
{
    const CGeo* m = FirstNonNull(m_members);
    return m ? m->GetStartTangent() : kZeroVector;
}

CVektor CComposite::GetEndTangent() const
{
    const CGeo* m = LastNonNull(m_members);
    return m ? m->GetEndTangent() : kZeroVector;
}

double CComposite::AreaIntegral() const
{
    return SumOverMembers(m_members, [](const CGeo* m) { return m->AreaIntegral(); });
}

double CComposite::AreaIntegral(double a, double b) const
{
    return SumOverMembers(m_members, [=](const CGeo* m) { return m->AreaIntegral(a, b); });
}

double CComposite::VolumeIntegral() const
{
    return SumOverMembers(m_members, [](const CGeo* m) { return m->VolumeIntegral(); });
}

double CComposite::VolumeIntegral(double a, double b) const
{
    return SumOverMembers(m_members, [=](const CGeo* m) { return m->VolumeIntegral(a, b); });
}

double CComposite::GetEndParam() const { return static_cast<double>(m_members.size()); }

CVertex CComposite::PointAt(double t) const
{
    const double count = GetEndParam();
    // The end needs its own branch: with 3 members, t = 3 would split into index 3, which is
    // outside the list, so member 2 is evaluated at 1 instead. On an empty composite the index
    // becomes -1 and MemberAt throws.
    if (t >= count) {
        const CGeo* m = MemberAt(GetSize() - 1);
        return m ? m->PointAt(1.0) : kOrigin;
    }
    int k = 0;
    double f = 0.0;
    SplitParam(t, count, k, f);
    const CGeo* m = MemberAt(k);
    return m ? m->PointAt(f) : kOrigin;
}

CVektor CComposite::DerivativeAt(double t) const
{
    const double count = GetEndParam();
    if (t >= count) {
        const CGeo* m = MemberAt(GetSize() - 1);
        return m ? m->DerivativeAt(1.0) : kZeroVector;
    }
    int k = 0;
    double f = 0.0;
    // At a joint the later member answers: t = 1 is member 1 at fraction 0, so at a corner this is
    // the outgoing derivative.
    SplitParam(t, count, k, f);
    const CGeo* m = MemberAt(k);
    return m ? m->DerivativeAt(f) : kZeroVector;
}

void CComposite::TrimStart(double t)
{
    // NaN also fails this test. A t equal to the member count changes nothing rather than emptying
    // the list.
    if (!(t >= 0.0) || t >= GetEndParam())
        return;
    int k = 0;
    double f = 0.0;
    SplitParam(t, GetEndParam(), k, f);
    // The pointers have to be deleted before erase, which would just drop them. For t = 2.25
    // members 0 and 1 go, and the former member 2 is trimmed at 0.25 from its new position 0.
    for (int i = 0; i < k; ++i)
        delete m_members[static_cast<std::size_t>(i)];
    m_members.erase(m_members.begin(), m_members.begin() + k);
    if (f > 0.0 && !m_members.empty() && m_members.front()) {
        m_members.front()->TrimStart(f);
        CollapseIfDegenerate(0);
    }
}

void CComposite::TrimEnd(double t)
{
    if (!(t >= 0.0))
        return;
    int k = 0;
    double f = 0.0;
    SplitParam(t, GetEndParam(), k, f);
    // Number of members kept. t = 2.25 keeps three and trims the third at 0.25; t = 2 keeps two
    // whole ones. With 3 members, t = 3 drops nothing and t = 3.5 gives 4, which returns below.
    const int from = f > 1e-6 ? k + 1 : k;
    if (from > GetSize())
        return;
    for (int i = from; i < GetSize(); ++i)
        delete m_members[static_cast<std::size_t>(i)];
    m_members.resize(static_cast<std::size_t>(from));
    if (f > 1e-6 && f < 1.0 && k < GetSize()) {
        CGeo* last = m_members[static_cast<std::size_t>(k)];
        if (!last)
            return;
        last->TrimEnd(f);
        // A member trimmed down to a point stays in the list as a marker, so list positions still
        // hold.
        if (!last->IsVertex() && last->GetLength() < 1e-6)
            ReplaceByVertex(k, last->GetStartPoint());
    }
}

double CComposite::ParamOfPoint(const CVertex& p) const
{
    double best = -1.0;
    double bestDist = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        const CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m)
            continue;
        const double u = m->ParamOfPoint(p);
        if (!(u >= 0.0 && u <= 1.0))
            continue;
        const CVertex q = m->PointAt(u);
        const double dx = q.x - p.x, dy = q.y - p.y;
        const double dist = dx * dx + dy * dy;
        // A best below 0 means no hit so far, which works because accepted values of i + u are not
        // negative. On equal distance the earlier member stays.
        if (best < 0.0 || dist < bestDist) {
            best = i + u;
            bestDist = dist;
        }
    }
    return best;
}

double CComposite::RayIntersectParam(const Line3D& ray) const
{
    double best = -1.0;
    double bestOffset = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        const CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m)
            continue;
        const double u = m->RayIntersectParam(ray);
        if (!(u >= 0.0))
            continue;
        // Signed position of the hit along the ray direction. Negative values lie behind the ray's
        // point and are skipped; the smallest remaining one is the first hit.
        const double o = Dot(m->PointAt(u) - ray.point, ray.dir);
        if (!(o >= 0.0))
            continue;
        if (best < 0.0 || o < bestOffset) {
            best = i + u;
            bestOffset = o;
        }
    }
    return best;
}

bool CComposite::FindNearestParameter(const CPlane& plane, double& out) const
{
    out = -1.0;
    double bestDist = 0.0;
    for (int i = 0; i < GetSize(); ++i) {
        const CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m)
            continue;
        const double u = m->PlaneIntersectParam(plane);
        if (!(u > -1.0))
            continue;
        // Squared distances are enough, since they are just compared with each other.
        const double dist = SquaredDistance(m->PointAt(u), plane.point);
        if (out < 0.0 || dist < bestDist) {
            out = i + u;
            bestDist = dist;
        }
    }
    return out >= 0.0;
}

CVertexArray* CComposite::ToPolyline(int count, double tolerance, double maxLength) const
{
    std::unique_ptr<CVertexArray> result;
    for (const CGeo* m : m_members) {
        if (!HasTypeAboveVertex(m))
            continue;
        std::unique_ptr<CVertexArray> line(m->ToPolyline(count, tolerance, maxLength));
        if (!line)
            continue;
        // The first polyline becomes the result and later ones are appended to it. Ownership stays
        // in unique_ptr until release hands the result to the caller.
        if (!result)
            result = std::move(line);
        else
            result->Append(*line);
    }
    return result.release();
}

// ---- member access -------------------------------------------------------------------

CGeo* CComposite::MemberAt(int index) const
{
    // Guards the position only: a slot inside the list may still hold null, so callers test the
    // pointer.
    if (index < 0 || index >= GetSize())
        throw std::out_of_range("composite member index");
    return m_members[static_cast<std::size_t>(index)];
}

void CComposite::ReplaceMember(int index, CGeo* g)
{
    CGeo*& slot = m_members.at(static_cast<std::size_t>(index));
    // Without this return, putting a member back into its own slot would delete the object being
    // stored. The ident is copied before the delete for the same reason of order.
    if (slot == g)
        return;
    if (slot && g)
        g->SetIdent(slot->GetIdent());
    delete slot;
    slot = g;
}

bool CComposite::IsMarkerAt(int index) const
{
    // Positions outside the list answer false instead of throwing, so the member count that a
    // search returns for "none" can be passed in directly.
    return index >= 0 && index < GetSize() && m_members[static_cast<std::size_t>(index)] &&
           m_members[static_cast<std::size_t>(index)]->IsVertex();
}

bool CComposite::IsCurveAt(int index) const
{
    return index >= 0 && index < GetSize() && HasTypeAboveVertex(m_members[static_cast<std::size_t>(index)]);
}

int CComposite::PrevCurveIndex(int index) const { return FindPrevIf(index, HasTypeAboveVertex); }
int CComposite::NextCurveIndex(int index) const { return FindNextIf(index, HasTypeAboveVertex); }

int CComposite::CurveAtOrBefore(int index) const
{
    return IsCurveAt(index) ? index : PrevCurveIndex(index);
}

int CComposite::CurveAtOrAfter(int index) const
{
    return IsCurveAt(index) ? index : NextCurveIndex(index);
}
