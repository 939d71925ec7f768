/*
 * Builds the coordinate symbol, made of three arrows, three letters and a box around the origin,
 * and keeps one instance of it for the process. One arrow is modelled along X and turned copies
 * serve as the other two. Each part gets its name, identifier and colour, then the surfaces are
 * flagged as closed bodies and the whole group is triangulated. CCoordSymbol builds the symbol on
 * the first Create and hands out the same group until Destroy.
 */
#include "render/CCoordSymbol.h"

#include "geometry/core/CDrawAttachment.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/DrawDefaults.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CTridesign.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace {

constexpr uint32_t kColorX = 0xFF0000;
constexpr uint32_t kColorY = 0x0000FF;
constexpr uint32_t kColorZ = 0x00FF00;
constexpr uint32_t kColorBox = 0x646464;

void Place(CGeo& geo, const std::string& name, GeoIdent ident, uint32_t color)
{
    geo.SetName(name);
    geo.SetIdent(ident);
    geo.SetColor(color);
}

CGeo* Rotated(const CGeo& arrow, const CVektor& axis)
{
    // Works on a clone, so the arrow passed in keeps its direction. The result is null when the
    // clone is.
    CGeo* copy = arrow.Clone();
    if (copy)
        copy->Rotate(axis, std::numbers::pi / 2);
    return copy;
}

CGroupArray* Letter(char ch, double size, const CVektor& offset)
{
    auto* letter = new CGroupArray(ch, 0.3 * size);
    letter->Translate(offset);
    return letter;
}

} // namespace

CBezSurf* CreateArrowSurface(double size, const std::string& name)
{
    // Half the outline of the arrow, with x along its axis and y as the radius, for a length of 1.
    // With size 10 the shaft is 7 long with radius 0.5, and the head is 3 long with radius 1 at
    // its base. Both ends stop just short of the axis, at radius 0.001.
    CVertexArray profile;
    for (const auto& [x, y] : {std::pair{0.0, 0.001}, {0.0, 0.05}, {0.7, 0.05}, {0.7, 0.1}, {1.0, 0.001}})
        profile.Add(CVertex(x, y, 0.0));
    std::unique_ptr<CCseg> curve(CCseg::FromPolyline(profile));
    if (!curve)
        return nullptr;
    curve->Scale(CVertex(size, size, size));
    RevolutionAxis axis;
    axis.origin = CVertex(0, 0, 0);
    axis.direction = CVektor(1, 0, 0);
    axis.startAngle = 0.0;
    // A full turn closes the surface around the X axis.
    axis.endAngle = 2 * std::numbers::pi;
    return new CBezSurf(*curve, axis, name);
}

CGroupArray* CreateBoxGroup(const SBoxRecord& box)
{
    // These are half the edge lengths, as the box reaches from -a to a: a sizeX of 2 gives a box 4
    // wide, centred on the origin.
    const double a = box.sizeX, b = box.sizeY, c = box.sizeZ;
    const auto& id = box.idents; // Top, Bottom, Left, Right, Front, Back
    struct Face {
        const char* name;
        CVertex corner;
        CVektor u, v; // u x v points outwards
        GeoIdent ident;
    };
    // The identifiers follow the order of the record, not of this table, hence the mixed indices.
    // When changing a face, keep the order of u and v: swapping them turns the normal inwards. For
    // Front, (2a, 0, 0) x (0, 2b, 0) points along +Z.
    const Face faces[] = {
        {"Front", {-a, -b, c}, {2 * a, 0, 0}, {0, 2 * b, 0}, id[4]},
        {"Back", {a, -b, -c}, {-2 * a, 0, 0}, {0, 2 * b, 0}, id[5]},
        {"Left", {-a, -b, -c}, {0, 0, 2 * c}, {0, 2 * b, 0}, id[2]},
        {"Right", {a, -b, -c}, {0, 2 * b, 0}, {0, 0, 2 * c}, id[3]},
        {"Top", {-a, b, -c}, {0, 0, 2 * c}, {2 * a, 0, 0}, id[0]},
        {"Bottom ", {-a, -b, -c}, {2 * a, 0, 0}, {0, 0, 2 * c}, id[1]},
    };
    auto* group = new CGroupArray(box.name);
    for (const Face& f : faces) {
        auto* face = new CBezSurf(f.corner, f.u, f.v, f.name);
        face->SetIdent(f.ident);
        group->Add(face);
    }
    return group;
}

CGroupArray* CreateBuiltinSymbols(double s)
{
    std::unique_ptr<CBezSurf> arrow(CreateArrowSurface(s, "Arrow"));
    if (!arrow)
        return nullptr;
    auto symbol = std::make_unique<CGroupArray>("Coordinate System");
    // A quarter turn about +Z takes the X arrow to +Y, and one about -Y takes it to +Z. Both
    // copies must be made before the release below, which empties the pointer they are cloned
    // from.
    CGeo* y = Rotated(*arrow, CVektor(0, 0, 1));
    CGeo* z = Rotated(*arrow, CVektor(0, -1, 0));
    CGeo* x = arrow.release();
    // The letters stand just beyond the tips: with s = 10 the arrows end at 10, and the X letter
    // is moved to (11, -1.5, 0).
    const struct {
        CGeo* geo;
        const char* name;
        GeoIdent ident;
        uint32_t color;
    } members[] = {
        {x, "X", SYMBOL_ARROW_X, kColorX},
        {y, "Y", SYMBOL_ARROW_Y, kColorY},
        {z, "Z", SYMBOL_ARROW_Z, kColorZ},
        {Letter('X', s, CVektor(1.1 * s, -0.15 * s, 0)), "X", SYMBOL_LETTER_X, kColorX},
        {Letter('Y', s, CVektor(-0.15 * s, 1.1 * s, 0)), "Y", SYMBOL_LETTER_Y, kColorY},
        {Letter('Z', s, CVektor(-0.15 * s, -0.15 * s, 1.25 * s)), "Z", SYMBOL_LETTER_Z, kColorZ},
    };
    for (const auto& m : members) {
        // A failed clone is null here and must not reach Place, which dereferences it.
        if (m.geo)
            Place(*m.geo, m.name, m.ident, m.color);
        symbol->Add(m.geo);
    }
    // Half edges of 0.2 s give a cube of edge 0.4 s that hides the arrows' starts at the origin.
    // With s = 10 it spans -2 to 2.
    SBoxRecord box{0.2 * s, 0.2 * s, 0.2 * s, "Box",
                 {SYMBOL_BOX_TOP, SYMBOL_BOX_BOTTOM, SYMBOL_BOX_LEFT, SYMBOL_BOX_RIGHT, SYMBOL_BOX_FRONT, SYMBOL_BOX_BACK}};
    CGroupArray* boxGroup = CreateBoxGroup(box);
    boxGroup->SetColor(kColorBox);
    symbol->Add(boxGroup);
    // Arrows, letters and box are solids: the slivers of their insides that
    // show between adjoining faces are no surface seen from behind.
    std::vector<CGeo*> faces;
    symbol->CollectInto([](const CGeo* e) { return e && e->IsSurface(); }, faces);
    for (CGeo* face : faces)
        GetOrCreateDrawAttachment(*face)->m_nFlags |= DRAW_FLAG_CLOSED_BODY;

    // The first two values grow with the symbol but have lower limits: s = 10 gives 0.01 and 5.5,
    // while s = 0.001 gives the limits 0.001 and 0.01.
    const CTridesign design(std::max(0.001 * s, 0.001), std::max(0.55 * s, 0.01), 0.6108652381980153, 1,
                            TridesignFullMask);
    symbol->GenTrirepMT(design);
    return symbol.release();
}

std::unique_ptr<CGroupArray>& CCoordSymbol::Instance()
{
    // Returned by reference so that Create can fill the pointer and Destroy can empty it.
    static std::unique_ptr<CGroupArray> symbol;
    return symbol;
}

CGroupArray* CCoordSymbol::Create(double size)
{
    // The size counts only when the symbol is built; a later call with another size returns the
    // existing one until Destroy is called. After a failed build the pointer is still null, so the
    // next call tries again.
    if (!Instance())
        Instance().reset(CreateBuiltinSymbols(size));
    return Instance().get();
}

CGroupArray* CCoordSymbol::Get()
{
    // Null before the first successful Create and after Destroy.
    return Instance().get();
}

void CCoordSymbol::Destroy()
{
    // Deletes the group, so pointers obtained from Create or Get must not be used afterwards.
    // Calling it with no symbol does nothing.
    Instance().reset();
}
