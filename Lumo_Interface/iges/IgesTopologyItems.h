/*
 * Declares objects that tie curves, surfaces and lists together by integer index, so what they
 * describe is put together from other entities in the file. Each overrides a common set of hooks
 * that name its references, pass usage on to them, tell when it can be built and build it. The
 * inline readiness tests show the order: an item waits until what it points to is built, and is
 * built once. Faces and trimmed surfaces share one build path that differs only in the base
 * surface and in how the loops are prepared.
 */
#pragma once
// IGES entity objects of boundaries, trimmed surfaces and B-rep topology:
// boundaries (141), curves on surfaces (142), bounded and trimmed surfaces
// (143, 144), vertex and edge lists (502, 504), loops (508), faces (510),
// shells (514) and manifold solids (186).

#include "Lumo_Interface/iges/CIgesItem.h"

#include "geometry/core/CVertex.h"
#include "geometry/surfaces/FaceLoops.h"

#include <vector>

// Boundary (141).
class CIgesT141 : public CIgesItem {
public:
    int TYPE = 0, PREF = 0;
    int SPTR = -1;
    int N = 0;
    std::vector<int> CRVPT, SENSE, K;
    // One inner list per entry of CRVPT, as long as the matching entry of K: with K = {1, 3},
    // PSCPT[0] holds one parameter-space curve and PSCPT[1] three.
    std::vector<std::vector<int>> PSCPT;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    // Empty because the entity stores only indices, counts and flags; there is no length here for
    // a factor to change.
    void Scale(double) override {}

private:
    std::vector<int> BoundaryCurves() const;
};

// Curve on a parametric surface (142).
class CIgesT142 : public CIgesItem {
public:
    int SPTR = -1;
    int CRTN = 0, PREF = 0;
    int BPTR = -1, CPTR = -1;
    int curveSpace = 48;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}

private:
    int ChosenCurve() const;
};

// Common part of the trimmed surface kinds: the face loops and the trimming
// of the base surface.
class CIgesTrimmedItem : public CIgesItem {
public:
    FaceLoops loops;
    // Derived kinds supply BaseSurface and PrepareLoops and leave this sequence alone, so all of
    // them trim in the same way.
    void Build() override { BuildFromBase(BaseSurface()); }
    // Passes on the base surface alone; boundaries and loops are not reported as consumed here,
    // whereas a shell reports all its faces.
    void MarkConsumed(std::vector<int>& next) const override { next.push_back(BaseSurface()); }
    void Scale(double) override {}

protected:
    // Directory index of the surface the loops trim.
    virtual int BaseSurface() const = 0;
    // Trims the base surface by the loops once they are prepared.
    void BuildFromBase(int baseIndex);
    // Called to fill loops from the entity's own boundary references, which differ by kind; the
    // trimming relies on its result.
    virtual void PrepareLoops() = 0;
};

// Bounded surface (143).
class CIgesT143 : public CIgesTrimmedItem {
public:
    int SPTR = -1;
    int TYPE = 0;
    int N = 0;
    std::vector<int> BDPT;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    // Testing built first keeps a finished item from being offered again; until then both the
    // surface and the boundaries must exist, since trimming needs them together.
    bool IsReadyToBuild() const override { return !built && RefBuilt(SPTR) && AllBuilt(BDPT); }

protected:
    int BaseSurface() const override { return SPTR; }
    void PrepareLoops() override;
};

// Trimmed surface (144).
class CIgesT144 : public CIgesTrimmedItem {
public:
    // N1 = 0 means that the surface's own edge is the outer boundary, so PTO then names no curve.
    // N2 counts the inner boundaries: N1 = 1 and N2 = 2 go with one PTO and two entries in PTI.
    int N1 = 0, N2 = 0;
    int PTS = -1;
    int PTO = -1;
    std::vector<int> PTI;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;

protected:
    int BaseSurface() const override { return PTS; }
    void PrepareLoops() override;
};

// Face (510).
class CIgesT510 : public CIgesTrimmedItem {
public:
    int SURF = -1;
    // Nonzero when the first entry of LOOP is the outer loop, which makes the order of LOOP
    // significant.
    int OF = 0;
    int N = 0;
    std::vector<int> LOOP;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(SURF) && AllBuilt(LOOP); }

protected:
    int BaseSurface() const override { return SURF; }
    void PrepareLoops() override;
};

// Manifold solid B-rep object (186).
class CIgesT186 : public CIgesItem {
public:
    int SHELL = -1;
    int SOF = 0;
    int N = 0;
    // Parallel lists: VOF[i] is the orientation flag of the void shell VOID[i], so they must keep
    // the same length and order.
    std::vector<int> VOID, VOF;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void MarkConsumed(std::vector<int>& next) const override { MarkReferenced(next); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}
};

// Vertex list (502).
class CIgesT502 : public CIgesItem {
public:
    // Held by value, not by index. No hook is overridden, so the base class behaviour applies,
    // Scale included, which the other entities here turn into a no-op.
    std::vector<CVertex> vertices;
};

// Edge list (504).
class CIgesT504 : public CIgesItem {
public:
    struct SEdge {
        int CURV = -1;
        // A vertex takes two numbers, the vertex list and the place in it, counted from 1: SVP = 7
        // with SV = 3 is the third vertex of the list at index 7.
        int SVP = -1;
        int SV = 0;
        int TVP = -1;
        int TV = 0;
    };
    int N = 0;
    std::vector<SEdge> edges;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}
};

// Loop (508).
class CIgesT508 : public CIgesItem {
public:
    struct SEdge {
        int TYPE = 0;     // 0 edge, 1 vertex
        int EDGE = -1;    // the edge or vertex list
        // Place within the list named by EDGE, counted from 1; TYPE decides whether that list
        // holds edges or vertices.
        int NDX = 0;
        int OF = 0;
        int K = 0;
        // Runs parallel to CURV, with K entries in each: ISOP[i] is the isoparametric flag of the
        // curve CURV[i].
        std::vector<int> ISOP;
        std::vector<int> CURV;
    };
    int N = 0;
    std::vector<SEdge> edges;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}
    // Every edge carries parameter-space curves.
    bool IsParameterMode() const;

private:
    std::vector<int> FollowedReferences() const;
};

// Shell (514).
class CIgesT514 : public CIgesItem {
public:
    int N = 0;
    // OF[i] tells whether FACE[i] is used in its own orientation, so reordering one list means
    // reordering the other.
    std::vector<int> FACE, OF;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { AppendAll(next, FACE); }
    void MarkConsumed(std::vector<int>& next) const override { AppendAll(next, FACE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && AllBuilt(FACE); }
    void Scale(double) override {}
};
