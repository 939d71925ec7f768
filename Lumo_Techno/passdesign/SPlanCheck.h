#pragma once
// What keeps a calibration plan from being rolled as it stands: the
// cross-sections no shape sequence of its pass count reaches from the
// billet, and the passes whose reduction is none at all or more than their
// shape transition allows. Positions are 0-based here; the texts the user
// reads number them from 1, as the information page does.

#include <vector>

struct SPassReductionFault {
    int pass = 0;     // product index, 1 .. lastProduct
    int position = 0; // 0-based
    double reduction = 0.0;
    double maximum = 0.0; // the pass's largest reduction (table, raised by the shrink)
};

struct SPlanCheck {
    // Search result 21: every sequence of shapes goes below the finished
    // section even at its smallest reductions (the billet is too small).
    std::vector<int> belowAtSmallest;
    // Search result 22: no sequence reaches down to the finished section even
    // at its largest reductions (the billet is too large for the passes).
    std::vector<int> aboveAtLargest;
    // Passes that would have to make the bar thicker (reduction at or below 0).
    std::vector<SPassReductionFault> thickening;
    // Passes reducing more than their shape transition allows.
    std::vector<SPassReductionFault> overMaximum;

    // Smallest and largest reduction of the passes (products 1 .. n) at the
    // positions the search designs (2 .. k - 1); valid when `hasReductions`.
    bool hasReductions = false;
    double smallestReduction = 0.0;
    double largestReduction = 0.0;

    // The finished product's largest section and the smallest raw-material
    // size (whole millimetres, of the plan's raw-material shape) whose bar
    // holds it after the thermal shrink of all passes.
    int largestPosition = -1;
    double largestArea = 0.0;
    double fittingSize = 0.0;

    bool Rollable() const
    {
        return belowAtSmallest.empty() && aboveAtLargest.empty() && thickening.empty() && overMaximum.empty();
    }
};
