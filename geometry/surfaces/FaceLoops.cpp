/*
 * Gathers copies of a face's boundary curves into two groups, each created with its first curve,
 * and closes the outer one. CloseOuterLoop looks at the start and end of the whole chain, so it
 * belongs after the last outer curve.
 */
#include "geometry/surfaces/FaceLoops.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"

namespace {

void AddCopies(std::unique_ptr<CGroupArray>& group, const char* name, const CGeo* curve, std::int32_t& count)
{
    if (!curve)
        return;
    if (!group)
        group = std::make_unique<CGroupArray>(name);
    group->AddFlatCopies(curve);
    // Counts the curve once, however many leaves it was flattened into.
    ++count;
}

bool ClosesByEdge(int surfaceEntityType)
{
    switch (surfaceEntityType) {
    case 108: case 120: case 190: case 192: case 194:
        return true;
    default:
        return false;
    }
}

} // namespace

FaceLoops::FaceLoops() = default;
FaceLoops::~FaceLoops() = default;

void FaceLoops::AddOuterLoopCurve(const CGeo* curve)
{
    AddCopies(outerLoop, "Outer_Loop", curve, curveCount);
}

void FaceLoops::AddInnerLoopCurve(const CGeo* curve)
{
    AddCopies(innerLoops, "Inner_Loop", curve, curveCount);
}

void FaceLoops::CloseOuterLoop(int surfaceEntityType)
{
    if (!outerLoop || outerLoop->IsEmpty())
        return;
    const CVertex s = outerLoop->GetStartPoint();
    const CVertex e = outerLoop->GetEndPoint();
    if (Distance(s, e) < 0.001) {
        outerLoop->SetEndPoint(s);
        return;
    }
    if (!ClosesByEdge(surfaceEntityType))
        return;
    // Runs from the loop's end to its start, in the direction of the chain.
    outerLoop->Add(new CEdge(e, s));
    outerLoop->JoinCurves(5, 1e-6);
}
