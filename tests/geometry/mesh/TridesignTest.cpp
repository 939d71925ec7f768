/*
 * These table-driven tests pin down how CTridesign is assigned and compared. Assignment raises
 * criteria that are too small to a usable minimum, while the constructor keeps what it is given,
 * so a raw design can be built and then compared with its assigned copy. The comparison reads the
 * mask of the required design to decide which criteria count.
 */
#include "geometry/core/CTridesign.h"

#include <gtest/gtest.h>

namespace {

TEST(TridesignTest, AssignmentClampsToTheSmallestUsableDesign)
{
    struct Case {
        CTridesign given;
        double sektol, trisize, tanangle;
        int submin;
    };
    const double deg15 = CTridesign::kMinAngle;
    const Case cases[] = {
        {CTridesign(0.0, -5.0, 0.1, 0, 0x1234), 0.001, 0.01, deg15, 1},
        {CTridesign(0.001, 0.01, deg15, 1, 0), 0.001, 0.01, deg15, 1},  // at the minimum: the minimum
        {CTridesign(0.5, 20.0, 0.5, 1, 0), 0.5, 20.0, 0.5, 1},
        {CTridesign(0.5, 20.0, 0.5, 2, 0), 0.5, 20.0, 0.5, 2},
        {CTridesign(0.5, 20.0, 0.5, -7, 0), 0.5, 20.0, 0.5, 1},
    };
    for (const Case& c : cases) {
        // Declared first and assigned separately, because CTridesign d = c.given would call the
        // copy constructor and never reach operator=.
        CTridesign d;
        d = c.given;
        EXPECT_DOUBLE_EQ(d.sektol, c.sektol);
        EXPECT_DOUBLE_EQ(d.trisize, c.trisize);
        EXPECT_DOUBLE_EQ(d.tanangle, c.tanangle);
        EXPECT_EQ(d.submin, c.submin);
        // The mask is carried over unclamped: 0x1234 must arrive as it is.
        EXPECT_EQ(d.mask, c.given.mask);
    }
    // All zeros lie below the minimum, so a clamp during self-assignment would show up as 0.001 in
    // sektol.
    CTridesign self(0.0, 0.0, 0.0, 0, 0);
    const CTridesign& alias = self;
    self = alias;
    EXPECT_EQ(self.sektol, 0.0) << "self-assignment changes nothing";
}

TEST(TridesignTest, FinerOrEqualTestsOnlyTheRequiredCriteriaWithOnePercentSlack)
{
    struct Case {
        CTridesign have;
        CTridesign required;
        bool satisfied;
    };
    const CTridesign base(0.1, 1000.0, 0.5, 1, 0);
    // With a required sektol of 0.1 the limit is 0.101: 0.1005 passes and 0.102 fails. Submin runs
    // the other way, a larger value being finer, so 2 does not meet 3. A required mask of 0
    // accepts even the coarsest design.
    const Case cases[] = {
        {CTridesign(0.1005, 1000.0, 0.5, 1, 0), CTridesign(0.1, 1000.0, 0.5, 1, UseSektol), true},
        {CTridesign(0.102, 1000.0, 0.5, 1, 0), CTridesign(0.1, 1000.0, 0.5, 1, UseSektol), false},
        {CTridesign(0.102, 1000.0, 0.5, 1, 0), CTridesign(0.1, 1000.0, 0.5, 1, UseTrisize), true},
        {CTridesign(0.1, 1000.0, 0.5, 2, 0), CTridesign(0.1, 1000.0, 0.5, 3, UseSubmin), false},
        {CTridesign(0.1, 1000.0, 0.5, 3, 0), CTridesign(0.1, 1000.0, 0.5, 3, UseSubmin), true},
        {CTridesign(0.1, 1000.0, 0.6, 1, 0), CTridesign(0.1, 1000.0, 0.5, 1, UseTanangle), false},
        {CTridesign(0.1, 1020.0, 0.5, 1, 0), CTridesign(0.1, 1000.0, 0.5, 1, UseTrisize), false},
        {CTridesign(50.0, 1e6, 3.0, 1, 0), CTridesign(0.001, 0.01, 0.1, 30, 0), true},
        {base, CTridesign(0.1, 1000.0, 0.5, 1, TridesignFullMask), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.have.IsFinerOrEqual(c.required), c.satisfied)
            << c.have.sektol << " " << c.have.trisize << " " << c.have.tanangle << " " << c.have.submin;
}

} // namespace
