#pragma once

// How the proofs of a run are shared out: among the threads of one process
// (ThreadSharing, here), or among the processes of an MPI job, on any
// number of machines (mpi_sharing.cpp, in the cluster build).
//
// The run is written once for both: every process runs the whole of it
// with the same options, the same points and the same plan, and meets the
// others at the calls below, in the same order. Only the leading process
// (the one process, or MPI's rank 0) reads and writes files and prints;
// the others are given what it read (fromLeader) and print nothing. A
// share of work (forEach) is done once, each item by one thread of one
// process; the item's results go into slots of the run's own, indexed by
// the item, and are then copied in exact text (proof_records.hpp) into the
// same slots of every process, so that on return every process holds every
// result, exactly as if it had made them all itself. Since a result depends
// only on its item, never on who made it or when, every file and the
// summary are the same whatever the number of threads and processes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane::certify {

// A share of work: items 0 .. count - 1.
struct SharedWork {
    std::size_t count = 0;
    // The estimated cost of an item: the dearest are handed out first. Empty:
    // in index order.
    std::function<double(std::size_t)> cost;
    // Does item i, its results into the caller's slots (any thread).
    std::function<void(std::size_t)> work;
    // Item i's results as one text, on the process that made them; and put
    // into the slots of another process from that text (false if it is not
    // such a text). Only an MPI run calls these; the leading process decodes
    // the items the others did as they arrive.
    std::function<std::string(std::size_t)> encode;
    std::function<bool(std::size_t, const std::string&)> decode;
    int threads = 1;        // threads of each process
    std::size_t piece = 1;  // items handed out together
    // A line to progress at every tenth of the items when count is above
    // progressFrom (on the leading process).
    std::size_t progressFrom = static_cast<std::size_t>(-1);
    std::function<void(const std::string&)> progress;
    // False: only the leading process needs the results (the last share).
    bool resultsEverywhere = true;
};

class WorkSharing {
public:
    virtual ~WorkSharing() = default;

    // The process that reads the input, writes the outputs and prints.
    virtual bool leads() const = 0;

    // What the leading process holds, made known to every other process:
    // the leader calls encode and sends its text; every other process
    // receives it and calls decode. Nothing to do in one process. (A text
    // that cannot be decoded is a fault of the program: the job is ended
    // with a message and exit status 2.)
    virtual void fromLeader(const std::function<std::string()>& encode,
                            const std::function<bool(const std::string&)>& decode) = 0;

    // Does every item of work once (see above).
    virtual void forEach(const SharedWork& work) = 0;

    // Runs the program (run returns its exit status) and ends the sharing:
    // the exit status of every process is the leading process's. A process
    // whose leader stopped early (a bad option, an unreadable file) leaves
    // run there, silently, with that status.
    virtual int run(const std::function<int()>& run) = 0;
};

// One process: the items on its threads.
class ThreadSharing final : public WorkSharing {
public:
    bool leads() const override { return true; }
    void fromLeader(const std::function<std::string()>&,
                    const std::function<bool(const std::string&)>&) override {}
    void forEach(const SharedWork& work) override;
    int run(const std::function<int()>& run) override { return run(); }
};

// The items in the order they are handed out: by cost, the dearest first,
// items of equal cost in index order; in index order without a cost.
std::vector<std::size_t> handingOrder(const SharedWork& work);

// The sharing of this build of the program: ThreadSharing, or in the
// cluster build the MPI job's (MPI is started here, before any thread, and
// may take its own arguments out of argv).
std::unique_ptr<WorkSharing> startWorkSharing(int& argc, char**& argv);

}  // namespace corvane::certify
