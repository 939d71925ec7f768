/*
 * Checks the built-in table of reduction limits through its lookup by a pair of section types, and
 * that the class can be made by its name with the same content.
 */
#include "Lumo_Techno/passdesign/CGrenzabnahme.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LimitReductions, PairsOfShapes)
{
    const CGrenzabnahme limits;
    EXPECT_EQ(limits.GetCount(), 49u);
    struct Case {
        uint32_t from, to;
        double min, max;
        int rating;
    };
    const Case cases[] = {
        {1, 8, 0, 0.45, 2},      {2, 1, 0.001, 0.002, 10}, {0x12, 0x48, 0.12, 0.45, 2},
        {5, 5, 0, 0.4, 3},       {6, 5, 0.15, 0.3, 5},     {4, 1, 0.1, 0.25, 3},
    };
    for (const Case& c : cases) {
        const SReductionLimit* r = limits.Find(c.from, c.to);
        ASSERT_NE(r, nullptr) << c.from << " " << c.to;
        EXPECT_EQ(r->minReduction, c.min);
        EXPECT_EQ(r->maxReduction, c.max);
        EXPECT_EQ(r->rating, c.rating);
        // The key packs the incoming shape into the high nibble and the outgoing one into the low
        // nibble; bits above 0xf are dropped, so 0x12 to 0x48 finds the entry 2 to 8 with key
        // 0x28.
        EXPECT_EQ(r->key, ((c.from & 0xf) << 4) + (c.to & 0xf));
    }
    EXPECT_EQ(limits.Find(7, 1), nullptr);
    EXPECT_EQ(limits.Find(1, 0), nullptr);
}

TEST(LimitReductions, CreatedByClassName)
{
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CGrenzabnahme"));
    ASSERT_TRUE(made && made->IsKindOf(KS_RUNTIME_CLASS(CGrenzabnahme)));
    EXPECT_EQ(static_cast<CGrenzabnahme*>(made.get())->GetCount(), 49u);
}
