#include "geometry/core/Bezsolve.h"

#include "Lumo_Basic/events/UIThreadTasks.h"
#include "Lumo_Basic/host/MessageBox.h"
#include "geometry/core/Bernstein.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects the boxes shown on this (UI) thread while alive.
struct BoxRecorder {
    std::vector<std::string> texts;
    BoxRecorder()
    {
        MarkUIThread();
        SetMessageBoxCallback([this](const std::string& text, unsigned) {
            texts.push_back(text);
            return int(IDOK);
        });
    }
    ~BoxRecorder() { SetMessageBoxCallback({}); }
};

// Bezier coefficients on [0, 1] of prod (u - root_i), scaled by lead.
std::vector<double> BezierFromRoots(const std::vector<double>& roots, double lead = 1.0)
{
    std::vector<double> power{lead};  // power[i] is the coefficient of u^i
    for (double r : roots) {
        std::vector<double> next(power.size() + 1, 0.0);
        for (std::size_t i = 0; i < power.size(); ++i) {
            next[i + 1] += power[i];
            next[i] -= r * power[i];
        }
        power = next;
    }
    const int n = int(power.size()) - 1;
    std::vector<double> c(std::size_t(n + 1), 0.0);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= j; ++i)
            c[std::size_t(j)] += Binomial(j, i) / Binomial(n, i) * power[std::size_t(i)];
    return c;
}

double EvalBezier(const std::vector<double>& c, double u)
{
    const int n = int(c.size()) - 1;
    double b[kMaxBezierOrder + 1];
    BernsteinValues(u, n, b);
    double f = 0.0;
    for (int j = 0; j <= n; ++j)
        f += c[std::size_t(j)] * b[j];
    return f;
}

} // namespace

TEST(Bezsolve, EndTestsAndClosedForms)
{
    BoxRecorder boxes;
    struct Case {
        std::vector<double> c;
        double a, b, expected;
    };
    const Case cases[] = {
        {{1.0, -1.0}, 0.0, 2.0, 1.0},
        {{1e-10, -1.0}, 3.0, 5.0, 3.0},      // negligible start value: the start is the root
        {{-1.0, 1e-10}, 3.0, 5.0, 5.0},      // negligible end value: the end
        {{0.0, 0.0, 0.0, 2.0}, 3.0, 5.0, 3.0}, // root exactly at the start
        {{1.0, 0.0, -1.0}, 2.0, 4.0, 3.0},   // g = 0: linear form
        {{-1.0, -1.0, 3.0}, 2.0, 4.0, 3.0},  // quadratic form, q = -2
        {{-1.0, -1.0, 1.0, 1.0}, 0.0, 1.0, 0.5},
        {{3.0, -1.0}, -4.0, 4.0, 2.0},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(Bezsolve(k.c.data(), int(k.c.size()) - 1, k.a, k.b), k.expected, 1e-12) << k.c.size();
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(Bezsolve, EqualSignsShowTheMessageAndAnswerMinusOne)
{
    BoxRecorder boxes;
    const double c[] = {1.0, 2.0};
    EXPECT_EQ(Bezsolve(c, 1, 0.0, 1.0), -1.0);
    const double q[] = {-1.0, 5.0, 4.0, -2.0};  // roots inside, same signs at the ends
    EXPECT_EQ(Bezsolve(q, 3, 0.0, 1.0), -1.0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>(2, "Bezsolve: Equal sign on both ends.")));
}

TEST(Bezsolve, CubicStartValueWithoutSubdivision)
{
    const double c[] = {-1.0, -1.0, 1.0, 1.0};
    EXPECT_NEAR(BezsolveGeneral(c, 3), 0.5, 1e-12);
}

// Polynomials of degree 1 to 9 with one sign-changing root in range: the
// root must be found to the accuracy of the Newton refinement, wherever it
// lies relative to the control polygon's start value.
TEST(Bezsolve, FindsSimpleRootsToFullAccuracy)
{
    BoxRecorder boxes;
    struct Case {
        std::vector<double> roots;  // the first is the one in [0, 1]
        double lead;
    };
    const Case cases[] = {
        {{0.3}, 1.0},
        {{0.3, 1.7}, 2.0},
        {{0.7, -0.5, 1.5}, 1.0},
        {{0.05, -0.01, 1.02, 1.3}, -3.0},
        {{0.93, 1.01, -0.2, 2.0, 1.4}, 1.0},
        {{0.5, 3.0, 3.0, -2.0, -2.0, 5.0}, 1e-3},
        {{0.123456789, -1.0, 2.0, 1.1, -0.1, 1.5, -0.7}, 1.0},
        {{0.999, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8}, 1.0},
        {{0.001, -0.2, -0.3, -0.4, -0.5, -0.6, -0.7, -0.8, -0.9}, 1e5},
    };
    for (const Case& k : cases) {
        const auto c = BezierFromRoots(k.roots, k.lead);
        const int n = int(c.size()) - 1;
        const double t = Bezsolve(c.data(), n, 10.0, 20.0);
        EXPECT_NEAR(t, 10.0 + 10.0 * k.roots[0], 1e-9) << "degree " << n;
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// A root to the left of the polygon's start value: the first Newton step
// goes back. Refinement must go on until the steps are small, not stop
// after the first backward step.
TEST(Bezsolve, BackwardStepDoesNotEndTheRefinement)
{
    for (double root = 0.05; root < 0.95; root += 0.05) {
        const auto c = BezierFromRoots({root, 1.3, -0.4, 2.5, 1.2});
        EXPECT_NEAR(BezsolveGeneral(c.data(), 5), root, 1e-10) << root;
    }
    const auto c = BezierFromRoots({0.2, 0.95, 1.05, 3.0});
    EXPECT_NEAR(BezsolveGeneral(c.data(), 4), 0.2, 1e-10);
}

TEST(Bezsolve, MultipleAndClusteredRoots)
{
    BoxRecorder boxes;
    // A double root that does not change sign beside the sign-changing one:
    // either is a zero of the polynomial.
    {
        const auto c = BezierFromRoots({0.3, 0.3, 0.7});
        const double u = Bezsolve(c.data(), 3, 0.0, 1.0);
        EXPECT_NEAR(EvalBezier(c, u), 0.0, 1e-12);
        EXPECT_TRUE(std::fabs(u - 0.7) < 1e-8 || std::fabs(u - 0.3) < 1e-5) << u;
    }
    // A triple root: ill-conditioned, still found to its conditioning.
    {
        const auto c = BezierFromRoots({0.4, 0.4, 0.4});
        EXPECT_NEAR(Bezsolve(c.data(), 3, 0.0, 1.0), 0.4, 1e-4);
    }
    // Three roots within 2e-4: one of them.
    {
        const auto c = BezierFromRoots({0.5, 0.5001, 0.5002, -1.0});
        const double u = Bezsolve(c.data(), 4, 0.0, 1.0);
        EXPECT_GT(u, 0.5 - 1e-6);
        EXPECT_LT(u, 0.5002 + 1e-6);
        EXPECT_NEAR(EvalBezier(c, u), 0.0, 1e-12);
    }
}

TEST(Bezsolve, DegreeOutsideTheTableIsRefused)
{
    std::vector<double> c(17, 1.0);
    c[0] = -1.0;
    EXPECT_EQ(BezsolveGeneral(c.data(), 16), -1.0);
    // Bezsolve maps the refusal like any local root.
    EXPECT_DOUBLE_EQ(Bezsolve(c.data(), 16, 0.0, 2.0), 2e-15);
}

// Coefficients that are not finite have no root: the refusal (-1), never a
// parameter the caller would cut at.
TEST(Bezsolve, NonFiniteCoefficientsAreRefused)
{
    BoxRecorder boxes;
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<std::vector<double>> cases = {
        {nan, 1.0},
        {-1.0, inf},
        {-inf, 1.0},
        {-1.0, nan, 1.0},
        {-1.0, inf, -inf, 1.0},
        {inf, -1.0, -1.0, -1.0},
        {-1.0, 2.0, nan, 3.0, 1.0},
        {-1.0, -1.0, 1.0, 1.0, nan},
    };
    for (const auto& c : cases) {
        const int n = int(c.size()) - 1;
        EXPECT_EQ(Bezsolve(c.data(), n, 0.0, 1.0), -1.0) << n;
        if (n >= 3) {
            EXPECT_EQ(BezsolveGeneral(c.data(), n), -1.0) << n;
        }
    }
    // Finite coefficients whose differences overflow give no root either.
    const double big[] = {-1.7e308, -1.7e308, 1.7e308, 1.7e308};
    const double r = Bezsolve(big, 3, 0.0, 1.0);
    EXPECT_TRUE(r == -1.0 || std::fabs(r - 0.5) < 1e-9) << r;
}

TEST(QuadraticRoots, Table)
{
    struct Case {
        double a, b, c, plus, minus;
    };
    const Case cases[] = {
        {1.0, -3.0, 2.0, 2.0, 1.0},
        {2.0, 0.0, -8.0, 2.0, -2.0},
        {1.0, 2.0, 5.0, -1.0, -1.0},   // no real root: the vertex
        {1e-13, 1.0, 3.0, -3.0, -3.0}, // negligible a: linear root
        {0.0, 0.0, 3.0, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        EXPECT_DOUBLE_EQ(QuadraticRootPlus(k.a, k.b, k.c), k.plus);
        EXPECT_DOUBLE_EQ(QuadraticRootMinus(k.a, k.b, k.c), k.minus);
    }
}

// A wiggly polynomial of degree 7 with several roots on which the Newton
// steps keep cycling: the message is shown, and a root is returned all the
// same instead of the last estimate.
TEST(Bezsolve, NoConvergenceShowsTheMessageAndStillFindsARoot)
{
    BoxRecorder boxes;
    const std::vector<double> c{-0.4220574148048567, 0.86566150670133957, -0.98402630718718165, -0.60080102193585061,
                                0.66831202417625368, 0.94048465041541873,  0.16007036328699509,  0.97874821904947318};
    const double u = BezsolveGeneral(c.data(), 7);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 1.0);
    EXPECT_NEAR(EvalBezier(c, u), 0.0, 1e-12);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Bezsolve: No convergence."}));
}

// One root in [0, 1] (near 0.89), but the control polygon first crosses
// zero between c[0] and c[1]: the steps start there, pass the curve's low
// point and settle on a root of the polynomial below 0. That must not come
// back as the clamped start of the range, without any message.
TEST(Bezsolve, StepsLeavingTheRangeStillEndOnTheRoot)
{
    BoxRecorder boxes;
    const std::vector<double> c{0.87527450859082601, -0.33418503716407588, 0.039011228376568674,
                                0.93554095645849222, 0.42505572425204941,  -0.40567873795185783};
    const double t = Bezsolve(c.data(), 5, 10.0, 20.0);
    EXPECT_NEAR(EvalBezier(c, (t - 10.0) / 10.0), 0.0, 1e-12);
    EXPECT_GT(t, 18.0);
    EXPECT_TRUE(boxes.texts.empty());
}

// Plane sections call the solver from OpenMP threads: there the box is
// handed to the UI thread and the call returns at once.
TEST(Bezsolve, MessagesFromWorkerThreadsReachTheUIThread)
{
    BoxRecorder boxes;
    double result = 0.0;
    std::thread worker([&] {
        const double c[] = {1.0, 2.0};
        result = Bezsolve(c, 1, 0.0, 1.0);
    });
    worker.join();
    EXPECT_EQ(result, -1.0);
    EXPECT_TRUE(boxes.texts.empty());
    DrainUIThreadTasks();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Bezsolve: Equal sign on both ends."}));
}
