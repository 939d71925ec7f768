#pragma once
// Base of the entity objects of the IGES reader: one object per entity of a
// supported type, filled from its parameter data. The evaluation turns the
// objects into kernel geometry in passes that the reader drives; the walks
// over references (marking, spaces, consuming) are run by the reader with an
// explicit stack, so hostile reference chains cannot overflow the call stack.

#include "Lumo_Interface/iges/IgesDirEntry.h"

#include <atomic>
#include <memory>
#include <vector>

class CGeo;
class CSurface;
struct FaceLoops;

// How many geometry leaves the build passes may still copy. Groups copy
// their members, so entities that copy each other level by level would
// grow exponentially; past the budget a copy is refused like a missing
// member, and the reader reports it once.
struct SIgesCopyBudget {
    std::atomic<long long> remaining{0};
    std::atomic<bool> exhausted{false};
    // Takes n leaves; false (and nothing taken) when they are not left.
    bool Take(long long n);
};

// A reference handed on by PropagateUsage: the entry index and the space it gets.
struct SIgesSpaceRef {
    int index;
    int space;
};

class CIgesItem {
public:
    std::vector<SIgesDirEntry>* records = nullptr;
    SIgesDirEntry* entry = nullptr;
    std::unique_ptr<CGeo> geometry;
    bool built = false;
    // Shared by every object of one read; none: copies are not counted.
    SIgesCopyBudget* budget = nullptr;

    CIgesItem();
    virtual ~CIgesItem();
    CIgesItem(const CIgesItem&) = delete;
    CIgesItem& operator=(const CIgesItem&) = delete;

    // Makes the geometry from the parameters and the built references;
    // nothing when there is geometry already.
    virtual void Build() {}
    // Appends the references that marking as used follows.
    virtual void MarkReferenced(std::vector<int>& next) const { (void)next; }
    // Appends the references that become part of this entity in the result.
    virtual void MarkConsumed(std::vector<int>& next) const { (void)next; }
    // Decides the entity's own space (when still undecided) from the space s
    // handed down (0: derive it) and appends the references with the spaces
    // they get.
    virtual void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next);
    // Not built, and every followed reference of the type built.
    virtual bool IsReadyToBuild() const { return !built; }
    // Multiplies the lengths of a model-space entity by the factor.
    virtual void Scale(double factor) { ScaleGeometry(factor); }
    // A new surface of this base surface trimmed by the loops, for the types
    // that bound themselves; null for all others.
    virtual CSurface* MakeTrimmedSurface(const FaceLoops& loops) const;
    // The trimmed surface of this base object (its own MakeTrimmedSurface,
    // else a trimmed copy of its geometry); null without geometry.
    CGeo* TrimSurface(const FaceLoops& loops) const;

protected:
    // The entry an index names when it can be followed: inside the
    // directory, of a supported type, with an object. Null otherwise.
    SIgesDirEntry* Ref(int index) const;
    CIgesItem* RefItem(int index) const;
    const CGeo* RefGeometry(int index) const;
    // A copy of a referenced entity's geometry (owned by the caller) or null
    // (also when the copy budget does not cover it).
    CGeo* CopyOf(int index) const;
    // Whether the budget covers copying the leaves of the geometry; takes them.
    bool Afford(const CGeo* geometry) const;
    int RefType(int index) const;
    bool RefBuilt(int index) const;
    bool AllBuilt(const std::vector<int>& indices) const;
    // s when not 0, else the fallback.
    static int SpaceOr(int s, int fallback) { return s != 0 ? s : fallback; }
    // Own space decided as a plain entity does: s, or 1 for 2D parametric, else 2.
    void DeriveSpace(int s);
    void DecideSpace(int space);
    bool InModelSpace() const;
    void ScaleGeometry(double factor);
    static void AppendAll(std::vector<int>& next, const std::vector<int>& indices);
    static void PassAll(std::vector<SIgesSpaceRef>& next, const std::vector<int>& indices, int space);
};
