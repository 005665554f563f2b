// The proven bounds at the cusp of 0/1: the enclosure holds the published
// dimension of the Apollonian gasket (Vytnova and Wormell, 2024, to 130
// digits); a wrong s on either side is not certified, and a test function
// that is no sub- or super-eigenfunction fails the check; an enclosure that
// was not proven is never printed; the printed bounds are rounded outward;
// the induced operator's estimate on the same pieces converges to the
// published value; and corvane-dimension -prove refuses what it cannot prove.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "dimension/dimension_bounds.hpp"
#include "dimension/dimension_estimate.hpp"
#include "dimension/enclosure_line.hpp"
#include "dimension/gasket_tree.hpp"
#include "dimension/proof_run.hpp"
#include "run_binary.hpp"
#include "test_support.hpp"

namespace {

using namespace corvane::dimension;

constexpr double gasketDimension = 1.3056867280498771846459862068510408911060264414964682964461883889969864;

struct Fixture {
    GasketTree tree;
    TransferOperator op;
    explicit Fixture(double epsilon, int firstTail = 4)
        : tree(buildGasketTree(epsilon, 8, 2000000, firstTail)), op(gasketOperator(tree)) {}
    std::vector<double> eigenvector(double s) {
        std::vector<double> h;
        spectralRadius(op, s, 2, h, 2000000);
        return h;
    }
    PolynomialFunction polynomial(double s, int order, int threads = 2) {
        const std::vector<double> reach = leafReaches(tree, threads);
        return polynomialEigenfunction(tree, s, order, eigenvector(s),
                                       chainTailExpansions(tree, s, order, reach, threads), threads);
    }
};

}  // namespace

TEST(GasketOperator, McMullensEstimateOnTheDiscsConvergesToTheGasket) {
    // Independent of the group's chart: the same dimension from the four
    // reflections, closer as the cut falls.
    double previous = 1.0;
    for (double epsilon : {0.1, 0.03}) {
        Fixture fixture(epsilon);
        ASSERT_FALSE(fixture.tree.stopped);
        const double delta = solveUnitRadius(fixture.op, 1.25, 1.35, 2, 2000000);
        const double error = std::fabs(delta - gasketDimension);
        EXPECT_LT(error, previous) << epsilon;
        previous = error;
    }
    EXPECT_LT(previous, 1e-5);
}

TEST(DimensionBounds, EnclosureHoldsThePublishedDimension) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    struct Case {
        int order;
        double epsilon;
        int firstTail;
        double width;  // at most
    };
    for (const Case c : {Case{0, 0.03, 4, 0.06}, Case{1, 0.1, 32, 0.01}}) {
        ProofRequest request;
        request.order = c.order;
        request.epsilon = c.epsilon;
        request.firstTail = c.firstTail;
        request.threads = 2;
        const ProvenEnclosure enclosure = proveGasketDimension(request);
        ASSERT_TRUE(enclosure.proven) << enclosure.why;
        EXPECT_LE(enclosure.lower, gasketDimension) << c.order;
        EXPECT_GE(enclosure.upper, gasketDimension) << c.order;
        EXPECT_LT(enclosure.upper - enclosure.lower, c.width) << c.order;
        // McMullen's value on the same pieces lies inside too.
        EXPECT_LT(enclosure.lower, enclosure.estimate);
        EXPECT_GT(enclosure.upper, enclosure.estimate);
    }
}

TEST(DimensionBounds, WrongSidesAreNotCertified) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    // Below delta, L_s f >= f may hold and L_s f <= f must not (it would
    // prove delta <= s); above, the other way round; beside delta neither
    // passes with pieces this coarse.
    {
        Fixture fixture(0.03);
        const double below = gasketDimension - 0.05, above = gasketDimension + 0.05;
        const BoundsCheck low = checkBounds(fixture.tree, below, fixture.eigenvector(below), 2);
        EXPECT_TRUE(low.lowerHolds);
        EXPECT_FALSE(low.upperHolds);
        const BoundsCheck high = checkBounds(fixture.tree, above, fixture.eigenvector(above), 2);
        EXPECT_TRUE(high.upperHolds);
        EXPECT_FALSE(high.lowerHolds);
        const BoundsCheck near =
            checkBounds(fixture.tree, gasketDimension, fixture.eigenvector(gasketDimension), 2);
        EXPECT_FALSE(near.upperHolds);
        EXPECT_FALSE(near.lowerHolds);
    }
    // f affine on the pieces: 0.01 from delta.
    Fixture fixture(0.1, 32);
    const std::vector<double> reach = leafReaches(fixture.tree, 2);
    const double below = gasketDimension - 0.01, above = gasketDimension + 0.01;
    const BoundsCheck low = checkPolynomialBounds(fixture.tree, below, fixture.polynomial(below, 1), reach, 2);
    EXPECT_TRUE(low.lowerHolds);
    EXPECT_FALSE(low.upperHolds);
    const BoundsCheck high = checkPolynomialBounds(fixture.tree, above, fixture.polynomial(above, 1), reach, 2);
    EXPECT_TRUE(high.upperHolds);
    EXPECT_FALSE(high.lowerHolds);
    const BoundsCheck near = checkPolynomialBounds(fixture.tree, gasketDimension,
                                                   fixture.polynomial(gasketDimension, 1), reach, 2);
    EXPECT_FALSE(near.upperHolds);
    EXPECT_FALSE(near.lowerHolds);
    EXPECT_FALSE(near.failed);
}

TEST(DimensionBounds, TestFunctionThatIsNoEigenfunctionFails) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    Fixture fixture(0.1);
    // At s where the eigenvector passes both ways with room to spare, one
    // piece's value moved by a factor 3 breaks the inequality there.
    const double above = gasketDimension + 0.15, below = gasketDimension - 0.15;
    std::vector<double> f = fixture.eigenvector(above);
    ASSERT_TRUE(checkBounds(fixture.tree, above, f, 2).upperHolds);
    f[f.size() / 2] /= 3.0;
    EXPECT_FALSE(checkBounds(fixture.tree, above, f, 2).upperHolds);
    f = fixture.eigenvector(below);
    ASSERT_TRUE(checkBounds(fixture.tree, below, f, 2).lowerHolds);
    f[f.size() / 3] *= 3.0;
    EXPECT_FALSE(checkBounds(fixture.tree, below, f, 2).lowerHolds);
}

TEST(DimensionBounds, ResultDoesNotDependOnTheThreads) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    Fixture fixture(0.1);
    const std::vector<double> f = fixture.eigenvector(1.3);
    const BoundsCheck one = checkBounds(fixture.tree, 1.3, f, 1);
    const BoundsCheck two = checkBounds(fixture.tree, 1.3, f, 2);
    EXPECT_EQ(one.upperHolds, two.upperHolds);
    EXPECT_EQ(one.lowerHolds, two.lowerHolds);
    EXPECT_EQ(one.upperRatio, two.upperRatio);
    EXPECT_EQ(one.lowerRatio, two.lowerRatio);
}

TEST(ProofReport, UnprovenEnclosureIsNeverPrinted) {
    ProvenEnclosure failed;
    failed.lower = 1.30;
    failed.upper = 1.31;
    failed.pieces = 12;
    failed.why = "the upper check L_s f <= f did not pass";
    std::ostringstream out, err;
    EXPECT_EQ(reportProof(failed, out, err), 3);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("corvane-dimension: no enclosure was proven"), std::string::npos);
    ProvenEnclosure proven = failed;
    proven.proven = true;
    std::ostringstream out2, err2;
    EXPECT_EQ(reportProof(proven, out2, err2), 0);
    EXPECT_EQ(out2.str(), "delta in [1.30, 1.32] (proven)\n");
    EXPECT_EQ(err2.str(), "");
}

TEST(EnclosureLine, BoundsAreRoundedOutward) {
    struct Case {
        double lower, upper;
        const char* line;
    };
    const Case cases[] = {
        // The double nearest 1.2 lies below it and the one nearest 1.3
        // above it, so both move outward by a unit; so do the doubles
        // nearest 1.3056867280498 (below) and 1.3056867280499 (above).
        {1.2, 1.3, "delta in [1.1, 1.4] (proven)"},
        {1.25, 1.375, "delta in [1.2, 1.4] (proven)"},
        {1.3056867280498, 1.3056867280499, "delta in [1.3056867280497, 1.3056867280500] (proven)"},
        {1.296486135974, 1.315116802546, "delta in [1.29, 1.32] (proven)"},
        {0.9951, 0.99991, "delta in [0.995, 1.000] (proven)"},
    };
    for (const Case& c : cases) EXPECT_EQ(enclosureLine(c.lower, c.upper), c.line) << c.lower;
    EXPECT_EQ(decimalRounded(1.5, 3, true), "1.500");
    EXPECT_EQ(decimalRounded(1.5, 3, false), "1.500");
    EXPECT_EQ(decimalRounded(9.9999, 2, true), "10.00");
}

TEST(DimensionProgram, ProveIsRefusedWhereItCannotBeMade) {
    ScratchDirectory dir;
    const std::vector<std::vector<std::string>> cases = {
        {"-prove", "-cusp", "1/2"},
        {"-prove", "-mu", "1,2"},
        {"-prove"},
        {"-prove", "-cusp", "0/1", "-digits", "14"},
        {"-prove", "-cusp", "0/1", "-digits", "1"},
        {"-prove", "-cusp", "0/1", "-data", "run.txt"},
        {"-prove", "-cusp", "0/1", "-method", "mcmullen"},
        {"-prove", "-cusp", "0/1", "-text", "delta.txt"},
        {"-prove", "-map", "-window", "0,1,2,3", "-grid", "2,2", "-text", "m.txt"},
    };
    for (const auto& args : cases) {
        const BinaryRun run = runProgram(CORVANE_DIMENSION_BINARY, args, dir);
        EXPECT_EQ(run.status, 2) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("corvane-dimension: ", 0), 0u) << run.err;
    }
    if (!proofAvailable()) {
        const BinaryRun run = runProgram(CORVANE_DIMENSION_BINARY, {"-prove", "-cusp", "0/1"}, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Arb"), std::string::npos) << run.err;
    }
}

TEST(DimensionProgram, ProveAtTheGasketPrintsAProvenEnclosure) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    ScratchDirectory dir;
    const BinaryRun run =
        runProgram(CORVANE_DIMENSION_BINARY, {"-prove", "-cusp", "0/1", "-digits", "2", "-threads", "2"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string head = "delta in [", middle = ", ", tail = "] (proven)\n";
    ASSERT_EQ(run.out.rfind(head, 0), 0u) << run.out;
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
    const std::size_t comma = run.out.find(middle);
    ASSERT_NE(comma, std::string::npos);
    const double lower = std::strtod(run.out.c_str() + head.size(), nullptr);
    const double upper = std::strtod(run.out.c_str() + comma + middle.size(), nullptr);
    EXPECT_LE(lower, gasketDimension);
    EXPECT_GE(upper, gasketDimension);
    EXPECT_LT(upper - lower, 0.02) << run.out;
}

TEST(PolynomialEigenfunction, EigenvalueAtThePublishedDimensionApproachesOne) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    // The operator discretised to order k has its leading eigenvalue the
    // nearer 1 at delta the higher k: measured 2.3e-7, 5.9e-8 and 4e-10 off
    // at epsilon = 0.1 for k = 2, 3, 4 (McMullen's matrix on the same
    // pieces is 2e-5 off).
    Fixture fixture(0.1, 32);
    double previous = 1.0;
    for (int order : {2, 3, 4}) {
        const PolynomialFunction f = fixture.polynomial(gasketDimension, order);
        const double error = std::fabs(f.lambda - 1.0);
        EXPECT_LT(error, previous) << order;
        previous = error;
    }
    EXPECT_LT(previous, 1e-8);
}

TEST(ChainTailExpansion, MatchesTheTailSummedTermByTerm) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    // A tail of a leaf's row, sum_{m >= m0} |c_m xi + d_m|^(-2s) f_t(M_m xi),
    // from its expansion (the series H, the sums C and omega) against the
    // terms summed one by one to m = 100000 with the rest by its integral,
    // at the centre and at points of the disc, for f_t constant, linear and
    // quadratic.
    const int order = 3, side = order + 1;
    const double s = 1.3;
    Fixture fixture(0.1, 32);
    const std::vector<double> reach = leafReaches(fixture.tree, 2);
    const auto tails = chainTailExpansions(fixture.tree, s, order, reach, 2);
    ASSERT_EQ(tails.size(), fixture.tree.leaves.size());
    int checked = 0;
    for (std::size_t i = 0; i < fixture.tree.leaves.size() && checked < 3; i += 97) {
        std::size_t tailIndex = 0;
        for (const GasketTerm& term : fixture.tree.terms[i]) {
            if (!term.tail) continue;
            const TailExpansion& x = tails[i][tailIndex++];
            if (tailIndex > 1) continue;  // the first tail of the leaf
            ++checked;
            const Point p = fixture.tree.leaves[i].disk.centre;
            const Point pt = fixture.tree.leaves[x.target].disk.centre;
            using Poly = std::vector<std::vector<Point>>;
            const Poly cases[] = {
                {{1.0, 0.0, 0.0, 0.0}},
                {{0.5, {0.3, 0.2}}, {{0.3, -0.2}}},
                {{1.0, {0.1, -0.4}, {2.0, 1.0}}, {{0.1, 0.4}, 3.0}, {{2.0, -1.0}}},
            };
            for (const Poly& F : cases) {
                auto coefficient = [&](int a, int b) {
                    return a < static_cast<int>(F.size()) && b < static_cast<int>(F[a].size()) ? F[a][b]
                                                                                           : Point{0.0, 0.0};
                };
                for (const Point y : {Point{0.0, 0.0}, std::polar(reach[i] / 20.0, 1.0),
                                      std::polar(reach[i] / 20.0, 4.0)}) {
                    // The expansion: K from F, then the sum over alpha, alpha', j, j'.
                    const Point u = x.anti ? std::conj(y) : y;
                    auto h = [&](int alpha, int j) {
                        Point value{0.0, 0.0};
                        for (int n = order; n >= 0; --n) value = value * u + x.h[(alpha * side + j) * side + n];
                        return value;
                    };
                    auto choose = [](int n, int k) {
                        double b = 1.0;
                        for (int t = 0; t < k; ++t) b = b * (n - t) / (t + 1);
                        return b;
                    };
                    Point expanded{0.0, 0.0};
                    for (int alpha = 0; alpha < side; ++alpha) {
                        for (int beta = 0; alpha + beta < side; ++beta) {
                            Point K{0.0, 0.0};
                            for (int a = alpha; a < side; ++a) {
                                for (int b = beta; a + b < side; ++b) {
                                    K += coefficient(a, b) * std::pow(x.omega, a - alpha) *
                                         std::pow(std::conj(x.omega), b - beta) * choose(a, alpha) *
                                         choose(b, beta);
                                }
                            }
                            for (int j = 0; j < side; ++j) {
                                for (int jj = 0; jj < side; ++jj) {
                                    expanded += K * x.c[((alpha * side + j) * side + beta) * side + jj] *
                                                h(alpha, j) * std::conj(h(beta, jj));
                                }
                            }
                        }
                    }
                    // Term by term.
                    const Point point = p + y;
                    long double sum = 0.0L, last = 0.0L;
                    GasketTerm nth = term;
                    const int top = 100000;
                    for (int m = term.m; m <= top; ++m) {
                        nth.m = m;
                        const GasketMap map = termMap(fixture.tree, static_cast<int>(i), nth);
                        const Point xi = map.anti ? std::conj(point) : point;
                        const Point z = (map.m.a * xi + map.m.b) / (map.m.c * xi + map.m.d) - pt;
                        Point f{0.0, 0.0};
                        for (int a = 0; a < side; ++a) {
                            for (int b = 0; a + b < side; ++b) {
                                f += coefficient(a, b) * std::pow(z, a) * std::pow(std::conj(z), b);
                            }
                        }
                        last = std::pow(std::norm(map.m.c * xi + map.m.d), -s) * f.real();
                        sum += last;
                    }
                    // The rest: the terms fall like m^(-2s).
                    sum += last * top / (2.0 * s - 1.0);
                    const double direct = static_cast<double>(sum);
                    EXPECT_NEAR(expanded.real(), direct, 1e-8 * std::fabs(direct)) << i << " " << y;
                    EXPECT_NEAR(expanded.imag(), 0.0, 1e-8 * std::fabs(direct)) << i << " " << y;
                }
            }
        }
    }
    EXPECT_EQ(checked, 3);
}

TEST(DimensionBounds, PolynomialEnclosureHoldsThePublishedDimension) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    // The default proof (-digits 3: degree 2 on 1.8 thousand pieces),
    // measured 3.8e-4 wide; the affine f's on 11 thousand pieces was 8.2e-4.
    ProofRequest request = proofRequestForDigits(3);
    ASSERT_EQ(request.order, 2);
    request.threads = 2;
    const ProvenEnclosure enclosure = proveGasketDimension(request);
    ASSERT_TRUE(enclosure.proven) << enclosure.why;
    EXPECT_LE(enclosure.lower, gasketDimension);
    EXPECT_GE(enclosure.upper, gasketDimension);
    EXPECT_LT(enclosure.upper - enclosure.lower, 5e-4);
}

TEST(DimensionBounds, PolynomialWrongSidesAndWrongFunctionsAreNotCertified) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    // At degree 2 and epsilon 0.1 the margin is about 2e-4 in s: 5e-4 below
    // delta the lower check passes and the upper one must not, above the
    // other way round, at delta itself neither.
    Fixture fixture(0.1, 32);
    const std::vector<double> reach = leafReaches(fixture.tree, 2);
    const double below = gasketDimension - 5e-4, above = gasketDimension + 5e-4;
    const PolynomialFunction fBelow = fixture.polynomial(below, 2);
    const BoundsCheck low = checkPolynomialBounds(fixture.tree, below, fBelow, reach, 2);
    EXPECT_TRUE(low.lowerHolds);
    EXPECT_FALSE(low.upperHolds);
    const PolynomialFunction fAbove = fixture.polynomial(above, 2);
    const BoundsCheck high = checkPolynomialBounds(fixture.tree, above, fAbove, reach, 2);
    EXPECT_TRUE(high.upperHolds);
    EXPECT_FALSE(high.lowerHolds);
    const BoundsCheck near = checkPolynomialBounds(fixture.tree, gasketDimension,
                                                   fixture.polynomial(gasketDimension, 2), reach, 2);
    EXPECT_FALSE(near.upperHolds);
    EXPECT_FALSE(near.lowerHolds);
    EXPECT_FALSE(near.failed);
    // One piece's value lowered by 1e-2, or its second-order term tilted
    // by 5% of the value at the disc's edge: the upper check fails there.
    const std::size_t leaf = fixture.tree.leaves.size() / 2;
    PolynomialFunction g = fAbove;
    g.coefficient(leaf, 0, 0) *= 1.0 - 1e-2;
    EXPECT_FALSE(checkPolynomialBounds(fixture.tree, above, g, reach, 2).upperHolds);
    g = fAbove;
    const Point tilt = 0.05 * g.coefficient(leaf, 0, 0) / (reach[leaf] * reach[leaf]);
    g.coefficient(leaf, 2, 0) += tilt;
    g.coefficient(leaf, 0, 2) += std::conj(tilt);
    EXPECT_FALSE(checkPolynomialBounds(fixture.tree, above, g, reach, 2).upperHolds);
    // The same raised on the lower side breaks the lower check.
    g = fBelow;
    g.coefficient(leaf, 0, 0) *= 1.0 + 1e-2;
    EXPECT_FALSE(checkPolynomialBounds(fixture.tree, below, g, reach, 2).lowerHolds);
}

TEST(DimensionBounds, PolynomialResultDoesNotDependOnTheThreads) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    Fixture fixture(0.1, 32);
    const PolynomialFunction one = fixture.polynomial(1.3, 2, 1);
    const PolynomialFunction three = fixture.polynomial(1.3, 2, 3);
    EXPECT_EQ(one.coefficients, three.coefficients);
    const std::vector<double> reach = leafReaches(fixture.tree, 1);
    EXPECT_EQ(reach, leafReaches(fixture.tree, 3));
    const BoundsCheck first = checkPolynomialBounds(fixture.tree, 1.3, one, reach, 1);
    const BoundsCheck second = checkPolynomialBounds(fixture.tree, 1.3, one, reach, 3);
    EXPECT_EQ(first.upperRatio, second.upperRatio);
    EXPECT_EQ(first.lowerRatio, second.lowerRatio);
    EXPECT_EQ(first.upperHolds, second.upperHolds);
}
