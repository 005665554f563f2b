// The proven bounds at the cusp of 0/1: the enclosure holds the published
// dimension of the Apollonian gasket (Vytnova and Wormell, 2024, to 130
// digits); a wrong s on either side is not certified, and a test function
// that is no sub- or super-eigenfunction fails the check; an enclosure that
// was not proven is never printed; the printed bounds are rounded outward;
// the induced operator's estimate on the same pieces converges to the
// published value; and corvane-dimension -prove refuses what it cannot prove.

#include <gtest/gtest.h>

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
    explicit Fixture(double epsilon) : tree(buildGasketTree(epsilon, 8, 2000000)), op(gasketOperator(tree)) {}
    std::vector<double> eigenvector(double s) {
        std::vector<double> h;
        spectralRadius(op, s, 2, h, 2000000);
        return h;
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
    ProofRequest request;
    request.epsilon = 0.03;
    request.threads = 2;
    const ProvenEnclosure enclosure = proveGasketDimension(request);
    ASSERT_TRUE(enclosure.proven) << enclosure.why;
    EXPECT_LE(enclosure.lower, gasketDimension);
    EXPECT_GE(enclosure.upper, gasketDimension);
    EXPECT_LT(enclosure.upper - enclosure.lower, 0.1);
    // McMullen's value on the same pieces lies inside too.
    EXPECT_LT(enclosure.lower, enclosure.estimate);
    EXPECT_GT(enclosure.upper, enclosure.estimate);
}

TEST(DimensionBounds, WrongSidesAreNotCertified) {
    if (!proofAvailable()) GTEST_SKIP() << "built without Arb";
    Fixture fixture(0.03);
    // Far below delta, L_s f >= f holds and L_s f <= f cannot (it would
    // prove delta <= s); far above, the other way round.
    const double below = gasketDimension - 0.05, above = gasketDimension + 0.05;
    const BoundsCheck low = checkBounds(fixture.tree, below, fixture.eigenvector(below), 2);
    EXPECT_TRUE(low.lowerHolds);
    EXPECT_FALSE(low.upperHolds);
    const BoundsCheck high = checkBounds(fixture.tree, above, fixture.eigenvector(above), 2);
    EXPECT_TRUE(high.upperHolds);
    EXPECT_FALSE(high.lowerHolds);
    // Just beside delta neither side passes with pieces this coarse.
    const BoundsCheck near = checkBounds(fixture.tree, gasketDimension, fixture.eigenvector(gasketDimension), 2);
    EXPECT_FALSE(near.upperHolds);
    EXPECT_FALSE(near.lowerHolds);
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
        {"-prove", "-cusp", "0/1", "-digits", "3"},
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
