/*
 * Turns a style and a few points into the drawn geometry of one item. The constructor called
 * decides the path: two points go through BuildLineGeometry, a circle through BuildArcGeometry,
 * and a text only stores its anchor and strings. Unit shapes are turned, scaled and moved into
 * place, then added to the group the item owns. Nothing here rebuilds an item after construction,
 * so a changed style needs a new item, while Transform moves the finished geometry along with the
 * points.
 */
#include "drawing/dimension/CBemGde.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CTransform.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCseg.h"

#include <cmath>
#include <numbers>
#include <span>

KS_IMPLEMENT_DYNCREATE(CBemGde, CBem)

namespace {

// Unit shapes, x along the direction the shape is turned to.
// Arrow: length 1, half opening angle 7.5 degrees (tan 7.5 = 0.1316525).
constexpr CVertex kArrow[] = {{0.0, 0.0, 0.0}, {-1.0, 0.1316525, 0.0}, {-1.0, -0.1316525, 0.0}};
// Each arm has length 1, so a cross scaled by markSize spans twice markSize, while a dot is
// markSize across.
constexpr CVertex kCross[] = {{0.0, 1.0, 0.0}, {0.0, -1.0, 0.0}, {-1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}};
// A small diamond around the origin and a stem of length 1 along +y.
constexpr CVertex kFlagMark[] = {{0.0, 0.0, 0.0},  {0.0, 0.2, 0.0}, {-0.2, 0.0, 0.0}, {0.0, -0.2, 0.0},
                                 {0.2, 0.0, 0.0}, {0.0, 0.2, 0.0}, {0.0, 1.0, 0.0}};

// P + s R(angle) q; no rotation for an angle of exactly 0, no scaling for s 1.
CVertex PlaceShapePoint(const CVertex& q, const CVertex& at, double angle, double size)
{
    CVertex p = q;
    if (angle != 0.0) {
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        p = CVertex(c * q.x - s * q.y, s * q.x + c * q.y, q.z);
    }
    if (size != 1.0)
        p *= size;
    return at + p;
}

// Keeps the order of the shape's points, because callers pick corners by index or join the points
// in sequence.
std::vector<CVertex> PlaceShape(std::span<const CVertex> shape, const CVertex& at, double angle, double size)
{
    std::vector<CVertex> points;
    points.reserve(shape.size());
    for (const CVertex& q : shape)
        points.push_back(PlaceShapePoint(q, at, angle, size));
    return points;
}

CCircle* NewDot(const CVertex& at, double markSize)
{
    return new CCircle(at, markSize / 2.0);
}

} // namespace

CBemGde::CBemGde()
{
    kind = BEM_KIND_GDE;
}

// The group is made before BuildLineGeometry runs, because that method and AddTerminator add to it
// without a null test.
CBemGde::CBemGde(const SBemStyle& s, const CVertex& a, const CVertex& b) : p1(a), p2(b)
{
    style = s;
    kind = BEM_KIND_GDE;
    geometry = std::make_unique<CGroupArray>("BemGde");
    BuildLineGeometry();
    geometry->SetColor(style.color);
}

CBemGde::CBemGde(const SBemStyle& s, const CVertex& anchor, const std::array<std::string, 4>& t) : p1(anchor)
{
    style = s;
    style.itemType = BEM_ITEM_TEXT;
    kind = BEM_KIND_GDE;
    texts = t;
}

// p1 and p2 are not passed in; BuildArcGeometry takes them from the ends of the arc.
CBemGde::CBemGde(const SBemStyle& s, const CCircle& circle) : arc(circle)
{
    style = s;
    style.itemType = BEM_ITEM_ARC;
    kind = BEM_KIND_GDE;
    geometry = std::make_unique<CGroupArray>();
    BuildArcGeometry();
    geometry->SetColor(style.color);
}

// The copy always owns a group, which is empty when the source has none. Tell a text item by its
// itemType, then, not by a null geometry.
CBemGde::CBemGde(const CBemGde& other)
    : CBem(other), p1(other.p1), p2(other.p2), arc(other.arc), geometry(std::make_unique<CGroupArray>())
{
    if (other.geometry)
        geometry->AddFlatCopies(other.geometry.get());
}

CBemGde::~CBemGde() = default;

double CBemGde::DirectionAngle(const CVertex& d)
{
    const double angle = CVertex::AngleTo(d, kAxisX);
    // The measured angle does not tell the two sides of the x axis apart, so directions below it
    // are mirrored: (0, -1) measures pi/2 and becomes 3 pi/2.
    return d.y < 0.0 ? 2.0 * std::numbers::pi - angle : angle;
}

void CBemGde::AddTerminator(std::uint8_t code, const CVertex& at, double angle)
{
    if (code == BEM_TERM_ARROW) {
        // The tip lies on the point and the body trails behind it. At (10, 0) with angle 0 and
        // length 3 the corners are (10, 0), (7, 0.395) and (7, -0.395).
        const std::vector<CVertex> a = PlaceShape(kArrow, at, angle, style.arrowLength);
        geometry->Add(new CEdge(a[0], a[1]));
        geometry->Add(new CEdge(a[1], a[2]));
        geometry->Add(new CEdge(a[2], a[0]));
    } else if (code == BEM_TERM_DOT) {
        geometry->Add(NewDot(at, style.markSize));
    }
}

void CBemGde::BuildLineGeometry()
{
    switch (style.itemType) {
    case BEM_ITEM_TERMINATED_LINE:
        // Each end points away from the other, so the tips touch the ends of the line and the
        // arrow bodies lie over it.
        AddTerminator(style.startTerminator, p1, DirectionAngle(p1 - p2));
        AddTerminator(style.endTerminator, p2, DirectionAngle(p2 - p1));
        geometry->Add(new CEdge(p1, p2));
        break;
    case BEM_ITEM_CROSS: {
        const std::vector<CVertex> c = PlaceShape(kCross, p1, 0.0, style.markSize);
        geometry->Add(new CEdge(c[0], c[1]));
        geometry->Add(new CEdge(c[2], c[3]));
        break;
    }
    case BEM_ITEM_FLAG_MARK: {
        CVertexArray points;
        // p2 gives only the direction, and the size comes from markSize. The shape's stem runs
        // along +y, so it stands a quarter turn counterclockwise from p1 to p2.
        for (const CVertex& p : PlaceShape(kFlagMark, p1, DirectionAngle(p2 - p1), style.markSize))
            points.Add(p);
        if (CCseg* mark = CCseg::FromPolyline(points))
            geometry->Add(mark);
        break;
    }
    case BEM_ITEM_LINE:
        geometry->Add(new CEdge(p1, p2));
        break;
    case BEM_ITEM_DOT:
        geometry->Add(NewDot(p1, style.markSize));
        break;
    default:
        break;
    }
}

void CBemGde::BuildArcGeometry()
{
    if (!style.HasFlag(BEM_NO_ARC))
        geometry->Add(new CCircle(arc));
    // The ends are stored even when the arc itself is not drawn, as the terminators sit on them.
    p1 = arc.start;
    p2 = arc.end;
    const CVertex& centre = arc.center;
    // Half the angle the arrow covers on the arc. An arc of radius 0 (a
    // dimension arc through its own centre) has no such angle: its arrows
    // stay on the tangent instead of turning to NaN.
    const double r = std::fabs(arc.radius);
    // An arrow of length 3 on a radius of 30 gives 0.05 radians.
    const double delta = r > 0.0 ? style.arrowLength * 0.5 / r : 0.0;
    const double halfTurn = std::numbers::pi / 2.0;
    // The sums may leave the range of one turn; this does no harm, because the angle is used only
    // through its sine and cosine.
    AddTerminator(style.startTerminator, p1, DirectionAngle(p1 - centre) + halfTurn + delta);
    AddTerminator(style.endTerminator, p2, DirectionAngle(p2 - centre) - halfTurn - delta);
}

void CBemGde::Transform(const CTransform& t)
{
    TransformPoint(p1, t);
    TransformPoint(p2, t);
    // The arc is what an arc item is written as, so it moves with the points.
    if (style.itemType == BEM_ITEM_ARC)
        arc.Transform(t);
    if (geometry)
        geometry->Transform(t);
}

void CBemGde::Scale(double factor, bool scaleValue)
{
    p1 *= factor;
    p2 *= factor;
    // The qualified name calls CGeo's own Scale directly, without virtual dispatch.
    if (geometry)
        geometry->CGeo::Scale(CVertex(factor, factor, factor));
    if (scaleValue)
        value *= factor;
}
