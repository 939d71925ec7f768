#pragma once
// Closed formulas of the cross-section shapes and the bisections that invert
// them. Lengths in mm, areas in mm2. Pure functions.

// (4 - pi): the area a square loses when its four corners are rounded with radius 1.
inline constexpr double kCornerLoss = 0.8584073464102069;

// Linear radius laws of the round-edged square of size x.
double RoundedSquareFlankRadius(double x); // 0.8659072 x + 7.164087
double RoundedSquareCornerRadius(double x); // 0.090927713 x + 1.101983

double EqualAreaDiameter(double A);
// Size across the flats of the round-edged square of size x (across the corners).
double RoundedSquareCorrection(double x);
double RoundedSquareArea(double x);
// Rhomb of width W and height H whose top corners are rounded with rt and
// side corners with rs, the flanks straight.
double RhombArea(double W, double H, double rt, double rs);
// Oval of the two sizes (either order): two flank arcs and two end arcs.
double OvalArea(double x, double y);
// The other size of an oval of area A, given the larger size w or the smaller size h.
double OvalSmallerSize(double w, double A);
double OvalLargerSize(double h, double A);
// Lens of the two sizes (either order): two arcs meeting at the width's ends.
double LensArea(double x, double y);
double LensSmallerSize(double w, double A);
double LensLargerSize(double h, double A);

// Bound on every bisection of the shape formulas: each halves its bracket, so
// this is far beyond any size in mm, and a NaN bracket ends too.
inline constexpr int kMaxBisectionSteps = 2000;
// Halvings that narrow a bracket of this width to 1e-6 mm, at least one; a
// bracket without width (none, negative or not a number) takes one step.
int BisectionSteps(double width);
