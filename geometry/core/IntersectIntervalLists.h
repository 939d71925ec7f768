#pragma once
// Intersection of two ascending interval lists, stored flat as start, end,
// start, end, ... (region chords of trimming loops use it).

#include <vector>

// out receives the overlaps of A and B, ascending; returns their value count
// (two per interval). A trailing value without its end is not an interval and
// is ignored.
int IntersectIntervalLists(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& out);
