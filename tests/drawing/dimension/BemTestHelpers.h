#pragma once
// Shared checks of the dimension tests: items by index, points within a
// tolerance.

#include "drawing/dimension/CBem.h"
#include "drawing/dimension/CBemGde.h"

#include <gtest/gtest.h>

inline const CBemGde& ItemAt(const CBem& bem, std::size_t i)
{
    EXPECT_LT(i, bem.items.size());
    return *bem.items.at(i);
}

#define EXPECT_POINT_NEAR(p, ex, ey)        \
    do {                                    \
        EXPECT_NEAR((p).x, (ex), 1e-9);     \
        EXPECT_NEAR((p).y, (ey), 1e-9);     \
    } while (0)

// Item i is a line item from (x1, y1) to (x2, y2) of the item type.
inline void ExpectLineItem(const CBem& bem, std::size_t i, std::int32_t type, double x1, double y1, double x2,
                           double y2)
{
    SCOPED_TRACE(testing::Message() << "item " << i);
    const CBemGde& item = ItemAt(bem, i);
    EXPECT_EQ(item.style.itemType, type);
    EXPECT_POINT_NEAR(item.p1, x1, y1);
    EXPECT_POINT_NEAR(item.p2, x2, y2);
}

// Item i is a text item at (x, y) with the alignment.
inline void ExpectTextItem(const CBem& bem, std::size_t i, double x, double y, std::uint32_t align)
{
    SCOPED_TRACE(testing::Message() << "item " << i);
    const CBemGde& item = ItemAt(bem, i);
    EXPECT_EQ(item.style.itemType, BEM_ITEM_TEXT);
    EXPECT_POINT_NEAR(item.p1, x, y);
    EXPECT_EQ(item.style.textAlign, align);
    EXPECT_EQ(item.texts, bem.texts);
}
