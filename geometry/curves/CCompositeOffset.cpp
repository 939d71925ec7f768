// Offset and clean-up of composite curves: the two in-place operations that
// change many members at once. The pass design tests corner radii with the
// offset and cleans every cross-section outline with Reduce after setting
// its radii.

#include "geometry/curves/CComposite.h"

#include "Lumo_Basic/host/MessageBox.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/Line3D.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCompositeInternal.h"
#include "geometry/core/ConstructionPoints.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using composite_detail::kSmallestKink;
using composite_detail::Usable;

// Inclusive limit: IsShort also takes a member of exactly this length.
constexpr double kShortMember = 0.002;
// Just above kShortMember, so that what Reduce builds is not short itself.
constexpr double kReducedArcLength = 0.002002;
// Counts failed and successful steps together, so an offset that keeps halving its step ends with
// false instead of looping on.
constexpr int kOffsetAttempts = 140;
constexpr int kRepairPasses = 10;
constexpr int kReduceSweepBudget = 10;
// Sweeps beyond the budget before Reduce gives up on members no rule can
// change; each of them beeps.
constexpr int kReduceExtraSweeps = 20;

// Gives 0 for NaN as well, since both comparisons are then false.
double SignOrZero(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

bool IsShort(const CGeo* m) { return HasTypeAboveVertex(m) && m->GetLength() <= kShortMember; }

} // namespace

// ---- lines ----------------------------------------------------------------------------

bool CComposite::MergeOrSmoothLines(int first, int last)
{
    const int n = GetSize();
    if (first < 0 || last < 0 || first >= n || last >= n)
        return false;
    // One index given twice stands for a place rather than a pair. On a marker the curves on both
    // sides of it are tried; on a line, the line with its previous and then its next neighbour,
    // stopping at the first success.
    if (first == last) {
        if (IsMarkerAt(first)) {
            const int prev = PrevCurveIndex(first);
            last = NextCurveIndex(first);
            first = prev;
            // A neighbour index of n or more means there is none on that side.
            if (first >= n || last >= n)
                return false;
        } else if (m_members[static_cast<std::size_t>(first)] && m_members[static_cast<std::size_t>(first)]->IsEdge()) {
            return MergeOrSmoothLines(PrevCurveIndex(first), first) ||
                   MergeOrSmoothLines(first, NextCurveIndex(first));
        }
    }
    if (first >= last)
        return false;
    CGeo* A = m_members[static_cast<std::size_t>(first)];
    CGeo* B = m_members[static_cast<std::size_t>(last)];
    if (!A || !B || !A->IsEdge() || !B->IsEdge())
        return false;
    const double la = A->GetLength();
    const double lb = B->GetLength();
    const double angle = CornerAngle(first, last);
    // Three outcomes by angle in radians: below 1e-6, or with a line of no length, the lines are
    // merged further down; up to kSmallestKink the kink is smoothed; above it nothing changes. A
    // kink of 0.005 degrees (8.7e-5) is smoothed, one of 0.02 degrees (3.5e-4) is refused.
    if (la >= 1e-6 && lb >= 1e-6 && angle >= 1e-6) {
        if (angle >= kSmallestKink)
            return false;
        // A tiny kink: the shorter line becomes an arc tangent to the other.
        CVertex joint;
        // The longer line keeps its direction and is only trimmed to the point where the arc
        // touches it. The arc is checked before either member is altered, so a failed construction
        // leaves both lines as they were.
        if (la < lb) {
            std::unique_ptr<CCircle> arc = Usable(CCircle::FromPointTangentTo(A->GetStartPoint(), A->GetStartTangent(), *B));
            if (!arc)
                return false;
            joint = arc->end;
            B->SetStartPoint(joint);
            ReplaceMember(first, arc.release());
        } else {
            std::unique_ptr<CCircle> arc =
                Usable(CCircle::FromTangentToPointTangent(*A, B->GetEndPoint(), B->GetEndTangent()));
            if (!arc)
                return false;
            joint = arc->start;
            A->SetEndPoint(joint);
            ReplaceMember(last, arc.release());
        }
        MarkBetween(first, last, joint);
        return true;
    }
    // Collinear, or one of them has no length: the first takes over both.
    const CVertex end = B->GetEndPoint();
    // The end point was copied beforehand because the loop below replaces B itself. The slots
    // become vertices rather than being erased.
    A->SetEndPoint(end);
    for (int i = first + 1; i <= last; ++i)
        ReplaceByVertex(i, end);
    return true;
}

// Puts a copy of the arc between the curve at or before first and the curve at or after last.
// These two stay and are trimmed to the arc's ends, and all members between them are deleted. The
// arc then sits at a + 1 and the far curve at a + 2, a layout ReduceShortLine relies on.
void CComposite::ReplaceRangeByArc(int first, int last, const CCircle& arc)
{
    const int n = GetSize();
    if (first < 0 || last < 0 || first >= n || last >= n)
        return;
    int a = CurveAtOrBefore(first);
    int b = CurveAtOrAfter(last);
    if (a >= n || b >= n || a > b)
        return;
    // When both ends fall on one curve, it is doubled so that each copy can be trimmed from its
    // own side. A line from 0 to 10 with an arc from 4 to 6 leaves the pieces 0 to 4 and 6 to 10.
    if (a == b) {
        CGeo* piece = m_members[static_cast<std::size_t>(a)]->Clone();
        if (!piece)
            return;
        InsertAt(a, piece);
        b = a + 1;
    }
    m_members[static_cast<std::size_t>(a)]->SetEndPoint(arc.start);
    CollapseIfDegenerate(a);
    m_members[static_cast<std::size_t>(b)]->SetStartPoint(arc.end);
    CollapseIfDegenerate(b);
    // The list holds owning raw pointers, so the members have to be deleted before their slots are
    // erased. If b is a + 1, both steps do nothing.
    for (int i = a + 1; i < b; ++i)
        delete m_members[static_cast<std::size_t>(i)];
    m_members.erase(m_members.begin() + a + 1, m_members.begin() + b);
    InsertAt(a + 1, new CCircle(arc));
    MergeOrSmoothLines(a, a);
    MergeOrSmoothLines(a + 2, a + 2);
    SnapVertices();
}

// ---- offset ------------------------------------------------------------------------------

void CComposite::MoveMembersSideways(double h)
{
    for (int i = 0; i < GetSize(); ++i) {
        CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (!m)
            continue;
        if (m->IsEdge()) {
            // The shift is to the right of the direction of travel for positive h: a line along
            // (1, 0) with h = 2 moves by (0, -2). Each member moves on its own, so corners open or
            // overlap until RepairPass has run.
            const CVektor t = Normalized(m->GetStartTangent());
            const CVektor v(h * t.y, -h * t.x, 0.0);
            m->SetStartPoint(m->GetStartPoint() + v);
            m->SetEndPoint(m->GetEndPoint() + v);
        } else if (auto* arc = dynamic_cast<CCircle*>(m)) {
            // The radius is signed, so adding h widens one turning direction and tightens the
            // other: with h = 1, radius 3 becomes 4 and -3 becomes -2. If the sign would flip, as
            // for -3 with h = 5, the arc has shrunk past its centre and only a point is left
            // there.
            const double R = arc->radius + h;
            if (std::fabs(R) < 1e-6 || R * arc->radius <= 0.0)
                ReplaceByVertex(i, arc->center);
            else
                arc->SetRadius(R);
        }
    }
}

// One sweep along neighbouring curves after a sideways move: closed joints are passed over, opened
// corners get an arc, and overlapping curves are cut at their common point. Returns true if an
// overlap was met, even a repaired one, so that the caller sweeps again. Dropping a curve ends the
// sweep at once because its neighbours now form a new pair.
bool CComposite::RepairPass(double d, double h, double remaining, bool last, int& halvings, bool& failed)
{
    bool overlap = false;
    int a = NextCurveIndex(-1);
    while (a < GetSize()) {
        const int n = GetSize();
        const int b = NextCurveIndex(a);
        if (b >= n)
            break;
        CGeo* A = m_members[static_cast<std::size_t>(a)];
        CGeo* B = m_members[static_cast<std::size_t>(b)];
        const CVertex ae = A->GetEndPoint();
        const CVertex bs = B->GetStartPoint();
        if (!(Distance(ae, bs) > 1e-6)) {
            a = b;
            continue;
        }
        // The sign tells the outside of a corner from the inside. A left turn has a positive cross
        // product, so a shift to the right (d > 0) pulls the ends apart, while a right turn makes
        // them overlap.
        if (d * Cross(A->GetEndTangent(), B->GetStartTangent()).z > 0.0) {
            // The corner opened: an arc about the old corner point closes it.
            if (b > a + 1)
                if (std::unique_ptr<CCircle> arc = Usable(CCircle::FromEndPointsRadius(ae, bs, h)))
                    ReplaceMember(a + 1, arc.release());
            a = b;
            continue;
        }
        overlap = true;
        const CVertex X = ConstructionPoint(A, B, -d);
        const double fa = A->ParamOfPoint(X);
        const double fb = B->ParamOfPoint(X);
        // Written as negations so that a NaN parameter counts as outside. The small tolerance is
        // given only at the joint, the end of A and the start of B.
        const bool outA = !(fa >= 0.0 && fa <= 1.000001);
        const bool outB = !(fb >= -1e-6 && fb <= 1.0);
        // Neither curve reaches the common point, so the step was too large. Offset then restores
        // its backup and tries half the step.
        if (outA && outB) {
            failed = true;
            return true;
        }
        // Only A misses the point, so the offset has used it up. It shrinks to its start, and the
        // next sweep pairs B with the curve before A.
        if (outA) {
            ReplaceByVertex(a, A->GetStartPoint());
            return true;
        }
        if (outB) {
            ReplaceByVertex(b, B->GetEndPoint());
            return true;
        }
        // Later steps add sign * remaining to the radius in total, which brings this fillet to
        // zero exactly at the end. With d = 5 and 3 still to go it starts at -3, and
        // MoveMembersSideways finally turns it into a point.
        if (b > a + 1 && !last && A->IsEdge() && B->IsEdge()) {
            // A fillet that shrinks to nothing over the rest of the distance.
            const int f = InsertFillet(a, b, -SignOrZero(d) * remaining);
            a = f >= 0 ? f : b;
            continue;
        }
        A->SetEndPoint(X);
        B->SetStartPoint(X);
        const bool ca = CollapseIfDegenerate(a);
        const bool cb = CollapseIfDegenerate(b);
        // A vanished curve may have been what forced the small steps. With the count at zero, the
        // next attempt takes all of the remaining distance instead of merely doubling.
        if (ca || cb)
            halvings = 0;
        // With both curves gone, the outer neighbours must be joined directly: by a vertex if
        // their ends meet within 2e-6, otherwise by a new line.
        if (ca && cb) {
            const int P = PrevCurveIndex(a);
            const int N = NextCurveIndex(b);
            if (P < n && N < n) {
                const CVertex pe = m_members[static_cast<std::size_t>(P)]->GetEndPoint();
                const CVertex ns = m_members[static_cast<std::size_t>(N)]->GetStartPoint();
                if (Distance(pe, ns) <= 2e-6)
                    ReplaceByVertex(a, X);
                else
                    ReplaceMember(a, new CEdge(pe, ns));
            }
        }
        MarkBetween(a, b, X);
        // If b has collapsed, the sweep goes on from the last curve before it, so that this curve
        // is still compared with the one after b.
        const int next = CurveAtOrBefore(b);
        a = next < GetSize() ? next : NextCurveIndex(b);
    }
    return overlap;
}

// Moves the curve sideways by d in steps as large as the repairs allow, and returns true once the
// full distance is reached. For distance 8, if steps 8 and 4 fail and 2 succeeds, the following
// steps are 4 and then the remaining 2.
bool CComposite::Offset(double d)
{
    if (!std::isfinite(d))
        return false;
    if (std::fabs(d) < 1e-6)
        return true;
    const double sign = SignOrZero(d);
    const double distance = std::fabs(d);
    RoundCorners(0.001 * sign);

    CComposite backup;
    double done = 0.0;
    double step = 0.0;
    int halvings = 0;
    bool failed = false;
    bool success = false;
    for (int attempt = 0; attempt < kOffsetAttempts && !success; ++attempt) {
        if (failed) {
            *this = backup;
            step /= 2.0;
            ++halvings;
        } else {
            // A step is added only on the attempt after it succeeded, so a failed one never counts
            // towards the distance. The backup taken below therefore matches the value of done.
            done += step;
            double next = distance - done;
            // After a halving the step grows back by doubling, never past
            // what is left.
            if (halvings > 0) {
                --halvings;
                next = std::min(2.0 * step, next);
            }
            step = next;
            backup = *this;
        }
        failed = false;
        const double h = step * sign;
        const double remaining = distance - done - step;
        const bool last = remaining <= 1e-6;
        MoveMembersSideways(h);
        for (int pass = 0; pass < kRepairPasses; ++pass)
            if (!RepairPass(d, h, remaining, last, halvings, failed) || failed)
                break;
        success = !failed && last;
    }
    SnapVertices();
    DeleteWireframe();
    return success;
}

// ---- reduction -------------------------------------------------------------------------------

int CComposite::ReduceShortLine(int p)
{
    // Both merges are tried before the results are tested, so success with the next line does not
    // skip the previous one. The returned index is where Reduce resumes its walk.
    const bool c1 = MergeOrSmoothLines(p, NextCurveIndex(p));
    const bool c2 = MergeOrSmoothLines(PrevCurveIndex(p), p);
    if (c1 || c2)
        return p;
    const int n = GetSize();
    const int prev = PrevCurveIndex(p);
    const int next = NextCurveIndex(p);
    const bool prevArc = prev < n && m_members[static_cast<std::size_t>(prev)]->IsCircle();
    const bool nextArc = next < n && m_members[static_cast<std::size_t>(next)]->IsCircle();
    if (!prevArc && !nextArc)
        return p;
    const CGeo* M = m_members[static_cast<std::size_t>(p)];
    CVektor H = Normalized(M->GetStartTangent());
    // Q is where the neighbouring arcs take over the line's place. Two arcs meet at its midpoint,
    // while a single arc stretches over the whole line to its far end. Q and H are copied now
    // because replacing the range may delete M.
    CVertex Q = prevArc && nextArc ? LerpPoint(M->GetStartPoint(), M->GetEndPoint(), 0.5)
                                   : (prevArc ? M->GetEndPoint() : M->GetStartPoint());
    int at = p;
    if (prevArc) {
        // The arc before, or the arc and the curve before it, bend to end at
        // Q along H.
        const int V = prev;
        const int W = PrevCurveIndex(V);
        const CGeo* v = m_members[static_cast<std::size_t>(V)];
        std::unique_ptr<CCircle> arc =
            W < GetSize() ? Usable(CCircle::FromTangentToPointTangent(*m_members[static_cast<std::size_t>(W)], Q, H))
                          : Usable(CCircle::FromPointsEndTangent(v->GetStartPoint(), Q, H));
        if (arc) {
            const int A = W < GetSize() ? W : V;
            // With no curve before the arc, V itself is the piece kept in front. Its end moves
            // onto its own start, so it collapses and the new arc stands alone.
            ReplaceRangeByArc(A, at, *arc);
            at = A + 2;
            // The second arc must continue from the point and direction the first one really
            // reached, or the joint would show a gap or kink.
            Q = arc->end;
            H = Normalized(arc->GetEndTangent());
        }
    }
    if (nextArc && at < GetSize()) {
        const int V = NextCurveIndex(at);
        if (V < GetSize() && m_members[static_cast<std::size_t>(V)]->IsCircle()) {
            const int W = NextCurveIndex(V);
            const CGeo* v = m_members[static_cast<std::size_t>(V)];
            std::unique_ptr<CCircle> arc =
                W < GetSize() ? Usable(CCircle::FromPointTangentTo(Q, H, *m_members[static_cast<std::size_t>(W)]))
                              : Usable(CCircle::FromStartTangentEnd(Q, H, v->GetEndPoint()));
            if (arc)
                ReplaceRangeByArc(at, W < GetSize() ? W : V, *arc);
        }
    }
    if (at < GetSize()) {
        const CGeo* m = m_members[static_cast<std::size_t>(at)];
        if (m && m->IsEdge() && m->GetLength() < 1e-6)
            ReplaceByVertex(at, m->GetStartPoint());
    }
    return at;
}

int CComposite::ReduceShortArc(int p)
{
    CGeo* m = m_members[static_cast<std::size_t>(p)];
    if (!m->IsCircle())
        return p;  // no rule changes a short member of another kind
    // Arc length is radius times angle, so the added radius supplies just the missing length. For
    // R = 0.01 and a = 0.1, S is 0.001 and the new radius 0.02002, which gives a length of
    // 0.002002.
    const double S = m->GetLength();
    const double R = m->GetRadius();
    const double a = CornerAngle(p, p);
    bool grown = false;
    // The fillet needs a curve on both sides; an arc at an open end (where
    // the fillet would meet no neighbour) becomes its chord instead.
    if (a > 1e-10 && PrevCurveIndex(p) < GetSize() && NextCurveIndex(p) < GetSize())
        grown = InsertFillet(p, p, R + SignOrZero(R) * (kReducedArcLength - S) / a) >= 0;
    if (!grown) {
        // Fetched again because the fillet attempt may have replaced the member.
        m = m_members[static_cast<std::size_t>(p)];
        if (m && HasTypeAboveVertex(m))
            ReplaceMember(p, new CEdge(m->GetStartPoint(), m->GetEndPoint()));
    }
    return p;
}

// Replaces a run of short curves, L to S, by larger pieces between the same two end points: two
// lines with a fillet, one straight line, or a chord rounded at both ends. Returns the index of
// the last piece so that Reduce continues behind it.
int CComposite::ReduceRun(int L, int S)
{
    const CGeo* F = m_members[static_cast<std::size_t>(L)];
    const CGeo* G = m_members[static_cast<std::size_t>(S)];
    const CVertex A = F->GetStartPoint();
    const CVektor tA = Normalized(F->GetStartTangent());
    const CVertex B = G->GetEndPoint();
    const CVektor tB = Normalized(G->GetEndTangent());
    const double U = CVertex::AngleTo(tA, tB);
    const GeoIdent ident = F->GetIdent();
    double largest = 0.0;
    double smallest = 0.0;
    for (int i = L; i <= S; ++i) {
        const CGeo* m = m_members[static_cast<std::size_t>(i)];
        if (m && m->IsCircle()) {
            largest = std::max(largest, m->GetRadius());
            smallest = std::min(smallest, m->GetRadius());
        }
    }
    // Deletes the run and takes ownership of the new items. F and G dangle afterwards, which is
    // why points, tangents and ident were copied first.
    auto putInPlace = [&](std::initializer_list<CGeo*> items) {
        for (int i = L; i <= S; ++i)
            delete m_members[static_cast<std::size_t>(i)];
        m_members.erase(m_members.begin() + L, m_members.begin() + S + 1);
        int at = L;
        for (CGeo* g : items) {
            g->SetIdent(ident);
            m_members.insert(m_members.begin() + at++, g);
        }
    };

    if (U > 1e-6) {
        const CVertex X = ClosestPointOfTwoLines(Line3D(A, tA), Line3D(B, tB), 0);
        if (Dot(B - X, tB) * Dot(X - A, tA) > 0.0) {
            putInPlace({new CEdge(A, X), new CGeoVertex(X), new CEdge(X, B)});
            // Dividing the length by the turn angle gives the radius: for U = 0.1 it is 0.02002,
            // negative for a right turn.
            SetCornerRadius(L + 1, SignOrZero(Cross(tA, tB).z) * kReducedArcLength / U);
            return L + 2;
        }
    } else if (DistancePointToLine(Line3D(A, tA), B) <= 1e-6) {
        putInPlace({new CEdge(A, B)});
        return L;
    }
    // The chord with small fillets at both ends.
    putInPlace({new CGeoVertex(A), new CEdge(A, B), new CGeoVertex(B)});
    auto roundAt = [&](int index, double turn) {
        const double angle = CornerAngle(index, index);
        if (!(angle > 1e-10) || turn == 0.0)
            return;
        // The radius is not allowed below that of the largest removed arc turning the same way. An
        // angle of 0.05 asks for 0.04004, but a removed arc of radius 0.5 raises that to 0.5.
        double r = SignOrZero(turn) * kReducedArcLength / angle;
        if (r > 0.0 && largest > 0.0)
            r = std::max(r, largest);
        if (r < 0.0 && smallest < 0.0)
            r = std::min(r, smallest);
        SetCornerRadius(index, r);
    };
    roundAt(L, Cross(tA, B - A).z);
    roundAt(L + 2, Cross(B - A, tB).z);
    return L + 2;
}

// Repeats three steps, cleaning, merging and replacing short members, until a sweep meets no short
// member or the budget is spent. A merge leads straight back to cleaning, because it leaves
// vertices behind that only the first step removes.
void CComposite::Reduce()
{
    int budget = kReduceSweepBudget;
    // Merging alone cannot run forever (every merge removes a line), but the
    // bound keeps hostile input from cycling between the steps.
    int mergeSweeps = 0;
    const int mergeSweepLimit = 4 * GetSize() + 16;
    for (;;) {
        // 1: degenerate curves become markers, markers go.
        for (int i = GetSize() - 1; i >= 0; --i) {
            // Walking backwards keeps the indices still to be visited valid when a slot is erased.
            CGeo* m = m_members[static_cast<std::size_t>(i)];
            if (!m)
                continue;
            if (!m->IsVertex() && HasTypeAboveVertex(m) && m->GetLength() < 1e-6)
                ReplaceByVertex(i, m->GetStartPoint());
            m = m_members[static_cast<std::size_t>(i)];
            if (m->IsVertex()) {
                delete m;
                m_members.erase(m_members.begin() + i);
            }
        }
        // 2: collinear lines and tiny kinks.
        bool merged = false;
        for (int a = NextCurveIndex(-1); a < GetSize();) {
            const int b = NextCurveIndex(a);
            if (b >= GetSize())
                break;
            // After a success a stays put, so the merged line is tried against the next one too;
            // three collinear lines end up as one.
            if (MergeOrSmoothLines(a, b))
                merged = true;
            else
                a = b;
        }
        if (merged && ++mergeSweeps <= mergeSweepLimit)
            continue;
        // 3: short members.
        bool changed = false;
        const int stepLimit = 4 * GetSize() + 16;
        int steps = 0;
        for (int L = NextCurveIndex(-1); L < GetSize() && steps < stepLimit; ++steps) {
            const CGeo* m = m_members[static_cast<std::size_t>(L)];
            if (!IsShort(m)) {
                L = NextCurveIndex(L);
                continue;
            }
            changed = true;
            int handled = L;
            if (m->IsEdge()) {
                handled = ReduceShortLine(L);
            } else {
                int S = L;
                int c = NextCurveIndex(L);
                while (c < GetSize() && IsShort(m_members[static_cast<std::size_t>(c)]) &&
                       !m_members[static_cast<std::size_t>(c)]->IsEdge()) {
                    S = c;
                    c = NextCurveIndex(c);
                }
                // A short line that ends the run is dealt with first, and the curves before it
                // wait for a later sweep.
                if (c < GetSize() && IsShort(m_members[static_cast<std::size_t>(c)]))
                    handled = ReduceShortLine(c);
                else if (S == L)
                    handled = ReduceShortArc(L);
                else
                    handled = ReduceRun(L, S);
            }
            // The handler can return an index before L when members were removed; taking the
            // larger one keeps the walk moving forward.
            L = NextCurveIndex(std::max(handled, L));
        }
        --budget;
        if (budget < 0)
            MessageBeep();
        if (!changed || budget < -kReduceExtraSweeps)
            break;
    }
    DeleteWireframe();
}
