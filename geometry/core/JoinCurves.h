#pragma once
// Chaining loose curves into connected curves.
//
// Curves arrive from CAD files and plane sections as pieces in any order and
// orientation. ChainCurves joins the pieces of a list whose end points meet
// within a tolerance; CGroupArray::JoinCurves runs it on a group's members.
//
// Joining two curves into one new curve belongs to the curve code (Bezier
// chains, NURBS curves): it installs the two-curve join here at start-up
// with SetCurveJoinFunction. The chaining itself needs of a piece only its
// start and end points and Reverse, so it works for every curve kind and
// for points (CGeoVertex), which extend the curve they meet.
//
// Modes: 5 joins cyclic neighbours in list order; 6 runs mode 5 and then the
// pairwise mode with tolerance 1000; every other value (callers use 0 and 2)
// joins the closest pair of ends anywhere, closest first, until no two ends
// of different pieces lie within the tolerance. Two pieces are joined with
// the two-curve join in its mode 2 (ends within 0.001 meet at their
// midpoint), or in its mode 0 (the first piece's end is the joint) when
// chaining in mode 0, as the plane sections do.

#include <string>
#include <vector>

class CGeo;
class CGroupArray;
class CCseg;
class CVertexArray;

// Two-curve join: a new curve (owned by the caller) that runs from the
// first entity's start through the joint to the second's end, or null when
// the two cannot be joined. Neither input changes.
using CurveJoinFunction = CGeo* (*)(const CGeo* first, const CGeo* second, int mode, double tolerance);
// Appends a copy of the second chain to the first (both Bezier chains, or
// both NURBS curves for the NURBS form); false when it cannot.
using CurveAppendFunction = bool (*)(CGeo* chain, const CGeo* other);
// A new chain of straight segments through the points, or null.
using PolylineCurveFunction = CGeo* (*)(const CVertexArray& points);
// Appends the solid of one closed letter contour (in the XY plane) to the
// letter group: the wall extruded from z -0.2 to 0.2, the bottom face and
// the top face, each named with the letter.
using SolidContourFunction = void (*)(CGroupArray& letter, const CVertexArray& contour, const std::string& name);

// The curve and surface operations that groups call; every entry may stay
// null, in which case the operation that needs it does nothing (or returns
// null).
struct SCurveServices {
    CurveJoinFunction join = nullptr;
    // The chain form of a group (ToCseg): a member's ToCseg as an entity,
    // the way back to the chain type, and CCseg::Append.
    CGeo* (*toCseg)(const CGeo* entity) = nullptr;
    CCseg* (*asCseg)(CGeo* chain) = nullptr;
    CurveAppendFunction appendCseg = nullptr;
    // CCnurb::Append, used by the NURBS form of a group (ToNurbsCurve).
    CurveAppendFunction appendNurbs = nullptr;
    // CCseg::FromPolyline, used for the section lines of a group.
    PolylineCurveFunction polylineToCurve = nullptr;
    // Number of per-plane section results a surface caches (0 without).
    int (*cutLineCount)(const CGeo* surface) = nullptr;
    // The solid letters of the axis symbol (CGroupArray(char, double)).
    SolidContourFunction solidContour = nullptr;
};

// Installed by the curve and surface code from a static initialiser of
// their own; the geometry layer is linked whole, so it runs before main.
void SetCurveServices(const SCurveServices& services);
const SCurveServices& GetCurveServices();
// Replaces the two-curve join only (tests install their own).
void SetCurveJoinFunction(CurveJoinFunction fn);
CurveJoinFunction GetCurveJoinFunction();

// The installed two-curve join; null when none is installed or it refuses.
CGeo* JoinTwoCurves(const CGeo* first, const CGeo* second, int mode, double tolerance);

// Chains the pieces of the list in place. The list owns its pieces: joined
// pieces are deleted and replaced by the joined curve, which stands where
// the lowest-placed of its pieces stood and runs in that piece's direction;
// pieces that meet nothing within the tolerance stay as they are (reversed
// pieces stay reversed only when they were joined). Null entries are
// dropped first. The result is that of joining one pair at a time, the
// closest first (ties to the lowest-placed pair), also where a closed
// contour opens: at its widest joint, or, when all its pieces meet
// exactly, behind the piece that such joining takes last.
void ChainCurves(std::vector<CGeo*>& pieces, int mode, double tolerance);
