// NURBS surfaces and curves as STEP B-spline instances: simple instances for
// polynomial geometry, complex ones (parts in alphabetical order) for
// rational geometry.
#include "Lumo_Interface/step/writer/CSTEPWriter.h"

#include "geometry/core/CKnots.h"
#include "geometry/core/CMatrix2D.h"
#include "geometry/curves/CCnurb.h"
#include "geometry/surfaces/CNurbsSurf.h"

#include <fmt/format.h>

namespace {

// A named function, because a constructor cannot be passed to MakeValueList as its converter.
SP21Value RealToValue(double x)
{
    return SP21Value(x);
}

SP21Value IntegerToValue(int x)
{
    return SP21Value(x);
}

template <class T, class Converter>
SP21Value MakeValueList(const std::vector<T>& numbers, Converter converter)
{
    std::vector<SP21Value> list;
    list.reserve(numbers.size());
    for (const T& x : numbers)
        list.push_back(converter(x));
    return SP21Value(std::move(list));
}

SP21Value Flag(bool set)
{
    return SP21Value::MakeEnumeration(set ? "T" : "F");
}

SP21Value Unspecified()
{
    return SP21Value::MakeEnumeration("UNSPECIFIED");
}

// The empty default serves parts that carry no attributes of their own, such as BOUNDED_SURFACE.
SP21Value Part(const char* name, std::vector<SP21Value> parameters = {})
{
    return SP21Value(name, std::move(parameters));
}

// Distinct knots with their multiplicities, taken from the full knot vector
// so that every knot is written, also those of a vector that is not clamped
// (their multiplicities add up to control points + order).
struct SKnotRuns {
    std::vector<double> values;
    std::vector<int> multiplicities;
};

// The knots 0, 0, 0, 0.5, 1, 1, 1 become the values 0, 0.5, 1 with multiplicities 3, 1, 3; their
// sum 7 is 4 control points plus order 3. An empty vector gives two empty lists.
SKnotRuns KnotRuns(const CKnots& knots)
{
    SKnotRuns runs;
    for (double v : knots.GetValues()) {
        // Compares exactly and with the previous value alone, so equal knots must be neighbours,
        // and knots that differ in the last bit stay separate entries.
        if (!runs.values.empty() && v == runs.values.back()) {
            ++runs.multiplicities.back();
        } else {
            runs.values.push_back(v);
            runs.multiplicities.push_back(1);
        }
    }
    return runs;
}

// Equal grid sizes are what allow the callers to index the weights with the column and row of a
// control point.
bool HasWeights(const CMatrix2D<double>& weights, const CMatrix2D<CVertex>& points)
{
    return !weights.IsEmpty() && weights.GetColumns() == points.GetColumns() && weights.GetRows() == points.GetRows();
}

} // namespace

std::uint64_t CSTEPWriter::WriteBSplineSurface(const CNurbsSurf& surface)
{
    // The kernel stores orders while STEP wants degrees: order 4 is written as degree 3.
    const int degreeU = surface.orderU - 1;
    const int degreeV = surface.orderV - 1;
    const CMatrix2D<CVertex>& net = surface.controlPoints;
    const std::uint32_t columns = net.GetColumns();
    const std::uint32_t rows = net.GetRows();

    // Points column by column (u index outer), so they are numbered that way.
    std::vector<SP21Value> points;
    // The points are appended before the surface takes its own number, so it refers backwards.
    // With 2 columns, 3 rows and the counter at 10, column 0 gets #10 to #12 and column 1 gets #13
    // to #15.
    for (std::uint32_t c = 0; c < columns; ++c) {
        std::vector<SP21Value> column;
        for (std::uint32_t r = 0; r < rows; ++r)
            column.emplace_back(WriteCartesianPoint(net(c, r)));
        points.emplace_back(std::move(column));
    }
    // Weights that are flagged but do not match the net are ignored, and the surface is then
    // written as polynomial.
    const bool rational = surface.IsWeighted() && HasWeights(surface.weights, net);
    std::vector<SP21Value> weights;
    if (rational)
        for (std::uint32_t c = 0; c < columns; ++c) {
            // Same nesting as the points above, so a weight sits at the same place in its list as
            // the point it belongs to.
            std::vector<SP21Value> column;
            for (std::uint32_t r = 0; r < rows; ++r)
                column.push_back(RealToValue(surface.weights(c, r)));
            weights.emplace_back(std::move(column));
        }
    const SKnotRuns u = KnotRuns(surface.knotsU);
    const SKnotRuns v = KnotRuns(surface.knotsV);
    // The knot lists are built once as constants and copied into whichever of the two forms is
    // written.
    const SP21Value uMult = MakeValueList(u.multiplicities, IntegerToValue);
    const SP21Value vMult = MakeValueList(v.multiplicities, IntegerToValue);
    const SP21Value uKnots = MakeValueList(u.values, RealToValue);
    const SP21Value vKnots = MakeValueList(v.values, RealToValue);

    const std::uint64_t n = TakeNumber();
    std::string name = surface.GetName();
    if (name.empty())
        name = "Face";
    if (!rational) {
        // The three flags are u_closed, v_closed and self_intersect, in that order. Moving the
        // points is fine here because this branch returns before the rational form would need
        // them.
        AddInstance(n, "B_SPLINE_SURFACE_WITH_KNOTS", name, degreeU, degreeV, std::move(points), Unspecified(),
                    Flag(surface.closedU), Flag(surface.closedV), Flag(false), uMult, vMult, uKnots, vKnots,
                    Unspecified());
        return n;
    }
    // In a complex instance an attribute stands in the part of the type that declares it. The
    // degrees and points therefore go to B_SPLINE_SURFACE, the knots to the WITH_KNOTS part, the
    // weights to the RATIONAL part and the name to REPRESENTATION_ITEM.
    AddInstance(n, "", Part("BOUNDED_SURFACE"),
                Part("B_SPLINE_SURFACE", {SP21Value(degreeU), SP21Value(degreeV), SP21Value(std::move(points)),
                                          Unspecified(), Flag(surface.closedU), Flag(surface.closedV), Flag(false)}),
                Part("B_SPLINE_SURFACE_WITH_KNOTS", {uMult, vMult, uKnots, vKnots, Unspecified()}),
                Part("GEOMETRIC_REPRESENTATION_ITEM"),
                Part("RATIONAL_B_SPLINE_SURFACE", {SP21Value(std::move(weights))}),
                Part("REPRESENTATION_ITEM", {SP21Value::MakeString(name)}), Part("SURFACE"));
    return n;
}

// Every curve carries its knots: the kernel's uniform vector repeats its end
// knots (the curve runs through its end points), which the file's implicit
// uniform forms do not say.
std::uint64_t CSTEPWriter::WriteBSplineCurve(const CCnurb& curve)
{
    const int degree = curve.GetSegmentOrder(0);
    const CMatrix2D<CVertex>& net = curve.controlPoints;
    std::vector<SP21Value> points;
    // A curve keeps its control points in row 0 of the matrix, one per column; the weights below
    // are read the same way.
    for (std::uint32_t i = 0; i < net.GetColumns(); ++i)
        points.emplace_back(WriteCartesianPoint(net(i, 0)));
    const bool rational = curve.IsWeighted() && HasWeights(curve.weights, net);
    std::vector<SP21Value> weights;
    if (rational)
        for (std::uint32_t i = 0; i < net.GetColumns(); ++i)
            weights.push_back(RealToValue(curve.weights(i, 0)));
    const SKnotRuns runs = KnotRuns(curve.knots);
    const SP21Value multiplicities = MakeValueList(runs.multiplicities, IntegerToValue);
    const SP21Value knots = MakeValueList(runs.values, RealToValue);
    // The closed flag is measured on the curve with a tolerance of 1e-6, whereas a surface brings
    // stored flags.
    const bool closed = curve.IsClosed(1e-6);

    // The number is taken after the points and before the name, since the name contains it: record
    // 42 is called "Curve #42".
    const std::uint64_t n = TakeNumber();
    const std::string name = fmt::format("Curve #{}", n);
    if (!rational) {
        AddInstance(n, "B_SPLINE_CURVE_WITH_KNOTS", name, degree, std::move(points), Unspecified(), Flag(closed),
                    Flag(false), multiplicities, knots, Unspecified());
        return n;
    }
    // Same split as for the rational surface: the name moves from the front of the attribute list
    // into REPRESENTATION_ITEM, and the weights form a flat list parallel to the points.
    AddInstance(n, "", Part("BOUNDED_CURVE"),
                Part("B_SPLINE_CURVE", {SP21Value(degree), SP21Value(std::move(points)), Unspecified(), Flag(closed),
                                        Flag(false)}),
                Part("B_SPLINE_CURVE_WITH_KNOTS", {multiplicities, knots, Unspecified()}), Part("CURVE"),
                Part("GEOMETRIC_REPRESENTATION_ITEM"), Part("RATIONAL_B_SPLINE_CURVE", {SP21Value(std::move(weights))}),
                Part("REPRESENTATION_ITEM", {SP21Value::MakeString(name)}));
    return n;
}
