#pragma once
// Small closed bodies made of surfaces as the products of a plan are (a box
// of six patches, a tube with its two end plates), and what a written file
// gives back through the import front end.
#include "Lumo_Basic/profiles/GlobalSettings.h"
#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/front/CADImport.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTridesign.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/FaceGroupMeshes.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace closedbodies {

// A bilinear patch over the corners a, b (along u) and d (along v).
inline CNurbsSurf* Quad(const CVertex& a, const CVertex& b, const CVertex& d)
{
    return new CNurbsSurf(a, b, d, b + (d - a), "side");
}

// The six sides of the box [0, 20] x [0, 30] x [0, 10] + offset, their
// parameters running every which way (some normals in, some out).
inline void AddBox(CGroupArray& group, const CVektor& offset)
{
    const double X = 20, Y = 30, Z = 10;
    auto P = [&](double x, double y, double z) { return CVertex(x, y, z) + offset; };
    group.Add(Quad(P(0, 0, 0), P(X, 0, 0), P(0, Y, 0)));
    group.Add(Quad(P(0, 0, Z), P(X, 0, Z), P(0, Y, Z)));
    group.Add(Quad(P(0, 0, 0), P(0, 0, Z), P(0, Y, 0)));
    group.Add(Quad(P(X, Y, 0), P(X, 0, 0), P(X, Y, Z)));
    group.Add(Quad(P(0, 0, 0), P(X, 0, 0), P(0, 0, Z)));
    group.Add(Quad(P(X, Y, Z), P(0, Y, Z), P(X, Y, 0)));
}

// A tube of radius r and length h along z with its two end plates, the
// plates bounded by the circles the tube ends in: a product body in small.
inline void AddCappedTube(CGroupArray& group, double r, double h)
{
    const std::unique_ptr<CCseg> circle(CCseg::FromArc(0.0, 2.0 * std::numbers::pi, r));
    const std::unique_ptr<CCnurb> nurbs(CCnurb::FromCseg(*circle));
    group.Add(new CNurbsSurf(*nurbs, CVektor(0, 0, h), "Mantle"));
    auto* bottom = new CPlaneSurf(CVertex(-r, -r, 0), CVektor(2 * r, 0, 0), CVektor(0, 2 * r, 0), "Front");
    bottom->AddBoundaryCurve(circle.get(), false);
    bottom->BuildTrimFromBoundary();
    group.Add(bottom);
    CCseg top(*circle);
    top.Translate(CVektor(0, 0, h));
    auto* cap = new CPlaneSurf(CVertex(-r, -r, h), CVektor(2 * r, 0, 0), CVektor(0, 2 * r, 0), "Back");
    cap->AddBoundaryCurve(&top, false);
    cap->BuildTrimFromBoundary();
    group.Add(cap);
}

// The file read back through the import front end: its faces, whether the
// welded mesh of every solid closes, and the volume it encloses.
struct SReadBack {
    int faces = 0;
    bool closed = false;
    double volume = 0.0;
};

inline SReadBack ReadBack(const std::string& path)
{
    SReadBack result;
    CADFileMessages log;
    CGeo* raw = nullptr;
    EXPECT_TRUE(ImportCADFile(path, 0, raw, log));
    std::unique_ptr<CGeo> part(raw);
    auto* group = dynamic_cast<CGroupArray*>(part.get());
    if (!group)
        return result;
    const STridesignValues values;
    const CTridesign design(0.01, values.trisize, values.tanangle, values.submin, TridesignFullMask);
    const std::vector<SFaceGroupMeshes> solids = TessellateFaceGroups(*group, design);
    for (const SFaceGroupMeshes& solid : solids)
        result.faces += solid.faces;
    const SFaceGroupsMeasures measured = MeasureFaceGroups(solids);
    result.closed = measured.closed;
    result.volume = measured.volume;
    return result;
}

} // namespace closedbodies
