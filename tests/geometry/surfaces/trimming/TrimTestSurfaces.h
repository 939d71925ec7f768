#pragma once
// Closed-form surfaces for the trimming tests: trimming needs of a surface
// only its domain, points and derivatives.

#include "geometry/surfaces/CSurface.h"

#include <cmath>
#include <numbers>
#include <vector>

class TrimTestSurface : public CSurface {
public:
    TrimTestSurface(int spansU, int spansV)
    {
        nu = spansU;
        nv = spansV;
        ResetKnotsU();
        ResetKnotsV();
    }
    using CSurface::DerivU;
    using CSurface::DerivV;
    using CSurface::PointAt;
    CVertex PointAt(double u, double v, int, int) const override { return At(u, v); }
    CVertex PointAt(double u, double v) const override { return At(u, v); }
    CVektor DerivU(double u, double v, int, int) const override { return Du(u, v); }
    CVektor DerivU(double u, double v) const override { return Du(u, v); }
    CVektor DerivV(double u, double v, int, int) const override { return Dv(u, v); }
    CVektor DerivV(double u, double v) const override { return Dv(u, v); }
    void FirstDerivsAndNormal(double u, double v, CVektor out[3]) const override
    {
        out[0] = Du(u, v);
        out[1] = Dv(u, v);
        out[2] = UnitNormal(u, v);
    }
    void SecondDerivs(double u, double v, CVektor out[5]) const override
    {
        out[0] = Du(u, v);
        out[1] = Duu(u, v);
        out[2] = Dv(u, v);
        out[3] = Dvv(u, v);
        out[4] = kZeroVector;
    }
    void DerivsU2(double u, double v, int, int, CVektor out[2]) const override { DerivsU2(u, v, out); }
    void DerivsU2(double u, double v, CVektor out[2]) const override
    {
        out[0] = Du(u, v);
        out[1] = Duu(u, v);
    }
    void DerivsV2(double u, double v, int, int, CVektor out[2]) const override { DerivsV2(u, v, out); }
    void DerivsV2(double u, double v, CVektor out[2]) const override
    {
        out[0] = Dv(u, v);
        out[1] = Dvv(u, v);
    }
    // Explicit span boundaries in u (order 0 breakpoints).
    void SetKnotsU(const std::vector<double>& b)
    {
        knotsU.uniform = false;
        knotsU.order = 0;
        knotsU.values = b;
        knotsU.count = static_cast<int>(b.size());
        knotsU.spans = knotsU.count - 1;
        nu = knotsU.spans;
    }

protected:
    virtual CVertex At(double u, double v) const = 0;
    virtual CVektor Du(double u, double v) const = 0;
    virtual CVektor Dv(double u, double v) const = 0;
    virtual CVektor Duu(double, double) const { return kZeroVector; }
    virtual CVektor Dvv(double, double) const { return kZeroVector; }
};

// Flat sheet (sx u, sy v, 0) with bilinear patches.
class TrimTestSheet : public TrimTestSurface {
public:
    TrimTestSheet(int spansU, int spansV, double sx = 1.0, double sy = 1.0)
        : TrimTestSurface(spansU, spansV), m_sx(sx), m_sy(sy) {}
    int GetPatchDegreeU(int, int) const override { return 1; }
    int GetPatchDegreeV(int, int) const override { return 1; }

protected:
    CVertex At(double u, double v) const override { return {m_sx * u, m_sy * v, 0.0}; }
    CVektor Du(double, double) const override { return {m_sx, 0.0, 0.0}; }
    CVektor Dv(double, double) const override { return {0.0, m_sy, 0.0}; }
    double m_sx, m_sy;
};

// Cylinder of radius r about z, closed in u: the angle runs 2 pi over the
// nu spans, z = h v.
class TrimTestCylinder : public TrimTestSurface {
public:
    TrimTestCylinder(int spansU, int spansV, double r = 1.0, double h = 1.0)
        : TrimTestSurface(spansU, spansV), m_r(r), m_h(h) { closedU = 1; }
    double K() const { return 2.0 * std::numbers::pi / nu; }
    // The seam moves to the parameter u: the angle there becomes u = 0.
    void MoveSeamU(double u) override
    {
        m_phase += K() * u;
        ++seamMoves;
    }
    int seamMoves = 0;
    int GetPatchDegreeU(int, int) const override { return 3; }
    int GetPatchDegreeV(int, int) const override { return 1; }

protected:
    double A(double u) const { return K() * u + m_phase; }
    CVertex At(double u, double v) const override { return {m_r * std::cos(A(u)), m_r * std::sin(A(u)), m_h * v}; }
    CVektor Du(double u, double) const override { return m_r * K() * CVektor(-std::sin(A(u)), std::cos(A(u)), 0.0); }
    CVektor Dv(double, double) const override { return {0.0, 0.0, m_h}; }
    CVektor Duu(double u, double) const override
    {
        return -m_r * K() * K() * CVektor(std::cos(A(u)), std::sin(A(u)), 0.0);
    }
    double m_r, m_h;
    double m_phase = 0.0;
};

// Half sphere of radius r over the circle of that radius in the XY plane,
// spanned between two poles on the circle: v runs over the meridians from
// the pole (0, -r, 0) to (0, r, 0), u turns them about the y axis from the
// half circle at x > 0 over the top to the one at x < 0. Both v borders
// collapse into the poles.
class TrimTestDome : public TrimTestSurface {
  public:
    TrimTestDome(int spansU, int spansV, double r = 1.0) : TrimTestSurface(spansU, spansV), m_r(r) {}
    int GetPatchDegreeU(int, int) const override { return 3; }
    int GetPatchDegreeV(int, int) const override { return 3; }

  protected:
    double B(double u) const { return std::numbers::pi * u / nu; }
    double A(double v) const { return std::numbers::pi * v / nv; }
    CVertex At(double u, double v) const override
    {
        const double s = m_r * std::sin(A(v));
        return {s * std::cos(B(u)), -m_r * std::cos(A(v)), s * std::sin(B(u))};
    }
    CVektor Du(double u, double v) const override
    {
        const double s = m_r * std::sin(A(v)) * std::numbers::pi / nu;
        return {-s * std::sin(B(u)), 0.0, s * std::cos(B(u))};
    }
    CVektor Dv(double u, double v) const override
    {
        const double k = m_r * std::numbers::pi / nv;
        return {k * std::cos(A(v)) * std::cos(B(u)), k * std::sin(A(v)), k * std::cos(A(v)) * std::sin(B(u))};
    }
    CVektor Duu(double u, double v) const override
    {
        const double b = std::numbers::pi / nu;
        const double s = m_r * std::sin(A(v)) * b * b;
        return {-s * std::cos(B(u)), 0.0, -s * std::sin(B(u))};
    }
    CVektor Dvv(double u, double v) const override
    {
        const double a = std::numbers::pi / nv;
        const double k = m_r * a * a;
        return {-k * std::sin(A(v)) * std::cos(B(u)), k * std::cos(A(v)),
                -k * std::sin(A(v)) * std::sin(B(u))};
    }
    double m_r;
};
