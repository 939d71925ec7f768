// Joining two NURBS curves end to start into one new curve.

#include "geometry/curves/CCnurb.h"

#include <algorithm>
#include <memory>

CCnurb* CCnurb::FromJoin(const CCnurb* a, const CCnurb* b, int mode, double tolerance)
{
    // Blends belong to the Bezier chains; a NURBS join has none.
    if (mode == 3 || mode == 4)
        return new CCnurb();
    if (!a && !b)
        return new CCnurb();
    if (!a)
        return new CCnurb(*b);
    if (!b)
        return new CCnurb(*a);
    if (!a->IsConsistent() || !b->IsConsistent())
        return new CCnurb();

    const bool isRational = a->IsWeighted() || b->IsWeighted();
    const int k = std::max(a->order, b->order);
    const int p = k - 1;
    const CVertex Ea = a->GetEndPoint();
    const CVertex Sb = b->GetStartPoint();
    const CVertex Eb = b->GetEndPoint();
    const double gS = Distance(Ea, Sb);
    const double gE = Distance(Ea, Eb);

    std::unique_ptr<CCnurb> raisedA, ownB;
    const CCnurb* A = a;
    const CCnurb* B = b;
    if (a->order < k) {
        raisedA = std::make_unique<CCnurb>(*a);
        raisedA->ElevateOrder(k);
        A = raisedA.get();
    } else if (b->order < k) {
        ownB = std::make_unique<CCnurb>(*b);
        ownB->ElevateOrder(k);
        B = ownB.get();
    }
    if (A->order != k || B->order != k)
        return new CCnurb();
    // The joint and the knots below are made of the end control points and
    // end knots, which are the curve's ends only when the ends are clamped.
    if (!A->HasClampedEnds()) {
        auto clamped = std::make_unique<CCnurb>(*A);
        clamped->ClampEnds();
        raisedA = std::move(clamped);
        A = raisedA.get();
    }
    if (!B->HasClampedEnds()) {
        ownB = std::make_unique<CCnurb>(*B);
        ownB->ClampEnds();
        B = ownB.get();
    }
    if (!A->HasClampedEnds() || !B->HasClampedEnds())
        return new CCnurb();

    const bool joined = tolerance > gS || tolerance > gE;
    CVertex J = Ea;
    if (joined) {
        CVertex Q = Sb;
        if (gS > gE) {
            Q = Eb;
            if (!ownB)
                ownB = std::make_unique<CCnurb>(*b);
            ownB->Reverse();
            B = ownB.get();
        }
        if (mode == 1)
            J = Q;
        else if (mode == 2)
            J = LerpPoint(Ea, Q, 0.5);
    }

    const int nA = A->pointCount, nB = B->pointCount;
    const int n = joined ? nA + nB - 1 : nA + nB + p - 1;
    const int firstB = joined ? nA - 1 : nA + p - 1;

    auto* c = new CCnurb();
    c->order = k;
    c->pointCount = n;
    c->segmentCount = n - k + 1;
    c->controlPoints.Resize(std::uint32_t(n), 1);
    for (int i = 0; i < nA; ++i)
        c->controlPoints.elements[std::size_t(i)] = A->controlPoints.elements[std::size_t(i)];
    for (int i = 1; !joined && i <= p - 1; ++i)
        c->controlPoints.elements[std::size_t(nA + i - 1)] = LerpPoint(Ea, Sb, double(i) / double(p));
    for (int i = 0; i < nB; ++i)
        c->controlPoints.elements[std::size_t(firstB + i)] = B->controlPoints.elements[std::size_t(i)];
    if (joined)
        c->controlPoints.elements[std::size_t(nA - 1)] = J;

    if (isRational) {
        c->weights.ResizeFill(std::uint32_t(n), 1, 1.0);
        if (A->rational)
            for (int i = 0; i < nA; ++i)
                c->weights.elements[std::size_t(i)] = A->weights.elements[std::size_t(i)];
        // All weights of one curve may scale by one factor without changing
        // it: b's are scaled to meet a's last weight, so that the shared
        // joint point leaves both parts as they were.
        const double wa = A->rational ? A->weights.elements[std::size_t(nA - 1)] : 1.0;
        const double wb = B->rational ? B->weights.elements.front() : 1.0;
        const double f = (joined && wa > 0.0 && wb > 0.0) ? wa / wb : 1.0;
        if (B->rational || f != 1.0)
            for (int i = 0; i < nB; ++i)
                c->weights.elements[std::size_t(firstB + i)] =
                    f * (B->rational ? B->weights.elements[std::size_t(i)] : 1.0);
        c->rational = true;
    }

    std::vector<double> U = A->knots.GetValues();
    const std::vector<double> V = B->knots.GetValues();
    U.pop_back();
    const double shift = A->GetEndParam() - B->GetStartParam() + (joined ? 0.0 : 1.0);
    for (std::size_t j = joined ? std::size_t(k) : 1; j < V.size(); ++j)
        U.push_back(V[j] + shift);
    c->knots = FullKnotVector(k, std::move(U));
    c->knots.Tidy();
    c->knots.DetectUniform();
    c->RebuildSegmentTable();
    c->UpdateRationalFlag();
    return c;
}
