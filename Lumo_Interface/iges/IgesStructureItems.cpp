/*
 * Turns grouping and placement entities into geometry and hands reference indices and a space
 * number on to the entries they name. A subfigure definition gathers its members' own objects in a
 * group, while an associativity and a subfigure instance work on copies. Both Build methods that
 * start from other entries' geometry need those entries built first, which the readiness checks
 * test. The 123 direction has no geometry and only serves as a unit vector for others.
 */
#include "Lumo_Interface/iges/IgesStructureItems.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CGroupArray.h"

#include <cmath>

CVektor CIgesT123::UnitDirection() const
{
    CVertex d = Normalized(CVertex(X, Y, Z));
    d.SnapToIntegers();
    return d;
}

// ---- subfigure definition ----------------------------------------------------

CIgesT308::~CIgesT308()
{
    // The group borrows its members from their own entries, which may be
    // gone already: let go of the pointers without touching them.
    if (auto* group = dynamic_cast<CGroupArray*>(geometry.get()))
        group->ReleaseAll();
}

// Members without geometry are left out, and a definition with none at all still gets an empty
// group.
void CIgesT308::Build()
{
    if (geometry)
        return;
    auto group = std::make_unique<CGroupArray>(NAME);
    for (int index : DE)
        if (CIgesItem* member = RefItem(index); member && member->geometry)
            group->Add(member->geometry.get());
    geometry = std::move(group);
}

void CIgesT308::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    PassAll(next, DE, space);
}

// ---- associativity instance --------------------------------------------------

void CIgesT402::MarkReferenced(std::vector<int>& next) const
{
    AppendAll(next, DE);
    AppendAll(next, ASSOC);
    AppendAll(next, PROP);
}

void CIgesT402::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    PassAll(next, DE, space);
    PassAll(next, ASSOC, space);
    PassAll(next, PROP, space);
}

bool CIgesT402::IsReadyToBuild() const
{
    return !built && AllBuilt(DE) && AllBuilt(ASSOC) && AllBuilt(PROP);
}

void CIgesT402::Build()
{
    if (geometry || NE < 1 || !entry)
        return;
    const int form = entry->form;
    // Other forms get no geometry, yet their references are still marked and given a space.
    if (form != 1 && form != 3 && form != 7 && form != 16)
        return;
    auto group = std::make_unique<CGroupArray>();
    for (int index : DE)
        if (CGeo* copy = CopyOf(index))
            group->Add(copy);
    geometry = std::move(group);
}

// ---- property ------------------------------------------------------------------

void CIgesT406::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    (void)next;
    DecideSpace(SpaceOr(s, 1));
}

// ---- singular subfigure instance ----------------------------------------------

void CIgesT408::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    // An instance places model geometry at a model position: both are
    // lengths of the file's unit, like the definition's (not parameters).
    const int space = SpaceOr(s, 2);
    DecideSpace(space);
    next.push_back({DE, space});
}

void CIgesT408::Scale(double factor)
{
    if (!InModelSpace())
        return;
    X *= factor;
    Y *= factor;
    Z *= factor;
}

void CIgesT408::Build()
{
    if (geometry)
        return;
    CGeo* copy = CopyOf(DE);
    if (!copy)
        return;
    // The copy has to be in geometry before the entry applies its matrix, and the pointer is
    // tested again afterwards.
    geometry.reset(copy);
    if (entry && records)
        entry->ApplyTransform(*records, translationFactor);
    if (!geometry)
        return;
    // Scaling precedes the move so that S does not multiply the offset: with S = 2 and X = 10, x =
    // 1 ends at 12, not 22.
    if (std::abs(1.0 - S) >= 1e-12)
        geometry->Scale(CVertex(S, S, S));
    geometry->Translate(CVektor(X, Y, Z));
}
