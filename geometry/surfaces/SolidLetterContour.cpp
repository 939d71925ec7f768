// The solid letters of the groups (the X, Y, Z labels of the axis symbol):
// each glyph contour becomes a wall swept up from it and a flat bottom and
// top face trimmed by it. The group code knows the glyphs but no surfaces,
// so this builder is installed into its curve services.

#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/JoinCurves.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"

#include <memory>

namespace {

constexpr double kHalfThickness = 0.2;

void Lift(CGeo& entity, double dz)
{
    CTransform t;
    t.Translate(CVektor(0.0, 0.0, dz));
    entity.Transform(t);
}

// Wall, bottom and top face of one closed contour, appended in that order;
// the bottom is turned over so that both flat faces face outwards.
void BuildSolidLetterContour(CGroupArray& letter, const CVertexArray& contour, const std::string& name)
{
    const int m = contour.GetSize();
    if (m < 2)
        return;
    CMatrix2D<CVertex> grid(std::uint32_t(m), 1);
    for (int i = 0; i < m; ++i)
        grid.elements[std::size_t(i)] = contour[i];
    std::unique_ptr<CCseg> curve(CCseg::FromControlGrid(grid, m - 1, 1));
    if (!curve)
        return;
    Lift(*curve, -kHalfThickness);

    auto wall = std::make_unique<CBezSurf>(*curve, CVektor(0.0, 0.0, 2.0 * kHalfThickness), name);
    auto bottom = std::make_unique<CPlaneSurf>(CVertex(0.0, 0.0, -kHalfThickness), CVektor(1.0, 0.0, 0.0),
                                               CVektor(0.0, 1.0, 0.0), name);
    bottom->AddBoundaryCurve(curve.get(), true);
    bottom->BuildTrimFromBoundary();
    curve.reset();
    std::unique_ptr<CGeo> top(bottom->Clone());
    if (top)
        Lift(*top, 2.0 * kHalfThickness);
    bottom->ReverseV();

    letter.Add(wall.release());
    letter.Add(bottom.release());
    if (top)
        letter.Add(top.release());
}

// The geometry layer is linked whole, so this runs before main.
struct SolidLetterRegistrar {
    SolidLetterRegistrar()
    {
        SCurveServices s = GetCurveServices();
        s.solidContour = &BuildSolidLetterContour;
        SetCurveServices(s);
    }
};
const SolidLetterRegistrar g_solidLetters;

} // namespace
