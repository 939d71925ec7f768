#pragma once
// Tracing the section of one Bezier patch with the plane z = 0.
//
// The caller turns and moves a copy of its surface so that the cutting plane
// is z = 0, walks the patches row by row and calls TracePatchSection for
// every patch whose control points straddle the plane. All calls for one
// plane append to one SectionChainList, and a curve that leaves one patch
// and enters its neighbour continues the same chain.
//
// The heights of the control points are the Bernstein coefficients of the
// height function, so the patch is halved (de Casteljau at 1/2) until every
// cell is crossed in the simplest way; the crossings on the cell edges are
// roots of the edge polynomials, and the pieces between them are refined
// against the exact surface (PlcutDir).
//
// Every chain runs with the side of non-negative heights on its right in the
// (u, v) plane (u to the right, v upward).
//
// Node coordinates are the surface's global parameters; the patch occupies
// [uLo, uHi] x [vLo, vHi]. Patch evaluation takes the local (s, t) in [0, 1].
// Near-singular steps beep and go on; a refinement that does not converge
// shows a message box. Nothing here keeps state outside its arguments, so
// different surfaces may be traced on different threads.

#include <cstdint>
#include <list>
#include <utility>

class CPatch;

// One point of a section chain. The first six values are what the section
// cache keeps of it.
struct SectionNode {
    double u = 0.0;
    double v = 0.0;
    double w = 0.0;  // always 0
    // Direction of the curve in the (u, v) plane: the unit local direction
    // scaled by the span widths; zero until computed.
    double tangent[3] = {0.0, 0.0, 0.0};
    // Position on the guide curve of the piece being refined.
    double guideParam = 0.0;
    std::int32_t tangentKnown = 0;
    // Mesh triangle holding the node (set by the clipping of trimmed
    // surfaces); -1 until then.
    std::int32_t index = -1;
};

// List nodes keep their addresses while a chain is refined and spliced.
using SectionChain = std::list<SectionNode>;

// The chains of one plane; new chains go to the back.
struct SectionChainList {
    std::list<SectionChain> chains;

    // Drops every chain with its nodes.
    void Delete() { chains.clear(); }
    bool IsEmpty() const { return chains.empty(); }
};

// Step limits of one patch: lengths in model units, limits in local units.
struct SectionStepLimits {
    // Largest local step along u (v) that tangents alone may judge.
    double stepU = 0.0;
    double stepV = 0.0;
    // Chord bounds of the flatness test: 0.1 sqrt(2) / Lv and / Lu.
    double sagLimitV = 0.0;
    double sagLimitU = 0.0;
    // Pieces with a shorter chord (model units) stay straight: their sag
    // cannot matter to the section. Scaled down on small patches, where a
    // fixed length would be the whole section.
    double shortestPiece = 0.01;
};

// Appends the patch's share of the section to the chains. leftFree: no traced
// patch lies just left of this one in its row, so crossings on the left edge
// start new chains; bottomFree: no patch of the row below was traced. h > 0:
// control heights below h in magnitude count as -h (on the plane = below).
void TracePatchSection(const CPatch& patch, bool leftFree, bool bottomFree, double uLo, double vLo, double uHi,
                       double vHi, double h, SectionChainList& chains);

// Refines the piece of the chain from node p to its successor against the
// surface. Does nothing when p is the chain's last node.
void PlcutDir(const CPatch& patch, double uLo, double vLo, double uHi, double vHi, const SectionStepLimits& limits,
              SectionChain& chain, SectionChain::iterator p);

// Moves the local point (s, t) onto the plane z = 0, staying in [0, 1]^2.
// iterations: the index of the stopping iteration, 50 when it never stopped.
std::pair<double, double> ProjectToSectionPlane(const CPatch& patch, double s, double t, int& iterations);

// Unit local direction (ds, dt) of the section curve through (s, t), oriented
// so that the non-negative side lies on its right; unnormalised where it
// vanishes.
std::pair<double, double> SectionDirectionAt(const CPatch& patch, double s, double t);
