/*
 * Builds, composes and inverts 4x4 matrices. The Set functions write matrix entries directly,
 * while the composing ones fill a fresh identity matrix and hand it to Multiply, which puts it on
 * the right of the current matrix. Operations about a point or plane are therefore written as
 * translate there, act, translate back, and a transformed point meets these steps in reverse.
 * Inversion runs through Determinant and Adjugate, both built on Minor.
 */
#include "geometry/core/CTransform.h"

#include "geometry/core/Line3D.h"

#include <cmath>

bool operator==(const CTransform& a, const CTransform& b)
{
    // The comparison is exact, without tolerance, so a matrix that differs from the identity by
    // rounding alone does not count as one.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m_m[i][j] != b.m_m[i][j])
                return false;
    return true;
}

bool CTransform::IsIdentity() const
{
    return *this == CTransform();
}

void CTransform::SetIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_m[i][j] = i == j ? 1.0 : 0.0;
}

void CTransform::Multiply(const CTransform& x)
{
    // Row i is overwritten while its old values are still needed for the remaining columns, hence
    // the copy.
    const CTransform copy = *this;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            double sum = 0.0;
            for (int j = 0; j < 4; ++j)
                sum += copy.m_m[i][j] * x.m_m[j][k];
            m_m[i][k] = sum;
        }
}

void CTransform::Translate(const CVektor& v)
{
    if (v.SquaredLength() < 1e-24)
        return;
    CTransform t;
    t.m_m[0][3] = v.x;
    t.m_m[1][3] = v.y;
    t.m_m[2][3] = v.z;
    Multiply(t);
}

void CTransform::Scale(const CVektor& s)
{
    if (s.x == 1.0 && s.y == 1.0 && s.z == 1.0)
        return;
    CTransform t;
    t.m_m[0][0] = s.x;
    t.m_m[1][1] = s.y;
    t.m_m[2][2] = s.z;
    Multiply(t);
}

void CTransform::ScaleAbout(const CVertex& centre, const CVektor& s)
{
    if (s.x == 1.0 && s.y == 1.0 && s.z == 1.0)
        return;
    // The rightmost factor acts first: a point is moved so that the centre lies at the origin,
    // scaled, and moved back. Swapping the two translations would scale about the opposite point.
    Translate(centre);
    Scale(s);
    Translate(-CVektor(centre));
}

void CTransform::SetRotation(const CVektor& axis, double angle)
{
    // The formula needs a unit axis. For axis (0, 0, 1) and a quarter turn, c is 0 and s is 1, so
    // entry (1, 0) becomes 1 and X turns into Y.
    const CVektor u = Normalized(axis);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double k = 1.0 - c;
    m_m[0][0] = k * u.x * u.x + c;
    m_m[0][1] = k * u.x * u.y - s * u.z;
    m_m[0][2] = k * u.x * u.z + s * u.y;
    m_m[1][0] = k * u.x * u.y + s * u.z;
    m_m[1][1] = k * u.y * u.y + c;
    m_m[1][2] = k * u.y * u.z - s * u.x;
    m_m[2][0] = k * u.x * u.z - s * u.y;
    m_m[2][1] = k * u.y * u.z + s * u.x;
    m_m[2][2] = k * u.z * u.z + c;
}

void CTransform::RotateAboutAxis(const CVektor& axis, double angle)
{
    if (angle == 0.0)
        return;
    CTransform r;
    r.SetRotation(axis, angle);
    Multiply(r);
}

void CTransform::RotateAboutLine(const CVertex& point, const CVektor& axis, double angle)
{
    if (angle == 0.0)
        return;
    Translate(point);
    RotateAboutAxis(axis, angle);
    Translate(-CVektor(point));
}

void CTransform::MirrorAtPlane(const CPlane& plane)
{
    // A zero normal mirrors nothing; skipping the two translations as well
    // keeps M bit for bit as it was.
    if (plane.normal.SquaredLength() < 1e-24)
        return;
    // The 3x3 part is I - 2 m m^T, which reverses the component along m and keeps the rest; m =
    // (0, 0, 1) gives diag(1, 1, -1). The factor 2 is right only for a unit m.
    const CVektor m = Normalized(plane.normal);
    CTransform h;
    h.m_m[0][0] = 1.0 - 2.0 * m.x * m.x;
    h.m_m[0][1] = -2.0 * m.x * m.y;
    h.m_m[0][2] = -2.0 * m.x * m.z;
    h.m_m[1][0] = -2.0 * m.x * m.y;
    h.m_m[1][1] = 1.0 - 2.0 * m.y * m.y;
    h.m_m[1][2] = -2.0 * m.y * m.z;
    h.m_m[2][0] = -2.0 * m.x * m.z;
    h.m_m[2][1] = -2.0 * m.y * m.z;
    h.m_m[2][2] = 1.0 - 2.0 * m.z * m.z;
    Translate(plane.point);
    Multiply(h);
    Translate(-CVektor(plane.point));
}

void CTransform::SetProjection(const CVektor& n)
{
    const CVektor m = Normalized(n);
    // I - m m^T removes the component along m, so m = (0, 0, 1) gives diag(1, 1, 0). The
    // translation column and row 3 keep their values.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = (i == j ? 1.0 : 0.0) - m[i] * m[j];
}

void CTransform::SetObliqueProjection(const CVektor& d, const CPlane& plane)
{
    const CVektor& n = plane.normal;
    const double g = Dot(d, n);
    if (std::fabs(g) < 1e-24)
        return;
    // A point p moves by ((plane.point - p) . n) / g times d. The part that depends on p goes into
    // the 3x3 block and the constant part, l times d, into the translation. For the plane z = 5
    // with n = (0, 0, 1) and d = (1, 0, 1), g is 1, l is 5, and the origin lands on (5, 0, 5).
    // Neither d nor n has to be a unit vector, because their lengths cancel.
    const double l = Dot(plane.point, n) / g;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = (i == j ? 1.0 : 0.0) - d[i] * n[j] / g;
        m_m[i][3] = l * d[i];
    }
}

namespace {

void SetRows3(CTransform& t, const CVertex& r0, const CVertex& r1, const CVertex& r2)
{
    const CVertex* rows[3] = {&r0, &r1, &r2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t(i, j) = (*rows[i])[j];
}

}  // namespace

void CTransform::SetAlignToZRows(const CVektor& d)
{
    // Near the Z axis the cross product with Z vanishes and gives no usable direction, so those
    // cases get fixed rows.
    if (std::fabs(d.x) > 1e-12 || std::fabs(d.y) > 1e-12) {
        const CVektor u = Cross(d, kAxisZ);
        const CVektor v = Cross(d, u);
        SetRows3(*this, Normalized(u), Normalized(v), Normalized(d));
    } else if (d.z < 0.0) {
        // Listing Y before X keeps the frame right-handed, since Y x X = -Z.
        SetRows3(*this, kAxisY, kAxisX, kAxisNegZ);
    } else {
        // +Z, and the zero vector for which no rotation is defined.
        SetRows3(*this, kAxisX, kAxisY, kAxisZ);
    }
}

void CTransform::AlignToZ(const CVektor& d)
{
    if (d.x == 0.0 && d.y == 0.0 && d.z > 0.0)
        return;
    CTransform r;
    r.SetAlignToZRows(d);
    Multiply(r);
}

void CTransform::SetFrameRows(const CVektor& d, const CVektor& o)
{
    // Cross(n, d) equals o (d . d) - d (d . o), which is o without its part along d. If o is
    // parallel to d, n is zero and the first two rows become zero.
    const CVektor n = Cross(d, o);
    SetRows3(*this, Normalized(Cross(n, d)), Normalized(n), Normalized(d));
}

void CTransform::ToLocalFrame(const CVektor& dir, const CVektor& ref)
{
    const CVektor Z = Normalized(dir);
    const CVektor Y = Normalized(Cross(dir, ref));
    const CVektor X = Normalized(Cross(Y, Z));
    CTransform r;
    SetRows3(r, X, Y, Z);
    // Skipping a rotation that is the identity up to rounding keeps that noise out of the matrix.
    bool differs = false;
    for (int i = 0; i < 3 && !differs; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(r.m_m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-10) {
                differs = true;
                break;
            }
    if (differs)
        Multiply(r);
}

CTransform CTransform::FromAxisCodes(AxisCode a, AxisCode b, double angleAboutB, double angleAboutA)
{
    const CVektor A = AxisCodeToVector(a);
    const CVektor B = AxisCodeToVector(b);
    CTransform t;
    SetRows3(t, A, B, Cross(A, B));
    // Both rotations are multiplied on the right, so a point is turned about B first, then about
    // A, and only then mapped by the axis rows.
    if (angleAboutA != 0.0)
        t.RotateAboutAxis(A, -angleAboutA);
    if (angleAboutB != 0.0)
        t.RotateAboutAxis(B, angleAboutB);
    return t;
}

CTransform CTransform::FromPlacement(const CVertex& origin, const CVektor& z, const CVektor& ref)
{
    const CVektor Z = Normalized(z);
    const CVektor Y = Normalized(Cross(z, ref));
    // Y and Z are perpendicular unit vectors, so their cross product already has length 1.
    const CVektor X = Cross(Y, Z);
    CTransform t;
    for (int i = 0; i < 3; ++i) {
        t.m_m[i][0] = X[i];
        t.m_m[i][1] = Y[i];
        t.m_m[i][2] = Z[i];
        t.m_m[i][3] = origin[i];
    }
    return t;
}

double CTransform::Minor(int col, int row) const
{
    // r and c list the three rows and columns that remain; leaving out row 1 gives r = {0, 2, 3}.
    int r[3];
    int c[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != row)
            r[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != col)
            c[k++] = j;
    auto e = [&](int i, int j) { return m_m[r[i]][c[j]]; };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

double CTransform::Determinant() const
{
    double det = 0.0;
    for (int j = 0; j < 4; ++j) {
        // With row 3 equal to (0, 0, 0, 1) only j = 3 contributes, and the result is the
        // determinant of the upper-left 3x3 part.
        if (m_m[3][j] == 0.0)
            continue;
        const double sign = ((3 + j) % 2 == 0) ? 1.0 : -1.0;
        det += sign * m_m[3][j] * Minor(j, 3);
    }
    return det;
}

void CTransform::Adjugate()
{
    const CTransform copy = *this;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double sign = ((i + j) % 2 == 0) ? 1.0 : -1.0;
            // Cofactor (i, j) goes to (j, i): the adjugate is the transposed
            // cofactor matrix.
            m_m[j][i] = sign * copy.Minor(j, i);
        }
}

bool CTransform::Inverse(CTransform& out) const
{
    // The determinant is taken before out is written, so out may be this same object.
    const double det = Determinant();
    if (det == 0.0 || !std::isfinite(det)) {
        out.SetIdentity();
        return false;
    }
    out = *this;
    out.Adjugate();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m_m[i][j] /= det;
    return true;
}

void CPlane::Transform(const CTransform& t)
{
    TransformPoint(point, t);
    TransformVector(normal, t);
}
