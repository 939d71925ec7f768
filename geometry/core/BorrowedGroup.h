#pragma once
// A temporary collection made by CGeo::CollectIf or CollectByClass borrows its
// members from the tree they were found in. Held as a BorrowedGroup it is
// emptied before it is deleted on every way out of the scope, also when an
// error leaves early, so the tree keeps its entities.

#include "geometry/core/CGroupArray.h"

#include <memory>

struct SBorrowedGroupRelease {
    void operator()(CGroupArray* group) const
    {
        group->ReleaseAll();
        delete group;
    }
};

using BorrowedGroup = std::unique_ptr<CGroupArray, SBorrowedGroupRelease>;
