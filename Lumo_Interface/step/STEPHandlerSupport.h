#pragma once
// Helpers that the geometry handlers share: unit conversion of lengths and
// angles through the context a value carries, direct payload reads (a wrong
// kind raises std::bad_variant_access, which empties only that instance),
// the placement frame, and the log line for an entity whose data cannot
// make geometry.

#include "Lumo_Interface/step/SSTEPValue.h"

#include <string>
#include <vector>

class CGeo;
class CGroupArray;
class CKnots;
class CTransform;

namespace step_ap242 {

// The real payload, read without an accessor: another kind throws
// std::bad_variant_access (the evaluator then leaves the instance empty).
double DirectReal(const SSTEPValue& value);

// A length in millimetres: the real converted through the length unit of the
// value's own context. Read directly (see DirectReal).
double LengthInMillimetres(const SSTEPValue& value);
// A plane angle in radians through the value's plane-angle unit.
double AngleInRadians(const SSTEPValue& value);

// Lengths beyond this many millimetres (10,000 km) are no part's: the
// kernel's absolute tolerances mean nothing at that size, and trimming by
// loops that far out never ends.
constexpr double kLargestLength = 1e10;
// A finite length (or coordinate) no larger than kLargestLength either way.
bool IsModelLength(double millimetres);
// A radius or semi-axis: positive and a model length.
bool IsPositiveLength(double millimetres);

// Whether parameter i exists and is present.
bool HasPresent(const std::vector<SSTEPValue>& parameters, std::size_t i);
// A reference to an instance that evaluated to nothing (its own handler
// already reported why). Handlers skip their instance instead of ending the
// read, which an omitted parameter ("$") still does.
bool IsFailedReference(const SSTEPValue& value);
// Whether any of the parameters at these positions is such a reference.
bool AnyFailedReference(const std::vector<SSTEPValue>& parameters, std::initializer_list<std::size_t> positions);

// Appends a copy of the member to the group. The kernel keeps no copy of
// some kinds (a cylinder, an extrusion): standing where a member belongs
// they are left out. False when nothing was added.
bool AddCopy(CGroupArray& group, const CGeo& member);

// Logs that an instance's data cannot make geometry; the instance evaluates
// to nothing and the read goes on. `at` gives the place in the file.
void LogInvalidEntity(const char* entity, const SSTEPValue& at, const std::string& why);

// Local-to-world frame of a placement value: z the axis, x the reference
// direction made perpendicular to it. A reference parallel to the axis
// (which leaves no x direction) is replaced by a perpendicular of the axis.
CTransform PlacementTransform(const SSTEPPlacement& placement);

// B-spline data. Each check logs why it refuses, names the entity and
// leaves the instance empty; the read goes on.

// Degree from 1 to the largest the kernel evaluates, at least degree + 1
// control points and no more spans than a knot vector holds.
bool CheckDegree(const char* entity, const SSTEPValue& degree, std::size_t pointCount);
// The knot vector of the order over pointCount control points from a
// multiplicity list and a knot list: as many multiplicities as knots, each
// from 1 to the order, knots that never decrease, and multiplicities that sum
// to pointCount + order.
bool KnotsFromLists(const char* entity, const SSTEPValue& multiplicities, const SSTEPValue& knots, int order,
                    std::size_t pointCount, CKnots& out);
// The knots of a piecewise Bezier form of the order over pointCount control
// points: breaks 0, 1, ..., m with the ends of multiplicity order and the
// inner breaks of multiplicity order - 1. False when the points make no
// whole number of segments.
bool BezierKnots(int order, std::size_t pointCount, CKnots& out);
// Weights must be finite and positive.
bool CheckWeights(const char* entity, const SSTEPValue& at, const std::vector<double>& weights);

} // namespace step_ap242
