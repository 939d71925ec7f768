#pragma once
// One band of the calibration-plan arrangement: a rolled product's side view
// (when the page shows it) and the cross-sections that go below or beside it.
// A page continued from the one before may start with the rest of a band's
// cross-sections, without their side view.

#include <cstddef>

struct SPlanBand {
    bool sideView = true;
    std::size_t sections = 0;

    bool operator==(const SPlanBand&) const = default;
};
