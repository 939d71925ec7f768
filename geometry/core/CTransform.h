#pragma once
// Homogeneous 4x4 transform of the geometry kernel.
//
// Points are column vectors: p' = M (x, y, z, 1); the fourth column of rows
// 0..2 is the translation and row 3 stays (0, 0, 0, 1) under every builder.
// Vectors use the upper-left 3x3 part only. Every composing operation
// post-multiplies (M = M X), so applied to a point the operation composed
// last acts first: Translate(c), Scale(s), Translate(-c) scales about c.
//
// The 16 values live inside the object: copies are deep by construction and
// building or applying a transform never allocates.

#include "geometry/core/CVertex.h"

struct CPlane;

class CTransform {
public:
    CTransform() { SetIdentity(); }

    double& operator()(int row, int col) { return m_m[row][col]; }
    double operator()(int row, int col) const { return m_m[row][col]; }
    // The 16 values row by row.
    const double* Data() const { return &m_m[0][0]; }

    friend bool operator==(const CTransform& a, const CTransform& b);
    bool IsIdentity() const;

    void SetIdentity();
    // M = M X.
    void Multiply(const CTransform& x);

    // M = M T(v); nothing when |v|^2 < 1e-24.
    void Translate(const CVektor& v);
    // M = M diag(sx, sy, sz, 1); nothing when all three are exactly 1.
    void Scale(const CVektor& s);
    void Scale(double sx, double sy, double sz) { Scale(CVektor(sx, sy, sz)); }
    // Scaling about a centre; nothing for (1, 1, 1).
    void ScaleAbout(const CVertex& centre, const CVektor& s);

    // Writes the 3x3 part: right-handed rotation about the (normalised) axis.
    // Translation column and row 3 are not touched.
    void SetRotation(const CVektor& axis, double angle);
    // M = M R(axis, angle); nothing when the angle is exactly 0.
    void RotateAboutAxis(const CVektor& axis, double angle);
    // Rotation about the line through the point; nothing for angle 0.
    void RotateAboutLine(const CVertex& point, const CVektor& axis, double angle);
    // Mirror at the plane; a zero normal mirrors nothing.
    void MirrorAtPlane(const CPlane& plane);

    // Writes the 3x3 part: orthogonal projection onto the plane through the
    // origin with the (normalised) normal n.
    void SetProjection(const CVektor& n);
    // Writes rows 0..2: every point moves along d onto the plane; nothing
    // changes when d is parallel to the plane (|d . n| < 1e-24).
    void SetObliqueProjection(const CVektor& d, const CPlane& plane);

    // Composes the rotation that takes d to +Z; nothing when d already is +Z.
    void AlignToZ(const CVektor& d);
    // Writes the 3x3 rotation that AlignToZ composes.
    void SetAlignToZRows(const CVektor& d);
    // Composes the rotation into the frame Z = dir, Y = dir x ref, X = Y x Z;
    // nothing when it is the identity within 1e-10.
    void ToLocalFrame(const CVektor& dir, const CVektor& ref);
    // Writes the world-to-local rotation of the frame whose z axis is d and
    // whose x axis is the part of o perpendicular to d.
    void SetFrameRows(const CVektor& d, const CVektor& o);

    // View orientation from two axis codes: rows A, B, A x B, then a rotation
    // by -angleAboutA about A and one by angleAboutB about B (radians).
    static CTransform FromAxisCodes(AxisCode a, AxisCode b, double angleAboutB, double angleAboutA);
    // Local-to-world transform of a placement: columns X, Y, Z and the origin
    // as translation, Z = z, Y = z x ref, X = Y x Z. A reference parallel to
    // z gives zero X and Y columns.
    static CTransform FromPlacement(const CVertex& origin, const CVektor& z, const CVektor& ref);

    // Determinant of the 4x4 matrix (expansion along row 3).
    double Determinant() const;
    // Determinant of the 3x3 matrix left without the given column and row.
    double Minor(int col, int row) const;
    // Replaces M by its adjugate; divide by Determinant for the inverse.
    void Adjugate();
    // The inverse (adjugate over determinant); false and the identity when
    // the matrix is singular.
    bool Inverse(CTransform& out) const;

private:
    double m_m[4][4];
};

// p = M p with the translation.
inline void TransformPoint(CVertex& p, const CTransform& t)
{
    const double x = p.x, y = p.y, z = p.z;
    p.x = t(0, 0) * x + t(0, 1) * y + t(0, 2) * z + t(0, 3);
    p.y = t(1, 0) * x + t(1, 1) * y + t(1, 2) * z + t(1, 3);
    p.z = t(2, 0) * x + t(2, 1) * y + t(2, 2) * z + t(2, 3);
}
inline void TransformPoint(const CTransform& t, CVertex& p) { TransformPoint(p, t); }

// v = 3x3 part times v.
inline void TransformVector(CVertex& v, const CTransform& t)
{
    const double x = v.x, y = v.y, z = v.z;
    v.x = t(0, 0) * x + t(0, 1) * y + t(0, 2) * z;
    v.y = t(1, 0) * x + t(1, 1) * y + t(1, 2) * z;
    v.z = t(2, 0) * x + t(2, 1) * y + t(2, 2) * z;
}
inline void TransformVector(const CTransform& t, CVertex& v) { TransformVector(v, t); }
