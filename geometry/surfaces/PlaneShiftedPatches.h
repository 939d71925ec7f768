#pragma once
// A Bezier surface's patches taken through a family of planes, each plane in
// turn lying at z = 0, as moving the whole surface from plane to plane would
// take them, but a patch is moved only when a plane comes near it: it then
// gets every step it missed, in order, so its heights are those of the
// whole surface's pass to the bit. A face of many patches that each plane
// crosses in a few was moved and scanned whole for every plane (and once
// more for every block of planes traced in parallel).

#include "geometry/surfaces/CPatch.h"

#include <cstddef>
#include <utility>
#include <vector>

class CBezSurf;

// The steps of one family: plane k lies at heights[k]; step k moves the
// surface from plane k - 1 (from its own heights before plane 0) to plane
// k. `reach` bounds the heights the surface's control points take on the
// way (the rounding of the steps is reckoned with it); it is infinite, and
// every patch is moved, when some height is not finite.
struct SPlaneSteps {
    std::vector<double> heights;
    std::vector<double> steps;
    double reach = 0.0;

    // `ranges`: the patches' (lowest, highest) heights before any step.
    SPlaneSteps(std::vector<double> planeHeights, const std::vector<std::pair<double, double>>& ranges);
    // How far a point moved through steps 0 .. k may lie from its height
    // minus heights[k], rounding included.
    double Slack(int k) const;
};

class CPlaneShiftedPatches {
public:
    // `surface` has had no step yet; `ranges` are its patches' (lowest,
    // highest) heights then, in the order of its patch net.
    CPlaneShiftedPatches(CBezSurf& surface, const SPlaneSteps& steps,
                         const std::vector<std::pair<double, double>>& ranges);
    // The same pass over a surface that stays as it is: a patch is copied
    // when a plane first comes near it. A block of planes traced beside
    // others needs its own moved patches, and a copy of the whole surface
    // for each block was mostly patches its planes never reach (fresh pages
    // of the heap, each a fault at its first touch).
    struct CopyOnTouch {};
    CPlaneShiftedPatches(const CBezSurf& surface, const SPlaneSteps& steps,
                         const std::vector<std::pair<double, double>>& ranges, CopyOnTouch);

    // The patch (i, j) as the pass leaves it at plane k, when its heights
    // then run from at most h to above h (the plane crosses it); null
    // otherwise. Planes are asked in ascending order.
    const CPatch* Crossing(int i, int j, int k, double h);

    // The net indices, ascending, of the patches that Crossing(., ., k, h)
    // may give at plane k, and perhaps a few more: a plane through a long
    // face comes near a ring of its patches, and asking every patch of the
    // face was a fixed cost per plane. Planes are asked in ascending order,
    // always with the same h.
    const std::vector<int>& Candidates(int k, double h);

    const CBezSurf& Surface() const { return m_surface; }

    // The (lowest, highest) heights of each patch of the surface, in the
    // order of its patch net.
    static std::vector<std::pair<double, double>> Ranges(const CBezSurf& surface);

private:
    const CBezSurf& m_surface;
    CBezSurf* m_inPlace = nullptr; // the surface when its own patches move
    std::vector<CPatch> m_copies;  // otherwise: the copies, in net order
    const SPlaneSteps& m_steps;
    const std::vector<std::pair<double, double>>& m_ranges;
    std::vector<int> m_taken; // steps each patch has had
    // Candidates: each patch's first and last plane, the patches by their
    // first plane, how many of those have come in, the current list.
    std::vector<int> m_firstPlane, m_lastPlane, m_byFirstPlane;
    std::size_t m_entered = 0;
    std::vector<int> m_candidates;
    bool m_planned = false;

    void PlanCandidates(double h);
};
