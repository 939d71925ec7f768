/*
 * Vector and point arithmetic: normalising, angles, interpolation, rotation and axis codes.
 * Rotations go through a temporary CTransform, and the axis helpers share one numbering in which 1
 * to 3 are +X, +Y, +Z and 4 to 6 their negatives. Degenerate input such as a zero vector or an
 * unknown code gets a defined result instead of an error.
 */
#include "geometry/core/CVertex.h"

#include "geometry/core/CTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kNormGuard = 1e-20;

}  // namespace

double CVertex::Normalize()
{
    const double len = Length();
    // Shorter vectors stay as they are, which avoids dividing by zero; the returned length lets
    // the caller notice.
    if (len >= kNormGuard) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

void CVertex::Normalize2D()
{
    z = 0.0;
    const double len = std::sqrt(x * x + y * y);
    if (len >= kNormGuard) {
        x /= len;
        y /= len;
    }
}

double CVertex::AngleTo(const CVertex& a, const CVertex& b)
{
    const double g = Dot(a, b);
    const double la = a.Length();
    const double lb = b.Length();
    double c = 0.0;
    // A zero dot product leaves c at 0 and yields a right angle, which also keeps zero vectors
    // from dividing 0 by 0.
    if (std::fabs(g) > 0.0)
        c = g / (la * lb);
    if (std::fabs(c) < 0.99)
        return std::acos(std::clamp(c, -1.0, 1.0));
    // Nearly parallel: acos loses half the digits here, the sine does not.
    const double s = std::min(Cross(a, b).Length() / (la * lb), 1.0);
    // asin only covers 0 to a right angle, so a negative dot product selects the obtuse
    // counterpart.
    const double angle = std::asin(s);
    return g < 0.0 ? M_PI - angle : angle;
}

double CVertex::SortKey(int mode, const CVertex& direction) const
{
    switch (mode) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return Length();
    case 4: return Distance(*this, kSortReferencePoint);
    case 5: return x + y + z;
    case 6: return Dot(*this, direction);
    default: return 0.0;
    }
}

void CVertex::SnapToIntegers()
{
    // Rounding is done on the magnitude and the sign put back afterwards: -3.0000000000001 is
    // within 1e-12 of 3 and becomes -3.
    for (int i = 0; i < 3; ++i) {
        double& v = (*this)[i];
        const double a = std::fabs(v);
        // Values beyond the 32-bit range are left alone: they cannot be the
        // small integers this cleanup is for, and the cast would overflow.
        if (!(a + 0.5 < 2147483647.0))
            continue;
        const auto n = static_cast<std::int32_t>(a + 0.5);
        if (std::fabs(a - n) < 1e-12)
            v = std::copysign(static_cast<double>(n), v);
    }
}

CVertex CVertex::RotateAboutAxis(const CVertex& axis, double angle) const
{
    CTransform t;
    t.SetRotation(axis, angle);
    CVertex p = *this;
    TransformPoint(p, t);
    return p;
}

CVektor CVertex::RotateVectorAboutAxis(const CVertex& axis, double angle) const
{
    CTransform t;
    t.SetRotation(axis, angle);
    CVektor v = *this;
    TransformVector(v, t);
    return v;
}

double SquaredDistance(const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

double Distance(const CVertex& a, const CVertex& b)
{
    return std::sqrt(SquaredDistance(a, b));
}

CVertex LerpPoint(const CVertex& a, const CVertex& b, double t)
{
    if (t == 0.0)
        return a;
    if (t == 1.0)
        return b;
    // Interpolation starts from the nearer end: t = 0.75 is evaluated as a quarter of the way from
    // b to a.
    if (t < 0.5)
        return CVertex(std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t));
    const double u = 1.0 - t;
    return CVertex(std::lerp(b.x, a.x, u), std::lerp(b.y, a.y, u), std::lerp(b.z, a.z, u));
}

CVektor Normalized(const CVertex& v)
{
    CVektor r = v;
    r.Normalize();
    return r;
}

CVektor UnitVectorAtAngle(double angle)
{
    double c = std::cos(angle);
    double s = std::sin(angle);
    // Rounding leaves a tiny cosine at a quarter turn; clearing it makes axis directions exact.
    if (std::fabs(c) < 1e-12)
        c = 0.0;
    if (std::fabs(s) < 1e-12)
        s = 0.0;
    return CVektor(c, s, 0.0);
}

CVektor PerpendicularVector(const CVertex& v)
{
    // Swapping two components and negating one makes the dot product cancel. For v = (1, 0, 5), i
    // is 2 and j is 0, so w[2] = -1 and w[0] = 5, giving 5 - 5 = 0. Including the largest
    // component keeps the result from vanishing unless v is zero. Its length is not normalised.
    const int i = DominantAxisCode(v) - 1;
    const int j = (i + 1) % 3;
    CVektor w;
    w[i] = -v[j];
    w[j] = v[i];
    return w;
}

CVektor AxisCodeToVector(AxisCode code)
{
    switch (code) {
    case 1: return kAxisX;
    case 2: return kAxisY;
    case 3: return kAxisZ;
    case 4: return kAxisNegX;
    case 5: return kAxisNegY;
    case 6: return kAxisNegZ;
    default: return kZeroVector;
    }
}

AxisCode DominantAxisCode(const CVertex& v)
{
    int best = 0;
    double bestAbs = std::fabs(v.x);
    for (int i = 1; i < 3; ++i) {
        const double a = std::fabs(v[i]);
        // The strict comparison gives ties to the earlier axis: (2, -2, 1) yields code 1.
        if (a > bestAbs) {
            bestAbs = a;
            best = i;
        }
    }
    return best + 1;
}

AxisCode DominantSignedAxisCode(const CVertex& v)
{
    const AxisCode code = DominantAxisCode(v);
    // (0, -3, 1) has dominant code 2 and a negative y, so the result is 5.
    return v[code - 1] < 0.0 ? code + 3 : code;
}

double WrapOntoCylinder(double v[3], double R, AxisCode a, AxisCode b)
{
    const int ia = AxisOfCode(a);
    const int c = AxisOfCode(b);
    // Two codes on distinct axes name the third one; anything else has no
    // cylinder to wrap onto and leaves the coordinates alone.
    if (ia < 0 || c < 0 || ia == c)
        return 0.0;
    // The axis indices 0, 1 and 2 add up to 3, so subtracting two leaves the third.
    const int d = 3 - ia - c;
    // s is read as arc length at radius R and h as the distance from the axis. With R = 10, s = 5
    // pi and h = 10 the angle is a quarter turn, giving v[c] = 10 and v[d] = 0 up to rounding.
    // Both are saved first because the writes below replace them.
    const double s = v[c];
    const double h = v[d];
    v[c] = std::sin(s / R) * h;
    v[d] = std::cos(s / R) * h;
    return v[d];
}

double WrapOntoCylinder(CVertex& p, double R, AxisCode a, AxisCode b)
{
    double v[3] = {p.x, p.y, p.z};
    const double r = WrapOntoCylinder(v, R, a, b);
    p = CVertex(v[0], v[1], v[2]);
    return r;
}
