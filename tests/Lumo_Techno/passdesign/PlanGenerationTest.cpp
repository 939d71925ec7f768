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

using namespace plantest;

namespace {

std::vector<std::string> g_output;

void Capture(OutputChannel, const std::string& line)
{
    g_output.push_back(line);
}

class PlanGenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_output.clear();
        SetOutputCallback(Capture);
    }
    void TearDown() override { SetOutputCallback(nullptr); }

    int ErrorLines() const
    {
        int n = 0;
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
    plan.prePassCount = static_cast<uint16_t>(prePasses);
    BuildPlanFromCurve(plan, TargetCurve(5), products, 0.01, true);
    if (!fixed) {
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
        const int low = pre == 2 ? 3 : 1;
        const int high = pre == 2 ? 6 : 5;
        ASSERT_GE(chosen, low);
        ASSERT_LE(chosen, high);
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
            if (m < chosen)
                EXPECT_GT(total(m), best) << m;
            else
                EXPECT_GE(total(m), best) << m;
        }
        // Every pass has the shape the search gave its position.
        for (int j = 2; j < k; ++j) {
            std::vector<int> row;
            int score = 0;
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
                    EXPECT_LE(d.reduction, 0.6 + 1e-12);
                    // The total reduction rises from the first pass to the last.
                    EXPECT_LE(AreaOf(plan.GetPosition(i, j)), AreaOf(plan.GetPosition(i - 1, j)) * (1 + 1e-12));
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
    const double A0 = plan.GetStartArea();
    const double Af = AreaOf(plan.GetPosition(plan.lastProduct, j));
    const int r0 = plan.rawMaterial->values.type;
    const int last = static_cast<int>(plan.GetPosition(plan.lastProduct, j)->GetSection()->data.type & 0xf);
    const int shapes[7] = {1, 8, 3, 2, 4, 6, 5};
    long long count = 1;
    for (int i = 1; i < m; ++i)
        count *= 7;
    for (long long c = 0; c < count; ++c) {
        std::vector<int> row(static_cast<size_t>(m) + 1, r0);
        long long d = c;
        for (int l = 1; l < m; ++l, d /= 7)
            row[static_cast<size_t>(l)] = shapes[d % 7];
        row[static_cast<size_t>(m)] = last;
        double amax = A0, amin = A0;
        for (int l = 1; l <= m; ++l) {
            const SReductionLimit* r = plan.limitTable->Find(row[l - 1], row[l]);
            amax *= 1.0 - (r ? r->minReduction : 0.0);
            amin *= 1.0 - (r ? r->maxReduction : 0.001);
        }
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
    EXPECT_NEAR(AreaOf(plan.GetPosition(n, 3)), curve[3].second * std::pow(plan.ThermalFactor(n), 2), 1e-9);
    const double t = plan.ThermalFactor(n);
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
    EXPECT_NEAR(AreaOf(plan.GetPosition(0, 2)), plan.GetStartArea(), 1e-9);
}

} // namespace
