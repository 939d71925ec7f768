/*
 * Assembles faces, shells and solids from surfaces and boundary curves held by other entries.
 * Curves are copied, oriented by their flags and joined into chains; these become the loops with
 * which a base surface is trimmed, and the resulting faces are gathered into shells and the shells
 * into solids. Each level reads the geometry of the one below, so the readiness checks decide the
 * order of building. Marking, space and readiness of a kind mostly share one helper that picks the
 * references, which keeps them in step with what Build reads. Space 1 stands for surface
 * parameters and 2 for model coordinates.
 */
#include "Lumo_Interface/iges/IgesTopologyItems.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <memory>

namespace {

// Used with the tolerance below for every join except that of the pieces of one parameter curve in
// CIgesT141::Build.
constexpr int kJoinChained = 6;
constexpr double kJoinTolerance = 0.001;

// Joins the group's curves and takes the first resulting chain out of it;
// the rest goes with the group. Null for an empty group.
CGeo* JoinAndTakeFirst(CGroupArray& group, int mode, double tolerance)
{
    if (group.IsEmpty())
        return nullptr;
    // Joining can leave empty slots in the group, so they are removed before the entry at index 0
    // is taken. The caller owns the curve returned.
    group.JoinCurves(mode, tolerance);
    group.RemoveNulls();
    return group.RemoveAt(0);
}

// A composite curve stands for the chain of its members.
CGeo* ChainOfComposite(CGeo* curve)
{
    // Takes ownership of the curve. Anything but a composite comes back unchanged; a composite is
    // destroyed once its first chain has been taken out, and an empty one gives null.
    if (!curve || !curve->IsComposite())
        return curve;
    std::unique_ptr<CGeo> composite(curve);
    return JoinAndTakeFirst(static_cast<CGroupArray&>(*composite), kJoinChained, kJoinTolerance);
}

} // namespace

// ---- trimmed surface kinds -------------------------------------------------------------

void CIgesTrimmedItem::BuildFromBase(int baseIndex)
{
    if (geometry)
        return;
    SIgesDirEntry* base = Ref(baseIndex);
    // The base has to exist, be another entry and already have geometry; otherwise the item stays
    // unbuilt.
    if (!base || base == entry || !base->item->geometry)
        return;
    // Fills the loops that TrimSurface reads on the next line, so the order matters.
    PrepareLoops();
    geometry.reset(base->item->TrimSurface(loops));
}

// ---- boundary -----------------------------------------------------------------------------

std::vector<int> CIgesT141::BoundaryCurves() const
{
    // A TYPE other than 0 selects the parameter curves in PSCPT, and TYPE 0 the model curves in
    // CRVPT. N is checked against the list sizes, so a count larger than the data adds nothing.
    std::vector<int> curves;
    for (int i = 0; i < N; ++i) {
        if (TYPE != 0) {
            if (static_cast<std::size_t>(i) < PSCPT.size())
                AppendAll(curves, PSCPT[static_cast<std::size_t>(i)]);
        } else if (static_cast<std::size_t>(i) < CRVPT.size()) {
            curves.push_back(CRVPT[static_cast<std::size_t>(i)]);
        }
    }
    return curves;
}

void CIgesT141::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(SPTR);
    AppendAll(next, BoundaryCurves());
}

void CIgesT141::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    (void)s;
    next.push_back({SPTR, 2});
    PassAll(next, BoundaryCurves(), TYPE != 0 ? 1 : 2);
}

bool CIgesT141::IsReadyToBuild() const
{
    // The surface is not waited for, since Build reads only the boundary curves.
    return !built && AllBuilt(BoundaryCurves());
}

void CIgesT141::Build()
{
    if (geometry)
        return;
    CGroupArray boundary("T141");
    for (int i = 0; i < N && static_cast<std::size_t>(i) < CRVPT.size(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        CGeo* curve = nullptr;
        if (TYPE != 0) {
            CGroupArray pieces;
            if (at < PSCPT.size())
                for (int index : PSCPT[at])
                    if (CGeo* copy = CopyOf(index))
                        pieces.Add(copy);
            // Several parameter curves may together describe one side of the boundary; they are
            // joined into a single curve before it is added.
            curve = JoinAndTakeFirst(pieces, 0, 1e-6);
        } else {
            curve = CopyOf(CRVPT[at]);
            // A SENSE of 2 turns the curve round. This happens before a composite is resolved, so
            // the curve is reversed as a whole; a missing SENSE entry means no reversal.
            if (curve && at < SENSE.size() && SENSE[at] == 2)
                curve->Reverse();
            curve = ChainOfComposite(curve);
        }
        if (curve)
            boundary.Add(curve);
    }
    // The boundary ends up as one curve, the first chain; further chains are freed with the local
    // group.
    geometry.reset(JoinAndTakeFirst(boundary, kJoinChained, kJoinTolerance));
}

// ---- curve on a parametric surface ------------------------------------------------------

int CIgesT142::ChosenCurve() const
{
    // 16 stands for the curve in parameter space and 32 for the one in model space, the same codes
    // the loops use. Any other value gives -1, and Build then makes nothing.
    if (curveSpace == 16)
        return BPTR;
    if (curveSpace == 32)
        return CPTR;
    return -1;
}

void CIgesT142::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(SPTR);
    next.push_back(ChosenCurve());
}

void CIgesT142::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    (void)s;
    // Both curves are told their space here, although only the chosen one is marked and built.
    next.push_back({SPTR, 2});
    next.push_back({BPTR, 1});
    next.push_back({CPTR, 2});
}

bool CIgesT142::IsReadyToBuild() const
{
    return !built && RefBuilt(ChosenCurve());
}

void CIgesT142::Build()
{
    if (geometry)
        return;
    const int chosen = ChosenCurve();
    if (chosen < 0)
        return;
    geometry.reset(ChainOfComposite(CopyOf(chosen)));
}

// ---- bounded surface ------------------------------------------------------------------------

void CIgesT143::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(SPTR);
    AppendAll(next, BDPT);
}

void CIgesT143::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    next.push_back({SPTR, space});
    PassAll(next, BDPT, space);
}

void CIgesT143::PrepareLoops()
{
    // Once curveSpace has changed to 16 or 32, a further call returns here and adds no curve
    // twice.
    if (loops.curveSpace != 48)
        return;
    if (N == 0) {
        loops.trimState = 1;
        return;
    }
    loops.trimState = 8;
    loops.curveSpace = TYPE != 0 ? 16 : 32;
    bool first = true;
    for (int index : BDPT) {
        if (index <= 0)
            continue;
        const auto* boundary = dynamic_cast<const CIgesT141*>(RefItem(index));
        // A boundary must name the same surface as this entity, because its curves describe a
        // border on that surface. Unusable boundaries are skipped without ending the loop.
        if (!boundary || boundary->SPTR != SPTR || !boundary->geometry || !Afford(boundary->geometry.get()))
            continue;
        if (first)
            loops.AddOuterLoopCurve(boundary->geometry.get());
        else
            loops.AddInnerLoopCurve(boundary->geometry.get());
        // The first accepted boundary becomes the outer loop, whatever its position: if the first
        // of three is skipped, the second is the outer loop and the third an inner one.
        first = false;
    }
    // Called after all curves have been added, with the type of the base surface.
    loops.CloseOuterLoop(RefType(SPTR));
}

// ---- trimmed surface --------------------------------------------------------------------------

void CIgesT144::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(PTS);
    next.push_back(PTO);
    AppendAll(next, PTI);
}

void CIgesT144::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    next.push_back({PTS, space});
    next.push_back({PTO, space});
    PassAll(next, PTI, space);
}

bool CIgesT144::IsReadyToBuild() const
{
    return !built && RefBuilt(PTS) && RefBuilt(PTO) && AllBuilt(PTI);
}

void CIgesT144::PrepareLoops()
{
    if (loops.curveSpace != 48)
        return;
    // Trim state 1 means no boundary at all, 4 inner boundaries only and 8 a given outer boundary.
    // For N1 = 0 and N2 = 2 the state is 4, and PTO is not used.
    if (N1 <= 0) {
        if (N2 <= 0) {
            loops.trimState = 1;
            loops.curveSpace = 16;
            return;
        }
        loops.trimState = 4;
    } else {
        loops.trimState = 8;
    }
    // The outer flag travels with the index, so a skipped outer curve does not make the first
    // inner one take its place.
    std::vector<std::pair<int, bool>> boundaries;   // index, outer
    if (N1 >= 1)
        boundaries.push_back({PTO, true});
    for (int index : PTI)
        if (index > 0)
            boundaries.push_back({index, false});

    int inParameterSpace = 0;
    int inModelSpace = 0;
    for (const auto& [index, outer] : boundaries) {
        const auto* curve = dynamic_cast<const CIgesT142*>(RefItem(index));
        if (!curve || curve->SPTR != PTS || !curve->geometry || !Afford(curve->geometry.get()))
            continue;
        if (outer)
            loops.AddOuterLoopCurve(curve->geometry.get());
        else
            loops.AddInnerLoopCurve(curve->geometry.get());
        (curve->curveSpace == 16 ? inParameterSpace : inModelSpace) += 1;
    }
    // Only accepted curves count: two in parameter space and none in model space give 16, none and
    // three give 32, one and two give 48. With no accepted curve the first test holds and the
    // result is 16.
    if (inModelSpace == 0)
        loops.curveSpace = 16;
    else if (inParameterSpace == 0)
        loops.curveSpace = 32;
    else
        loops.curveSpace = 48;   // mixed loops are trimmed in model space
    loops.CloseOuterLoop(RefType(PTS));
}

// ---- face ------------------------------------------------------------------------------------------

void CIgesT510::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(SURF);
    AppendAll(next, LOOP);
}

void CIgesT510::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    // The face itself is fixed to model space, while the space it was given goes on to surface and
    // loops unchanged.
    DecideSpace(2);
    next.push_back({SURF, s});
    PassAll(next, LOOP, s);
}

void CIgesT510::PrepareLoops()
{
    if (loops.curveSpace != 48)
        return;
    loops.trimState = 1;
    if (N > 0) {
        // OF above 0 says that the first loop is the outer one; otherwise every loop is added as
        // an inner one.
        loops.trimState = OF > 0 ? 8 : 4;
        loops.curveSpace = 32;
    }
    bool parameterSpace = false;
    for (std::size_t i = 0; i < LOOP.size(); ++i) {
        const auto* loop = dynamic_cast<const CIgesT508*>(RefItem(LOOP[i]));
        if (!loop || !loop->geometry || !Afford(loop->geometry.get()))
            continue;
        // A single accepted loop in parameter mode switches the whole face to parameter space,
        // overriding the 32 set above.
        if (loop->edges.empty() || loop->IsParameterMode())
            parameterSpace = true;
        // The outer loop is tied to index 0. If that loop is skipped, the later ones are still
        // added as inner loops.
        if (i == 0 && OF > 0)
            loops.AddOuterLoopCurve(loop->geometry.get());
        else
            loops.AddInnerLoopCurve(loop->geometry.get());
    }
    if (parameterSpace)
        loops.curveSpace = 16;
    loops.CloseOuterLoop(RefType(SURF));
}

// ---- solid -------------------------------------------------------------------------------------------

namespace {

// Some writers point at the second directory line of the shell, which names
// the entry after it; the shell is then the entry before.
int ResolveShell(const std::vector<SIgesDirEntry>* records, int index)
{
    if (!records || index < 0 || index >= static_cast<int>(records->size()))
        return -1;
    // The index as given is tried first; the entry before it counts only when this one is no
    // shell. With the shell at 7 and a pointer giving 8, the result is 7. A result of -1 means
    // neither fits.
    if ((*records)[static_cast<std::size_t>(index)].type == 514)
        return index;
    if (index > 0 && (*records)[static_cast<std::size_t>(index - 1)].type == 514)
        return index - 1;
    return -1;
}

} // namespace

void CIgesT186::MarkReferenced(std::vector<int>& next) const
{
    next.push_back(ResolveShell(records, SHELL));
    AppendAll(next, VOID);
}

bool CIgesT186::IsReadyToBuild() const
{
    // Waits for the shell it will really take, not for the entry the
    // pointer names when that is one too far.
    return !built && RefBuilt(ResolveShell(records, SHELL)) && AllBuilt(VOID);
}

void CIgesT186::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    next.push_back({ResolveShell(records, SHELL), space});
    PassAll(next, VOID, space);
}

// Without its shell there is no solid, whereas a cavity that cannot be copied is just left out.
void CIgesT186::Build()
{
    if (geometry)
        return;
    CGeo* shell = CopyOf(ResolveShell(records, SHELL));
    if (!shell)
        return;
    auto solid = std::make_unique<CGroupArray>();
    // A flag of 0 means the shell is used against its own orientation. The copy is turned, so the
    // shell's entry keeps its geometry as it was.
    if (SOF == 0)
        shell->ReverseV();
    solid->Add(shell);
    for (std::size_t i = 0; i < VOID.size(); ++i) {
        CGeo* cavity = CopyOf(VOID[i]);
        if (!cavity)
            continue;
        // VOF runs parallel to VOID, so the flag is looked up by the position in VOID, and skipped
        // cavities do not shift it. A cavity without a flag is not turned.
        if (i < VOF.size() && VOF[i] == 0)
            cavity->ReverseV();
        solid->Add(cavity);
    }
    geometry = std::move(solid);
}

// ---- edge list -----------------------------------------------------------------------------------------

void CIgesT504::MarkReferenced(std::vector<int>& next) const
{
    for (const SEdge& edge : edges)
        next.push_back(edge.CURV);
}

void CIgesT504::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    DecideSpace(2);
    for (const SEdge& edge : edges)
        next.push_back({edge.CURV, s});
}

bool CIgesT504::IsReadyToBuild() const
{
    if (built)
        return false;
    for (const SEdge& edge : edges)
        if (!RefBuilt(edge.CURV))
            return false;
    return true;
}

void CIgesT504::Build()
{
    if (geometry)
        return;
    auto group = std::make_unique<CGroupArray>();
    // Copies are added in the order of the list, because CIgesT508::Build fetches an edge from
    // this group by its position.
    for (const SEdge& edge : edges)
        if (CGeo* copy = CopyOf(edge.CURV))
            group->Add(copy);
    geometry = std::move(group);
}

// ---- loop -------------------------------------------------------------------------------------------------

bool CIgesT508::IsParameterMode() const
{
    // One edge with K below 1 puts the whole loop in model mode. A loop without edges counts as
    // parameter mode.
    for (const SEdge& edge : edges)
        if (edge.K < 1)
            return false;
    return true;
}

std::vector<int> CIgesT508::FollowedReferences() const
{
    // In parameter mode an edge carries its own list of curves; otherwise it points at an edge
    // list, and only edges of TYPE 0 do so, as vertices have no curve to wait for.
    std::vector<int> references;
    const bool parameterMode = IsParameterMode();
    for (const SEdge& edge : edges) {
        if (parameterMode)
            AppendAll(references, edge.CURV);
        else if (edge.TYPE == 0)
            references.push_back(edge.EDGE);
    }
    return references;
}

void CIgesT508::MarkReferenced(std::vector<int>& next) const
{
    AppendAll(next, FollowedReferences());
}

void CIgesT508::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    (void)s;
    DecideSpace(2);
    PassAll(next, FollowedReferences(), IsParameterMode() ? 1 : 2);
}

bool CIgesT508::IsReadyToBuild() const
{
    return !built && AllBuilt(FollowedReferences());
}

void CIgesT508::Build()
{
    if (geometry)
        return;
    CGroupArray curves;
    const bool parameterMode = IsParameterMode();
    for (const SEdge& edge : edges) {
        CGeo* curve = nullptr;
        if (parameterMode) {
            CGroupArray pieces("T508");
            for (int index : edge.CURV)
                if (CGeo* copy = CopyOf(index))
                    pieces.Add(copy);
            // The pieces of one edge are joined first, so that the orientation flag below applies
            // to the edge as a whole.
            curve = JoinAndTakeFirst(pieces, kJoinChained, kJoinTolerance);
        } else {
            if (edge.TYPE != 0)
                continue;   // a vertex adds no curve
            const auto* list = dynamic_cast<const CGroupArray*>(RefGeometry(edge.EDGE));
            // NDX counts from 1, so NDX 3 reads index 2 of the edge list. The member belongs to
            // that list and may be used by other loops, hence the clone.
            const CGeo* member = list ? list->GetAt(edge.NDX - 1) : nullptr;
            curve = member && Afford(member) ? member->Clone() : nullptr;
        }
        if (!curve)
            continue;
        // Edges are turned before the join, so that their ends can meet in the order in which the
        // loop runs.
        if (edge.OF == 0)
            curve->Reverse();
        curves.Add(curve);
    }
    if (curves.IsEmpty())
        return;
    curves.JoinCurves(kJoinChained, kJoinTolerance);
    curves.RemoveNulls();
    // A loop that closes up into one chain is stored as a plain curve; several chains are kept
    // together in a group. Swap moves them out of the local group, which would otherwise free them
    // on return.
    if (curves.GetSize() == 1) {
        geometry.reset(curves.RemoveAt(0));
        return;
    }
    auto group = std::make_unique<CGroupArray>();
    group->Swap(curves);
    geometry = std::move(group);
}

// ---- shell ----------------------------------------------------------------------------------------------------

void CIgesT514::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    // Like the face, the shell fixes its own space to 2 and hands the given one on.
    DecideSpace(2);
    PassAll(next, FACE, s);
}

void CIgesT514::Build()
{
    if (geometry)
        return;
    auto shell = std::make_unique<CGroupArray>();
    for (std::size_t i = 0; i < FACE.size(); ++i) {
        CGeo* face = CopyOf(FACE[i]);
        if (!face)
            continue;
        // The flag belongs to the position in FACE, not in the shell group, where skipped faces
        // leave no gap. A face without a flag keeps its orientation.
        if (i < OF.size() && OF[i] == 0)
            face->ReverseV();
        shell->Add(face);
    }
    geometry = std::move(shell);
}
