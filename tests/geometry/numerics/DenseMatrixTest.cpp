#include "geometry/core/DenseMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

CMatrix2D<double> Rows(std::initializer_list<std::vector<double>> rows)
{
    CMatrix2D<double> m(static_cast<uint32_t>(rows.begin()->size()), static_cast<uint32_t>(rows.size()));
    uint32_t r = 0;
    for (const auto& row : rows) {
        for (uint32_t c = 0; c < row.size(); ++c)
            m(c, r) = row[c];
        ++r;
    }
    return m;
}

double El(const CMatrix2D<double>& m, uint32_t r, uint32_t c)
{
    return m(c, r);
}

CVektor Column(const CMatrix2D<double>& e, uint32_t c)
{
    return CVektor(El(e, 0, c), El(e, 1, c), El(e, 2, c));
}

} // namespace

TEST(DenseMatrix, ElementHelpers)
{
    EXPECT_EQ(MaxOffDiagonal(Rows({{1, 0, 0}, {5, 1, 0}, {-5, 0, 1}})), (std::pair<uint32_t, uint32_t>{0, 1}));
    EXPECT_EQ(MaxOffDiagonal(Rows({{1, 0, 0}, {5, 1, 0}, {0, -7, 1}})), (std::pair<uint32_t, uint32_t>{1, 2}));
    EXPECT_EQ(MaxOffDiagonal(Rows({{4, 9}})), (std::pair<uint32_t, uint32_t>{0, 0}));

    CMatrix2D<double> z = Rows({{1e-6, -1e-7}, {-2e-6, 3}});
    ZeroSmall(z, 1e-6);
    EXPECT_EQ(z.elements, (std::vector<double>{1e-6, 0, -2e-6, 3}));

    EXPECT_EQ(DiagonalAboveTol(Rows({{1e-12, 0, 0}, {0, -2e-12, 0}, {0, 0, 4}}), 1e-12),
              (std::vector<double>{0, -2e-12, 4}));

    CMatrix2D<double> s = Rows({{1, 8, 9}, {2, 1, 8}, {3, 4, 1}});
    MirrorLowerToUpper(s);
    EXPECT_EQ(s.elements, (std::vector<double>{1, 2, 3, 2, 1, 4, 3, 4, 1}));

    SetColumn(s, 1, {7, 7, 7});
    EXPECT_EQ(s.elements, (std::vector<double>{1, 7, 3, 2, 7, 4, 3, 7, 1}));
}

TEST(DenseMatrix, GaussEliminateAndBackSubstitute)
{
    CMatrix2D<double> m;
    // A zero first pivot is swapped away.
    ASSERT_TRUE(GaussEliminate(Rows({{0, 1}, {1, 1}}), m, {1, 3}));
    EXPECT_EQ(m.elements, (std::vector<double>{1, 1, 3, 0, 1, 1}));
    std::vector<double> x;
    BackSubstitute(m, x);
    EXPECT_EQ(x, (std::vector<double>{2, 1}));

    // Singular: the last pivot is not tested and ends as 0.
    ASSERT_TRUE(GaussEliminate(Rows({{1, 2}, {2, 4}}), m, {0, 0}));
    EXPECT_EQ(El(m, 1, 1), 0.0);
    // Near-singular pivot, empty matrix, too few right-hand values: refused.
    EXPECT_FALSE(GaussEliminate(Rows({{1e-13, 0}, {0, 1}}), m, {0, 0}));
    EXPECT_FALSE(GaussEliminate(CMatrix2D<double>(), m, {}));
    EXPECT_FALSE(GaussEliminate(Rows({{1, 0}, {0, 1}}), m, {1}));

    // A free variable takes 1 and the others follow from it.
    CMatrix2D<double> e = Rows({{1, 2, 0}, {0, 0, 0}});
    x.clear();
    BackSubstitute(e, x);
    EXPECT_EQ(x, (std::vector<double>{-2, 1}));

    // A full 3 x 3 solve.
    ASSERT_TRUE(GaussEliminate(Rows({{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}), m, {8, -11, -3}));
    x.clear();
    BackSubstitute(m, x);
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[0], 2, 1e-12);
    EXPECT_NEAR(x[1], 3, 1e-12);
    EXPECT_NEAR(x[2], -1, 1e-12);
}

TEST(DenseMatrix, JacobiRotations)
{
    CMatrix2D<double> a = Rows({{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 6}});
    const double trace = 13;
    int rotations = 0;
    while (JacobiRotate(a, 1e-14) >= 1e-14 && rotations < 50)
        ++rotations;
    EXPECT_LT(rotations, 50);
    EXPECT_NEAR(El(a, 0, 0) + El(a, 1, 1) + El(a, 2, 2), trace, 1e-12);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            if (r != c) {
                EXPECT_NEAR(El(a, r, c), 0.0, 1e-12);
            }
        }

    // The zero matrix and a 1 x 1 matrix have nothing to rotate; neither may
    // turn into NaN or lose its diagonal.
    CMatrix2D<double> zero(3, 3);
    JacobiRotate(zero, 1e-12);
    EXPECT_EQ(zero.elements, std::vector<double>(9, 0.0));
    CMatrix2D<double> one = Rows({{5}});
    JacobiRotate(one, 1e-12);
    EXPECT_EQ(one.elements, std::vector<double>{5});
}

TEST(DenseMatrix, Eigenvectors)
{
    const CMatrix2D<double> d = Rows({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    const CMatrix2D<double> e = Eigenvectors(d, {1, 2, 3});
    for (uint32_t c = 0; c < 3; ++c)
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(std::fabs(El(e, r, c)), r == c ? 1.0 : 0.0, 1e-15);

    // A coupled symmetric matrix: A v = lambda v for every column.
    const CMatrix2D<double> a = Rows({{2, 1, 0}, {1, 2, 0}, {0, 0, 5}});
    const std::vector<double> lambda{1, 3, 5};
    const CMatrix2D<double> v = Eigenvectors(a, lambda);
    for (uint32_t c = 0; c < 3; ++c) {
        const CVektor x = Column(v, c);
        EXPECT_NEAR(x.Length(), 1.0, 1e-12);
        for (uint32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(El(a, r, 0) * x.x + El(a, r, 1) * x.y + El(a, r, 2) * x.z, lambda[c] * x[r], 1e-12);
    }

    // A pivot in (0, 1e-12) fails that eigenvalue: its column stays 0.
    const CMatrix2D<double> f = Eigenvectors(Rows({{1 + 1e-13, 0, 0}, {0, 2, 0}, {0, 0, 3}}), {1, 2});
    EXPECT_EQ(Column(f, 0), CVektor(0, 0, 0));
    EXPECT_NEAR(std::fabs(El(f, 1, 1)), 1.0, 1e-15);
}

TEST(DenseMatrix, BestFitPlane)
{
    CMatrix2D<CVertex> grid(4, 3);
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            grid(c, r) = CVertex(c * 2.0, r * 3.0 - 1.0, 5.0);
    CPlane p = BestFitPlane(grid);
    EXPECT_DOUBLE_EQ(p.point.z, 5.0);
    EXPECT_NEAR(std::fabs(p.normal.z), 1.0, 1e-12);
    EXPECT_NEAR(p.normal.x, 0.0, 1e-12);

    // Noisy points of a tilted plane: the normal is found to within the noise.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> along(-50, 50), noise(-0.01, 0.01);
    const CVektor n = Normalized(CVektor(1, -2, 3));
    const CVektor u = Normalized(PerpendicularVector(n));
    const CVektor w = Cross(n, u);
    const CVertex origin(10, 20, -30);
    CMatrix2D<CVertex> cloud(50, 20);
    for (CVertex& q : cloud.elements)
        q = origin + along(rng) * u + along(rng) * w + noise(rng) * n;
    p = BestFitPlane(cloud);
    EXPECT_NEAR(std::fabs(Dot(p.normal, n)), 1.0, 1e-6);
    EXPECT_NEAR(Dot(p.point - origin, n), 0.0, 0.01);

    // No points, or coincident points: the centroid with a zero normal.
    p = BestFitPlane(CMatrix2D<CVertex>());
    EXPECT_EQ(p.point, CVertex(0, 0, 0));
    EXPECT_EQ(p.normal, CVertex(0, 0, 0));
    CMatrix2D<CVertex> same(3, 1);
    same.Fill(CVertex(1, 2, 3));
    p = BestFitPlane(same);
    EXPECT_EQ(p.point, CVertex(1, 2, 3));
    EXPECT_EQ(p.normal, CVertex(0, 0, 0));

    // Collinear points lie in many planes; the normal is one of them.
    CMatrix2D<CVertex> line(5, 1);
    for (uint32_t c = 0; c < 5; ++c)
        line(c, 0) = CVertex(c, 2.0 * c, 0);
    p = BestFitPlane(line);
    EXPECT_NEAR(p.normal.Length(), 1.0, 1e-12);
    EXPECT_NEAR(Dot(p.normal, CVektor(1, 2, 0)), 0.0, 1e-9);
}
