#pragma once
// The filters of one curve, applied in list order.

#include "Lumo_Techno/massdis/CFilter.h"

#include <vector>

class CFilterArray : public CObject {
    KS_DECLARE_DYNCREATE(CFilterArray)

public:
    CFilterArray() = default;
    CFilterArray(const CFilterArray&) = default;
    CFilterArray(CFilterArray&&) noexcept = default;
    CFilterArray& operator=(const CFilterArray&) = default;
    CFilterArray& operator=(CFilterArray&&) noexcept = default;
    ~CFilterArray() override = default;

    int GetSize() const { return static_cast<int>(m_filters.size()); }
    bool IsEmpty() const { return m_filters.empty(); }
    // Guarded: an index outside the list throws std::out_of_range.
    CFilter& operator[](int i) { return m_filters.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i))); }
    const CFilter& operator[](int i) const
    {
        return m_filters.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)));
    }
    int Add(const CFilter& filter);
    // False for an index outside the list.
    bool RemoveAt(int index);
    void RemoveAll() { m_filters.clear(); }
    auto begin() const { return m_filters.begin(); }
    auto end() const { return m_filters.end(); }

    bool operator==(const CFilterArray& o) const { return m_filters == o.m_filters; }

    // Every filter in order.
    void Apply(CPoint2DArray& points) const;

    // The node array "filterarray" of a curve's node, written only when there
    // is a filter.
    void WriteText(CArchiveNode& curveNode) const;
    // Appends one filter per element of "filterarray"; a missing value or one
    // of another type adds none.
    void ReadText(const CArchiveNode& curveNode);

private:
    std::vector<CFilter> m_filters;
};
