#pragma once
// IGES entity objects of surfaces: the spline surfaces the reader makes
// itself, the surfaces defined through other entities and the analytic
// surfaces placed by points and directions.

#include "Lumo_Interface/iges/CIgesItem.h"

class CCnurb;

#include "geometry/core/CTransform.h"
#include "geometry/core/CVertex.h"

// Parametric spline surface (114) and rational B-spline surface (128):
// geometry made by the reader.
class CIgesT114 : public CIgesItem {};
class CIgesT128 : public CIgesItem {};

// Ruled surface (118).
class CIgesT118 : public CIgesItem {
public:
    int DE1 = -1, DE2 = -1;
    int DIRFLG = 0, DEVFLG = 0;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(DE1); next.push_back(DE2); }
    bool IsReadyToBuild() const override { return !built && RefBuilt(DE1) && RefBuilt(DE2); }
    void Scale(double) override {}
};

// Surface of revolution (120).
class CIgesT120 : public CIgesItem {
public:
    int L = -1, C = -1;
    double SA = 0.0, TA = 0.0;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(L); next.push_back(C); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(L) && RefBuilt(C); }
    void Scale(double) override {}
};

// Tabulated cylinder (122).
class CIgesT122 : public CIgesItem {
public:
    int DE = -1;
    double LX = 0.0, LY = 0.0, LZ = 0.0;
    CVektor extrusion;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(DE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(DE); }
    void Scale(double factor) override;
    CSurface* MakeTrimmedSurface(const FaceLoops& loops) const override;
};

// Offset surface (140): taken as its base surface.
class CIgesT140 : public CIgesItem {
public:
    int SURFACE = -1;
    double D = 0.0, NX = 0.0, NY = 0.0, NZ = 0.0;
    void Build() override;
    void MarkReferenced(std::vector<int>& next) const override { next.push_back(SURFACE); }
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override { return !built && RefBuilt(SURFACE); }
    void Scale(double) override {}
};

// The analytic surfaces share their placement: a location point, an axis
// (or normal) and, in form 1, a reference direction.
class CIgesAnalyticSurface : public CIgesItem {
public:
    int DELOC = -1, DEAXIS = -1, DEREFD = -1;
    CVektor axis, refDir;
    void MarkReferenced(std::vector<int>& next) const override;
    void PropagateUsage(int s, std::vector<SIgesSpaceRef>& next) override;
    bool IsReadyToBuild() const override;
    void Scale(double) override {}

protected:
    bool IsForm1() const;
    // Whether the axis (and the reference direction in form 1) could be read.
    bool ReadPlacement();
    // +z and the origin moved onto the axis and the location point.
    CTransform LocalFrame(const CVertex& location) const;
    CVektor DirectionOf(int index, bool& ok) const;
    // Whether the own space is handed down (types 192 to 198) or derived (190).
    virtual bool PassesOwnSpace() const { return true; }
};

// Plane surface (190); DEAXIS holds the normal's pointer (DENRML).
class CIgesT190 : public CIgesAnalyticSurface {
public:
    void Build() override;
    CSurface* MakeTrimmedSurface(const FaceLoops& loops) const override;

protected:
    bool PassesOwnSpace() const override { return false; }
};

// Cylinders and cones: a radius, and bounded along their axis by the loops
// of the face they carry.
class CIgesAxialSurface : public CIgesAnalyticSurface {
public:
    double RADIUS = 0.0;
    void Scale(double factor) override;
    CSurface* MakeTrimmedSurface(const FaceLoops& loops) const override;
};

// Right circular cylindrical surface (192).
class CIgesT192 : public CIgesAxialSurface {
public:
    void Build() override;
};

// Right circular conical surface (194).
class CIgesT194 : public CIgesAxialSurface {
public:
    double SANGLE = 0.0;   // radians
    void Build() override;
};

// Spheres and tori: a meridian in the xz plane revolved about +z, then moved
// onto the location and axis.
class CIgesRevolvedSurface : public CIgesAnalyticSurface {
public:
    CVertex center;

protected:
    void BuildFromMeridian(CCnurb* meridian);
    // The location point, when the placement can be read.
    bool ReadCenter();
};

// Spherical surface (196).
class CIgesT196 : public CIgesRevolvedSurface {
public:
    double RADIUS = 0.0;
    void Build() override;
    void Scale(double factor) override;
};

// Toroidal surface (198).
class CIgesT198 : public CIgesRevolvedSurface {
public:
    double MINRAD = 0.0, MAJRAD = 0.0;
    void Build() override;
    void Scale(double factor) override;
};
