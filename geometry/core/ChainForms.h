#pragma once
// The Bezier chain forms (CCseg) of entities.
//
// Chains belong to the curve code, which sits above the kernel core. The
// core entities ask for their chain forms through these entries; the curve
// code fills them in InstallCurveServices. Without them no entity has a
// chain form (ToCseg and the points' ToBezier give null).

class CCseg;
class CGeo;
class CVertex;

struct SChainForms {
    // A straight one-segment chain from start to end, as an entity.
    CGeo* (*line)(const CVertex& start, const CVertex& end) = nullptr;
    // The chain form of an entity chosen by its kind (the body of
    // CGeo::ToCseg for every class that does not override it).
    CCseg* (*byKind)(const CGeo& entity) = nullptr;
};

void SetChainForms(const SChainForms& forms);
const SChainForms& GetChainForms();
