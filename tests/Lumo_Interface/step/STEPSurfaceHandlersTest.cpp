/*
 * Reads short STEP texts through CHandlerProbe and checks the surfaces made from them: planes,
 * cylinders, cones, spheres, tori, extrusions and surfaces of revolution. The tests fetch results
 * by instance number, as typed geometry through Geo or as a value whose IsPresent tells whether a
 * surface was made. Spheres, tori and the revolved dome are judged by points sampled with ForGrid,
 * so their control points can change as long as the shape holds. Two kinds of failure are kept
 * apart: unusable parameters leave just that instance absent, while a value of the wrong kind ends
 * the whole read with an error.
 */
#include "STEPHandlerProbe.h"

#include "geometry/core/CConical.h"
#include "geometry/core/CExtrusionSurface.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace steptest;

namespace {

// #10: placement at (1,2,3) with axis x and reference y; #11 the same with
// reference z; #12 the identity frame.
constexpr const char* kFrames = "#1=CARTESIAN_POINT('',(1.,2.,3.));#2=DIRECTION('',(1.,0.,0.));"
                                "#3=DIRECTION('',(0.,1.,0.));#4=DIRECTION('',(0.,0.,1.));"
                                "#5=CARTESIAN_POINT('',(0.,0.,0.));"
                                "#10=AXIS2_PLACEMENT_3D('',#1,#2,#3);#11=AXIS2_PLACEMENT_3D('',#1,#2,#4);"
                                "#12=AXIS2_PLACEMENT_3D('',#5,#4,#2);";

// Goes to the probe together with the number 99, the context instance. The length unit is a metre
// without prefix, so a written 5. has to come out as 5000 mm.
constexpr const char* kMetreContext = "#90=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));"
                               "#99=(GLOBAL_UNIT_ASSIGNED_CONTEXT((#90))REPRESENTATION_CONTEXT('',''));";

// Evaluates the surface on a grid of its parameter range.
template <class F>
void ForGrid(const CNurbsSurf& s, F&& f)
{
    const double u0 = s.knotsU.GetBoundary(0), u1 = s.knotsU.GetBoundary(s.nu);
    const double v0 = s.knotsV.GetBoundary(0), v1 = s.knotsV.GetBoundary(s.nv);
    // Takes 13 x 13 samples with both ends of each range included, so points on the border of the
    // surface, such as the pole of the dome, are reached as well.
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j)
            f(s.PointAt(u0 + (u1 - u0) * i / 12.0, v0 + (v1 - v0) * j / 12.0));
}

} // namespace

TEST(STEPSurfaceHandlers, PlaneCylinderAndCone)
{
    // #10 and #11 differ only in their reference direction, so the planes #20 and #21 have to come
    // out equal.
    CHandlerProbe probe(std::string(kFrames) + "#20=PLANE('',#10);#21=PLANE('',#11);"
                                               "#22=CYLINDRICAL_SURFACE('',#10,5.);"
                                               "#23=CONICAL_SURFACE('',#10,0.,0.5);");
    const CGeoPlane* a = probe.Geo<CGeoPlane>(20);
    const CGeoPlane* b = probe.Geo<CGeoPlane>(21);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->point, CVertex(1, 2, 3));
    EXPECT_EQ(a->normal, CVertex(1, 0, 0));
    EXPECT_EQ(b->point, a->point); // the reference direction is not kept
    EXPECT_EQ(b->normal, a->normal);

    const CConical* cylinder = probe.Geo<CConical>(22);
    ASSERT_NE(cylinder, nullptr);
    // A cylinder is a CConical with semi-angle 0; cylinders and cones share the class and differ
    // only in that field.
    EXPECT_EQ(cylinder->radius, 5.0);
    EXPECT_EQ(cylinder->semiAngle, 0.0);
    EXPECT_EQ(cylinder->origin, CVertex(1, 2, 3));
    EXPECT_EQ(cylinder->axis, CVertex(1, 0, 0));
    EXPECT_EQ(cylinder->refDirection, CVertex(0, 1, 0));
    // Radius 0 is allowed here because the angle opens the cone. A cylinder of radius 0 or a cone
    // of angle 0 makes no surface, as ParametersThatMakeNoSurface shows.
    const CConical* cone = probe.Geo<CConical>(23);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->radius, 0.0); // the apex lies on the placement
    EXPECT_EQ(cone->semiAngle, 0.5);

    CHandlerProbe metres(std::string(kFrames) + "#22=CYLINDRICAL_SURFACE('',#10,5.);", kMetreContext, 99);
    ASSERT_NE(metres.Geo<CConical>(22), nullptr);
    EXPECT_EQ(metres.Geo<CConical>(22)->radius, 5000.0);
}

TEST(STEPSurfaceHandlers, SphereAndTorusArePlacedNurbsSurfaces)
{
    CHandlerProbe probe(std::string(kFrames) + "#20=SPHERICAL_SURFACE('ball',#10,4.);"
                                               "#21=TOROIDAL_SURFACE('ring',#10,10.,2.);"
                                               "#22=DEGENERATE_TOROIDAL_SURFACE('lemon',#10,1.,2.,.T.);");
    const CNurbsSurf* sphere = probe.Geo<CNurbsSurf>(20);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->GetName(), "ball");
    double maxAxial = 0.0;
    ForGrid(*sphere, [&](const CVertex& p) {
        EXPECT_NEAR(Distance(p, CVertex(1, 2, 3)), 4.0, 1e-9);
        // The limit of 3.99 below asks for one sample within about 4 degrees of the axis, since 4
        // cos(4 degrees) is 3.990.
        maxAxial = std::max(maxAxial, std::fabs(p.x - 1.0));
    });
    EXPECT_GT(maxAxial, 3.99); // the poles lie on the placement's axis (x)

    const CNurbsSurf* torus = probe.Geo<CNurbsSurf>(21);
    ASSERT_NE(torus, nullptr);
    EXPECT_EQ(torus->GetName(), "ring");
    ForGrid(*torus, [&](const CVertex& p) {
        // Axis x through (1,2,3): distance from the axis R +- r cos, along it r sin.
        const double axial = p.x - 1.0;
        const double radial = std::hypot(p.y - 2.0, p.z - 3.0);
        // The tube has radius 2, so the squares sum to 4: the outermost point has radial 12 and
        // axial 0 (4 + 0), the top of the tube radial 10 and axial 2 (0 + 4).
        EXPECT_NEAR((radial - 10.0) * (radial - 10.0) + axial * axial, 4.0, 1e-9);
    });
    // The minor radius 2 exceeds the major radius 1, so the tube crosses the axis; only the
    // existence of a surface is checked.
    ASSERT_NE(probe.Geo<CNurbsSurf>(22), nullptr);
}

TEST(STEPSurfaceHandlers, LinearExtrusionOfASplineCurve)
{
    CHandlerProbe probe(std::string(kFrames) + "#20=CIRCLE('',#12,3.);#21=VECTOR('',#4,7.);"
                                               "#22=SURFACE_OF_LINEAR_EXTRUSION('',#20,#21);"
                                               "#23=LINE('',#5,#21);#24=SURFACE_OF_LINEAR_EXTRUSION('',#23,#21);");
    const CExtrusionSurface* e = probe.Geo<CExtrusionSurface>(22);
    ASSERT_NE(e, nullptr);
    // The direction carries the length of the sweep and is not normalised: the unit z direction #4
    // times the magnitude 7.
    EXPECT_EQ(e->direction, CVertex(0, 0, 7));
    // The circle is itself held as a spline curve, which is why it can serve as a profile where
    // the line #23 can't.
    ASSERT_NE(dynamic_cast<const CCnurb*>(e->profile), nullptr);
    EXPECT_NE(e->profile, probe.Geo<CCnurb>(20)); // a clone
    EXPECT_FALSE(probe[24].IsPresent()); // a line is no spline curve
}

TEST(STEPSurfaceHandlers, ParametersThatMakeNoSurface)
{
    // The capture has to stand before the probe, because the probe reads its text while it is
    // constructed.
    CLogCapture log;
    CHandlerProbe probe(std::string(kFrames) + "#20=CYLINDRICAL_SURFACE($,#10,5.);"
                                               "#21=CYLINDRICAL_SURFACE('',#10,5);" // integer radius
                                               "#22=CYLINDRICAL_SURFACE('',#10,0.);"
                                               "#23=CONICAL_SURFACE('',#10,1.,0.);"
                                               "#24=CONICAL_SURFACE('',#10,-1.,0.3);"
                                               "#25=SPHERICAL_SURFACE('',#10,-4.);"
                                               "#26=TOROIDAL_SURFACE('',#10,10.,0.);"
                                               "#27=DEGENERATE_TOROIDAL_SURFACE('',#10,1.,2.);"
                                               "#28=PLANE('');"
                                               "#29=TOROIDAL_SURFACE('',#10,10.);"
                                               "#30=SPHERICAL_SURFACE('',#10,1.E11);" // beyond any part
                                               "#31=CONICAL_SURFACE('',#10,1.E300,0.3);");
    for (std::uint64_t n = 20; n <= 31; ++n)
        EXPECT_FALSE(probe[n].IsPresent()) << "#" << n;
    // All twelve instances are absent but only seven lines are logged, so some are dropped
    // silently. A handler that starts or stops logging changes this count.
    EXPECT_EQ(log.lines.size(), 7u);
}

TEST(STEPSurfaceHandlers, WrongKindsEndTheRead)
{
    // An absent name ends the read for a sphere, though it merely drops the cylinder #20 in the
    // test above. The other texts put a point where a placement belongs and a real where the
    // degenerate torus expects its flag; leaving that flag out only drops the surface.
    for (const char* text : {"#20=SPHERICAL_SURFACE($,#10,4.);", "#20=PLANE('',#1);",
                             "#20=CYLINDRICAL_SURFACE('',#1,5.);",
                             "#20=DEGENERATE_TOROIDAL_SURFACE('',#10,1.,2.,3.);"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(STEPErrorOf([&] { CHandlerProbe probe(std::string(kFrames) + text); }), "Unexpected value.");
    }
}

// The middle weight is cos 45 degrees, which makes the quadratic an exact arc. At parameter 0.5, x
// and z are both (2.5 + 3.5355) / 0.85355 = 7.071, which is 10 away from the origin.
TEST(STEPSurfaceHandlers, SurfaceOfRevolutionOfARationalArc)
{
    // A quarter circle of radius 10 in the xz plane about the z axis through
    // the origin: the upper half sphere.
    CHandlerProbe probe("#1=CARTESIAN_POINT('',(10.,0.,0.));#2=CARTESIAN_POINT('',(10.,0.,10.));"
                        "#3=CARTESIAN_POINT('',(0.,0.,10.));#4=CARTESIAN_POINT('',(0.,0.,0.));"
                        "#5=DIRECTION('',(0.,0.,1.));#6=AXIS1_PLACEMENT('',#4,#5);"
                        "#7=(BOUNDED_CURVE()B_SPLINE_CURVE(2,(#1,#2,#3),.UNSPECIFIED.,.F.,.F.)"
                        "B_SPLINE_CURVE_WITH_KNOTS((3,3),(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()"
                        "RATIONAL_B_SPLINE_CURVE((1.,0.70710678118654752,1.))REPRESENTATION_ITEM(''));"
                        "#8=SURFACE_OF_REVOLUTION('dome',#7,#6);"
                        "#9=VECTOR('',#5,1.);#10=LINE('',#1,#9);#11=SURFACE_OF_REVOLUTION('',#10,#6);");
    const CNurbsSurf* dome = probe.Geo<CNurbsSurf>(8);
    ASSERT_NE(dome, nullptr);
    EXPECT_EQ(dome->GetName(), "dome");
    // Starts below every height the dome may have, so the check after the grid passes only if a
    // sample really reaches the pole.
    double top = -1.0;
    ForGrid(*dome, [&](const CVertex& p) {
        // The pole's control point keeps a circle of 1e-6 about the axis.
        EXPECT_NEAR(Distance(p, CVertex(0, 0, 0)), 10.0, 1e-6);
        EXPECT_GE(p.z, -1e-9);
        top = std::max(top, p.z);
    });
    EXPECT_NEAR(top, 10.0, 1e-9);
    EXPECT_FALSE(probe[11].IsPresent()); // a line profile has no extent
}
