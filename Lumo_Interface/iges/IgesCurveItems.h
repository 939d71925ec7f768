#pragma once
// IGES entity objects of points and curves. The reader makes the geometry
// of arcs, conics, lines, splines and points itself; composite curves and
// copious data are built from their parameters.

#include "Lumo_Interface/iges/CIgesItem.h"

#include "geometry/core/CVertex.h"

#include <vector>

// Circular arc (100), conic arc (104), line (110), parametric spline curve
// (112), rational B-spline curve (126): geometry made by the reader.
class CIgesT100 : public CIgesItem {};
class CIgesT104 : public CIgesItem {};
class CIgesT110 : public CIgesItem {};
class CIgesT112 : public CIgesItem {};
class CIgesT126 : public CIgesItem {};

// Composite curve (102).
class CIgesT102 : public CIgesItem {
public:
    int N = 0;
    std::vector<int> DE;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { AppendAll(next, DE); }
    void MarkConsumed(std::vector<int>& next) const override { AppendAll(next, DE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override { PassAll(next, DE, SpaceOr(s, 2)); }
    bool IsReadyToBuild() const override { return !built && AllBuilt(DE); }
    void Scale(double) override {}
};

// Copious data (106).
class CIgesT106 : public CIgesItem {
public:
    int IP = 0;
    std::vector<CVertex> points;
    void Build() override;
    void Scale(double factor) override;
};

// Plane (108): the reader makes the unbounded plane; form 1 bounds it.
class CIgesT108 : public CIgesItem {
public:
    int PTR = -1;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(PTR); }
    bool IsReadyToBuild() const override;
    CSurface* MakeTrimmedSurface(const FaceLoops& loops) const override;
};

// Point (116).
class CIgesT116 : public CIgesItem {
public:
    int PTR = -1;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(PTR); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(PTR); }
};

// The plane surface through a point with a normal, bounded and trimmed by
// face loops; shared by the planes 108 and 190.
CSurface* MakeBoundedPlane(const CVertex& point, const CVektor& normal, const CVektor& xHint,
                           const FaceLoops& loops, const char* name);
