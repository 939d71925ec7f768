// Corners of composite curves: turn and angle queries, replacements that
// keep the chain connected, and the fillet operations the pass design sets
// corner radii with.

#include "geometry/curves/CComposite.h"

#include "geometry/core/CGeoVertex.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCompositeInternal.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using composite_detail::kSmallestKink;
using composite_detail::Usable;
using composite_detail::UsableFillet;

// In radians, like the angles it is compared with. RoundCorners leaves kinks up to this size
// without an arc.
constexpr double kRoundingKink = 0.0017453292519943296;   // 0.1 degrees

int SignOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

} // namespace

int CComposite::TurnSign(int first, int last) const
{
    const int n = GetSize();
    if (first < 0 || last < 0 || first >= n || last >= n)
        return 0;
    // For a marker the call repeats with the curves around it. That second call has two different
    // indices, so it goes no deeper; a missing neighbour arrives as the member count and fails the
    // range check above, giving 0.
    if (first == last) {
        const CGeo* m = m_members[static_cast<std::size_t>(first)];
        if (!m)
            return 0;
        if (m->IsCircle())
            return SignOf(m->GetRadius());
        if (m->IsVertex())
            return TurnSign(PrevCurveIndex(first), NextCurveIndex(first));
        return 0;
    }
    // Indices on markers or nulls slide outwards to the enclosing curves: first goes back, last
    // goes forward.
    const int a = CurveAtOrBefore(first);
    const int b = CurveAtOrAfter(last);
    if (a >= n || b >= n)
        return 0;
    const CVektor ta = m_members[static_cast<std::size_t>(a)]->GetEndTangent();
    const CVektor tb = m_members[static_cast<std::size_t>(b)]->GetStartTangent();
    // The angle carries no sign, so it just filters out kinks too small to decide, and NaN with
    // them. The cross product then gives the side: from (1, 0) to (0, 1) its z is 1, a left turn.
    // An exact reversal has z = 0 and stays undecided.
    if (!(CVertex::AngleTo(ta, tb) > kSmallestKink))
        return 0;
    return SignOf(Cross(ta, tb).z);
}

double CComposite::CornerAngle(int first, int last) const
{
    const int n = GetSize();
    if (first < 0 || last < 0 || first >= n || last >= n)
        return 0.0;
    if (first == last) {
        const CGeo* m = m_members[static_cast<std::size_t>(first)];
        // The angle between the tangents, not the sweep: an arc sweeping 270 degrees reads as 90.
        if (m && m->IsCircle())
            return CVertex::AngleTo(m->GetStartTangent(), m->GetEndTangent());
        // A marker gives the corner between the curves around it; a curve other than an arc gives
        // the corner at its end.
        first = CurveAtOrBefore(first);
        last = NextCurveIndex(first);
    }
    if (first >= n || last >= n)
        return 0.0;
    const CGeo* a = m_members[static_cast<std::size_t>(first)];
    const CGeo* b = m_members[static_cast<std::size_t>(last)];
    if (!a || !b)
        return 0.0;
    return CVertex::AngleTo(a->GetEndTangent(), b->GetStartTangent());
}

void CComposite::ReplaceByVertex(int position, const CVertex& point)
{
    CGeo* m = MemberAt(position);
    if (m && m->IsVertex()) {
        m->SetStartPoint(point);
        return;
    }
    // This deletes the old member, so pointers to it held by the caller are invalid afterwards. A
    // marker, by contrast, survives as the same object.
    ReplaceMember(position, new CGeoVertex(point));
}

bool CComposite::CollapseIfDegenerate(int position)
{
    if (position < 0 || position >= GetSize())
        return false;
    CGeo* m = m_members[static_cast<std::size_t>(position)];
    if (!m || m->IsVertex() || !(m->GetLength() < 1e-6))
        return false;
    ReplaceByVertex(position, m->GetStartPoint());
    return true;
}

void CComposite::SnapVertices()
{
    const int n = GetSize();
    // Walking forward lets a run of markers settle in one pass: each takes the end of its
    // predecessor, which has already been moved. A marker behind a null member stays where it is.
    for (int i = 0; i < n; ++i) {
        CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m || !m->IsVertex())
            continue;
        if (i == 0) {
            const int c = NextCurveIndex(0);
            if (c < n)
                m->SetStartPoint(m_members[static_cast<std::size_t>(c)]->GetStartPoint());
        } else if (const CGeo* before = m_members[static_cast<std::size_t>(i - 1)]) {
            m->SetStartPoint(before->GetEndPoint());
        }
    }
}

void CComposite::MarkBetween(int a, int b, const CVertex& p)
{
    for (int i = a + 1; i < b && i < GetSize(); ++i)
        ReplaceByVertex(i, p);
}

int CComposite::InsertFillet(int first, int last, double r)
{
    // A fillet of radius r is fitted between the curves P and N around the corner. The radius is
    // checked and possibly reduced, the arc is built and refitted if it overruns a neighbour, and
    // the chain is changed last. Refusals therefore leave the composite untouched.
    if (r == 0.0 || !std::isfinite(r))
        return -1;
    // Called for the range check alone, which throws on a bad index.
    MemberAt(first);
    MemberAt(last);
    int P = first;
    int N = last;
    if (first == last) {
        P = PrevCurveIndex(first);
        N = NextCurveIndex(first);
        // An arc at an end of the chain has no curve on one side to round
        // into: that corner cannot take a fillet.
        if (P >= GetSize() || N >= GetSize())
            return -1;
    } else if (!m_members[static_cast<std::size_t>(first)] || !m_members[static_cast<std::size_t>(last)] ||
               IsMarkerAt(first) || IsMarkerAt(last)) {
        return -1;
    }
    if (CornerAngle(first, last) < 1e-6)
        return -1;
    for (int i = P + 1; i < N && i < GetSize(); ++i) {
        const CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m || !m->IsCircle())
            continue;
        const double R = m->GetRadius();
        // An arc already in the gap that turns the same way with a larger radius blocks the
        // fillet: r = 2 is refused over an arc of 3 but replaces one of 1.
        if ((r < 0.0 && R < r) || (r > 0.0 && R > r))
            return -1;
    }
    CGeo* pm = MemberAt(P);
    CGeo* nm = MemberAt(N);
    if (pm->IsCircle() && nm->IsCircle() && pm->GetRadius() * nm->GetRadius() < 0.0) {
        // Gap between the two circles, negative when they overlap. Radii 5 and -4 with centres 7
        // apart give g = -2; for r > 0 the limit is 0.9 * (5 + 1) = 5.4, so r = 8 is cut to 5.4.
        const double g = Distance(pm->GetCenter(), nm->GetCenter()) - std::fabs(pm->GetRadius()) -
                         std::fabs(nm->GetRadius());
        if (g <= 0.0) {
            const double R = SignOf(pm->GetRadius()) == SignOf(r) ? pm->GetRadius() : nm->GetRadius();
            const double limit = 0.9 * (std::fabs(R) - g / 2.0);
            if (std::fabs(r) > limit)
                r = r < 0.0 ? -limit : limit;
        }
    }
    std::unique_ptr<CCircle> fillet = UsableFillet(CCircle::FilletBetween(*pm, *nm, r));
    if (!fillet)
        return -1;
    // A touching point before pm's start would turn pm around, so the arc is rebuilt to leave pm's
    // start along its tangent and touch nm. The next step does the same at nm's far end.
    if (!pm->IsVertex() && pm->ParamOfPoint(fillet->start) < 0.0)
        fillet = UsableFillet(CCircle::FromPointTangentTo(pm->GetStartPoint(), pm->GetStartTangent(), *nm));
    if (fillet && !nm->IsVertex() && nm->ParamOfPoint(fillet->end) > 1.0)
        fillet = UsableFillet(CCircle::FromTangentToPointTangent(*pm, nm->GetEndPoint(), nm->GetEndTangent()));
    // The product is positive just when sweep and signed radius agree in sign, so this drops arcs
    // turning the wrong way as well as tiny ones and NaN.
    if (!fillet || !(fillet->GetSweepAngle() * fillet->radius > 1e-6))
        return -1;

    const CVertex fs = fillet->start;
    const CVertex fe = fillet->end;
    // A neighbour left with a full turn after its end was moved counts as used up. Its length is
    // that of a whole circle, so CollapseIfDegenerate would not catch it.
    auto fullTurn = [](const CGeo* m) {
        return m->IsCircle() && std::fabs(std::fabs(static_cast<const CCircle*>(m)->GetSweepAngle()) -
                                           2.0 * std::numbers::pi) < 1e-6;
    };
    pm->SetEndPoint(fs);
    // pm may be deleted from here on; the code below goes by position P instead.
    if (fullTurn(pm))
        ReplaceByVertex(P, fs);
    CollapseIfDegenerate(P);
    nm->SetStartPoint(fe);
    if (fullTurn(nm))
        ReplaceByVertex(N, fe);
    CollapseIfDegenerate(N);

    int at = 0;
    if (first == last) {
        at = first;
        ReplaceMember(at, fillet.release());
    } else {
        at = P + 1;
        if (IsMarkerAt(at)) {
            ReplaceMember(at, fillet.release());
        } else {
            InsertAt(at, fillet.release());
            // The insertion moves the following curve up by one: with P = 2 and N = 3 the arc
            // lands at 3 and the curve is now at 4.
            ++N;
        }
    }
    MarkBetween(at, N, fe);
    return at;
}

int CComposite::SetCornerRadius(int index, double r)
{
    const CGeo* m = MemberAt(index);
    if (!m || !(m->IsCircle() || m->IsVertex()))
        return -1;
    const int s = TurnSign(index, index);
    if (s != 0) {
        if (!(r * s > 0.0))
            return -1;
        // The corner already has this radius; a marker counts as radius 0.
        if (m->IsCircle() ? std::fabs(m->GetRadius() - r) < 0.001 : std::fabs(r) < 0.001)
            return index;
        // The radius fits when the chain can be offset by it towards the
        // corner's inside without a member vanishing past its neighbours.
        bool fits = false;
        {
            // The trial runs on a copy with its own members, so this chain stays as it is. A
            // positive offset goes right, so -r moves towards the inside of a left turn when r >
            // 0.
            CComposite probe(*this);
            fits = probe.Offset(-r);
        }
        const int P = PrevCurveIndex(index);
        const int N = NextCurveIndex(index);
        // An arc at an end of the chain has no neighbour on one side.
        if (fits && P < GetSize() && N < GetSize()) {
            CGeo* pm = MemberAt(P);
            CGeo* nm = MemberAt(N);
            std::unique_ptr<CCircle> arc = UsableFillet(CCircle::FilletBetween(*pm, *nm, r));
            // The offset test passes when the neighbours shrink to points on
            // the way; a fillet that still reaches past their far ends would
            // turn them around. The fillet of step 4 stops at those ends.
            if (arc && (pm->ParamOfPoint(arc->start) < -1e-9 || nm->ParamOfPoint(arc->end) > 1.0 + 1e-9))
                arc.reset();
            if (arc) {
                const CVertex as = arc->start;
                const CVertex ae = arc->end;
                // Deletes the object m points to, so m must not be used after this line.
                ReplaceMember(index, arc.release());
                pm->SetEndPoint(as);
                nm->SetStartPoint(ae);
                CollapseIfDegenerate(P);
                CollapseIfDegenerate(N);
                // Leftover members before the arc go to its start and those after it to its end,
                // keeping the chain connected.
                MarkBetween(P, index, as);
                MarkBetween(index, N, ae);
                return index;
            }
        }
    }
    // Reached when the corner is undecided, the trial fails or no direct arc fits; InsertFillet
    // may reduce the radius or refit the arc.
    return InsertFillet(index, index, r);
}

void CComposite::RoundCorners(double r)
{
    if (r == 0.0 || !std::isfinite(r))
        return;
    // Starting at -1 makes position 0 a candidate. The walk then looks at pairs of consecutive
    // curves a and b, skipping markers and nulls.
    int a = NextCurveIndex(-1);
    while (a < GetSize()) {
        const int b = NextCurveIndex(a);
        if (b >= GetSize())
            break;
        CGeo* A = m_members[static_cast<std::size_t>(a)];
        CGeo* B = m_members[static_cast<std::size_t>(b)];
        const CVektor ta = A->GetEndTangent();
        const CVektor tb = B->GetStartTangent();
        std::unique_ptr<CCircle> arc;
        if (CVertex::AngleTo(ta, tb) > kRoundingKink && r * Cross(ta, tb).z > 0.0)
            arc = UsableFillet(CCircle::FilletBetween(*A, *B, r));
        // A fillet reaching past the far end of a neighbour would turn that
        // neighbour around; such a corner stays sharp, with a marker that
        // an offset can replace by the arc about the corner.
        if (arc && (A->ParamOfPoint(arc->start) < -1e-9 || B->ParamOfPoint(arc->end) > 1.0 + 1e-9)) {
            arc.reset();
            if (b == a + 1) {
                InsertAt(b, new CGeoVertex(A->GetEndPoint()));
                // B has moved up by one: with a = 0 and b = 1 the marker sits at 1 and B at 2,
                // where the walk goes on.
                a = b + 1;
                continue;
            }
        }
        if (!arc) {
            a = b;
            continue;
        }
        A->SetEndPoint(arc->start);
        B->SetStartPoint(arc->end);
        if (b == a + 1) {
            // No member is replaced here that could hand over its ident, so the arc takes B's.
            arc->SetIdent(B->GetIdent());
            InsertAt(a + 1, arc.release());
        } else {
            ReplaceMember(a + 1, arc.release());
        }
        // On from the arc, whose pair with B is not rounded again: a fillet
        // that misses B's tangent would otherwise get fillets without end.
        a = NextCurveIndex(a + 1);
    }
    // Curve ends have moved during the walk, so the remaining markers are brought back onto the
    // chain at the end.
    SnapVertices();
}
