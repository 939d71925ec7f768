#pragma once
// The properties grid as pages fill it: rows built from descriptions, found again
// by their data id, and one report per committed user edit.

#include "Lumo_Dialog/api/IGridRow.h"

#include <cstdint>
#include <functional>

class IPropertyGrid {
public:
    using RowChangedHandler = std::function<void(IGridRow& row)>;

    virtual ~IPropertyGrid() = default;

    // Builds a row and adds it under `parent` (nullptr: at the top level).
    virtual IGridRow* AddRow(IGridRow* parent, const RowDesc& desc) = 0;
    // The first row (depth first) whose data id is `dataId`; nullptr when none.
    virtual IGridRow* FindByData(uint64_t dataId) const = 0;
    // Removes and deletes every sub-row of `row`.
    virtual void RemoveChildren(IGridRow& row) = 0;
    // Removes every row.
    virtual void Clear() = 0;

    virtual size_t TopCount() const = 0;
    virtual IGridRow* Top(size_t index) const = 0;

    // Batches drawing while many rows change.
    virtual void Freeze() = 0;
    virtual void Thaw() = 0;

    // Commits a pending in-place edit; false when the edit was refused.
    virtual bool EndEditCommit() = 0;

    // Called once per committed user edit of a row (typed, stepped, toggled,
    // clicked); never for SetValue.
    virtual void SetRowChangedHandler(RowChangedHandler handler) = 0;
};
