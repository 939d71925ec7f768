#pragma once
// The curve operations that the kernel's groups call through SCurveServices
// (geometry/core/JoinCurves.h): the two-curve join, the chain form of
// members, appending chains and chains through polylines; and the chain
// forms of the core entities (SChainForms). They are installed once, before
// main, from CurveServices.cpp.

class CGeo;

// Two-curve join: a new curve (owned by the caller) that runs from the first
// entity's start through the joint to the second's end, or null when the two
// cannot be joined. Two points make a straight chain between them; a point
// and a curve extend the curve by a straight segment to the point when the
// curve is a chain (a line or polynomial NURBS curve is brought to its chain
// form first), or else give a copy of the curve. Two curves are joined as
// NURBS curves (CCnurb::FromJoin) when either is rational, otherwise as
// chains (ToBezier, CCseg::FromJoin), with the mode and tolerance. Neither
// input changes; the temporary conversions are deleted.
CGeo* JoinCurves(const CGeo* first, const CGeo* second, int mode, double tolerance);

// Installs the curve services and the chain forms of entities
// (geometry/core/ChainForms.h) into the kernel. Runs before main; calling it
// again restores them (tests that replace a hook).
void InstallCurveServices();
