#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/distance_extremes.hpp"
#include "driver/run_context.hpp"
#include "graphics/graphics_device.hpp"
#include "resources/available_cpus.hpp"
#include "parallel/ordered_parallel.hpp"
#include "recording_device.hpp"
#include "run_binary.hpp"
#include "run_in_process.hpp"
#include "test_support.hpp"
#include "threads_for_any_work.hpp"

using namespace corvane;

namespace {

// Every output of one in-process run on the given number of threads.
EveryOutputRun runOnThreads(int threads, const std::vector<std::string>& arguments) {
    ScratchDirectory dir;
    return runWithEveryOutput(
        dir, arguments, [&](RunContext& context) { context.computation.threads = threads; });
}

// On each thread count twice: with the threshold for small work, where the
// small phases run on the calling thread, and with threads for every phase.
void expectSameBytesOnAnyThreadCount(const std::vector<std::string>& arguments) {
    const EveryOutputRun one = runOnThreads(1, arguments);
    ASSERT_EQ(one.status, 0);
    EXPECT_EQ(one.err, "");
    for (const auto& [name, bytes] : one.files) ASSERT_GT(bytes.size(), 100u) << name;
    for (const bool anyWork : {false, true}) {
        std::optional<ThreadsForAnyWork> threadsForAnyWork;
        if (anyWork) threadsForAnyWork.emplace();
        const char* how = anyWork ? " threads for any work" : " threads";
        for (const int threads : {2, 3, 8}) {
            const EveryOutputRun many = runOnThreads(threads, arguments);
            EXPECT_EQ(many.status, one.status) << threads << how;
            EXPECT_EQ(many.out, one.out) << threads << how;
            EXPECT_EQ(many.err, one.err) << threads << how;
            for (const auto& [name, bytes] : one.files) {
                EXPECT_TRUE(many.files.at(name) == bytes)
                    << "file " << name << " differs on " << threads << how;
            }
        }
    }
}

TEST(Threads, DefaultRunGivesTheSameBytes) { expectSameBytesOnAnyThreadCount({"-icasteps", "12"}); }

TEST(Threads, ManyRaysAndCirclesGiveTheSameBytes) {
    expectSameBytesOnAnyThreadCount({"-qmax", "150", "-rayqmax", "40", "-icasteps", "7"});
}

TEST(Threads, RunWithoutRaysGivesTheSameBytes) {
    expectSameBytesOnAnyThreadCount({"-qmax", "400", "-notpray", "-notnray", "-icasteps", "3"});
}

std::string rayDrawing(int threads) {
    MaskitFamily family;
    SliceComputation computation(&family);
    applyRunSetup(computation);
    RecordingDevice device;
    computation.device = &device;
    computation.threads = threads;
    computation.qmax = 30;
    computation.rayqmax = 12;
    computation.computeBoundary(runStartFraction, runEndFraction, family.startValue());
    computation.computePositiveRays();
    computation.computeNegativeRays();
    return device.log.str();
}

TEST(Threads, LiveDrawingOfTheRaysIsTheSameCallsInTheSameOrder) {
    const std::string one = rayDrawing(1);
    // The boundary's colour and lines come first, then the rays' calls.
    ASSERT_GT(std::count(one.begin(), one.end(), '\n'), 1000);
    EXPECT_EQ(one.rfind("c 0 0 0\n", 0), 0u);
    EXPECT_EQ(rayDrawing(5), one);
    const ThreadsForAnyWork threadsForAnyWork;
    EXPECT_EQ(rayDrawing(5), one);
}

// The threads each run starts, counted by the preloaded shim: none for the
// default run with its three files, whose phases are each a few milliseconds
// of work, and some for runs whose boundary, rays or files are large.
TEST(Threads, SmallWorkStartsNoThread) {
    struct Case {
        std::vector<std::string> arguments;
        bool threaded;
    };
    const Case cases[] = {
        {{"-text", "t.txt", "-mathematica", "m.txt", "-ps", "p.ps"}, false},
        {{"-qmax", "30", "-rayqmax", "20", "-text", "t.txt"}, false},
        {{"-qmax", "400", "-notpray", "-notnray"}, true},          // the boundary
        {{"-qmax", "60", "-rayqmax", "60"}, true},                 // the rays
        {{"-qmax", "3", "-maxacc", "2e-5", "-minacc", "2e-5", "-text", "t.txt"}, true},  // rays, file
    };
    if (availableCpus() < 2) GTEST_SKIP() << "one CPU: no run starts a thread";
    for (const Case& c : cases) {
        ScratchDirectory dir;
        const std::filesystem::path log = dir / "threads.log";
        const BinaryRun run =
            runBinary(c.arguments, dir,
                      "ASAN_OPTIONS=verify_asan_link_order=0 CORVANE_SHIM_THREAD_LOG=" +
                          shellQuote(log.string()) +
                          " LD_PRELOAD=" + shellQuote(CORVANE_THREAD_START_SHIM));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string started = std::filesystem::exists(log) ? readFile(log) : "";
        EXPECT_EQ(!started.empty(), c.threaded)
            << c.arguments[1] << ": " << std::count(started.begin(), started.end(), '\n')
            << " threads started";
    }
}

// Work items of very different lengths, the long ones first, so that later
// items finish before earlier ones.
TEST(Threads, ItemsAreDeliveredInOrderEachAfterItsWork) {
    for (const int threads : {1, 2, 7}) {
        constexpr std::size_t count = 300;
        std::vector<std::atomic<bool>> worked(count);
        std::vector<std::size_t> delivered;
        std::atomic<std::uint64_t> sink{0};
        forEachInOrder(
            threads, count,
            [&](std::size_t i) {
                std::uint64_t x = i;
                for (std::size_t k = 0; k < (count - i) * 2000; ++k) x = x * 6364136223846793005u + 1;
                sink += x;
                worked[i] = true;
            },
            [&](std::size_t i) {
                EXPECT_TRUE(worked[i]) << "item " << i << " delivered before its work";
                delivered.push_back(i);
            });
        ASSERT_EQ(delivered.size(), count) << threads << " threads";
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(delivered[i], i) << threads << " threads";
    }
}

// A slow delivery (a writer on a slow disk) must hold the workers back: no
// item is worked on while `window` items before it wait, so a writer's text
// in memory stays bounded whatever the file's size.
TEST(Threads, NoMoreItemsWaitThanTheWindow) {
    struct Case {
        int threads;
        std::size_t window;
    };
    for (const Case c : {Case{2, 1}, Case{4, 2}, Case{8, 3}, Case{8, 16}}) {
        constexpr std::size_t count = 200;
        std::atomic<std::size_t> started{0};
        std::atomic<std::size_t> delivered{0};
        std::atomic<std::size_t> mostAhead{0};
        std::vector<std::size_t> order;
        std::atomic<std::uint64_t> sink{0};
        forEachInOrderWithin(
            c.threads, count, c.window,
            [&](std::size_t i) {
                // Items that have started and are not yet delivered, this one
                // included: at most the window.
                const std::size_t ahead = i + 1 - delivered.load();
                std::size_t seen = mostAhead.load();
                while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
                }
                ++started;
            },
            [&](std::size_t i) {
                std::uint64_t x = i;
                for (int k = 0; k < 20000; ++k) x = x * 6364136223846793005u + 1;
                sink += x;
                order.push_back(i);
                delivered.store(i + 1);
            });
        EXPECT_LE(mostAhead.load(), c.window) << c.threads << " threads";
        ASSERT_EQ(order.size(), count);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(order[i], i);
        EXPECT_EQ(started.load(), count);
    }
}

// The bound on bytes: an item starts, unless it is the one delivered next,
// only while the results waiting hold fewer bytes than the budget, so at most
// the budget and one result a thread wait, whatever the delivery's speed or
// the items' lengths (long items among short ones, as the limit set's parts
// near parabolic points, hold up delivery while the others run ahead). A
// budget of 0 still delivers everything: the next item may always start.
TEST(Threads, TheBytesWaitingStayWithinTheBudget) {
    struct Case {
        int threads;
        std::size_t budget;
        bool slowDelivery;
    };
    constexpr std::size_t count = 300;
    // Sizes from 1 to 4000 bytes and lengths from 1 to 100 units, one item
    // in 37 a hundred times longer than the mean.
    std::mt19937 random(20270103);
    std::vector<std::size_t> sizes(count), lengths(count);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sizes[i] = 1 + random() % 4000;
        lengths[i] = i % 37 == 0 ? 5000 : 1 + random() % 100;
        largest = std::max(largest, sizes[i]);
    }
    for (const Case c : {Case{2, 0, true}, Case{4, 10000, true}, Case{8, 10000, false},
                         Case{8, 1, true}, Case{7, 100000, true}, Case{3, SIZE_MAX, false}}) {
        std::atomic<std::size_t> waiting{0}, mostWaiting{0}, started{0};
        std::vector<std::size_t> order;
        std::atomic<std::uint64_t> sink{0};
        auto spin = [&sink](std::size_t units, std::size_t seed) {
            std::uint64_t x = seed;
            for (std::size_t k = 0; k < units * 200; ++k) x = x * 6364136223846793005u + 1;
            sink += x;
        };
        forEachInOrderWithinBytes(
            c.threads, count, SIZE_MAX, c.budget,
            [&](std::size_t i) {
                ++started;
                spin(lengths[i], i);
                // Counted from here, a little before the loop counts it, to
                // the end of its delivery, a little after.
                const std::size_t now = waiting += sizes[i];
                std::size_t seen = mostWaiting.load();
                while (now > seen && !mostWaiting.compare_exchange_weak(seen, now)) {
                }
                return sizes[i];
            },
            [&](std::size_t i) {
                if (c.slowDelivery) spin(200, i);
                order.push_back(i);
                waiting -= sizes[i];
            });
        const std::string name = std::to_string(c.threads) + " threads, budget " +
                                 (c.budget == SIZE_MAX ? "none" : std::to_string(c.budget));
        ASSERT_EQ(order.size(), count) << name;
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(order[i], i) << name;
        EXPECT_EQ(started.load(), count) << name;
        EXPECT_EQ(waiting.load(), 0u) << name;
        if (c.budget != SIZE_MAX) {
            EXPECT_LE(mostWaiting.load(), c.budget + c.threads * largest) << name;
        }
    }
}

// Items named first are claimed before all others, in that order, and still
// delivered in index order, each worked once. With one helper beside the
// calling thread and no bytes to spare (the calling thread then takes only
// the item it delivers next, here never one named first) the helper starts
// them in that order before any other item but the one the calling thread
// may take once they are all claimed.
TEST(Threads, ItemsNamedFirstAreWorkedFirst) {
    constexpr std::size_t count = 50;
    const std::vector<std::size_t> first = {40, 7, 49};
    for (const int threads : {2, 8}) {
        for (const std::size_t budget : {std::size_t{0}, std::size_t{1000}, SIZE_MAX}) {
            std::vector<std::atomic<int>> worked(count);
            std::mutex startsMutex;
            std::vector<std::size_t> starts, order;
            forEachInOrderWithinBytes(
                threads, count, SIZE_MAX, budget,
                [&](std::size_t i) {
                    {
                        const std::lock_guard<std::mutex> lock(startsMutex);
                        starts.push_back(i);
                    }
                    ++worked[i];
                    return std::size_t{100};
                },
                [&](std::size_t i) { order.push_back(i); }, first);
            const std::string name =
                std::to_string(threads) + " threads, budget " + std::to_string(budget);
            ASSERT_EQ(order.size(), count) << name;
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(order[i], i) << name;
                EXPECT_EQ(worked[i].load(), 1) << name << " item " << i;
            }
            if (threads == 2 && budget == 0) {
                std::vector<std::size_t> earlyStarts;
                std::size_t othersBefore = 0;
                for (const std::size_t i : starts) {
                    if (std::find(first.begin(), first.end(), i) != first.end()) {
                        earlyStarts.push_back(i);
                    } else if (earlyStarts.size() < first.size()) {
                        ++othersBefore;
                    }
                }
                EXPECT_EQ(earlyStarts, first) << name;
                EXPECT_LE(othersBefore, 1u) << name;
            }
        }
    }
}

TEST(Threads, NoItemsNoCalls) {
    int calls = 0;
    forEachInOrder(4, 0, [&](std::size_t) { ++calls; }, [&](std::size_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// A work item or a delivery that throws, on the calling thread or on a
// helper, stops the loop: the exception comes out of the call on the calling
// thread, of its own type, once every helper is joined (a helper left
// joinable would end the process, one left waiting would hang the test);
// nothing is delivered from the failed item on, and the loop runs whole
// again afterwards. The window cases hold helpers back, waiting for
// deliveries that never come.
TEST(Threads, AFailureOnAnyThreadStopsTheLoopAndJoinsItsThreads) {
    enum class Where { HelperWork, CallerWork, Delivery };
    struct Case {
        const char* name;
        int threads;
        std::size_t window;
        Where where;
        bool outOfMemory;
        std::size_t budget = SIZE_MAX;  // bytes; each item holds 100
    };
    const Case cases[] = {
        {"a helper's work, no window", 4, SIZE_MAX, Where::HelperWork, true},
        {"a helper's work, window 1", 8, 1, Where::HelperWork, false},
        {"a helper's work, window 3", 8, 3, Where::HelperWork, true},
        {"a helper's work, budget of 3 items", 8, SIZE_MAX, Where::HelperWork, false, 300},
        {"the calling thread's work", 4, SIZE_MAX, Where::CallerWork, true},
        {"the calling thread's work, window 2", 8, 2, Where::CallerWork, false},
        {"a delivery, no window", 8, SIZE_MAX, Where::Delivery, true},
        {"a delivery, window 1", 8, 1, Where::Delivery, false},
        {"a delivery, budget 0", 8, SIZE_MAX, Where::Delivery, true, 0},
        {"a delivery, one thread", 1, SIZE_MAX, Where::Delivery, true},
    };
    constexpr std::size_t count = 400;
    constexpr std::size_t failingDelivery = 37;
    for (const Case& c : cases) {
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<bool> thrown{false};
        std::atomic<int> running{0};
        std::vector<std::size_t> delivered;
        std::size_t failedItem = SIZE_MAX;
        std::atomic<std::uint64_t> sink{0};
        auto raise = [&] {
            if (c.outOfMemory) throw std::bad_alloc();
            throw std::runtime_error("planted");
        };
        bool caught = false;
        try {
            forEachInOrderWithinBytes(
                c.threads, count, c.window, c.budget,
                [&](std::size_t i) {
                    ++running;
                    std::uint64_t x = i;
                    for (int k = 0; k < 20000; ++k) x = x * 6364136223846793005u + 1;
                    sink += x;
                    const bool onCaller = std::this_thread::get_id() == caller;
                    const bool here = (c.where == Where::HelperWork && !onCaller) ||
                                      (c.where == Where::CallerWork && onCaller);
                    // i > 0: the calling thread delivers item 0 and so works
                    // on a later one of its own only when it must wait.
                    if (here && i > 0 && !thrown.exchange(true)) {
                        failedItem = i;
                        --running;
                        raise();
                    }
                    --running;
                    return std::size_t{100};
                },
                [&](std::size_t i) {
                    if (c.where == Where::Delivery && i == failingDelivery) {
                        failedItem = i;
                        thrown = true;
                        raise();
                    }
                    delivered.push_back(i);
                });
        } catch (const std::bad_alloc&) {
            caught = c.outOfMemory;
        } catch (const std::runtime_error& e) {
            caught = !c.outOfMemory && std::string(e.what()) == "planted";
        }
        // The calling thread cannot always be made to work on an item of its
        // own: with helpers quicker than its deliveries it only delivers.
        if (c.where == Where::CallerWork && !thrown) {
            EXPECT_FALSE(caught) << c.name;
            EXPECT_EQ(delivered.size(), count) << c.name;
            continue;
        }
        ASSERT_TRUE(caught) << c.name << ": the planted exception did not come out as thrown";
        EXPECT_EQ(running.load(), 0) << c.name << ": an item still running after the call";
        ASSERT_NE(failedItem, SIZE_MAX) << c.name;
        ASSERT_LE(delivered.size(), failedItem) << c.name;
        for (std::size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(delivered[i], i) << c.name;

        // The loop is whole again on the next call.
        std::size_t again = 0;
        forEachInOrderWithinBytes(
            c.threads, count, c.window, c.budget, [](std::size_t) { return std::size_t{100}; },
            [&](std::size_t i) {
                EXPECT_EQ(i, again) << c.name;
                ++again;
            });
        EXPECT_EQ(again, count) << c.name;
    }
}

TEST(Threads, AvailableCpusFollowTheAffinityMask) {
    EXPECT_GE(availableCpus(), 1);
    EXPECT_EQ(effectiveThreads(0), availableCpus());
    EXPECT_EQ(effectiveThreads(3), 3);
    EXPECT_EQ(effectiveThreads(-2), 1);
    // A thread limited to one CPU, as taskset -c 0 would limit the process.
    int seen = 0;
    std::thread limited([&] {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
        int first = 0;
        while (!CPU_ISSET(first, &mask)) ++first;
        CPU_ZERO(&mask);
        CPU_SET(first, &mask);
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        seen = availableCpus();
    });
    limited.join();
    EXPECT_EQ(seen, 1);
}

// The running extremes of the image circle analysis, folded one sample at a
// time as the rule says, against the same samples folded in stretches.
DistanceExtremes sequentialFold(const std::vector<double>& samples) {
    double min = 1000.0, max = 0.0;
    for (const double d : samples) {
        if (!(d >= min)) min = d;
        if (d > max) max = d;
    }
    return {min, max};
}

bool sameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(DistanceExtremes, NotANumberRulesByHand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> samples;
        double min, max;
    };
    const Case cases[] = {
        {{}, 1000.0, 0.0},
        {{nan}, nan, 0.0},
        {{3.0, nan}, nan, 3.0},
        {{3.0, nan, 5.0}, 5.0, 5.0},
        {{nan, 7.0, 2.0, nan, 9.0, 4.0}, 4.0, 9.0},
        {{2000.0}, 1000.0, 2000.0},
    };
    for (const Case& c : cases) {
        const DistanceExtremes folded = sequentialFold(c.samples);
        EXPECT_TRUE(sameDouble(folded.min, c.min));
        EXPECT_TRUE(sameDouble(folded.max, c.max));
        DistanceExtremes running;
        DistanceSummary summary;
        for (const double d : c.samples) summary.add(d);
        applySummary(running, summary);
        EXPECT_TRUE(sameDouble(running.min, c.min)) << running.min << " against " << c.min;
        EXPECT_TRUE(sameDouble(running.max, c.max)) << running.max << " against " << c.max;
    }
}

TEST(DistanceExtremes, StretchesFoldedApartGiveTheSequentialResult) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(12345);
    const double values[] = {nan, inf, 0.0, 0.5, 1.0, 1.0, 2.5, 999.0, 1000.0, 1500.0};
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<double> samples(random() % 12);
        for (double& d : samples) d = values[random() % std::size(values)];
        const DistanceExtremes expected = sequentialFold(samples);

        DistanceExtremes running;
        for (std::size_t begin = 0; begin < samples.size();) {
            const std::size_t end = std::min(samples.size(), begin + 1 + random() % 4);
            DistanceSummary summary;
            for (std::size_t i = begin; i < end; ++i) summary.add(samples[i]);
            if (random() % 3 == 0) applySummary(running, DistanceSummary{});  // an empty stretch
            applySummary(running, summary);
            begin = end;
        }
        ASSERT_TRUE(sameDouble(running.min, expected.min)) << "trial " << trial;
        ASSERT_TRUE(sameDouble(running.max, expected.max)) << "trial " << trial;
    }
}

// A process that may start no thread at all (a user at its process limit)
// still completes its run, on the calling thread alone, with the same bytes.
TEST(Threads, RunCompletesWhenNoThreadCanBeStarted) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    ScratchDirectory dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    // As the user nobody, with at most one process of that user: this one.
    // (The leak checker of a sanitizer build needs a thread of its own at exit.)
    const std::string limited =
        "ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=65534 --regid=65534 --clear-groups "
        "prlimit --nproc=1:1";
    if (runCommand(limited + " test -x " + shellQuote(CORVANE_BINARY), dir).status != 0) {
        GTEST_SKIP() << "setpriv or prlimit missing, or the program not readable by nobody";
    }
    const std::vector<std::string> arguments = {"-qmax", "60", "-rayqmax", "15", "-icasteps", "5"};
    auto withFiles = [&](const std::string& tag) {
        std::vector<std::string> all = arguments;
        for (const char* option : {"-text", "-mathematica", "-ica"}) {
            all.push_back(option);
            all.push_back(tag + option);
        }
        return all;
    };
    const BinaryRun normal = runBinary(withFiles("n"), dir);
    const BinaryRun alone = runBinary(withFiles("a"), dir, limited);
    ASSERT_EQ(normal.status, 0) << normal.err;
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    std::string console = normal.out;
    for (std::size_t at; (at = console.find("file n-")) != std::string::npos;) console[at + 5] = 'a';
    EXPECT_EQ(alone.out, console);
    for (const char* option : {"-text", "-mathematica", "-ica"}) {
        const std::string bytes = readFile(dir / (std::string("n") + option));
        ASSERT_GT(bytes.size(), 100u) << option;
        EXPECT_TRUE(readFile(dir / (std::string("a") + option)) == bytes) << option << " differs";
    }
}

}  // namespace
