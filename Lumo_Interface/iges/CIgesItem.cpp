/*
 * Follows references between directory entries and holds the behaviour that entity types share:
 * copying geometry, deciding spaces, scaling and trimming. References are indices into the shared
 * records, and the lookups go through Ref, which turns an index that cannot be followed into null.
 * Copies are charged to the budget before they are made. An entity's space is decided once, and
 * scaling depends on it, so spaces must be settled before lengths are scaled.
 */
#include "Lumo_Interface/iges/CIgesItem.h"

#include "geometry/core/CGeo.h"
#include "geometry/core/CVertex.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/FaceLoops.h"

#include <algorithm>

// Threads may take at the same time: a failed exchange reloads what is left and the test runs
// again, so the budget never drops below zero. With 10 left and two requests for 7, one gets them
// and the other sees 3 and fails.
bool SIgesCopyBudget::Take(long long n)
{
    long long left = remaining.load();
    while (left >= n)
        if (remaining.compare_exchange_weak(left, left - n))
            return true;
    exhausted = true;
    return false;
}

CIgesItem::CIgesItem() = default;
// Defined here because destroying the owned geometry needs the complete CGeo, which the header
// only declares.
CIgesItem::~CIgesItem() = default;

SIgesDirEntry* CIgesItem::Ref(int index) const
{
    if (!records || index < 0 || index >= static_cast<int>(records->size()))
        return nullptr;
    SIgesDirEntry& target = (*records)[static_cast<std::size_t>(index)];
    if (!IsSupportedIgesType(target.type) || !target.item)
        return nullptr;
    return &target;
}

CIgesItem* CIgesItem::RefItem(int index) const
{
    SIgesDirEntry* target = Ref(index);
    return target ? target->item.get() : nullptr;
}

const CGeo* CIgesItem::RefGeometry(int index) const
{
    const CIgesItem* target = RefItem(index);
    return target ? target->geometry.get() : nullptr;
}

// The budget is charged only once a source is found, so a missing reference costs nothing.
CGeo* CIgesItem::CopyOf(int index) const
{
    const CGeo* source = RefGeometry(index);
    return source && Afford(source) ? source->Clone() : nullptr;
}

bool CIgesItem::Afford(const CGeo* geometry) const
{
    if (!geometry || !budget)
        return true;
    // Geometry without leaves, such as an empty group, still costs one, so chains of empty copies
    // also come to an end.
    return budget->Take(std::max(1, geometry->CountLeaves()));
}

int CIgesItem::RefType(int index) const
{
    const SIgesDirEntry* target = Ref(index);
    return target ? target->type : 0;
}

bool CIgesItem::RefBuilt(int index) const
{
    const CIgesItem* target = RefItem(index);
    return !target || target->built;   // references that cannot be followed do not hold a build back
}

bool CIgesItem::AllBuilt(const std::vector<int>& indices) const
{
    for (int index : indices)
        if (!RefBuilt(index))
            return false;
    return true;
}

// The first decision stays: 0 means undecided, and later calls change nothing.
void CIgesItem::DecideSpace(int space)
{
    if (entry && entry->space == 0)
        entry->space = space;
}

void CIgesItem::DeriveSpace(int s)
{
    if (!entry)
        return;
    DecideSpace(s != 0 ? s : (entry->useFlag == 5 ? 1 : 2));
}

bool CIgesItem::InModelSpace() const
{
    return entry && entry->space == 2;
}

// Parametric and undecided entities are left alone, since parameter values are not lengths.
void CIgesItem::ScaleGeometry(double factor)
{
    if (InModelSpace() && geometry)
        geometry->Scale(CVertex(factor, factor, factor));
}

void CIgesItem::PropagateUsage(int s, std::vector<SIgesSpaceRef>& next)
{
    (void)next;
    DeriveSpace(s);
}

void CIgesItem::AppendAll(std::vector<int>& next, const std::vector<int>& indices)
{
    next.insert(next.end(), indices.begin(), indices.end());
}

void CIgesItem::PassAll(std::vector<SIgesSpaceRef>& next, const std::vector<int>& indices, int space)
{
    for (int index : indices)
        next.push_back({index, space});
}

CSurface* CIgesItem::MakeTrimmedSurface(const FaceLoops& loops) const
{
    (void)loops;
    return nullptr;
}

// The caller owns the result. A copy that is not a surface is returned untrimmed, and null also
// comes back when the budget does not cover the copy.
CGeo* CIgesItem::TrimSurface(const FaceLoops& loops) const
{
    if (CSurface* own = MakeTrimmedSurface(loops))
        return own;
    if (!geometry || !Afford(geometry.get()))
        return nullptr;
    CGeo* copy = geometry->Clone();
    auto* surface = dynamic_cast<CSurface*>(copy);
    if (!surface)
        return copy;
    if (loops.curveSpace == 16) {
        surface->TrimByUvLoops(loops);
        // The file gives the angle around the axis; the surface runs along
        // its rational arcs.
        if (entry && entry->type == 120)
            surface->MapTrimLoopsToArcParams();
    } else {
        surface->TrimByModelLoops(loops);
    }
    return surface;
}
