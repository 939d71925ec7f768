#pragma once
// The curves of one project in display order (the drawing order of the
// diagram and the order of the explorer's curve folder), held by value. The
// selected curve is the first whose header is marked selected.

#include "Lumo_Basic/lookup/DocumentLookup.h"
#include "Lumo_Techno/massdis/CMasListItem.h"

#include <vector>

class CMasListArray : public CObject, public CLookupCurveList {
    KS_DECLARE_DYNCREATE(CMasListArray)

public:
    CMasListArray() = default;
    CMasListArray(const CMasListArray&) = default;
    CMasListArray& operator=(const CMasListArray&) = default;
    ~CMasListArray() override = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    // Guarded: an index outside the list throws std::out_of_range.
    CMasListItem& operator[](int i) { return m_items.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i))); }
    const CMasListItem& operator[](int i) const
    {
        return m_items.at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i)));
    }
    std::vector<CMasListItem>& Items() { return m_items; }
    const std::vector<CMasListItem>& Items() const { return m_items; }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // -1 when no curve is marked.
    int GetSelectedIndex() const;
    // Marks the curve at index and returns the index selected before. The
    // previous curve keeps its mark until its page clears it, so the lower
    // index stays selected meanwhile. A negative index, one past the end or
    // the selected one changes nothing.
    int32_t SelectCurve(int32_t index) override;
    // Id of the selected curve, 0 when none is.
    int GetSelectedId() const;
    int32_t IndexOfId(int32_t curveId) const override;
    // The shown curve nearest to a diagram point within 4 % of its extent; -1 when none is.
    int FindNearestCurve(double x, double y);

    // Index of the first curve of that type, -1 when none has it.
    int IndexOfType(int32_t type) const;

private:
    std::vector<CMasListItem> m_items;
};
