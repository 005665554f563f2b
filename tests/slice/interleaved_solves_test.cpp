// Chains of solves walked together in vector lanes against each solve made
// alone by findRootFast (itself proved against the reference root finder by
// the kernel tests): the same bits for every root, over fractions of every
// kind of path, awkward starts and settings, and any number of chains.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "boundary/farey_sequence.hpp"
#include "boundary/run_setup.hpp"
#include "slice/fast_root_finder.hpp"
#include "slice/interleaved_solves.hpp"
#include "slice/slice_family.hpp"
#include "vector_kernel_setting.hpp"

using namespace corvane;

namespace {

const MaskitFamily maskit;

// Solves over a list of fractions (target 2), each from the root before or
// each from the same start.
class ListChain final : public SolveChain {
public:
    ListChain(std::vector<Fraction> fractions, Complex start, bool fromPrevious)
        : fractions_(std::move(fractions)), start_(start), fromPrevious_(fromPrevious) {
        for (const Fraction& f : fractions_) traces_.emplace_back(f, Complex{2, 0}, &maskit);
    }
    bool next(const FareyWordTrace*& trace, Complex& start) override {
        if (roots.size() >= traces_.size()) return false;
        trace = &traces_[roots.size()];
        start = fromPrevious_ && !roots.empty() ? roots.back() : start_;
        return true;
    }
    void solved(Complex root) override { roots.push_back(root); }

    // The same solves one by one.
    std::vector<Complex> alone(const RootFinderSettings& settings) const {
        std::vector<Complex> out;
        for (const FareyWordTrace& trace : traces_) {
            const Complex start = fromPrevious_ && !out.empty() ? out.back() : start_;
            out.push_back(findRootFast(trace, start, settings));
        }
        return out;
    }
    std::vector<Complex> roots;

private:
    std::vector<Fraction> fractions_;
    std::vector<FareyWordTrace> traces_;
    Complex start_;
    bool fromPrevious_;
};

std::vector<Fraction> walkTerms(const Fraction& from, const Fraction& to, int order) {
    std::vector<Fraction> terms;
    FareyWalk walk(from, to, order);
    for (Fraction f; walk.next(f);) terms.push_back(f);
    return terms;
}

struct ChainSpec {
    std::vector<Fraction> fractions;
    Complex start;
    bool fromPrevious;
};

struct Case {
    std::string name;
    std::vector<ChainSpec> chains;
    RootFinderSettings settings;
};

std::vector<Case> cases() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    RootFinderSettings oneStep = runRootSettings;
    oneStep.maxIterations = 1;
    RootFinderSettings noStep = runRootSettings;
    noStep.maxIterations = 0;
    RootFinderSettings threeSteps = runRootSettings;
    threeSteps.maxIterations = 3;
    // Walks of very different depths: next to 0/1 (1/q, q - 1 left turns),
    // next to 1/2, and in the middle, where the paths change direction often.
    const std::vector<Fraction> nearZero = walkTerms({0, 1}, {1, 20}, 300);
    const std::vector<Fraction> nearHalf = walkTerms({49, 100}, {1, 2}, 300);
    const std::vector<Fraction> middle = walkTerms({3, 8}, {2, 5}, 300);
    // Paths with no step, fractions not in lowest terms, the unusable ones.
    const std::vector<Fraction> odd = {{0, 1}, {1, 1}, {2, 4}, {1, 2}, {-1, 3}, {1, 0},
                                       {3, 3}, {0, 5}, {5, 7}, {1, 1000}, {999, 1000}};
    return {
        {"three walks of different depths",
         {{nearZero, {0, 2}, true}, {nearHalf, {1, 1.7}, true}, {middle, {0.7, 1.6}, true}},
         runRootSettings},
        {"one chain", {{middle, {0.7, 1.6}, true}}, runRootSettings},
        {"two chains", {{nearHalf, {1, 1.7}, true}, {odd, {0.5, 1.5}, false}}, runRootSettings},
        {"more chains than lanes, one empty",
         {{nearZero, {0, 2}, true},
          {{}, {0, 2}, true},
          {middle, {0.7, 1.6}, true},
          {odd, {0.5, 1.5}, false},
          {nearHalf, {1, 1.7}, true},
          {{{1, 3}}, {0.5, 1.5}, false},
          {middle, {0.7, 1.6}, false}},
         runRootSettings},
        {"paths without steps and unusable fractions",
         {{odd, {0.5, 1.5}, false}, {odd, {0.5, 1.5}, true}, {odd, {-0.0, 2}, false}},
         runRootSettings},
        {"starts not a number or infinite",
         {{middle, {nan, 1.6}, false}, {middle, {0.7, inf}, false}, {nearHalf, {-inf, nan}, true}},
         runRootSettings},
        {"caps of 0, 1 and 3 steps", {{middle, {0.7, 1.6}, true}, {odd, {0.5, 1.5}, false}},
         noStep},
        {"a cap of one step",
         {{middle, {0.7, 1.6}, true}, {nearZero, {0, 2}, true}, {odd, {0.5, 1.5}, false}},
         oneStep},
        {"a cap of three steps",
         {{nearHalf, {1, 1.7}, true}, {nearZero, {0, 2}, false}, {middle, {0.7, 1.6}, true}},
         threeSteps},
    };
}

bool sameRoots(const std::vector<Complex>& a, const std::vector<Complex>& b, std::size_t& at) {
    if (a.size() != b.size()) {
        at = std::min(a.size(), b.size());
        return false;
    }
    for (at = 0; at < a.size(); ++at) {
        if (!sameBits(a[at], b[at])) return false;
    }
    return true;
}

TEST(InterleavedSolves, EveryRootIsTheOneChainKernels) {
    for (const bool vector : {true, false}) {
        const VectorKernelSetting setting(vector);
        for (const Case& c : cases()) {
            std::vector<ListChain> chains;
            for (const ChainSpec& spec : c.chains) {
                chains.emplace_back(spec.fractions, spec.start, spec.fromPrevious);
            }
            std::vector<SolveChain*> list;
            for (ListChain& chain : chains) list.push_back(&chain);
            solveChains(list.data(), static_cast<int>(list.size()), c.settings);
            for (std::size_t k = 0; k < chains.size(); ++k) {
                std::size_t at = 0;
                EXPECT_TRUE(sameRoots(chains[k].roots, chains[k].alone(c.settings), at))
                    << c.name << ", chain " << k << ", solve " << at
                    << (vector ? " (vector kernel)" : " (one by one)");
                EXPECT_EQ(chains[k].roots.size(), c.chains[k].fractions.size()) << c.name;
            }
        }
    }
}

// Where the processor has AVX-512F the vector kernel is the one in use, and
// switching it off is seen; elsewhere it is never used.
TEST(InterleavedSolves, KernelChosenByTheProcessorAndTheSetting) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool wide = __builtin_cpu_supports("avx512f") != 0;
#else
    const bool wide = false;
#endif
    {
        const VectorKernelSetting on(true);
        EXPECT_EQ(interleavedSolvesAvailable(), wide);
    }
    const VectorKernelSetting off(false);
    EXPECT_FALSE(interleavedSolvesAvailable());
}

}  // namespace
