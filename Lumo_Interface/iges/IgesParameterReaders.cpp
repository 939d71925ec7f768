/*
 * Turns the parameter data of one IGES entity into an item object. ReadIgesEntity moves the file
 * to the entity's parameter record, compares the type number found there with the directory and
 * calls the reader for that type. The readers take the fields strictly in record order through a
 * thin wrapper, and they share the file's single read position. Self-contained geometry such as
 * arcs, splines and points is built at once, while entities that refer to others keep directory
 * indices. The first field that is absent or out of range makes a reader return null, and the
 * partly filled item is dropped.
 */
#include "Lumo_Interface/iges/IgesParameterReaders.h"

#include "Lumo_Interface/front/CADFileMessages.h"
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesCurveItems.h"
#include "Lumo_Interface/iges/IgesStructureItems.h"
#include "Lumo_Interface/iges/IgesSurfaceItems.h"
#include "Lumo_Interface/iges/IgesTopologyItems.h"

#include "geometry/core/BoundingBox.h"
#include "geometry/core/CConic.h"
#include "geometry/core/CEdge.h"
#include "geometry/core/CGeoPlane.h"
#include "geometry/core/CGeoVertex.h"
#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPatch.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

// Spline orders above this are refused (message 13).
constexpr int kMaxSplineOrder = 16;

// ---- small reading helpers -------------------------------------------------------------------

class CFieldReader {
public:
    // Keeps a reference, so the file has to outlive the reader. Each call moves the file's
    // position, which is why the order of calls in a condition is the order of the fields in the
    // record.
    explicit CFieldReader(CIGSFile& file) : m_file(file) {}

    bool Int(int& v) { return m_file.ReadInt(v); }
    // The value is stored even when it is below the limit and the call returns false, so callers
    // use it only after success.
    bool IntAtLeast(int& v, int least) { return m_file.ReadInt(v) && v >= least; }
    bool Real(double& v) { return m_file.ReadReal(v); }
    bool NonZeroReal(double& v) { return m_file.ReadReal(v) && v != 0.0; }
    bool Text(std::string& t) { return m_file.ReadHollerith(t); }
    bool Pointer(int& index) { return m_file.ReadPointer(index); }
    // Accepts an absent reference and then leaves -1, while Pointer is for references the entity
    // cannot do without.
    bool PointerOrNone(int& index) { return m_file.ReadPointerOrNone(index); }
    bool Pointers(int n, std::vector<int>& out) { return m_file.ReadPointerList(n, out); }
    bool CanRead(long long n) const { return m_file.CanRead(n); }

    template <std::size_t N>
    bool Reals(std::array<double, N>& values)
    {
        for (double& v : values)
            if (!Real(v))
                return false;
        return true;
    }
    // n reals of a counted list; never past the entity's end.
    bool Reals(long long n, std::vector<double>& values)
    {
        // Checked before the reserve below, so a count far larger than the remaining data fails
        // here and does not lead to a huge allocation.
        if (!CanRead(n))
            return false;
        values.clear();
        values.reserve(static_cast<std::size_t>(n));
        for (long long i = 0; i < n; ++i) {
            double v = 0.0;
            // The delimiter is tested before each value: a list that ends early is an error, and
            // reading on would take numbers of the next entity.
            if (m_file.AtRecordDelimiter() || !Real(v))
                return false;
            values.push_back(v);
        }
        return true;
    }
    bool Points(long long n, std::vector<CVertex>& points)
    {
        std::vector<double> xyz;
        // The limit keeps 3 * n from overflowing: 2 to the power 40 times 3 is still far below the
        // range of long long. Reals then checks the count against the data.
        if (n > (1LL << 40) || !Reals(3 * n, xyz))
            return false;
        points.resize(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = CVertex(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        return true;
    }
    // Whether the next item of a counted list may still be read.
    bool More() const { return !m_file.AtRecordDelimiter(); }

    CIGSFile& File() { return m_file; }

private:
    CIGSFile& m_file;
};

// A knot vector of the order from the knots as written.
CKnots KnotsFromList(const std::vector<double>& list, int order)
{
    // Equal neighbours are gathered into one value with a multiplicity: 0,0,0,0,1,2,2,2,2 becomes
    // 0, 1, 2 with 4, 1, 4. The comparison is exact and looks at the previous value only, so the
    // list has to be in ascending order for equal knots to meet.
    std::vector<double> distinct;
    std::vector<int> multiplicities;
    for (double k : list) {
        if (!distinct.empty() && k == distinct.back()) {
            ++multiplicities.back();
        } else {
            distinct.push_back(k);
            multiplicities.push_back(1);
        }
    }
    CKnots knots(distinct, multiplicities, order);
    knots.Tidy();
    knots.DetectUniform();
    return knots;
}

// ---- curves and points ------------------------------------------------------------------------

// Arcs and conics lie in a plane z = ZT; off z = 0 or under a matrix they
// continue as NURBS curves.
template <class Curve>
void SetPlanarCurveGeometry(CIgesItem& item, const Curve& curve, double zt, const SIgesDirEntry& entry,
                            CCnurb* (*toNurbs)(const Curve&))
{
    // The exact curve type is kept only in the plane z = 0 and without a matrix, since a circle or
    // conic object here is planar. A NURBS curve can be moved and turned freely.
    if (zt == 0.0 && entry.transform == -1) {
        item.geometry = std::make_unique<Curve>(curve);
    } else if (CCnurb* nurbs = toNurbs(curve)) {
        // The conversion starts from the curve in z = 0, so the height is added afterwards. The
        // item takes ownership of the converted curve.
        nurbs->Translate(CVektor(0.0, 0.0, zt));
        item.geometry.reset(nurbs);
    }
    item.built = true;
}

std::unique_ptr<CIgesItem> ReadT100(CFieldReader& in, const SIgesDirEntry& entry)
{
    // Order in the record: height of the plane, centre, start point, end point.
    std::array<double, 7> v{};
    if (!in.Reals(v))
        return nullptr;
    const auto [zt, x1, y1, x2, y2, x3, y3] = v;
    // The radius comes from the start point alone: centre (1,1) and start (4,5) give hypot(3,4) =
    // 5. It is never negative, which matches the counter-clockwise sense of IGES arcs;
    // WriteCircularArc takes a negative radius as clockwise.
    const double r = std::hypot(x2 - x1, y2 - y1);
    CCircle circle(CVertex(x1, y1, 0.0), CVertex(x2, y2, 0.0), CVertex(x3, y3, 0.0), r);
    circle.SnapCoordinates();
    circle.SnapCoordinates();
    auto item = std::make_unique<CIgesT100>();
    SetPlanarCurveGeometry<CCircle>(*item, circle, zt, entry, &CCnurb::FromCircle);
    return item;
}

std::unique_ptr<CIgesItem> ReadT104(CFieldReader& in, const SIgesDirEntry& entry)
{
    std::array<double, 11> v{};
    if (!in.Reals(v))
        return nullptr;
    // The first six values are the coefficients of the conic's equation, the seventh is the height
    // of its plane, and the last four are the start and end points within that plane.
    const std::array<double, 6> abcdef{v[0], v[1], v[2], v[3], v[4], v[5]};
    const double zt = v[6];
    CConic conic(abcdef, CVertex(v[7], v[8], 0.0), CVertex(v[9], v[10], 0.0));
    auto item = std::make_unique<CIgesT104>();
    SetPlanarCurveGeometry<CConic>(*item, conic, zt, entry, &CCnurb::FromConic);
    return item;
}

std::unique_ptr<CIgesItem> ReadT102(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT102>();
    // A composite needs at least one member. Only the indices are stored, in the order of the
    // record, which is the order of the pieces along the curve; no geometry is made here.
    if (!in.IntAtLeast(item->N, 1) || !in.Pointers(item->N, item->DE))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT106(CFieldReader& in, CIGSFile& file)
{
    auto item = std::make_unique<CIgesT106>();
    int n = 0;
    if (!in.Int(item->IP) || item->IP > 3 || !in.IntAtLeast(n, 1))
        return nullptr;
    double zt = 0.0;
    // The common height is in the record only for IP 1. Reading it in the other cases would
    // swallow the first x.
    if (item->IP == 1 && !in.Real(zt))
        return nullptr;
    // Values per point: pairs for IP 1, triples for IP 2, and for IP 3 a point with a vector. Four
    // tuples of IP 3 are 24 values; the product is formed as long long so that a large count
    // cannot overflow.
    const int perTuple = item->IP == 2 ? 3 : (item->IP == 3 ? 6 : 2);
    std::vector<double> values;
    if (!in.Reals(static_cast<long long>(n) * perTuple, values)) {
        file.Log(CADMsg_IgesSyntax);
        return nullptr;
    }
    item->points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Start of tuple i: with three values per tuple, point 2 begins at index 6. For IP 3 the
        // three vector components behind the point are passed over.
        const double* t = &values[static_cast<std::size_t>(i) * static_cast<std::size_t>(perTuple)];
        const double z = perTuple >= 3 ? t[2] : (item->IP == 1 ? zt : 0.0);
        item->points.emplace_back(t[0], t[1], z);
    }
    return item;
}

std::unique_ptr<CIgesItem> ReadT108(CFieldReader& in, const SIgesDirEntry& entry)
{
    std::array<double, 4> abcd{};
    auto item = std::make_unique<CIgesT108>();
    std::array<double, 4> symbol{};
    // The plane's equation, an optional bounding curve, and the position and size of a display
    // symbol. The symbol is not kept, but its four values must be readable.
    if (!in.Reals(abcd) || !in.PointerOrNone(item->PTR) || !in.Reals(symbol))
        return nullptr;
    const auto [a, b, c, d] = abcd;
    double length = std::sqrt(a * a + b * b + c * c);
    // A zero normal would cause a division by zero; with length 1 the components stay as they are.
    if (length < 1e-20)
        length = 1.0;
    const CVektor normal(a / length, b / length, c / length);
    // The base point is the foot of the perpendicular from the origin on the plane ax + by + cz =
    // d. For 0,0,2,10 the length is 2, the normal (0,0,1) and the point (0,0,5), which satisfies
    // 2z = 10.
    item->geometry = std::make_unique<CGeoPlane>(CVertex(normal.x * d / length, normal.y * d / length, normal.z * d / length),
                                                 normal);
    // A bounded plane (form 1) is final only once its boundary bounds it.
    item->built = entry.form != 1;
    return item;
}

std::unique_ptr<CIgesItem> ReadT110(CFieldReader& in)
{
    // Start point, then end point, as the export writes them in WriteCurve.
    std::array<double, 6> v{};
    if (!in.Reals(v))
        return nullptr;
    auto item = std::make_unique<CIgesT110>();
    item->geometry = std::make_unique<CEdge>(CVertex(v[0], v[1], v[2]), CVertex(v[3], v[4], v[5]));
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT112(CFieldReader& in)
{
    int ctype = 0, h = 0, ndim = 0, n = 0;
    // Spline kind, continuity, dimension and number of segments. Continuity and dimension are not
    // used further on, since the coefficients hold three axes in any case.
    if (!in.Int(ctype) || !in.Int(h) || !in.IntAtLeast(ndim, 1) || !in.IntAtLeast(n, 1))
        return nullptr;
    if (ctype < 1 || n > CSpline::kMaxSegments)
        return nullptr;   // no curve has such a degree or that many segments
    // Kinds 1 to 3 are linear, quadratic and cubic. The higher kinds are named splines that are
    // cubic as well, so 3 is the upper limit.
    const int degree = std::min(ctype, 3);
    std::vector<double> breakpoints;
    std::vector<double> coefficients;
    // Twelve coefficients per segment whatever the degree. The long long factor keeps the product
    // from overflowing, and the terminal values behind the coefficients are not needed.
    if (!in.Reals(static_cast<long long>(n) + 1, breakpoints) || !in.Reals(12LL * n, coefficients))
        return nullptr;

    std::vector<CVertex> powerForm;
    powerForm.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(degree + 1));
    for (int i = 0; i < n; ++i) {
        const double* seg = &coefficients[12 * static_cast<std::size_t>(i)];
        // Regroups the numbers from four per axis to one point per power: coefficient k has its x
        // at k, its y at 4 + k and its z at 8 + k. Powers above the degree are dropped, so two
        // quadratic segments give six points.
        for (int k = 0; k <= degree; ++k)
            powerForm.emplace_back(seg[k], seg[4 + k], seg[8 + k]);
    }
    CKnots knots(breakpoints, std::vector<int>(breakpoints.size(), 1), 0);
    knots.Tidy();
    knots.DetectUniform();
    std::unique_ptr<CCpoly> poly(CCpoly::FromUniformDegree(n, powerForm, degree, knots));
    if (!poly)
        return nullptr;
    // The file's coefficients run over each span's length, while the curve evaluates over 0 to 1.
    // This is the reverse of the rescaling in WriteSpline and has to come before the conversion to
    // Bezier segments.
    poly->ScaleToLocalParameter();
    auto item = std::make_unique<CIgesT112>();
    item->geometry.reset(CCseg::FromCpoly(*poly));
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT114(CFieldReader& in)
{
    int ctype = 0, ptype = 0, m = 0, n = 0;
    if (!in.Int(ctype) || !in.Int(ptype) || !in.IntAtLeast(m, 1) || !in.IntAtLeast(n, 1))
        return nullptr;
    // The product is formed in long long, because two valid int counts can overflow an int. The
    // check precedes the allocation of the patch grid.
    if (ctype < 1 || static_cast<long long>(m) * n > CBezSurf::kMaxPatches)
        return nullptr;
    // Coefficients per direction: 2 for linear, 3 for quadratic, and 4 for cubic and the higher
    // kinds.
    const int order = std::min(ctype + 1, 4);
    std::vector<double> tu, tv;
    if (!in.Reals(static_cast<long long>(m) + 1, tu) || !in.Reals(static_cast<long long>(n) + 1, tv))
        return nullptr;

    CMatrix2D<CPatch> patches(static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(n));
    std::vector<double> values;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j) {
            // A patch has 48 values whatever its degree: sixteen for x, sixteen for y, sixteen for
            // z.
            if (!in.Reals(48, values))
                return nullptr;
            CPatch patch;
            patch.net = CMatrix2D<CVertex>(static_cast<std::uint32_t>(order), static_cast<std::uint32_t>(order));
            for (int k = 0; k < 16; ++k) {
                // The u power runs fastest, as in WriteBaseSurface: k = 6 is u squared times v.
                // Places above the surface's order are read but not stored.
                const int uPower = k % 4;
                const int vPower = k / 4;
                if (uPower < order && vPower < order)
                    patch.net(static_cast<std::uint32_t>(uPower), static_cast<std::uint32_t>(vPower)) =
                        CVertex(values[static_cast<std::size_t>(k)], values[16 + static_cast<std::size_t>(k)],
                                values[32 + static_cast<std::size_t>(k)]);
            }
            // The patch is brought from its span lengths to the unit square. With u breakpoints 0,
            // 2, 5 the second segment has the length 3.
            ReparametrizePolynomialPatch(patch, tu[static_cast<std::size_t>(i) + 1] - tu[static_cast<std::size_t>(i)],
                                         tv[static_cast<std::size_t>(j) + 1] - tv[static_cast<std::size_t>(j)]);
            patches(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)) = std::move(patch);
        }
        // Has to be read between segments, or the next patch would begin 48 values too early.
        // After the last segment nothing more is needed, so its trailing patch may be absent.
        if (i + 1 < m && !in.Reals(48, values))   // the trailing patch of the u segment
            return nullptr;
    }
    CKnots knotsU(tu, std::vector<int>(tu.size(), 1), 0);
    CKnots knotsV(tv, std::vector<int>(tv.size(), 1), 0);
    for (CKnots* k : {&knotsU, &knotsV}) {
        k->Tidy();
        k->DetectUniform();
    }
    auto surface = std::make_unique<CBezSurf>(patches, knotsU, knotsV, "T114");
    surface->MatchPatchBoundaries();
    surface->ResetTrim();
    surface->UpdateClosedU();
    surface->UpdateClosedV();
    surface->Reduce();
    auto item = std::make_unique<CIgesT114>();
    item->geometry = std::move(surface);
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT116(CFieldReader& in)
{
    std::array<double, 3> p{};
    auto item = std::make_unique<CIgesT116>();
    // The pointer names an optional display symbol; the point itself is complete without it.
    if (!in.Reals(p) || !in.PointerOrNone(item->PTR))
        return nullptr;
    item->geometry = std::make_unique<CGeoVertex>(p[0], p[1], p[2]);
    item->built = true;
    return item;
}

// Drops knots whose run is longer than the curve can use (order at an inner
// value, more than order at the ends) with the control point and weight
// that belong to them.
void RemoveExcessMultiplicity(std::vector<double>& knots, std::vector<double>& weights, std::vector<CVertex>& points,
                              int order)
{
    // Example with order 4 and knots 0,0,0,0,1,1,1,1,2,2,2,2 for 8 points: at index 7 the inner
    // value 1 reaches a run of 4, so that knot and point 3 go, leaving 11 knots and 7 points.
    std::size_t i = 1;
    int run = 1;
    while (i < knots.size()) {
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        // Ends are recognised by value and not by position, so each knot equal to the first or
        // last one is allowed a run of the full order.
        const bool inner = knots[i] != knots.front() && knots[i] != knots.back();
        if ((run >= order && inner) || run > order) {
            // The point that goes with knot i has the index i - order. Knots, weights and points
            // lose one element each, which keeps the rule that the knot count is the point count
            // plus the order.
            const std::ptrdiff_t pointIndex = static_cast<std::ptrdiff_t>(i) - order;
            // Stops the clean-up when no point matches the knot, since removing the knot alone
            // would break that rule.
            if (pointIndex < 0 || pointIndex >= static_cast<std::ptrdiff_t>(points.size()))
                break;
            knots.erase(knots.begin() + static_cast<std::ptrdiff_t>(i));
            points.erase(points.begin() + pointIndex);
            weights.erase(weights.begin() + pointIndex);
            run -= 1;   // look at the same position again
            continue;
        }
        ++i;
    }
}

std::unique_ptr<CIgesItem> ReadT126(CFieldReader& in, CIGSFile& file, const SIgesDirEntry& entry)
{
    int k = 0, m = 0;
    std::array<int, 4> props{};
    if (!in.IntAtLeast(k, 1) || !in.IntAtLeast(m, 1))
        return nullptr;
    // The planar, closed, polynomial and periodic flags are read to get past them. None is used:
    // the curve is built from its knots, weights and points.
    for (int& p : props)
        if (!in.Int(p))
            return nullptr;
    const int order = m + 1;
    // Order is degree plus one, so degree 15 is the highest accepted. This refusal is reported
    // with the entity's name and the file line, because the record may be valid and only too high
    // in degree.
    if (order > kMaxSplineOrder || order < 1) {
        CurrentCADFileMessages().Add(entry.GetEntityName(), CADMsg_MaxDegreeExceeded, file.GetLineNumber());
        return nullptr;
    }
    const long long pointCount = static_cast<long long>(k) + 1;
    // An upper bound before the lists are read, with the point count held in long long so that
    // adding one to a large index cannot overflow.
    if (pointCount > CSpline::kMaxSegments * static_cast<long long>(kMaxSplineOrder))
        return nullptr;
    std::vector<double> knots, weights;
    std::vector<CVertex> points;
    // The knot count is not in the record: highest index 6 and degree 3 mean 7 points, order 4 and
    // therefore 11 knots.
    if (!in.Reals(pointCount + order, knots))
        return nullptr;
    for (std::size_t i = 1; i < knots.size(); ++i)
        knots[i] = std::max(knots[i], knots[i - 1]);
    // Weights and points have the same count, which the removal of excess knots relies on when it
    // erases the same index in both.
    if (!in.Reals(pointCount, weights) || !in.Points(pointCount, points))
        return nullptr;
    double v0 = 0.0, v1 = 0.0;
    if (!in.Real(v0) || !in.Real(v1))
        return nullptr;
    // A range that reaches beyond the knots is cut back to them, so that the final trimming stays
    // within the curve.
    v0 = std::clamp(v0, knots.front(), knots.back());
    v1 = std::clamp(v1, knots.front(), knots.back());

    RemoveExcessMultiplicity(knots, weights, points, order);
    // An empty or reversed range cannot be cut out, so the whole curve is used instead.
    if (v1 - v0 < 1e-10) {
        v0 = knots.front();
        v1 = knots.back();
    }
    CMatrix2D<CVertex> net(static_cast<std::uint32_t>(points.size()), 1);
    CMatrix2D<double> weightRow(static_cast<std::uint32_t>(weights.size()), 1);
    // The sizes are taken after the removal of excess knots, so the net may be smaller than the
    // count in the record.
    for (std::size_t i = 0; i < points.size(); ++i) {
        net(static_cast<std::uint32_t>(i), 0) = points[i];
        weightRow(static_cast<std::uint32_t>(i), 0) = weights[i];
    }
    std::unique_ptr<CCnurb> curve(CCnurb::FromControlPoints(order, net, weightRow, KnotsFromList(knots, order)));
    if (!curve)
        return nullptr;
    curve->SetName("T126");
    // Cuts the curve to the range given in the file. The plane normal at the end of the record is
    // not read.
    curve->GetPart(v0, v1);
    auto item = std::make_unique<CIgesT126>();
    item->geometry = std::move(curve);
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT128(CFieldReader& in, CIGSFile& file, const SIgesDirEntry& entry)
{
    int k1 = 0, k2 = 0, m1 = 0, m2 = 0;
    std::array<int, 5> props{};
    if (!in.IntAtLeast(k1, 1) || !in.IntAtLeast(k2, 1) || !in.IntAtLeast(m1, 1) || !in.IntAtLeast(m2, 1))
        return nullptr;
    // Closed, polynomial and periodic flags are passed over here; closure and rationality are
    // worked out from the surface below.
    for (int& p : props)
        if (!in.Int(p))
            return nullptr;
    const int p = m1 + 1;
    const int q = m2 + 1;
    // The limit holds for each direction separately, and going over it is reported in the same way
    // as for curves.
    if (p > kMaxSplineOrder || q > kMaxSplineOrder) {
        CurrentCADFileMessages().Add(entry.GetEntityName(), CADMsg_MaxDegreeExceeded, file.GetLineNumber());
        return nullptr;
    }
    const long long columns = static_cast<long long>(k1) + 1;
    const long long rows = static_cast<long long>(k2) + 1;
    // Bounds the size of the net before any list is read. Both factors are long long, so the
    // product of two int-sized counts does not overflow.
    if (columns * rows > (1LL << 28))
        return nullptr;
    std::vector<double> knotsU, knotsV, weights;
    std::vector<CVertex> points;
    // Each knot list has points plus order values for its direction. Both are read before the
    // weights, and the weights before the points.
    if (!in.Reals(columns + p, knotsU) || !in.Reals(rows + q, knotsV) || !in.Reals(columns * rows, weights) ||
        !in.Points(columns * rows, points))
        return nullptr;
    std::array<double, 4> window{};
    if (!in.Reals(window))
        return nullptr;

    CMatrix2D<CVertex> net(static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows));
    CMatrix2D<double> weightGrid(static_cast<std::uint32_t>(columns), static_cast<std::uint32_t>(rows));
    for (long long r = 0; r < rows; ++r)
        for (long long c = 0; c < columns; ++c) {
            // Points run along u first: with 5 columns, column 2 of row 1 is at index 7. This is
            // the order in which WriteBaseSurface writes them.
            const auto at = static_cast<std::size_t>(r * columns + c);
            net(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)) = points[at];
            weightGrid(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)) = weights[at];
        }
    const CKnots ku = KnotsFromList(knotsU, p);
    const CKnots kv = KnotsFromList(knotsV, q);
    FaceLoops noLoops;
    auto surface = std::make_unique<CNurbsSurf>(static_cast<std::uint16_t>(p), static_cast<std::uint16_t>(q), ku, kv,
                                                net, noLoops, "Nurbssurf");
    // The constructor receives no weights, so they are set here, before the flag that tells a
    // rational surface from a polynomial one is updated.
    surface->SetWeights(weightGrid);
    surface->UpdateRationalFlag();
    surface->UpdateClosedU();
    surface->UpdateClosedV();

    // A parameter window narrower than the knot domain trims the surface.
    auto domainStart = [](const CKnots& k, int order) { return k.uniform ? 0.0 : k.GetKnot(order - 1); };
    auto domainEnd = [](const CKnots& k, int order) {
        return k.uniform ? static_cast<double>(k.spans) : k.GetKnot(k.count - order);
    };
    // Intersection of the window from the file with the domain, so the trim rectangle cannot reach
    // outside the surface.
    double umin = std::max(window[0], domainStart(ku, p));
    double umax = std::min(window[1], domainEnd(ku, p));
    double vmin = std::max(window[2], domainStart(kv, q));
    double vmax = std::min(window[3], domainEnd(kv, q));
    if (umin > umax)
        std::swap(umin, umax);
    if (vmin > vmax)
        std::swap(vmin, vmax);
    const BoundingRect range = surface->GetParamRange();
    // A window equal to the full range within 1e-6 is no trim. Without this test, rounding in the
    // file would give an untrimmed surface a needless loop.
    if (std::abs(umin - range.xmin) > 1e-6 || std::abs(umax - range.xmax) > 1e-6 ||
        std::abs(vmin - range.ymin) > 1e-6 || std::abs(vmax - range.ymax) > 1e-6) {
        const CVertexArray rectangle(BoundingRect(umin, umax, vmin, vmax));
        surface->SetOuterTrimLoop(&rectangle);
    }
    auto item = std::make_unique<CIgesT128>();
    item->geometry = std::move(surface);
    item->built = true;
    return item;
}

// ---- surfaces by reference -----------------------------------------------------------------------

std::unique_ptr<CIgesItem> ReadT118(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT118>();
    // Both rail curves are required. The two flags, for the direction of the second curve and for
    // developability, are kept as written, and no surface is made here.
    if (!in.Pointer(item->DE1) || !in.Pointer(item->DE2) || !in.Int(item->DIRFLG) || !in.Int(item->DEVFLG))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT120(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT120>();
    // Axis line, curve to be rotated, and start and end angle. The angles are stored as read, in
    // contrast to the cone angle in ReadT194, which is given in degrees.
    if (!in.Pointer(item->L) || !in.Pointer(item->C) || !in.Real(item->SA) || !in.Real(item->TA))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT122(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT122>();
    // The three reals are the end point of the generating line, not a direction: the sweep vector
    // still has to be formed with the start of the curve.
    if (!in.Pointer(item->DE) || !in.Real(item->LX) || !in.Real(item->LY) || !in.Real(item->LZ))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT123(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT123>();
    // The components are stored as read and not brought to unit length.
    if (!in.Real(item->X) || !in.Real(item->Y) || !in.Real(item->Z))
        return nullptr;
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT124(CFieldReader& in)
{
    std::array<double, 12> v{};
    if (!in.Reals(v))
        return nullptr;
    auto item = std::make_unique<CIgesT124>();
    // Three rows of four values, with the rotation in columns 0 to 2 and the translation in column
    // 3. Value 7 is therefore row 1, column 3: the shift in y.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            item->matrix(r, c) = v[static_cast<std::size_t>(4 * r + c)];
    item->built = true;
    return item;
}

std::unique_ptr<CIgesItem> ReadT140(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT140>();
    // A direction that tells the side of the offset, the distance, and the surface to offset from,
    // which must be present.
    if (!in.Real(item->NX) || !in.Real(item->NY) || !in.Real(item->NZ) || !in.Real(item->D) ||
        !in.Pointer(item->SURFACE))
        return nullptr;
    return item;
}

// ---- boundaries and topology -------------------------------------------------------------------------

std::unique_ptr<CIgesItem> ReadT141(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT141>();
    // The early CanRead refuses a curve count that the remaining data cannot hold, before the loop
    // begins to collect entries.
    if (!in.IntAtLeast(item->TYPE, 0) || !in.IntAtLeast(item->PREF, 0) || !in.Pointer(item->SPTR) ||
        !in.IntAtLeast(item->N, 1) || !in.CanRead(item->N))
        return nullptr;
    // Each boundary curve brings a sense and its own list of parameter curves, which may be empty.
    // The four lists grow together, so the same index in each belongs to the same curve.
    for (int i = 0; i < item->N; ++i) {
        int curve = -1, sense = 0, k = 0;
        std::vector<int> parameterCurves;
        if (!in.More() || !in.Pointer(curve) || !in.IntAtLeast(sense, 1) || !in.IntAtLeast(k, 0) ||
            !in.Pointers(k, parameterCurves))
            return nullptr;
        item->CRVPT.push_back(curve);
        item->SENSE.push_back(sense);
        item->K.push_back(k);
        item->PSCPT.push_back(std::move(parameterCurves));
    }
    return item;
}

std::unique_ptr<CIgesItem> ReadT142(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT142>();
    if (!in.Int(item->CRTN) || !in.Pointer(item->SPTR) || !in.PointerOrNone(item->BPTR) ||
        !in.PointerOrNone(item->CPTR) || !in.Int(item->PREF))
        return nullptr;
    // A curve on a surface needs at least one representation, in parameter space or in model
    // space.
    if (item->BPTR < 0 && item->CPTR < 0)
        return nullptr;
    item->curveSpace = 48;
    const auto& directory = in.File().Directory();
    // Only the type in the directory is looked at, after a bounds check, so the surface itself
    // need not have been read yet.
    const bool onSweptPlane = item->SPTR >= 0 && item->SPTR < static_cast<int>(directory.size()) &&
                              (directory[static_cast<std::size_t>(item->SPTR)].type == 108 ||
                               directory[static_cast<std::size_t>(item->SPTR)].type == 120 ||
                               directory[static_cast<std::size_t>(item->SPTR)].type == 122);
    // Chooses the representation to work with: 16 for the parameter curve, 32 for the model curve.
    // With both present a type 128 surface gives 16, while on types 108, 120 and 122 the model
    // curve wins. The preference in the record is stored but does not affect the choice.
    if (onSweptPlane && item->CPTR >= 0)
        item->curveSpace = 32;
    else if (item->BPTR >= 0)
        item->curveSpace = 16;
    else if (item->CPTR >= 0)
        item->curveSpace = 32;
    return item;
}

std::unique_ptr<CIgesItem> ReadT143(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT143>();
    // Type 0 or 1, the surface, and at least one boundary.
    if (!in.Int(item->TYPE) || (item->TYPE != 0 && item->TYPE != 1) || !in.Pointer(item->SPTR) ||
        !in.IntAtLeast(item->N, 1) || !in.Pointers(item->N, item->BDPT))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT144(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT144>();
    // The outer boundary may be absent and the list of holes may be empty; the base surface is
    // required.
    if (!in.Pointer(item->PTS) || !in.IntAtLeast(item->N1, 0) || !in.IntAtLeast(item->N2, 0) ||
        !in.PointerOrNone(item->PTO) || !in.Pointers(item->N2, item->PTI))
        return nullptr;
    // Keeps the count in step with the pointer: without an outer curve N1 is 0 even if the record
    // says 1.
    if (item->PTO == -1)
        item->N1 = 0;
    return item;
}

std::unique_ptr<CIgesItem> ReadT186(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT186>();
    // The outer shell comes with an orientation flag, then the number of inner void shells, where
    // 0 means a solid without cavities.
    if (!in.Pointer(item->SHELL) || !in.IntAtLeast(item->SOF, 0) || !in.IntAtLeast(item->N, 0) ||
        !in.CanRead(item->N))
        return nullptr;
    for (int i = 0; i < item->N; ++i) {
        int shell = -1, flag = 0;
        if (!in.More() || !in.Pointer(shell) || !in.IntAtLeast(flag, 0))
            return nullptr;
        // Shell and flag share the index in the two lists.
        item->VOID.push_back(shell);
        item->VOF.push_back(flag);
    }
    return item;
}

// ---- analytic surfaces -----------------------------------------------------------------------------------

// The reference direction is read in form 1 only; other forms have none.
bool ReadReference(CFieldReader& in, const SIgesDirEntry& entry, int& index)
{
    // Set before the form is looked at, so forms without a reference leave a defined -1. In form 1
    // a missing pointer is an error.
    index = -1;
    return entry.form != 1 || in.Pointer(index);
}

std::unique_ptr<CIgesItem> ReadT190(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT190>();
    // Location point and normal are needed in each form; the reference direction only fixes where
    // the parameters start.
    if (!in.Pointer(item->DELOC) || !in.Pointer(item->DEAXIS) || !ReadReference(in, entry, item->DEREFD))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT192(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT192>();
    // A zero radius would leave only the axis, so it is refused while reading.
    if (!in.Pointer(item->DELOC) || !in.Pointer(item->DEAXIS) || !in.NonZeroReal(item->RADIUS) ||
        !ReadReference(in, entry, item->DEREFD))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT194(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT194>();
    // The angle must not be 0 either, as the surface would then be a cylinder and have no apex.
    if (!in.Pointer(item->DELOC) || !in.Pointer(item->DEAXIS) || !in.NonZeroReal(item->RADIUS) ||
        !in.NonZeroReal(item->SANGLE) || !ReadReference(in, entry, item->DEREFD))
        return nullptr;
    // The file gives the half angle in degrees and the item keeps radians: 30 becomes about
    // 0.5236.
    item->SANGLE *= std::numbers::pi / 180.0;
    return item;
}

std::unique_ptr<CIgesItem> ReadT196(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT196>();
    if (!in.Pointer(item->DELOC) || !in.NonZeroReal(item->RADIUS))
        return nullptr;
    // A sphere needs no axis, so axis and reference appear together in form 1 and are both left
    // out otherwise. This is why ReadReference does not fit here.
    if (entry.form == 1 && (!in.Pointer(item->DEAXIS) || !in.Pointer(item->DEREFD)))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT198(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT198>();
    // Centre, axis, then the major and the minor radius, neither of which may be 0.
    if (!in.Pointer(item->DELOC) || !in.Pointer(item->DEAXIS) || !in.NonZeroReal(item->MAJRAD) ||
        !in.NonZeroReal(item->MINRAD) || !ReadReference(in, entry, item->DEREFD))
        return nullptr;
    return item;
}

// ---- annotation and structure -------------------------------------------------------------------------------

std::unique_ptr<CIgesItem> ReadT212(CFieldReader& in)
{
    int ns = 0, nc = 0, fc = 0, m = 0, vh = 0;
    double wt = 0.0, ht = 0.0, sl = 0.0, a = 0.0;
    auto item = std::make_unique<CIgesT212>();
    // Of the fields before the text only the rotation angle and the position are kept. The others
    // are read because the fields have a fixed order and the text can only be reached through
    // them.
    if (!in.Int(ns) || !in.Int(nc) || !in.Real(wt) || !in.Real(ht) || !in.Int(fc) || !in.Real(sl) || !in.Real(a) ||
        !in.Int(m) || !in.Int(vh) || !in.Real(item->position.x) || !in.Real(item->position.y) ||
        !in.Real(item->position.z) || !in.Text(item->text))
        return nullptr;
    item->angle = a;
    return item;
}

std::unique_ptr<CIgesItem> ReadT308(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT308>();
    // Counterpart of WriteSubfigureDefinition: nesting depth, name, member count and member
    // pointers. A definition without members is refused.
    if (!in.Int(item->DEPTH) || !in.Text(item->NAME) || !in.IntAtLeast(item->N, 1) ||
        !in.Pointers(item->N, item->DE))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT314(CFieldReader& in)
{
    std::array<double, 3> percent{};
    if (!in.Reals(percent))
        return nullptr;
    // Percent to a byte, with the fraction cut off: 50 gives 127.5 and so 127. Values outside 0 to
    // 100 are limited, so 120 gives 255.
    auto channel = [](double cc) {
        const double v = std::trunc(cc * 255.0 / 100.0);
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
    };
    auto item = std::make_unique<CIgesT314>();
    // Red is in the low byte, then green, then blue: 100, 50, 0 percent give 255 + 127 * 256 =
    // 32767.
    item->rgb = channel(percent[0]) + channel(percent[1]) * 256u + channel(percent[2]) * 65536u;
    return item;
}

std::unique_ptr<CIgesItem> ReadT402(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT402>();
    // The form decides which fields the record has, so an unknown form cannot be read at all and
    // is refused.
    switch (entry.form) {
    case 1:
    case 7:
        if (!in.IntAtLeast(item->NE, 0) || !in.Pointers(item->NE, item->DE))
            return nullptr;
        break;
    case 3:
        // Both counts stand before both lists, the views first and then the entities shown in
        // them.
        if (!in.IntAtLeast(item->NV, 0) || !in.IntAtLeast(item->NE, 0) || !in.Pointers(item->NV, item->VIEW) ||
            !in.Pointers(item->NE, item->DE))
            return nullptr;
        break;
    case 16:
        // An additional count precedes the number of entities here and has to be read, or it would
        // be taken for that number.
        if (!in.IntAtLeast(item->NO, 0) || !in.IntAtLeast(item->NE, 0) || !in.Pointers(item->NE, item->DE))
            return nullptr;
        break;
    default:
        return nullptr;
    }
    // Each form ends with two counted lists, the associated entities and the properties; either
    // may be empty.
    if (!in.IntAtLeast(item->NASSOC, 0) || !in.Pointers(item->NASSOC, item->ASSOC) ||
        !in.IntAtLeast(item->NPROP, 0) || !in.Pointers(item->NPROP, item->PROP))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT406(CFieldReader& in, const SIgesDirEntry& entry)
{
    auto item = std::make_unique<CIgesT406>();
    // Form 15 gives a name and has exactly one value, a string; the integer loop below could not
    // read it.
    if (entry.form == 15) {
        if (!in.Int(item->NP) || item->NP != 1 || !in.Text(item->NAME))
            return nullptr;
    } else if (entry.form <= 5000) {
        if (!in.IntAtLeast(item->NP, 1) || !in.CanRead(item->NP))
            return nullptr;
        for (int i = 0; i < item->NP; ++i) {
            int v = 0;
            if ((i > 0 && !in.More()) || !in.Int(v))
                return nullptr;
            item->V.push_back(v);
        }
    }
    return item;
}

std::unique_ptr<CIgesItem> ReadT408(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT408>();
    if (!in.Pointer(item->DE) || !in.Real(item->X) || !in.Real(item->Y) || !in.Real(item->Z) || !in.Real(item->S))
        return nullptr;
    // A factor of 0 would collapse the instance into a point, so it is replaced by 1, the default
    // of the standard.
    if (item->S == 0.0)
        item->S = 1.0;
    return item;
}

std::unique_ptr<CIgesItem> ReadT410(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT410>();
    // View number, scale, and up to six planes that bound the view volume. Each plane may be
    // absent and is then -1.
    if (!in.Int(item->VNO) || !in.Real(item->SCALE) || !in.PointerOrNone(item->XVMINP) ||
        !in.PointerOrNone(item->XVMAXP) || !in.PointerOrNone(item->YVMINP) || !in.PointerOrNone(item->YVMAXP) ||
        !in.PointerOrNone(item->ZVMINP) || !in.PointerOrNone(item->ZVMAXP))
        return nullptr;
    // As for subfigure instances, 0 is taken as the default scale of 1.
    if (item->SCALE == 0.0)
        item->SCALE = 1.0;
    return item;
}

std::unique_ptr<CIgesItem> ReadT502(CFieldReader& in)
{
    int n = 0;
    auto item = std::make_unique<CIgesT502>();
    // Edges refer to a vertex by its place in this list, so the order of the record must be kept
    // and no point may be dropped, not even a duplicate.
    if (!in.IntAtLeast(n, 1) || !in.Points(n, item->vertices))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT504(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT504>();
    if (!in.IntAtLeast(item->N, 1) || !in.CanRead(item->N))
        return nullptr;
    for (int i = 0; i < item->N; ++i) {
        CIgesT504::SEdge edge;
        // An edge is a curve with a start and an end vertex, each given as a vertex list and a
        // place in that list. The lists can be different entities, so both pointers are read.
        if (!in.More() || !in.Pointer(edge.CURV) || !in.Pointer(edge.SVP) || !in.IntAtLeast(edge.SV, 0) ||
            !in.Pointer(edge.TVP) || !in.IntAtLeast(edge.TV, 0))
            return nullptr;
        item->edges.push_back(edge);
    }
    return item;
}

std::unique_ptr<CIgesItem> ReadT508(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT508>();
    if (!in.IntAtLeast(item->N, 1) || !in.CanRead(item->N))
        return nullptr;
    for (int i = 0; i < item->N; ++i) {
        CIgesT508::SEdge edge;
        // Type 0 refers to an edge and type 1 to a single vertex, for example at the apex of a
        // cone; the pointer then names an edge list or a vertex list, and NDX is the place in it.
        if (!in.More() || !in.Int(edge.TYPE) || (edge.TYPE != 0 && edge.TYPE != 1) || !in.Pointer(edge.EDGE) ||
            !in.IntAtLeast(edge.NDX, 0) || !in.IntAtLeast(edge.OF, 0) || !in.IntAtLeast(edge.K, 0) ||
            !in.CanRead(edge.K))
            return nullptr;
        // A use of an edge can carry several parameter curves or none. ISOP and CURV are filled
        // together, so flag and curve have the same index.
        for (int j = 0; j < edge.K; ++j) {
            int isop = 0, curve = -1;
            if (!in.More() || !in.IntAtLeast(isop, 0) || !in.Pointer(curve))
                return nullptr;
            edge.ISOP.push_back(isop);
            edge.CURV.push_back(curve);
        }
        item->edges.push_back(std::move(edge));
    }
    return item;
}

std::unique_ptr<CIgesItem> ReadT510(CFieldReader& in, CIGSFile& file)
{
    auto item = std::make_unique<CIgesT510>();
    if (!in.Pointer(item->SURF) || !in.IntAtLeast(item->N, 1) || !in.IntAtLeast(item->OF, 0))
        return nullptr;
    // A value above 0 says that the first loop of the face is its outer one. A single such face is
    // enough to clear the flag, which belongs to the whole file and not to this face.
    if (item->OF > 0)
        file.ClearNoOuterLoopFlag();   // also when the loop list then fails
    if (!in.Pointers(item->N, item->LOOP))
        return nullptr;
    return item;
}

std::unique_ptr<CIgesItem> ReadT514(CFieldReader& in)
{
    auto item = std::make_unique<CIgesT514>();
    if (!in.IntAtLeast(item->N, 1) || !in.CanRead(item->N))
        return nullptr;
    for (int i = 0; i < item->N; ++i) {
        int face = -1, flag = 0;
        // Each face comes with an orientation flag, and both are stored under the same index. The
        // faces stay references here.
        if (!in.More() || !in.Pointer(face) || !in.IntAtLeast(flag, 0))
            return nullptr;
        item->FACE.push_back(face);
        item->OF.push_back(flag);
    }
    return item;
}

} // namespace

// The caller owns the result. Null stands for a type without a reader as well as for a record that
// could not be read, so the two cases look alike from outside.
std::unique_ptr<CIgesItem> ReadIgesEntity(CIGSFile& file, const SIgesDirEntry& entry)
{
    int type = 0;
    // The parameter record repeats the entity's type. A difference from the directory means that
    // the line number leads to another record, whose fields would be misread. The check also moves
    // the position to the first real field, where the readers expect it.
    if (!file.SeekParameterLine(entry.paramLine) || !file.ReadInt(type) || type != entry.type)
        return nullptr;
    CFieldReader in(file);
    // Readers get the entry when the form, the matrix or the name matters, and the file when they
    // log, report a line number or change a file-wide flag.
    switch (entry.type) {
    case 100: return ReadT100(in, entry);
    case 102: return ReadT102(in);
    case 104: return ReadT104(in, entry);
    case 106: return ReadT106(in, file);
    case 108: return ReadT108(in, entry);
    case 110: return ReadT110(in);
    case 112: return ReadT112(in);
    case 114: return ReadT114(in);
    case 116: return ReadT116(in);
    case 118: return ReadT118(in);
    case 120: return ReadT120(in);
    case 122: return ReadT122(in);
    case 123: return ReadT123(in);
    case 124: return ReadT124(in);
    case 126: return ReadT126(in, file, entry);
    case 128: return ReadT128(in, file, entry);
    case 140: return ReadT140(in);
    case 141: return ReadT141(in);
    case 142: return ReadT142(in);
    case 143: return ReadT143(in);
    case 144: return ReadT144(in);
    case 186: return ReadT186(in);
    case 190: return ReadT190(in, entry);
    case 192: return ReadT192(in, entry);
    case 194: return ReadT194(in, entry);
    case 196: return ReadT196(in, entry);
    case 198: return ReadT198(in, entry);
    case 212: return ReadT212(in);
    case 308: return ReadT308(in);
    case 314: return ReadT314(in);
    case 402: return ReadT402(in, entry);
    case 406: return ReadT406(in, entry);
    case 408: return ReadT408(in);
    case 410: return ReadT410(in);
    case 502: return ReadT502(in);
    case 504: return ReadT504(in);
    case 508: return ReadT508(in);
    case 510: return ReadT510(in, file);
    case 514: return ReadT514(in);
    default: return nullptr;
    }
}
