#pragma once
// Analytic surfaces for the tests of the surface base: the base only relies
// on PointAt and the derivative operations, so closed forms stand in for
// real patch surfaces.

#include "geometry/surfaces/CSurface.h"

#include <cmath>
#include <numbers>

// Evaluation through the spans the base finds; subclasses implement the
// span-taking forms.
class AnalyticSurface : public CSurface {
public:
    AnalyticSurface(int spansU, int spansV)
    {
        nu = spansU;
        nv = spansV;
        ResetKnotsU();
        ResetKnotsV();
    }
    using CSurface::DerivU;
    using CSurface::DerivV;
    using CSurface::PointAt;
    CVertex PointAt(double u, double v) const override { return PointAt(u, v, SpanU(u), SpanV(v)); }
    CVektor DerivU(double u, double v) const override { return DerivU(u, v, SpanU(u), SpanV(v)); }
    CVektor DerivV(double u, double v) const override { return DerivV(u, v, SpanU(u), SpanV(v)); }
    void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const override
    {
        out[0] = DerivU(u, v);
        out[1] = DerivV(u, v);
        out[2] = UnitNormal(u, v);
    }

protected:
    int SpanU(double u) const { return knotsU.FindSpan(u); }
    int SpanV(double v) const { return knotsV.FindSpan(v); }
};

// Unit cylinder about z: u runs once around over nu spans, z = v.
class CylinderSurface : public AnalyticSurface {
public:
    explicit CylinderSurface(int spansU = 3, int spansV = 2) : AnalyticSurface(spansU, spansV) { closedU = 1; }
    using AnalyticSurface::DerivU;
    using AnalyticSurface::DerivV;
    using AnalyticSurface::PointAt;
    double K() const { return 2.0 * std::numbers::pi / nu; }
    CVertex PointAt(double u, double v, int, int) const override { return {std::cos(K() * u), std::sin(K() * u), v}; }
    CVektor DerivU(double u, double, int, int) const override
    {
        return K() * CVektor(-std::sin(K() * u), std::cos(K() * u), 0.0);
    }
    CVektor DerivV(double, double, int, int) const override { return {0.0, 0.0, 1.0}; }
    void SecondDerivs(double u, double v, CVektor out[5]) const override
    {
        out[0] = DerivU(u, v);
        out[1] = -K() * K() * CVektor(std::cos(K() * u), std::sin(K() * u), 0.0);
        out[2] = DerivV(u, v);
        out[3] = kZeroVector;
        out[4] = kZeroVector;
    }
};

// Cone with its apex at v = 0: (v cos, v sin, v); S_u vanishes on the v0 border.
class ConeSurface : public AnalyticSurface {
public:
    ConeSurface() : AnalyticSurface(4, 1) { closedU = 1; }
    using AnalyticSurface::DerivU;
    using AnalyticSurface::DerivV;
    using AnalyticSurface::PointAt;
    double K() const { return 2.0 * std::numbers::pi / nu; }
    CVertex PointAt(double u, double v, int, int) const override
    {
        return {v * std::cos(K() * u), v * std::sin(K() * u), v};
    }
    CVektor DerivU(double u, double v, int, int) const override
    {
        return v * K() * CVektor(-std::sin(K() * u), std::cos(K() * u), 0.0);
    }
    CVektor DerivV(double u, double, int, int) const override
    {
        return {std::cos(K() * u), std::sin(K() * u), 1.0};
    }
    void SecondDerivs(double u, double v, CVektor out[5]) const override
    {
        out[0] = DerivU(u, v);
        out[1] = -v * K() * K() * CVektor(std::cos(K() * u), std::sin(K() * u), 0.0);
        out[2] = DerivV(u, v);
        out[3] = kZeroVector;
        out[4] = K() * CVektor(-std::sin(K() * u), std::cos(K() * u), 0.0);
    }
};

// Flat sheet z = 0 whose x grows with slope 1 in span 0 and slope 3 after
// u = 1: the derivative in u jumps on the knot line.
class KinkedSheet : public AnalyticSurface {
public:
    KinkedSheet() : AnalyticSurface(2, 1) {}
    using AnalyticSurface::DerivU;
    using AnalyticSurface::DerivV;
    using AnalyticSurface::PointAt;
    CVertex PointAt(double u, double v, int, int) const override
    {
        return {u <= 1.0 ? u : 1.0 + 3.0 * (u - 1.0), v, 0.0};
    }
    CVektor DerivU(double, double, int spanU, int) const override { return {spanU == 0 ? 1.0 : 3.0, 0.0, 0.0}; }
    CVektor DerivV(double, double, int, int) const override { return {0.0, 1.0, 0.0}; }
    void SecondDerivs(double u, double v, CVektor out[5]) const override
    {
        out[0] = DerivU(u, v);
        out[1] = kZeroVector;
        out[2] = DerivV(u, v);
        out[3] = kZeroVector;
        out[4] = kZeroVector;
    }
};
