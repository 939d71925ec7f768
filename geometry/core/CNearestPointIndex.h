#pragma once
// The nearest-point search of CVertexArray::MatchNearestPoints over one list
// of points, built once and asked many times: a surface's sample grid is
// matched against every curve of a face's loops, and sorting the grid and
// building its tree cost more than the searches themselves.

#include <memory>
#include <vector>

class CVertexArray;

class CNearestPointIndex {
public:
    // Copies what the search needs; the list may change or go afterwards.
    explicit CNearestPointIndex(const CVertexArray& points);
    ~CNearestPointIndex();
    CNearestPointIndex(const CNearestPointIndex&) = delete;
    CNearestPointIndex& operator=(const CNearestPointIndex&) = delete;

    // Exactly query.MatchNearestPoints(points, out) for the indexed points.
    // Safe to call from several threads at once.
    int Match(const CVertexArray& query, std::vector<int>& out) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};
