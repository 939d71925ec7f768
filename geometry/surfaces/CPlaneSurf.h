#pragma once
// Flat surface: an origin and two edge vectors span the parameter square,
// optionally bounded by curves that lie in its plane (entry 0 the outer
// boundary, the others holes). The pass design builds the cap faces of its
// bodies with it, the readers their plane entities.
//
// Always one span each way (nu = nv = 1), never closed, never rational. The
// archive record is the surface base's alone: origin, axes and boundary
// curves are rebuilt by whoever creates the surface.

#include "geometry/core/CVertex.h"
#include "geometry/surfaces/CSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FaceLoops;

class CPlaneSurf : public CSurface {
    KS_DECLARE_DYNCREATE(CPlaneSurf)

public:
    static constexpr std::uint32_t kSchema = 0x80000000u;

    CVertex origin;                   // the point at (u, v) = (0, 0)
    CVektor axisU{1.0, 0.0, 0.0};     // edge of the parameter square along u
    CVektor axisV{0.0, 1.0, 0.0};     // edge along v
    // Copies projected into the plane; null entries stand for curves that
    // could not be copied.
    std::vector<std::unique_ptr<CGeo>> boundaryCurves;

    // The unit square in the xy plane.
    CPlaneSurf();
    CPlaneSurf(const CVertex& origin, const CVektor& axisU, const CVektor& axisV, const std::string& name);
    // The plane bounded and trimmed by a face's loops (IGES plane entities).
    CPlaneSurf(const CVertex& origin, const CVektor& axisU, const CVektor& axisV, const FaceLoops& loops,
               const std::string& name);
    // Surface data, origin and axes; every boundary curve cloned.
    CPlaneSurf(const CPlaneSurf& other);
    CGeo* NewCopy(int) const override { return new CPlaneSurf(*this); }
    CPlaneSurf& operator=(const CPlaneSurf&) = delete;
    ~CPlaneSurf() override;

    // A copy of the curve (a group stays one entry), projected into the
    // plane, before all entries or after them. Null is ignored.
    void AddBoundaryCurve(const CGeo* curve, bool atFront);
    // Fits the parameter square to the outer boundary (1 length unit of
    // margin on every side) and trims the surface by the boundaries. Does
    // nothing without an outer boundary.
    void BuildTrimFromBoundary();

    // ---- entity operations ---------------------------------------------------
    GeoType GetType() const override { return GT_PLANESURF; }
    bool IsType(GeoType type) const override { return type == GT_SURFACE_FAMILY || type == GT_PLANESURF; }
    bool IsPlaneSurf() const override { return true; }
    bool IsPlanar() const override { return true; }
    void Transform(const CTransform& t) override;
    // The base box; flat or empty ones grow by the points of the trim loops
    // of a trimmed face, else by the four corners.
    BoundingBox GetBoundingBox() const override;
    void ReverseU() override;
    void ReverseV() override;
    void SwapUV() override;
    // One bilinear patch with the plane's knots and loops, owned by the caller.
    CGeo* ToBezier(double tolerance) const override;
    // The bilinear NURBS surface over the plane's parameter range, with its loops.
    CGeo* ToNurbs() const override;
    // Boundary curve loop as a NURBS curve, or null.
    CGeo* TrimLoopCurve(int loop, double tolerance) const override;
    // Section lines of a plane family, traced on the Bezier form into the
    // cache (SurfaceSectionLines.cpp).
    void GenCutLines(const SectionParams& params) override;

    // ---- evaluation in closed form -------------------------------------------
    using CSurface::PointAt;
    CVertex PointAt(double u, double v) const override;
    CVertex GetMidPoint() const override { return origin; }
    // axisU x axisV, not normalised.
    CVektor GetMidNormal() const override;
    CVektor GetMidDerivU() const override { return axisU; }
    CVektor GetMidDerivV() const override { return axisV; }
    CVektor DerivU(double u, double v, int spanU, int spanV) const override;
    CVektor DerivU(double u, double v) const override;
    CVektor DerivV(double u, double v, int spanU, int spanV) const override;
    CVektor DerivV(double u, double v) const override;
    // {S_u, S_v, S_u x S_v}: the normal is not normalised.
    void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const override;
    void SecondDerivs(double u, double v, CVektor out[5]) const override;
    void DerivsU2(double u, double v, int spanU, int spanV, CVektor out[2]) const override;
    void DerivsU2(double u, double v, CVektor out[2]) const override;
    void DerivsV2(double u, double v, int spanU, int spanV, CVektor out[2]) const override;
    void DerivsV2(double u, double v, CVektor out[2]) const override;

private:
    // Parameter lengths of the two knot vectors.
    double LengthU() const;
    double LengthV() const;
    void MirrorLoops(int direction, double a, double b);
    // Grows the box by the model points of every trim-loop point; false
    // when there are none.
    bool GrowByTrimLoops(BoundingBox& box) const;
};
