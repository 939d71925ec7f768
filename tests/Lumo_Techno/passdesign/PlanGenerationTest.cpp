// Plan generation: the default plan, the shape-sequence search driven by a
// limit table, the reduction distribution, and a new finished part.

#include "PlanTestUtil.h"

#include "Lumo_Basic/log/Output.h"
#include "Lumo_Techno/passdesign/CrossSectionType.h"
#include "geometry/core/CMatrix2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace plantest;

namespace {

// Capture is a free function without state of its own, so the lines it receives go into this
// global; SetUp empties it so that no test counts the lines of another.
std::vector<std::string> g_output;

void Capture(OutputChannel, const std::string& line)
{
    g_output.push_back(line);
}

// Collects the program's output while a test runs, so that a test can require that no section
// update reported an error.
class PlanGenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_output.clear();
        SetOutputCallback(Capture);
    }
    // Without this, tests running later in the same process would go on filling g_output.
    void TearDown() override { SetOutputCallback(nullptr); }

    int ErrorLines() const
    {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, so it tests for a prefix;
        // the comparison adds 1 or 0 to the count.
        for (const std::string& line : g_output)
            n += line.rfind("SetCSdata error code", 0) == 0;
        return n;
    }
};

TEST_F(PlanGenerationTest, DefaultPlanOfANewProject)
{
    CKaliberplan plan;
    ASSERT_TRUE(plan.BuildDefaultPlan());
    ASSERT_EQ(plan.lastProduct, 1);
    EXPECT_EQ(plan.passCountSetting, 1);
    // The warm factor of the finished product: lengths and fillets grow by T, areas by T squared.
    // The length of 200 becomes 203, the fillet of 10 becomes 10.15.
    const double T = 1.015;
    const CWalzprodukt& finished = *plan.GetFinishedProduct();
    ASSERT_NE(KsDynamicDowncast<CFertigprodukt>(&finished), nullptr);
    ASSERT_EQ(finished.GetCount(), 2);
    EXPECT_EQ(finished.GetAt(0)->params.positionLength, 0.0);
    EXPECT_DOUBLE_EQ(finished.GetAt(1)->params.positionLength, 200.0 * T);
    EXPECT_DOUBLE_EQ(finished.GetAt(1)->params.filletUser, 10.0 * T);
    const double finishedArea = plan.rawMaterial->GetStartSection(3).productArea * T * T;
    EXPECT_NEAR(AreaOf(finished.GetAt(1)), finishedArea, 1e-9);

    const CWalzprodukt& billet = *plan.GetBillet();
    ASSERT_EQ(billet.GetCount(), 2);
    // The hot billet is a circle of diameter 50.55, about 2006.9 in area.
    const double hot = std::numbers::pi * 50.55 * 50.55 / 4.0;
    EXPECT_NEAR(AreaOf(billet.GetAt(0)), hot, 1e-9);
    EXPECT_EQ(billet.GetAt(0)->params.positionLength, 0.0);
    // The billet holds the finished volume of the second position at its area.
    EXPECT_NEAR(billet.GetAt(1)->params.positionLength, finishedArea * 200.0 * T / hot, 1e-9);
    EXPECT_EQ(billet.GetAt(1)->GetSection()->data.type, 1u);
    EXPECT_EQ(ErrorLines(), 0);
}

// A plan of four positions (two searched) driven by the built-in limit table.
void BuildSearchedPlan(CKaliberplan& plan, int prePasses, bool fixed, int products = 4)
{
    // Set before the build, because the plan generated there already has to contain the
    // pre-passes.
    plan.prePassCount = static_cast<uint16_t>(prePasses);
    BuildPlanFromCurve(plan, TargetCurve(5), products, 0.01, true);
    if (!fixed) {
        // With the count released, the second generation chooses the number of passes itself;
        // otherwise the plan keeps one pass fewer than it has products.
        plan.fixedPassCount = false;
        plan.GeneratePlan();
    }
}

TEST_F(PlanGenerationTest, SearchPicksTheLowestTotalScore)
{
    for (int pre : {0, 2}) {
        SCOPED_TRACE(pre);
        CKaliberplan plan;
        BuildSearchedPlan(plan, pre, false);
        const int chosen = plan.lastProduct;
        const int k = plan.GetFinishedProduct()->GetCount();
        // The range of pass counts to compare: with two pre-passes at least one further pass
        // follows, so it starts at 3 instead of 1.
        const int low = pre == 2 ? 3 : 1;
        const int high = pre == 2 ? 6 : 5;
        ASSERT_GE(chosen, low);
        ASSERT_LE(chosen, high);
        // Adds the scores of the searched positions for one pass count. Positions 0 and 1 are the
        // bar's end, which the search leaves out, so j starts at 2.
        auto total = [&](int m) {
            int64_t sum = 0;
            for (int j = 2; j < k; ++j) {
                std::vector<int> row;
                int score = 0;
                plan.EvaluateShapeSequences(j, m, row, score);
                sum += score;
            }
            return sum;
        };
        const int64_t best = total(chosen);
        for (int m = low; m <= high; ++m) {
            // On equal totals the smaller pass count wins. A count below the chosen one must
            // therefore score strictly worse, while a larger one may tie.
            if (m < chosen)
                EXPECT_GT(total(m), best) << m;
            else
                EXPECT_GE(total(m), best) << m;
        }
        // Every pass has the shape the search gave its position.
        for (int j = 2; j < k; ++j) {
            std::vector<int> row;
            int score = 0;
            // Repeating the search gives the row to compare with. Entry 0 is the billet and the
            // last entry the finished section, so only the entries between them are checked, by
            // the low four bits, without the flags of the type.
            plan.EvaluateShapeSequences(j, chosen, row, score);
            for (int i = 1; i < chosen; ++i)
                EXPECT_EQ(static_cast<int>(plan.GetPosition(i, j)->GetSection()->data.type & 0x1f) & ~0x10,
                          row[static_cast<size_t>(i)] & 0xf)
                    << "pass " << i << " position " << j;
        }
        EXPECT_EQ(ErrorLines(), 0);
    }
}

TEST_F(PlanGenerationTest, ReductionsStayInTheirLimitsAndTheChainFalls)
{
    for (int pre : {0, 2, 3})
        for (int products : {3, 5}) {
            // Five products with three pre-passes leave one ordinary pass, while three products
            // have only two passes and so fewer than the pre-passes asked for; the limits must
            // hold in both cases.
            SCOPED_TRACE(testing::Message() << pre << " pre-passes, " << products << " products");
            CKaliberplan plan;
            BuildSearchedPlan(plan, pre, true, products);
            const int n = plan.lastProduct;
            const int k = plan.GetFinishedProduct()->GetCount();
            for (int j = 2; j < k; ++j) {
                const double finished = AreaOf(plan.GetPosition(n, j));
                for (int i = 1; i <= n; ++i) {
                    const SCSData& d = plan.GetPosition(i, j)->GetSection()->data;
                    ASSERT_TRUE(std::isfinite(d.reduction));
                    EXPECT_GE(d.reduction, 0.0) << i << "," << j;
                    // No reduction may exceed 0.6; the small addition only absorbs rounding.
                    EXPECT_LE(d.reduction, 0.6 + 1e-12);
                    // The total reduction rises from the first pass to the last.
                    EXPECT_LE(AreaOf(plan.GetPosition(i, j)), AreaOf(plan.GetPosition(i - 1, j)) * (1 + 1e-12));
                    // These passes are not bound to the minimum of their pair: pre-passes, the
                    // last pass, which has to end at the given finished area, and passes that read
                    // the spread backwards.
                    if (i <= pre || i == n || plan.UsesInverseReduction(i, j))
                        continue;
                    // A pass below its minimum only where it already stands at the finished area.
                    const double minimum = plan.GetReductionLimits(i, j).first;
                    if (AreaOf(plan.GetPosition(i, j)) > finished * (1 + 1e-9)) {
                        EXPECT_GE(d.reduction, minimum - 1e-9) << i << "," << j;
                    }
                }
            }
            // Round edges only where the section update takes them.
            for (int i = 1; i < n; ++i)
                for (int j = 0; j < k; ++j) {
                    const uint32_t type = plan.GetPosition(i, j)->GetSection()->data.type;
                    if (type & CS_ROUND_EDGES) {
                        EXPECT_TRUE(IsRoundEdgeShape(type)) << std::hex << type;
                    }
                }
            EXPECT_EQ(ErrorLines(), 0);
        }
}

// Whether some sequence of the search reaches the finished area, with the
// bounds of the search (no pre-passes).
bool SomeSequenceIsFeasible(const CKaliberplan& plan, int j, int m)
{
    // Tries every sequence by brute force, as a reference for the search that does not depend on
    // its result. It reads the same limit table, so it confirms the choice of sequences but not
    // the table.
    const double A0 = plan.GetStartArea();
    const double Af = AreaOf(plan.GetPosition(plan.lastProduct, j));
    const int r0 = plan.rawMaterial->values.type;
    const int last = static_cast<int>(plan.GetPosition(plan.lastProduct, j)->GetSection()->data.type & 0xf);
    const int shapes[7] = {1, 8, 3, 2, 4, 6, 5};
    // The m - 1 sections between billet and finished part each take one of seven shapes, which
    // makes 7^(m-1) sequences: one for a single pass, 343 for four passes.
    long long count = 1;
    for (int i = 1; i < m; ++i)
        count *= 7;
    for (long long c = 0; c < count; ++c) {
        std::vector<int> row(static_cast<size_t>(m) + 1, r0);
        // The base-7 digits of c pick the shapes, lowest digit first. For m = 3 and c = 10 the
        // digits are 3 and 1, so pass 1 gets shape 2 and pass 2 gets shape 8.
        long long d = c;
        for (int l = 1; l < m; ++l, d /= 7)
            row[static_cast<size_t>(l)] = shapes[d % 7];
        row[static_cast<size_t>(m)] = last;
        // amax follows the smallest reductions and amin the largest. For circle, oval, circle the
        // largest are 0.45 and 0.40, so amin ends at 0.55 * 0.6 = 0.33 of the start area.
        double amax = A0, amin = A0;
        for (int l = 1; l <= m; ++l) {
            // A pair without an entry is allowed but reduces next to nothing: at least 0 and at
            // most 0.001.
            const SReductionLimit* r = plan.limitTable->Find(row[l - 1], row[l]);
            amax *= 1.0 - (r ? r->minReduction : 0.0);
            amin *= 1.0 - (r ? r->maxReduction : 0.001);
        }
        // Both comparisons are strict, so a finished area exactly on a bound does not count as
        // reachable.
        if (amin < Af && Af < amax)
            return true;
    }
    return false;
}

TEST_F(PlanGenerationTest, FeasibleSequencesWinOverInfeasibleOnes)
{
    CKaliberplan plan;
    BuildSearchedPlan(plan, 0, true, 3);
    CQuerschnitt& target = *plan.GetPosition(plan.lastProduct, 2)->GetSection();
    const double A0 = plan.GetStartArea();
    int feasibleCases = 0;
    for (double share = 0.12; share < 1.0; share += 0.04) {
        // The area is written straight into the section without designing the plan again; the
        // evaluation below reads it as the finished area. Small shares are out of reach for few
        // passes, large ones for sequences with high minimum reductions.
        target.data.productArea = share * A0;
        for (int m = 1; m <= 4; ++m) {
            SCOPED_TRACE(testing::Message() << "share " << share << ", m " << m);
            std::vector<int> row;
            int score = 0;
            const int code = plan.EvaluateShapeSequences(2, m, row, score);
            ASSERT_EQ(row.size(), static_cast<size_t>(m) + 1);
            if (SomeSequenceIsFeasible(plan, 2, m)) {
                ++feasibleCases;
                EXPECT_EQ(code, 0);
            } else {
                EXPECT_NE(code, 0);
            }
        }
    }
    // Guards against an empty test: if hardly any combination were feasible, the check for code 0
    // above would prove little.
    EXPECT_GT(feasibleCases, 10);
}

TEST_F(PlanGenerationTest, PrePassRowsFitEveryPassCount)
{
    CKaliberplan plan;
    BuildSearchedPlan(plan, 0, true, 3);
    for (int pre = 0; pre <= 3; ++pre)
        for (int m = 1; m <= 6; ++m) {
            plan.prePassCount = static_cast<uint16_t>(pre);
            std::vector<int> row;
            int score = 0;
            // This includes more pre-passes than passes, such as pre = 3 with m = 1, where the row
            // must still have just two entries, billet and finished section.
            plan.EvaluateShapeSequences(2, m, row, score);
            EXPECT_EQ(row.size(), static_cast<size_t>(m) + 1);
        }
}

TEST_F(PlanGenerationTest, EqualLimitsGiveNoNaN)
{
    // Without a table and with strong cooling the shrink exceeds every
    // missing pair's maximum: both limits coincide.
    CKaliberplan plan;
    plan.prePassCount = 2;
    BuildPlanFromCurve(plan, TargetCurve(5), 5, 0.04, false);
    // The range between the limits has width 0 here, so dividing by it would give NaN or infinity.
    // A cooling of 0.04 over four passes takes nearly 2 % of the area in each. The loop below
    // checks that reductions, areas and lengths all stay finite.
    EXPECT_EQ(plan.GetReductionLimits(1, 2).first, plan.GetReductionLimits(1, 2).second);
    EXPECT_NO_FATAL_FAILURE(plan.PlanPrePasses());
    plan.ForEachPosition([](CWalzposition* p) {
        EXPECT_TRUE(std::isfinite(p->GetSection()->data.reduction));
        EXPECT_TRUE(std::isfinite(p->GetSection()->data.productArea));
        EXPECT_TRUE(std::isfinite(p->params.positionLength));
    });
}

TEST_F(PlanGenerationTest, GenerationEndsForEveryPassCount)
{
    // A generation that does not terminate shows here as a test that hangs. The counts then make
    // sure that the fixed number of passes is kept and that each product has the three stations of
    // the curve.
    for (int passes = 1; passes <= 9; ++passes) {
        SCOPED_TRACE(passes);
        CKaliberplan plan;
        plan.limitTable = std::make_unique<CGrenzabnahme>();
        BuildPlanFromCurve(plan, TargetCurve(3), passes + 1, 0.01, true);
        EXPECT_EQ(plan.lastProduct, passes);
        for (int i = 0; i <= plan.lastProduct; ++i)
            EXPECT_EQ(plan.GetProduct(i)->GetCount(), 3);
    }
}

TEST_F(PlanGenerationTest, NewFinishedPartKeepsThePasses)
{
    CKaliberplan plan;
    BuildSearchedPlan(plan, 0, true, 4);
    const int n = plan.lastProduct;
    const int k = plan.GetFinishedProduct()->GetCount();
    // The shapes are saved before the part is replaced, and without the finished product, whose
    // sections come from the new part.
    std::vector<std::vector<uint32_t>> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < k; ++j)
            types[static_cast<size_t>(i)].push_back(plan.GetPosition(i, j)->GetSection()->data.type);

    // Only the section at x = 60 changes: every other position finds itself.
    auto curve = TargetCurve(5);
    curve[3].second *= 1.2;
    std::unique_ptr<CFertigprodukt> finished(CFertigprodukt::CreateFromPoints(curve));
    ASSERT_TRUE(plan.SetFinishedProduct(finished.get()));
    EXPECT_FALSE(plan.SetFinishedProduct(finished.get())) << "the same product again changes nothing";
    ASSERT_EQ(plan.lastProduct, n);
    // The curve gives cold areas while the plan holds warm ones, hence the square of the thermal
    // factor.
    EXPECT_NEAR(AreaOf(plan.GetPosition(n, 3)), curve[3].second * std::pow(plan.ThermalFactor(n), 2), 1e-9);
    const double t = plan.ThermalFactor(n);
    // Dividing a volume by the cube of its product's factor gives the cold volume. That must be
    // the same for every product, so the ratio below is 1 although the warm volumes differ.
    const double target = FrustumVolume(*plan.GetFinishedProduct()) / (t * t * t);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j)
            if (j != 3) {
                EXPECT_EQ(plan.GetPosition(i, j)->GetSection()->data.type,
                          types[static_cast<size_t>(i)][static_cast<size_t>(j)]);
            }
        const double ti = plan.ThermalFactor(i);
        EXPECT_NEAR(FrustumVolume(*plan.GetProduct(i)) / (ti * ti * ti) / target, 1.0, 1e-6) << i;
    }
    // The new part changes the length of the billet, not its section, which stays that of the raw
    // material.
    EXPECT_NEAR(AreaOf(plan.GetPosition(0, 2)), plan.GetStartArea(), 1e-9);
}

// A hand-made plan with five positions per product: position 2 of product i
// has shapes[i] and areas[i]; the other positions are circles of the same
// area, or of twice that area to make position 2 a short neck of length 10.
void BuildHandPlan(CKaliberplan& plan, const std::vector<uint32_t>& shapes, const std::vector<double>& areas,
                   bool shortNeck)
{
    // Only the raw material and the sections are set up: no limit table and no search. A test that
    // needs the table adds it itself, and the shapes stay exactly as given.
    plan.rawMaterial = std::make_unique<CAusgangsmaterial>();
    plan.LinkOwners();
    const int n = static_cast<int>(shapes.size()) - 1;
    for (int i = 0; i <= n; ++i) {
        CWalzprodukt* product = i == n ? new CFertigprodukt() : new CWalzprodukt();
        for (int j = 0; j < 5; ++j) {
            SCSData d;
            d.Reset();
            d.type = j == 2 ? shapes[static_cast<size_t>(i)] : CS_CIRCLE;
            d.widthToHeight = 1.5;
            d.flashRadiusLeft = d.flashRadiusRight = 1.0;
            const double a = areas[static_cast<size_t>(i)];
            // Doubling the neighbours leaves position 2 at half their area, which makes it the
            // neck; without shortNeck the product has one area throughout.
            d.productArea = j == 2 || !shortNeck ? a : 2.0 * a;
            SPositionParams block;
            block.positionLength = 10.0;
            product->AddPosition(new CWalzposition(block, d));
        }
        plan.SetProduct(i, product);
    }
}

TEST_F(PlanGenerationTest, PassSizingLinkCodes)
{
    // Product 2 of billet, pass 1, pass 2 and the finished product; position 2.
    // An area of 8000 makes the size value 3 (side above 80), 1000 makes it 4.
    constexpr uint32_t C = CS_CIRCLE, O = CS_OVAL, L = CS_LENS, S = CS_SQUARE, F = CS_SQUARE_FLAT,
                       T = CS_RECTANGLE, R = CS_RHOMB;
    struct Case {
        uint32_t prev2, prev, self;
        double prev2Area, prevArea;
        bool shortNeck;
        int link;
    };
    // The sides behind the size values are square roots of the areas: sqrt(8000) is about 89.4 and
    // gives 3, sqrt(1000) about 31.6 and gives 4. In the third row the 3 can only come from the
    // square two products back, because the other areas there are small.
    const Case cases[] = {
        {C, R, S, 1000, 1000, false, 5}, // rhomb to square
        {C, S, R, 1000, 1000, false, 5}, // square to rhomb
        {S, O, S, 8000, 1000, false, 3}, // long between two squares: the first square's size
        {S, O, S, 1000, 1000, false, 4},
        {C, S, O, 1000, 8000, false, 3}, // square to long: the square's size
        {C, S, L, 1000, 1000, false, 4},
        {C, O, C, 1000, 1000, true, 2},  // out of a long shape through a short neck
        {C, O, F, 1000, 1000, true, 2},
        {C, L, S, 1000, 1000, true, 1},
        {C, O, T, 1000, 1000, true, 1},
        {C, O, C, 1000, 1000, false, 0}, // the neck is long
        {C, C, O, 1000, 1000, true, 1},  // into a long shape through a short neck
        {C, C, O, 1000, 1000, false, 0},
        {C, C, S, 1000, 1000, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev2 << " " << c.prev << " " << c.self << " short neck " << c.shortNeck);
        CKaliberplan plan;
        // The pass under test is product 2, so prev2 is the billet and prev is pass 1; the circle
        // of area 500 behind it only completes the plan as finished product.
        BuildHandPlan(plan, {c.prev2, c.prev, c.self, C}, {c.prev2Area, c.prevArea, 1000.0, 500.0}, c.shortNeck);
        plan.SizePassSection(2, 2);
        EXPECT_EQ(plan.GetPosition(2, 2)->params.activeLink, c.link);
        // Only a link out of a long shape into a short one reads the spread backwards.
        const bool inverse = c.link != 0 && (c.prev == O || c.prev == L || c.prev == T || c.prev == R) &&
                             !(c.self == O || c.self == L || c.self == T || c.self == R);
        // A rhomb counts as long: rhomb to square, with link 5, reads backwards, while square to
        // rhomb, with the same link, does not.
        EXPECT_EQ(plan.UsesInverseReduction(2, 2), inverse);
    }
}

TEST_F(PlanGenerationTest, PrePassLinkFollowsTheBillet)
{
    // The first pass as a pre-pass after a square billet takes the size value
    // of the raw material's start area, or of the billet section's own
    // rounded area when it has a side radius of its own.
    struct Case {
        uint32_t billet;
        double rawSize;
        bool ownSideRadius;
        int link;
    };
    // The billet section itself holds 1000, which alone would give 4, so the 3 of the second row
    // shows that the raw material's area is used. In the third row a raw size of 50 would give 4,
    // but the section's own 8000 gives 3. A round billet sets no link.
    const Case cases[] = {
        {CS_SQUARE, 50.0, false, 4},
        {CS_SQUARE, 100.0, false, 3},
        {CS_SQUARE, 50.0, true, 3},
        {CS_CIRCLE, 100.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.billet << " " << c.rawSize << " " << c.ownSideRadius);
        CKaliberplan plan;
        BuildHandPlan(plan, {c.billet, CS_OVAL, CS_CIRCLE, CS_CIRCLE}, {1000.0, 900.0, 800.0, 500.0}, false);
        // This turns pass 1 into a pre-pass. It can be set after the build because BuildHandPlan
        // generates nothing.
        plan.prePassCount = 1;
        plan.rawMaterial->values.size = c.rawSize;
        if (c.ownSideRadius) {
            CQuerschnitt& billet = *plan.GetPosition(0, 2)->GetSection();
            billet.data.optionRadiusSide = true;
            billet.data.radiusSide = 4.0;
            billet.data.productArea = 8000.0;
        }
        plan.SizePassSection(1, 2);
        EXPECT_EQ(plan.GetPosition(1, 2)->params.activeLink, c.link);
    }
}

// Reduction, area and length of every position, to see what an operation touched.
std::vector<std::tuple<double, double, double>> ChainState(const CKaliberplan& plan)
{
    std::vector<std::tuple<double, double, double>> out;
    // The positions come in the same order on each call, so two snapshots can be compared entry by
    // entry. The comparison is exact: a value changed by mere rounding counts as touched, and a
    // NaN never equals itself.
    plan.ForEachPosition([&](CWalzposition* p) {
        out.emplace_back(p->GetSection()->data.reduction, p->GetSection()->data.productArea, p->params.positionLength);
    });
    return out;
}

TEST_F(PlanGenerationTest, PassChainEdges)
{
    const std::vector<uint32_t> circles(4, CS_CIRCLE);
    {
        SCOPED_TRACE("without a limit table nothing is distributed");
        CKaliberplan plan;
        BuildHandPlan(plan, circles, {2000.0, 1500.0, 1000.0, 700.0}, false);
        const auto before = ChainState(plan);
        // The result 0 does not tell a finished distribution from one that was skipped, so the
        // state is compared as well.
        EXPECT_EQ(plan.CalcPasses(2), 0);
        EXPECT_EQ(plan.CalcAllPositions(), 0);
        EXPECT_EQ(ChainState(plan), before);
    }
    {
        SCOPED_TRACE("the first two positions take the thermal shrink only");
        CKaliberplan plan;
        BuildHandPlan(plan, circles, {2000.0, 1500.0, 1000.0, 700.0}, false);
        plan.rawMaterial->values.cooling = 0.012;
        plan.limitTable = std::make_unique<CGrenzabnahme>();
        for (int j : {0, 1}) {
            EXPECT_EQ(plan.CalcPasses(j), 0);
            for (int i = 1; i <= plan.lastProduct; ++i) {
                // The area shrinks with the square of the warm factor, so the reduction is 1 -
                // (T(i) / T(i-1))^2. The cooling of 0.012 is spread over three passes, 0.004 in
                // each.
                const double ratio = plan.ThermalFactor(i) / plan.ThermalFactor(i - 1);
                EXPECT_NEAR(plan.GetPosition(i, j)->GetSection()->data.reduction, 1.0 - ratio * ratio, 1e-15);
            }
        }
    }
    {
        SCOPED_TRACE("a finished area above the start area cannot be reached");
        CKaliberplan plan;
        plan.limitTable = std::make_unique<CGrenzabnahme>();
        BuildHandPlan(plan, circles, {2000.0, 1500.0, 1000.0, 700.0}, false);
        // The start area comes from the raw material, not from the 2000 of the hand-made billet.
        // The failing call must report 20 and leave the chain as it was, not half distributed.
        plan.GetPosition(3, 2)->GetSection()->data.productArea = 1.1 * plan.GetStartArea();
        const auto before = ChainState(plan);
        EXPECT_EQ(plan.CalcPasses(2), 20);
        EXPECT_EQ(ChainState(plan), before);
    }
    {
        SCOPED_TRACE("volumes and lengths along the chain");
        CKaliberplan plan;
        BuildHandPlan(plan, circles, {2000.0, 1500.0, 1000.0, 700.0}, false);
        plan.rawMaterial->values.cooling = 0.012;
        plan.PropagateVolumes();
        // The lengths follow from the volumes, so the volumes must be passed along the chain
        // first.
        plan.UpdatePositionLengths();
        const int n = plan.lastProduct;
        // Volume grows with the cube of the warm factor, so the hotter billet holds slightly more
        // than the finished product at each position.
        const double factor = std::pow(plan.ThermalFactor(0) / plan.ThermalFactor(n), 3.0);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(plan.GetPosition(0, i)->params.volume, factor * plan.GetPosition(n, i)->params.volume, 1e-9);
        for (int p = 0; p < n; ++p)
            EXPECT_EQ(plan.GetPosition(p, 0)->params.positionLength, 0.0);
        // Every position of the finished product but the first holds a frustum of length 10.
        EXPECT_NEAR(plan.GetPosition(n, 3)->params.volume, 7000.0, 1e-9);
        // The first position has no section before it, so there is no frustum and its volume is 0.
        EXPECT_EQ(plan.GetPosition(n, 0)->params.volume, 0.0);
        // The billet's length holds that volume at its own area.
        EXPECT_NEAR(plan.GetPosition(0, 3)->params.positionLength, factor * 7000.0 / 2000.0, 1e-9);
    }
}

} // namespace
