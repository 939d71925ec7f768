// Kernel geometry written as IGES entities into the file frame: each writer
// writes the entities it depends on first, then its own entity, whose
// directory pointer is then the last entity written.
#include "Lumo_Interface/iges/CIGSFile.h"
#include "Lumo_Interface/iges/IgesWriterScopes.h"

#include "Lumo_Interface/front/CADFileMessages.h"

#include "geometry/core/CEdge.h"
#include "geometry/core/CGroupArray.h"
#include "geometry/core/CMSBO.h"
#include "geometry/core/CVertexArray.h"
#include "geometry/core/CVertexMatrix.h"
#include "geometry/curves/CCircle.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/curves/CComposite.h"
#include "geometry/curves/CCpoly.h"
#include "geometry/curves/CCseg.h"
#include "geometry/mesh/CTrirep.h"
#include "geometry/surfaces/CBezSurf.h"
#include "geometry/surfaces/CNurbsSurf.h"
#include "geometry/surfaces/CPlaneSurf.h"
#include "geometry/surfaces/CSurface.h"
#include "geometry/surfaces/TrimState.h"

#include <memory>

#include <fmt/format.h>

namespace {

using iges_writer::CCounterRaise;
using iges_writer::CValueScope;

// The result decides in WriteSpline whether type 112 can hold the curve: that entity stores four
// coefficients per axis and segment, so a single segment above degree 3 rules it out for the whole
// spline. A spline without segments gives 0.
int MaxSegmentDegree(const CSpline& spline)
{
    int degree = 0;
    for (int i = 0; i < spline.segmentCount; ++i)
        degree = std::max(degree, spline.GetSegmentOrder(i));
    return degree;
}

// Returns segments + 1 values, since the start and the end of each span are needed. Uniform knots
// are taken as counting up by one, so three segments give 0, 1, 2, 3; other knots give their
// stored boundaries.
std::vector<double> Breakpoints(const CKnots& knots, int segments)
{
    std::vector<double> values;
    for (int i = 0; i <= segments; ++i)
        values.push_back(knots.uniform ? static_cast<double>(i) : knots.GetBoundary(i));
    return values;
}

} // namespace

// Returns false for a null or invisible entity and for a kind that none of the branches knows.
// Callers that collect pointers read lastEntity straight after a successful call, before anything
// else is written.
bool CIGSFile::WriteEntity(const CGeo* entity)
{
    if (!entity || !entity->IsVisible())
        return false;
    // The colour is set for this entity and whatever it depends on, then put back on the way out,
    // also after a failed write. A coloured member of a group therefore leaves the group's own
    // colour in place for the definition and instance that follow. With fixedColor the current
    // default stays in force throughout.
    const int savedColor = defaultColor;
    if (!fixedColor)
        defaultColor = NearestIgesColorNumber(entity->GetColor());
    bool written = false;
    // The tests run in order and the first match wins. Groups and composites come back to this
    // method for their members, so nesting is handled by recursion.
    if (entity->IsEdge() || entity->IsCircle() || entity->IsSpline())
        written = WriteCurve(*entity);
    else if (const auto* surface = dynamic_cast<const CSurface*>(entity))
        written = WriteSurface(*surface);
    else if (const auto* solid = dynamic_cast<const CMSBO*>(entity))
        written = WriteSolid(*solid);
    else if (const auto* composite = dynamic_cast<const CComposite*>(entity))
        written = WriteCompositeCurve(*composite);
    else if (const auto* group = dynamic_cast<const CGroupArray*>(entity))
        written = WriteGroup(*group);
    else if (const auto* mesh = dynamic_cast<const CTrirep*>(entity))
        written = WriteMesh(*mesh);
    defaultColor = savedColor;
    return written;
}

bool CIGSFile::WriteCurve(const CGeo& curve)
{
    if (const auto* edge = dynamic_cast<const CEdge*>(&curve)) {
        BeginEntity(110);
        const double v[6] = {edge->start.x, edge->start.y, edge->start.z, edge->end.x, edge->end.y, edge->end.z};
        // The chain stops at the first failure, so the directory entry is written only once the
        // whole parameter record is out. The other writers keep the same order: begin, parameter
        // data closed by a semicolon, directory entry.
        return WriteToken("110,") && WriteReals(v, 6, ';') && WriteDirectoryEntry();
    }
    if (const auto* circle = dynamic_cast<const CCircle*>(&curve))
        return WriteCircularArc(*circle);
    if (const auto* spline = dynamic_cast<const CSpline*>(&curve))
        return WriteSpline(*spline);
    return false;
}

bool CIGSFile::WriteCircularArc(const CCircle& circle)
{
    // IGES arcs run counter-clockwise: a clockwise one swaps its ends.
    const bool clockwise = circle.radius < 0.0;
    // Example: radius -5 from (5,0) to (0,5) is written as the arc from (0,5) to (5,0), which
    // covers the same points in the counter-clockwise sense.
    const CVertex& a = clockwise ? circle.end : circle.start;
    const CVertex& b = clockwise ? circle.start : circle.end;
    BeginEntity(100);
    // The record starts with the height of the arc's plane, taken from the centre, followed by
    // centre, start and end as x, y pairs. The z of the end points is not written, so the arc has
    // to lie parallel to the XY plane.
    const double v[7] = {circle.center.z, circle.center.x, circle.center.y, a.x, a.y, b.x, b.y};
    return WriteToken("100,") && WriteReals(v, 7, ';') && WriteDirectoryEntry();
}

// A NURBS curve goes out directly as type 126. A segmented curve becomes type 112 when exportNurbs
// is off and its degree is at most 3; otherwise it is converted and also written as 126.
bool CIGSFile::WriteSpline(const CSpline& spline)
{
    // These two own the temporary curves. The plain pointer nurbs borrows either the argument or
    // the converted curve, so converted has to live until the end of the method.
    std::unique_ptr<CCpoly> poly;
    std::unique_ptr<CCnurb> converted;
    const CCnurb* nurbs = dynamic_cast<const CCnurb*>(&spline);
    if (!nurbs) {
        const bool cubicAtMost = MaxSegmentDegree(spline) <= 3;
        if (const auto* cseg = dynamic_cast<const CCseg*>(&spline)) {
            if (!exportNurbs && cubicAtMost)
                poly.reset(CCpoly::FromBezierSegments(*cseg));
            else
                converted.reset(CCnurb::FromCseg(*cseg));
        } else if (const auto* cpoly = dynamic_cast<const CCpoly*>(&spline)) {
            // A copy is needed because the rescaling further down overwrites the coefficients,
            // while the caller's curve is const.
            if (!exportNurbs && cubicAtMost)
                poly = std::make_unique<CCpoly>(*cpoly);
            else
                converted.reset(dynamic_cast<CCnurb*>(cpoly->ToNurbsCurve()));
        }
        // Null here means that a polynomial was chosen, which is handled first, or that no
        // conversion was possible, which ends in the null check after the polynomial branch.
        nurbs = converted.get();
    }

    if (poly) {
        // 112: cubic power form per segment over its own parameter length.
        const int n = poly->segmentCount;
        const std::vector<double> breakpoints = Breakpoints(poly->knots, n);
        // Terminal values of the last polynomial at the end of its span, in
        // the span's own parameter like the coefficients written below. They
        // are taken before the rescaling: the curve evaluates its coefficients
        // over u in [0, 1] (derivatives by u), the rescaled ones over [0, L].
        const double t = poly->GetEndParam();
        const double L = n > 0 ? breakpoints[std::size_t(n)] - breakpoints[std::size_t(n) - 1] : 1.0;
        // Chain rule for u = w / L: a first derivative by w is the one by u divided by L, a second
        // derivative is divided by L twice. With L = 4, a first derivative of 8 becomes 2 and a
        // second derivative of 16 becomes 1. A span of zero length keeps the factor 1 and so
        // avoids the division.
        const double s1 = L > 0.0 ? 1.0 / L : 1.0;
        const CVertex p = poly->PointAt(t);
        const CVektor d1 = s1 * poly->DerivativeAt(t);
        const CVektor d2 = (s1 * s1) * poly->SecondDerivativeAt(t);
        poly->ScaleToGlobalParameter();
        BeginEntity(112);
        // The header says cubic, continuity 0, three dimensions and n segments. The n + 1
        // breakpoints follow without a count of their own, because a reader derives their number
        // from n.
        if (!WriteToken(fmt::format("112,3,0,3,{},", n)) || !WriteReals(breakpoints.data(), n + 1, ','))
            return false;
        for (int i = 0; i < n; ++i) {
            const int degree = poly->GetSegmentOrder(i);
            // Position of the segment's first coefficient in the common list. Segments may differ
            // in degree, so it is looked up and not computed as a multiple of four; without a
            // table the list starts at 0.
            const std::uint32_t first = poly->segmentStart.empty() ? 0 : poly->segmentStart[static_cast<std::size_t>(i)];
            for (int axis = 0; axis < 3; ++axis)
                for (int k = 0; k < 4; ++k) {
                    // Each axis gets four coefficients whatever the degree: a quadratic segment
                    // writes its three and then 0. The order is four for x, four for y, four for
                    // z, the same twelve numbers per segment that ReadT112 takes apart.
                    const double c = k <= degree ? poly->controlPoints(first + static_cast<std::uint32_t>(k), 0)[axis] : 0.0;
                    if (!WriteReal(c, ','))
                        return false;
                }
        }
        const double terminal[12] = {p.x, d1.x, d2.x, 0.0, p.y, d1.y, d2.y, 0.0, p.z, d1.z, d2.z, 0.0};
        return WriteReals(terminal, 12, ';') && WriteDirectoryEntry();
    }
    if (!nurbs)
        return false;

    // 126: the full knot vector, weights, control points, range and normal.
    const int k = nurbs->pointCount - 1;
    // The record stores the highest point index and the degree, each one less than the count and
    // the order. A cubic with 7 points starts with 126,6,3, and ReadT126 adds the ones back.
    const int degree = nurbs->order - 1;
    // Without usable weights the curve is flagged as polynomial, and 1.0 is written for each point
    // below, since the record has a weight per control point in either case.
    const bool polynomial = !nurbs->rational || nurbs->weights.IsEmpty();
    BeginEntity(126);
    if (!WriteToken(fmt::format("126,{},{},0,{},{},0,\n", k, degree, nurbs->IsClosed(1e-6) ? 1 : 0, polynomial ? 1 : 0)))
        return false;
    CKnots knots = nurbs->knots;
    // The record holds no knot count. A reader expects points plus order values, 11 for 7 points
    // of a cubic; one value more or less would shift the weights and points behind them.
    const std::vector<double> values = knots.GetValues();
    if (!WriteReals(values.data(), static_cast<int>(values.size()), ',') || !WriteToken("\n"))
        return false;
    for (int i = 0; i <= k; ++i)
        if (!WriteReal(polynomial ? 1.0 : nurbs->weights(static_cast<std::uint32_t>(i), 0), ','))
            return false;
    WriteToken("\n");
    for (int i = 0; i <= k; ++i) {
        const CVertex& p = nurbs->controlPoints(static_cast<std::uint32_t>(i), 0);
        const double v[3] = {p.x, p.y, p.z};
        if (!WriteReals(v, 3, ','))
            return false;
    }
    WriteToken("\n");
    // Parameter range first, then the normal of the curve's plane. The normal has a meaning for
    // planar curves, and the header writes the planar flag as 0.
    const double tail[5] = {nurbs->GetStartParam(), nurbs->GetEndParam(), 0.0, 0.0, 1.0};
    return WriteReals(tail, 5, ';') && WriteDirectoryEntry();
}

// Members are written first and their pointers collected, then the type 102 entity lists them in
// the same order, which is the order in which the curve is run through.
bool CIGSFile::WriteCompositeCurve(const CComposite& composite)
{
    if (composite.IsEmpty())
        return true;
    // A lone curve is written as itself, without a type 102 around it. The first member that is
    // not null goes to WriteEntity, which returns here if that member is again a composite.
    if (composite.CountLeaves() == 1) {
        for (int i = 0; i < composite.GetSize(); ++i)
            if (const CGeo* member = composite.GetAt(i))
                return WriteEntity(member);
        return false;
    }
    std::vector<int> pointers;
    bool failed = false;
    {
        // Both scopes cover the members and end with the block. The composite's own entry, begun
        // after it, must again carry the state its caller set, for instance when it is itself part
        // of something larger.
        CCounterRaise dependent(physicalDependency);
        CValueScope geometryUse(useFlag, 0);
        for (int i = 0; i < composite.GetSize(); ++i) {
            const CGeo* member = composite.GetAt(i);
            // Points and pieces no longer than 0.001 are left out without counting as a failure,
            // as they add nothing to the path.
            if (!member || member->IsVertex() || member->GetLength() <= 0.001)
                continue;
            // One member that cannot be written gives up the composite, because a gap would break
            // the chain. Members already written are not taken back.
            if (!WriteEntity(member)) {
                failed = true;
                break;
            }
            pointers.push_back(lastEntity);
        }
    }
    if (failed || pointers.empty()) {
        Log(CADMsg_IgesParameterSection, 0);
        return false;
    }
    BeginEntity(102);
    // The label field of a directory entry holds eight characters, so a name such as Composite12
    // is cut to Composit.
    entryLabel = composite.GetName().substr(0, 8);
    if (!WriteToken(fmt::format("102,{},", pointers.size())))
        return false;
    // The last pointer closes the record with a semicolon. Members 1, 3 and 7 give 102,3,1,3,7;
    for (std::size_t i = 0; i < pointers.size(); ++i)
        if (!WriteInteger(pointers[i], i + 1 < pointers.size() ? ',' : ';'))
            return false;
    return WriteDirectoryEntry();
}

// With exportSolids the closed bodies are tried first, and the plain member list is used when
// there are none. Several results are tied together as a subfigure definition (308) and one
// instance of it (408) at the origin with scale 1.
bool CIGSFile::WriteGroup(const CGroupArray& group)
{
    if (group.IsEmpty())
        return false;
    std::vector<int> pointers;
    if (exportSolids) {
        // Three outcomes: a negative number is a failure, 0 leaves the group to the member loop
        // below, and a positive number means the bodies are written with their pointers in the
        // list.
        const int bodies = WriteClosedBodies(group, pointers);
        if (bodies < 0)
            return false;
        if (bodies > 0) {
            if (pointers.size() == 1)
                return true;
            {
                // Hierarchy 1 tells a reader that the definition's display attributes do not
                // replace those of its members, so members keep their own colours. The block ends
                // before the instance, which must not carry this value.
                CValueScope deferred(hierarchy, 1);
                if (!WriteSubfigureDefinition(group.GetName().empty() ? std::string("SUB") : group.GetName(), pointers))
                    return false;
            }
            return WriteSubfigureInstance(lastEntity, CVertex(0.0, 0.0, 0.0), 1.0);
        }
    }
    const bool subfigure = group.CountLeaves() > 1;
    {
        // The members count as logically dependent only when a subfigure will refer to them; a
        // group with one leaf leaves it independent. The counter also stays raised while the
        // definition is written and is lowered before the instance.
        CCounterRaise members(logicalDependency, subfigure);
        // A member that cannot be written is skipped and the others are kept, unlike in a
        // composite curve, where each piece is needed.
        for (int i = 0; i < group.GetSize(); ++i)
            if (WriteEntity(group.GetAt(i)))
                pointers.push_back(lastEntity);
        // A group with one leaf ends here: the leaf stands for the group, and success means that
        // it was written.
        if (pointers.empty() || !subfigure)
            return !pointers.empty();
        CValueScope deferred(hierarchy, 1);
        if (!WriteSubfigureDefinition(group.GetName().empty() ? std::string("SUB") : group.GetName(), pointers))
            return false;
    }
    return WriteSubfigureInstance(lastEntity, CVertex(0.0, 0.0, 0.0), 1.0);
}

// The members must already be in the file, since their pointers are listed here. An empty list is
// refused; ReadT308 likewise demands at least one member.
bool CIGSFile::WriteSubfigureDefinition(std::string_view name, const std::vector<int>& pointers)
{
    if (pointers.empty())
        return false;
    // Use flag 2 marks the entity as a definition, so a reader shows it through its instances and
    // not by itself.
    CValueScope definitionUse(useFlag, 2);
    BeginEntity(308);
    // The name is written as a counted string: SUB becomes 3HSUB.
    if (!WriteToken("308,0,") || !WriteHollerith(name, ',') || !WriteToken(fmt::format("{},", pointers.size())))
        return false;
    for (std::size_t i = 0; i < pointers.size(); ++i)
        if (!WriteInteger(pointers[i], i + 1 < pointers.size() ? ',' : ';'))
            return false;
    return WriteDirectoryEntry();
}

// The definition must be the pointer of a type 308 entity that is already written. The callers
// pass lastEntity, which is evaluated before BeginEntity starts the instance.
bool CIGSFile::WriteSubfigureInstance(int definition, const CVertex& position, double scale)
{
    BeginEntity(408);
    const double place[4] = {position.x, position.y, position.z, scale};
    return WriteToken(fmt::format("408,{},", definition)) && WriteReals(place, 4, ';') && WriteDirectoryEntry();
}

// With ip 1 the points share one z, taken from the first point and written once; with ip 2 each
// point has its own. The points (1,2,5) and (3,4,5) give the values 5,1,2,3,4 for ip 1 and
// 1,2,5,3,4,5 for ip 2. The form goes into the directory entry and not into the record.
bool CIGSFile::WriteCopiousData(int ip, int form, const CVertexArray& points)
{
    if (points.GetSize() == 0 || (ip != 1 && ip != 2))
        return false;
    BeginEntity(106);
    entryForm = form;
    if (!WriteToken(fmt::format("106,{},{},", ip, points.GetSize())))
        return false;
    if (ip == 1 && !WriteReal(points[0].z, ','))
        return false;
    for (int i = 0; i < points.GetSize(); ++i) {
        const char end = i + 1 == points.GetSize() ? ';' : ',';
        const bool ok = ip == 1 ? WriteReal(points[i].x, ',') && WriteReal(points[i].y, end)
                                : WriteReal(points[i].x, ',') && WriteReal(points[i].y, ',') && WriteReal(points[i].z, end);
        if (!ok)
            return false;
    }
    return WriteDirectoryEntry();
}

// The vector is written as given and is not normalised here, so a caller that needs a unit
// direction has to pass one.
bool CIGSFile::WriteDirection(const CVertex& direction)
{
    BeginEntity(123);
    const double v[3] = {direction.x, direction.y, direction.z};
    return WriteToken("123,") && WriteReals(v, 3, ';') && WriteDirectoryEntry();
}

// Writes the surface without its trim loops: a plane as type 190, a Bezier surface of degree 3 or
// less as 114 unless exportNurbs is set, and other convertible surfaces as 128. On success
// lastEntity is the surface itself, on which WriteSurface relies.
bool CIGSFile::WriteBaseSurface(const CSurface& surface)
{
    if (const auto* plane = dynamic_cast<const CPlaneSurf*>(&surface)) {
        int point = 0, normal = 0, reference = 0;
        {
            // The point and the two directions exist only for the plane, hence both dependencies.
            // The scopes end before entity 190 begins, so the plane's own entry keeps the caller's
            // state.
            CCounterRaise physical(physicalDependency);
            CCounterRaise logical(logicalDependency);
            CValueScope geometryUse(useFlag, 0);
            const BoundingRect range = plane->GetParamRange();
            // The middle of the parameter range puts the plane's location point within the used
            // area: a range from 0 to 10 gives 5.
            const double u = 0.5 * (range.xmin + range.xmax);
            const double v = 0.5 * (range.ymin + range.ymax);
            const CVertex mid = plane->PointAt(u, v);
            BeginEntity(116);
            const double p[3] = {mid.x, mid.y, mid.z};
            // The closing 0 stands for no display symbol.
            if (!WriteToken("116,") || !WriteReals(p, 3, ',') || !WriteInteger(0, ';') || !WriteDirectoryEntry())
                return false;
            point = lastEntity;
            if (!WriteDirection(plane->UnitNormal(u, v)))
                return false;
            normal = lastEntity;
            if (!WriteDirection(Normalized(plane->DerivU(u, v))))
                return false;
            reference = lastEntity;
        }
        BeginEntity(190);
        // Form 1 announces the reference direction as third pointer. ReadReference reads that
        // pointer in form 1 only, so form and record have to agree.
        entryForm = 1;
        return WriteToken(fmt::format("190,{},{},{};\n", point, normal, reference)) && WriteDirectoryEntry();
    }

    std::unique_ptr<CGeo> converted;
    const CNurbsSurf* nurbs = dynamic_cast<const CNurbsSurf*>(&surface);
    if (const auto* bezier = dynamic_cast<const CBezSurf*>(&surface)) {
        int degreeU = 0, degreeV = 0;
        // The largest degree over the patches decides, because type 114 has room for cubic patches
        // only. A single patch of degree 4 sends the whole surface to type 128.
        for (const CPatch& patch : bezier->patchNet.elements) {
            degreeU = std::max(degreeU, patch.DegreeU());
            degreeV = std::max(degreeV, patch.DegreeV());
        }
        if (!exportNurbs && degreeU <= 3 && degreeV <= 3) {
            std::unique_ptr<CBezSurf> power(CBezSurf::CloneAsPowerBasis(*bezier));
            if (!power)
                return false;
            // The coefficients must refer to each span's own parameter length, as the breakpoints
            // written next give it. ReadT114 undoes this when it reparametrizes each patch.
            power->ScalePowerCoefficientsToSpans();
            const int m = static_cast<int>(power->patchNet.GetColumns());
            const int n = static_cast<int>(power->patchNet.GetRows());
            BeginEntity(114);
            const std::vector<double> tu = Breakpoints(power->knotsU, m);
            const std::vector<double> tv = Breakpoints(power->knotsV, n);
            // The header says cubic and Cartesian product patches, then the number of u and v
            // segments. The m + 1 and n + 1 breakpoints follow.
            if (!WriteToken(fmt::format("114,3,1,{},{},\n", m, n)) || !WriteReals(tu.data(), m + 1, ',') ||
                !WriteToken("\n") || !WriteReals(tv.data(), n + 1, ',') || !WriteToken("\n"))
                return false;
            for (int i = 0; i < m; ++i) {
                for (int j = 0; j < n; ++j) {
                    const CPatch& patch = power->patchNet(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
                    for (int axis = 0; axis < 3; ++axis)
                        for (int k = 0; k < 16; ++k) {
                            // The u power runs fastest: k = 6 gives c = 2 and r = 1, the
                            // coefficient of u squared times v. Powers above the patch's degree
                            // are written as 0, so a patch has 48 values whatever its degree.
                            const int c = k % 4, r = k / 4;
                            const double value = c <= patch.DegreeU() && r <= patch.DegreeV()
                                                     ? patch.Point(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r))[axis]
                                                     : 0.0;
                            if (!WriteReal(value, ','))
                                return false;
                        }
                }
                // After the n patches of a u segment comes one filler patch of 48 zeros, which
                // ReadT114 steps over between segments. The last zero of the last segment closes
                // the record.
                for (int k = 0; k < 48; ++k)
                    if (!WriteReal(0.0, i + 1 == m && k == 47 ? ';' : ','))
                        return false;
            }
            return WriteDirectoryEntry();
        }
        converted.reset(bezier->ToNurbs());
        nurbs = dynamic_cast<const CNurbsSurf*>(converted.get());
    }
    if (!nurbs)
        return false;

    const int columns = nurbs->GetNetColumns();
    const int rows = nurbs->GetNetRows();
    const bool polynomial = !nurbs->rational || nurbs->weights.IsEmpty();
    BeginEntity(128);
    // Highest indices and degrees, each one less than the counts: a bicubic surface with 5 by 4
    // points starts with 128,4,3,3,3. The flags follow: closed in u, closed in v, polynomial, and
    // not periodic in either direction.
    if (!WriteToken(fmt::format("128,{},{},{},{},{},{},{},0,0,\n", columns - 1, rows - 1, nurbs->orderU - 1,
                                nurbs->orderV - 1, nurbs->closedU ? 1 : 0, nurbs->closedV ? 1 : 0, polynomial ? 1 : 0)))
        return false;
    const std::vector<double> ku = nurbs->knotsU.GetValues();
    const std::vector<double> kv = nurbs->knotsV.GetValues();
    if (!WriteReals(ku.data(), static_cast<int>(ku.size()), ',') || !WriteToken("\n") ||
        !WriteReals(kv.data(), static_cast<int>(kv.size()), ',') || !WriteToken("\n"))
        return false;
    // The u index runs fastest for weights and points alike. ReadT128 finds them again at r *
    // columns + c, so swapping the loops would transpose the net.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (!WriteReal(polynomial ? 1.0 : nurbs->weights(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r)), ','))
                return false;
    WriteToken("\n");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const CVertex& p = nurbs->controlPoints(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
            const double v[3] = {p.x, p.y, p.z};
            if (!WriteReals(v, 3, ','))
                return false;
        }
    WriteToken("\n");
    const BoundingRect range = nurbs->GetParamRange();
    const double window[4] = {range.xmin, range.xmax, range.ymin, range.ymax};
    return WriteReals(window, 4, ';') && WriteDirectoryEntry();
}

// An untrimmed surface is just its base entity. A trimmed one is written as base surface, a curve
// on surface (142) per loop, and a type 144 entity that binds them; loop 0 is the outer boundary
// and the others are holes.
bool CIGSFile::WriteSurface(const CSurface& surface)
{
    const TrimState state = surface.ClassifyTrimLoops();
    const bool trimmed = export3dBoundary || (state != TRIM_NONE && state != TRIM_FULL_RECT);
    {
        // The base surface is physically dependent only if a type 144 entity will own it.
        CCounterRaise dependent(physicalDependency, trimmed);
        if (!WriteBaseSurface(surface))
            return false;
    }
    if (!trimmed)
        return true;
    // Has to be saved now, because each loop curve written below moves lastEntity on.
    const int base = lastEntity;
    const bool isPlane = dynamic_cast<const CPlaneSurf*>(&surface) != nullptr;
    const int loopCount = surface.trimLoops ? surface.trimLoops->GetSize() : 0;
    int outer = 0;
    std::vector<int> inner;
    // One pass is made even without stored loops, so that a plane or an export with 3D boundaries
    // can still get a curve for loop 0 from TrimLoopCurve.
    for (int loop = 0; loop < std::max(loopCount, 1); ++loop) {
        int parameterCurve = 0;
        int modelCurve = 0;
        {
            CCounterRaise physical(physicalDependency);
            CCounterRaise logical(logicalDependency);
            // Surfaces other than planes get their loop as a curve in parameter space, planes as a
            // curve in model space. With export3dBoundary the others get both.
            if (!isPlane && loop < loopCount) {
                CValueScope parametric(useFlag, 5);
                if (WriteCopiousData(11, (*surface.trimLoops)[loop]))
                    parameterCurve = lastEntity;
            }
            if (isPlane || export3dBoundary) {
                std::unique_ptr<CGeo> curve(surface.TrimLoopCurve(loop, 0.1));
                const auto* spline = dynamic_cast<const CSpline*>(curve.get());
                if (spline && WriteSpline(*spline))
                    modelCurve = lastEntity;
            }
            if (parameterCurve || modelCurve) {
                CValueScope onSurface(useFlag, 5);
                BeginEntity(142);
                // A curve that is absent keeps the pointer 0, which a reader takes as none.
                if (!WriteToken(fmt::format("142,0,{},{},{},1;\n", base, parameterCurve, modelCurve)) ||
                    !WriteDirectoryEntry())
                    return false;
            }
        }
        if (parameterCurve || modelCurve) {
            if (loop == 0)
                outer = lastEntity;
            else
                inner.push_back(lastEntity);
        }
    }
    BeginEntity(144);
    // Without an outer loop both the count and the pointer are 0, and the edge of the base surface
    // then serves as the outer boundary. Base 1, outer loop 7 and holes 13 and 19 give
    // 144,1,1,2,7,13,19;
    if (!WriteToken(fmt::format("144,{},{},{},{}", base, outer ? 1 : 0, inner.size(), outer)))
        return false;
    for (int pointer : inner)
        if (!WriteToken(fmt::format(",{}", pointer)))
            return false;
    return WriteToken(";\n") && WriteDirectoryEntry();
}

// Joins neighbouring triangles that are coplanar within meshTolerance and writes one surface per
// region, which gives far fewer entities than one per triangle on flat parts.
bool CIGSFile::WriteMesh(const CTrirep& mesh)
{
    // Regions are found on a copy: grouping writes into the triangles.
    CTrirep work(mesh);
    work.BuildNeighbours();
    const int regions = work.GroupCoplanarTriangles(meshTolerance);
    // Regions are numbered from 1, so the lists have one slot more and slot 0 stays unused. The
    // pointers refer into work.triangles, which must not be resized while they are in use.
    std::vector<const CTripel*> firstOfRegion(static_cast<std::size_t>(regions) + 1, nullptr);
    std::vector<int> triangleCount(static_cast<std::size_t>(regions) + 1, 0);
    for (const CTripel& t : work.triangles) {
        const int region = t.scratch[0];
        // Triangles that are no longer kept, or whose number is outside 1 to regions, belong to no
        // region and must not be used as an index.
        if (!t.kept || region < 1 || region > regions)
            continue;
        if (!firstOfRegion[static_cast<std::size_t>(region)])
            firstOfRegion[static_cast<std::size_t>(region)] = &t;
        ++triangleCount[static_cast<std::size_t>(region)];
    }
    bool result = true;
    for (int region = 1; region <= regions; ++region) {
        const CTripel* single = firstOfRegion[static_cast<std::size_t>(region)];
        if (!single)
            continue;
        std::unique_ptr<CSurface> surface;
        if (triangleCount[static_cast<std::size_t>(region)] > 1) {
            const std::unique_ptr<CVertexArray> outline(work.RegionOutline(region));
            // A region without a closed outline of at least three points cannot form a surface and
            // is passed over.
            if (!outline || outline->GetSize() < 3)
                continue;
            // The outline repeats its first point: 3 or 4 points are a triangle.
            if (outline->GetSize() <= 4)
                surface = std::make_unique<CBezSurf>((*outline)[0], (*outline)[1], (*outline)[2], "Tri");
            else
                surface = std::make_unique<CBezSurf>(*outline, "Plane3D");
        } else {
            // A region of one triangle needs no outline search: its surface is made from the
            // triangle's own corners.
            const auto corner = [&](int i) { return work.vertices.at(static_cast<std::size_t>(single->vertexIndex[static_cast<std::size_t>(i)])); };
            surface = std::make_unique<CBezSurf>(corner(0), corner(1), corner(2), "Tri");
        }
        result = WriteSurface(*surface);
    }
    return result;
}
