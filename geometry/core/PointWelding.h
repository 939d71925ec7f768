#pragma once
// Welding of coincident points: every point is mapped to one representative.
//
// Meshes weld their vertices with BuildPointMergeMap; the point lists use the
// same core for their int maps. Points are found by a grid of cells as large as
// the tolerance, so only neighbouring cells are compared and the cost stays
// near linear however the points lie; which pairs are joined, and in which
// order, follows the sorted key window of SortByReferenceDistance.

#include "geometry/core/CVertex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A sort record shared by the point sorts: the key of a point and its index.
struct KeyIndexPair {
    double key;
    int32_t index;
};

// True when the first key is smaller. A NaN key sorts after every number, so
// a point with a non-finite coordinate can never upset a sort.
bool CompareKeyIndexPairs(const KeyIndexPair& a, const KeyIndexPair& b);
// Key order with the index as tie-break: a legal outcome of an unstable
// sort, and reproducible from run to run.
bool KeyThenIndex(const KeyIndexPair& a, const KeyIndexPair& b);

// One pair per point, key = distance from the reference point (1, 1, 1),
// sorted ascending. Equal keys keep their index order.
std::vector<KeyIndexPair> SortByReferenceDistance(const std::vector<CVertex>& points);

// Maps every point to the point that represents its cluster (map[i] = i for a
// representative). Exact duplicates join at once; pairs closer than tol join
// in order of the lighter end's weight and of distance, only while both ends
// are still representatives. Returns the number of points mapped to another
// one. An empty list gives 0 and leaves map untouched.
int BuildPointMergeMap(const std::vector<CVertex>& points, double tol, std::vector<uint32_t>& map);

namespace kest::weld {
// The welding on raw storage; map must hold n entries. Shared with the point
// list's MergeClosePoints, whose map is of int.
int MergePoints(const CVertex* points, std::size_t n, double tol, int32_t* map);
} // namespace kest::weld
