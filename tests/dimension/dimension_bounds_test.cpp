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
    AffineFunction affine(double s) { return affineEigenfunction(tree, s, eigenvector(s), 2); }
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
        bool affine;
        double epsilon;
        int firstTail;
        double width;  // at most
    };
    for (const Case c : {Case{false, 0.03, 4, 0.06}, Case{true, 0.1, 32, 0.01}}) {
        ProofRequest request;
        request.affine = c.affine;
        request.epsilon = c.epsilon;
        request.firstTail = c.firstTail;
        request.threads = 2;
        const ProvenEnclosure enclosure = proveGasketDimension(request);
        ASSERT_TRUE(enclosure.proven) << enclosure.why;
        EXPECT_LE(enclosure.lower, gasketDimension) << c.affine;
        EXPECT_GE(enclosure.upper, gasketDimension) << c.affine;
        EXPECT_LT(enclosure.upper - enclosure.lower, c.width) << c.affine;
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
    Fixture fixture(0.1, 32);
    const std::vector<double> reach = leafReaches(fixture.tree, 2);
    const double below = gasketDimension - 0.01, above = gasketDimension + 0.01;
    const BoundsCheck low = checkAffineBounds(fixture.tree, below, fixture.affine(below), reach, 2);
    EXPECT_TRUE(low.lowerHolds);
    EXPECT_FALSE(low.upperHolds);
    const BoundsCheck high = checkAffineBounds(fixture.tree, above, fixture.affine(above), reach, 2);
    EXPECT_TRUE(high.upperHolds);
    EXPECT_FALSE(high.lowerHolds);
    const BoundsCheck near = checkAffineBounds(fixture.tree, gasketDimension,
                                               fixture.affine(gasketDimension), reach, 2);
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

TEST(DimensionBounds, AffineFunctionThatIsNoEigenfunctionFails) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    Fixture fixture(0.1, 32);
    const std::vector<double> reach = leafReaches(fixture.tree, 2);
    const double above = gasketDimension + 0.01, below = gasketDimension - 0.01;
    AffineFunction f = fixture.affine(above);
    ASSERT_TRUE(checkAffineBounds(fixture.tree, above, f, reach, 2).upperHolds);
    // A value lowered, or a gradient turned round, on one piece.
    AffineFunction g = f;
    g.a[g.a.size() / 2] *= 0.9;
    EXPECT_FALSE(checkAffineBounds(fixture.tree, above, g, reach, 2).upperHolds);
    g = f;
    std::size_t steepest = 0;
    for (std::size_t i = 0; i < g.b.size(); ++i) {
        if (std::abs(g.b[i]) * reach[i] / g.a[i] > std::abs(g.b[steepest]) * reach[steepest] / g.a[steepest]) {
            steepest = i;
        }
    }
    g.b[steepest] = -g.b[steepest];
    EXPECT_FALSE(checkAffineBounds(fixture.tree, above, g, reach, 2).upperHolds);
    f = fixture.affine(below);
    ASSERT_TRUE(checkAffineBounds(fixture.tree, below, f, reach, 2).lowerHolds);
    f.a[f.a.size() / 3] *= 1.1;
    EXPECT_FALSE(checkAffineBounds(fixture.tree, below, f, reach, 2).lowerHolds);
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
    Fixture affine(0.1, 32);
    const std::vector<double> reach = leafReaches(affine.tree, 1);
    EXPECT_EQ(reach, leafReaches(affine.tree, 2));
    const AffineFunction g = affine.affine(1.3);
    const BoundsCheck first = checkAffineBounds(affine.tree, 1.3, g, reach, 1);
    const BoundsCheck second = checkAffineBounds(affine.tree, 1.3, g, reach, 2);
    EXPECT_EQ(first.upperRatio, second.upperRatio);
    EXPECT_EQ(first.lowerRatio, second.lowerRatio);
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
        {"-prove", "-cusp", "0/1", "-digits", "5"},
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
