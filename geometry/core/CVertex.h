#pragma once
// Points and vectors of the geometry kernel.
//
// CVertex is a 3D point, CVektor a 3D direction; both are three doubles and
// convert freely into each other. They are plain values (no virtual
// operations) because they are copied by the million in meshes and
// polylines. Degenerate input never fails: every helper has a stated
// fallback (a vector shorter than 1e-20 is left as it is, for example).

#include "geometry/core/AxisCode.h"

#include <cmath>

class CVektor;

class CVertex {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr CVertex() = default;
    constexpr CVertex(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    // Coordinate by axis index 0, 1, 2 (x, y, z).
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    CVertex& operator+=(const CVertex& o) { x += o.x; y += o.y; z += o.z; return *this; }
    CVertex& operator-=(const CVertex& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    CVertex& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }

    friend bool operator==(const CVertex& a, const CVertex& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

    double SquaredLength() const { return x * x + y * y + z * z; }
    // No coordinate is infinite or NaN.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // Inline: the section tracing asks for lengths by the million, and the
    // call cost more than the root.
    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    // Scales to unit length in place and returns the length before; nothing
    // changes when the length is below 1e-20.
    double Normalize();
    // Sets z to 0 and scales (x, y) to unit length unless shorter than 1e-20.
    void Normalize2D();

    // Angle between two vectors in [0, pi]; nearly parallel vectors go
    // through the arc sine, which stays accurate where acos does not.
    static double AngleTo(const CVertex& a, const CVertex& b);
    double AngleTo(const CVertex& other) const { return AngleTo(*this, other); }

    // Scalar key for sorting points: 0..2 a coordinate, 3 distance from the
    // origin, 4 distance from (1, 1, 1), 5 x + y + z, 6 dot product with
    // the direction; 0 for any other mode.
    double SortKey(int mode, const CVertex& direction) const;

    // Rounds each coordinate that lies within 1e-12 of an integer to it
    // (keeping its sign); cleans coordinates read from exchange files.
    void SnapToIntegers();

    // This point rotated about the axis through the origin (right-handed).
    CVertex RotateAboutAxis(const CVertex& axis, double angle) const;
    // This direction rotated the same way (no translation part).
    CVektor RotateVectorAboutAxis(const CVertex& axis, double angle) const;
};

class CVektor : public CVertex {
public:
    constexpr CVektor() = default;
    constexpr CVektor(double ax, double ay, double az) : CVertex(ax, ay, az) {}
    constexpr CVektor(const CVertex& v) : CVertex(v) {}  // NOLINT: points and vectors convert freely

    CVektor operator-() const { return CVektor(-x, -y, -z); }
};

// Sums, differences and scaling. b - a is the vector from a to b.
inline CVertex operator+(const CVertex& a, const CVertex& b) { return CVertex(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVektor operator+(const CVektor& a, const CVektor& b) { return CVektor(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVertex operator+(const CVertex& a, const CVektor& b) { return CVertex(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVertex operator+(const CVektor& a, const CVertex& b) { return CVertex(a.x + b.x, a.y + b.y, a.z + b.z); }
inline CVektor operator-(const CVertex& b, const CVertex& a) { return CVektor(b.x - a.x, b.y - a.y, b.z - a.z); }
inline CVertex operator*(double s, const CVertex& v) { return CVertex(s * v.x, s * v.y, s * v.z); }
inline CVektor operator*(double s, const CVektor& v) { return CVektor(s * v.x, s * v.y, s * v.z); }
inline CVertex operator*(const CVertex& v, double s) { return s * v; }
inline CVektor operator*(const CVektor& v, double s) { return s * v; }

inline double Dot(const CVertex& a, const CVertex& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVektor Cross(const CVertex& a, const CVertex& b)
{
    return CVektor(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double SquaredDistance(const CVertex& a, const CVertex& b);
double Distance(const CVertex& a, const CVertex& b);

// The point at t on the segment a-b: exactly a for t == 0 and exactly b for
// t == 1, otherwise interpolated from the nearer end.
CVertex LerpPoint(const CVertex& a, const CVertex& b, double t);

// v / |v|, or v unchanged when |v| < 1e-20.
CVektor Normalized(const CVertex& v);

// (cos a, sin a, 0) with components below 1e-12 in magnitude made exactly 0.
CVektor UnitVectorAtAngle(double angle);

// A vector perpendicular to v, non-zero for every non-zero v.
CVektor PerpendicularVector(const CVertex& v);

// Signed unit vector of an axis code; the zero vector for any other code.
CVektor AxisCodeToVector(AxisCode code);
// 1, 2 or 3 for the component of largest magnitude; ties go to the earlier
// axis (the zero vector gives 1).
AxisCode DominantAxisCode(const CVertex& v);
// As DominantAxisCode, plus 3 when that component is strictly negative.
AxisCode DominantSignedAxisCode(const CVertex& v);

// Wraps an arc length onto a cylinder of radius R: with c the axis of code
// b and d the third axis (neither a nor b), s = v[c], h = v[d] become
// v[c] = sin(s / R) h, v[d] = cos(s / R) h. Returns the new v[d].
double WrapOntoCylinder(double v[3], double R, AxisCode a, AxisCode b);
double WrapOntoCylinder(CVertex& v, double R, AxisCode a, AxisCode b);

// Read-only constants shared by all geometry code.
inline constexpr CVektor kZeroVector{0.0, 0.0, 0.0};
inline constexpr CVertex kOrigin{0.0, 0.0, 0.0};
inline constexpr CVektor kAxisX{1.0, 0.0, 0.0};
inline constexpr CVektor kAxisY{0.0, 1.0, 0.0};
inline constexpr CVektor kAxisZ{0.0, 0.0, 1.0};
inline constexpr CVektor kAxisNegX{-1.0, 0.0, 0.0};
inline constexpr CVektor kAxisNegY{0.0, -1.0, 0.0};
inline constexpr CVektor kAxisNegZ{0.0, 0.0, -1.0};
// Reference point of sort key mode 4.
inline constexpr CVertex kSortReferencePoint{1.0, 1.0, 1.0};
