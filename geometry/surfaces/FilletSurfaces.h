#pragma once
// The fillet surface of a rolled product against the tool profile.

#include "geometry/surfaces/BlendSection.h"

class CSurface;

// Distance of a point from the tool profile of depth a and corner radius b
// (x = 0 for y <= a - b, the quarter circle about (b, a - b), y = a for
// x >= b), measured inside it.
double ProfileDistance(double a, double b, const CVertex& p);
// Inward unit normal of the profile part the point belongs to.
CVektor ProfileInwardNormal(double a, double b, const CVertex& p);
// The v at which the ball's tool contact crosses x = b (between the edge
// y = a and the corner arc), searched from the last section backwards and
// refined by bisection between two sections; 0 when no section was solved.
// The walked sections keep their solved contacts.
double FindProfileFilletEnd(const CSurface& base, double a, double b, BlendSectionList& sections);
