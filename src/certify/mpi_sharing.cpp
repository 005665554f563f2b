// The cluster build's sharing of work: the processes of an MPI job
// (`mpirun -n N corvane-certify FILE ...`), on one machine or many.
//
// Started by a launcher (mpirun, mpiexec, srun) the program is a rank of
// the job; started by hand it is one process, as in the plain build, and
// does not start MPI at all (startWorkSharing below).
//
// How the work is shared. Every process runs the whole program
// (work_sharing.hpp); rank 0 leads. At each share of work rank 0 puts the
// items in order, the dearest first by their estimated cost, and cuts that
// order into pieces; the pieces go out as processes ask for them, so a
// process that finishes early asks again and none waits for another's slow
// share. Rank 0 works too: its threads take pieces from the same order
// while its main thread serves the others (it sleeps between their
// messages, so it takes no CPU of its own). Each other rank runs -threads
// threads; its main thread asks rank 0 for as many pieces as it has idle
// threads (and one to spare), and sends the results of what it finished
// with each request.
//
// What is sent, and why the output is the same bytes. Rank 0 sends the
// points of the data file (it alone reads it), the journal's records (it
// alone keeps the journal) and the item numbers of each piece; the others
// send back each finished item's results in exact text (proof_records.hpp:
// doubles in hexadecimal, Arb's balls in Arb's exact form). A result
// depends only on its item: the same text read back is the very result, so
// rank 0 holds every result exactly as a run of one process makes it, and
// writes the report, digits, Mathematica list and summary from them. When a
// later share needs an earlier one's results (the digits of a cusp need its
// proof), rank 0 sends every process what it did not make itself; otherwise
// it sends an empty text. Either way each share ends with that word of rank
// 0's, once every process has sent its last results of the share, so that
// no request for the next share's pieces reaches rank 0 while it still
// hands out this one's. Rank 0 journals every result as it arrives, its own
// and the others'.
//
// Failures. Only rank 0 reads, writes and prints; a bad option or file
// gives its one message and exit status, and every process leaves with
// that status (each stops at its next meeting with rank 0, which tells it
// to). A process that dies, or MPI that fails, ends the whole job (MPI's
// errors are fatal, and mpirun ends every process when one is lost): the
// journal keeps what was synced, and the run started again with it proves
// only what is missing, with MPI or without. A message that cannot be read
// is a fault of the program: the job is ended with a message and status 2.
// All waits sleep between looks, so a process that waits takes no CPU.

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <flint/flint.h>

#include "certify/work_sharing.hpp"

namespace corvane::certify {

namespace {

// The kinds of message. Rank 0 sends data, replies, results and stop; the
// others send requests, their last results, and the answer to stop.
enum Tag : int {
    tagData = 1,    // fromLeader's text
    tagRequest,     // wanted pieces, and finished results
    tagReply,       // the pieces given (none: the share is handed out)
    tagFinal,       // the last results of a share
    tagResults,     // the results a process did not make
    tagStop,        // the run is over, with its status
    tagStopped,     // the answer to stop
};

constexpr int leader = 0;
// The largest part of a message sent at once (MPI counts in int).
constexpr std::size_t chunk = std::size_t{1} << 30;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "corvane-certify: " << what << "\n" << std::flush;
    MPI_Abort(MPI_COMM_WORLD, 2);
    std::abort();
}

// Waits, sleeping between looks, for a message from source (or any) with
// tag (or any).
MPI_Status waitFor(int source, int tag) {
    auto pause = std::chrono::microseconds(20);
    while (true) {
        int flag = 0;
        MPI_Status status;
        MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, &status);
        if (flag) return status;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(200));
    }
}

// A text as its length, then its bytes in parts below MPI's int counts.
void sendText(int to, int tag, const std::string& text) {
    const std::uint64_t length = text.size();
    MPI_Send(&length, 1, MPI_UINT64_T, to, tag, MPI_COMM_WORLD);
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        const int part = static_cast<int>(std::min(chunk, text.size() - at));
        MPI_Send(text.data() + at, part, MPI_CHAR, to, tag, MPI_COMM_WORLD);
    }
}

// The text whose length message status announces.
std::string receiveText(const MPI_Status& announced) {
    std::uint64_t length = 0;
    MPI_Recv(&length, 1, MPI_UINT64_T, announced.MPI_SOURCE, announced.MPI_TAG, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    std::string text(length, '\0');
    for (std::size_t at = 0; at < text.size(); at += chunk) {
        const int part = static_cast<int>(std::min<std::size_t>(chunk, text.size() - at));
        MPI_Recv(text.data() + at, part, MPI_CHAR, announced.MPI_SOURCE, announced.MPI_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
    return text;
}

void putNumber(std::string& out, std::uint64_t x) {
    char bytes[8];
    std::memcpy(bytes, &x, 8);
    out.append(bytes, 8);
}

bool takeNumber(const std::string& in, std::size_t& at, std::uint64_t& x) {
    if (in.size() - at < 8) return false;
    std::memcpy(&x, in.data() + at, 8);
    at += 8;
    return true;
}

// An item's number and its results' text.
void putItem(std::string& out, std::uint64_t index, const std::string& text) {
    putNumber(out, index);
    putNumber(out, text.size());
    out += text;
}

bool takeItem(const std::string& in, std::size_t& at, std::uint64_t& index, std::string& text) {
    std::uint64_t length = 0;
    if (!takeNumber(in, at, index) || !takeNumber(in, at, length) || in.size() - at < length) {
        return false;
    }
    text.assign(in, at, length);
    at += length;
    return true;
}

// On a process that does not lead: rank 0 ended the run with this status.
struct RunStopped {
    int status;
};

class MpiSharing final : public WorkSharing {
public:
    MpiSharing(int rank, int size) : rank_(rank), size_(size) {}

    bool leads() const override { return rank_ == leader; }

    void fromLeader(const std::function<std::string()>& encode,
                    const std::function<bool(const std::string&)>& decode) override {
        if (size_ == 1) return;
        if (leads()) {
            const std::string text = encode();
            for (int r = 1; r < size_; ++r) sendText(r, tagData, text);
            return;
        }
        if (!decode(receiveFromLeader(tagData))) fail("a process could not read what rank 0 sent");
    }

    void forEach(const SharedWork& work) override {
        if (size_ == 1) {
            threads_.forEach(work);
        } else if (leads()) {
            lead(work);
        } else {
            follow(work);
        }
    }

    int run(const std::function<int()>& run) override {
        int status = 2;
        try {
            status = run();
        } catch (const RunStopped& stopped) {
            MPI_Send(nullptr, 0, MPI_CHAR, leader, tagStopped, MPI_COMM_WORLD);
            MPI_Finalize();
            return stopped.status;
        }
        if (leads()) {
            for (int r = 1; r < size_; ++r) MPI_Send(&status, 1, MPI_INT, r, tagStop, MPI_COMM_WORLD);
            // Every process answers; a request sent before it heard is dropped.
            for (int answered = 1; answered < size_;) {
                const MPI_Status message = waitFor(MPI_ANY_SOURCE, MPI_ANY_TAG);
                if (message.MPI_TAG == tagStopped) {
                    MPI_Recv(nullptr, 0, MPI_CHAR, message.MPI_SOURCE, tagStopped, MPI_COMM_WORLD,
                             MPI_STATUS_IGNORE);
                    ++answered;
                } else {
                    receiveText(message);
                }
            }
        } else {
            try {
                receiveFromLeader(tagStop);
                fail("rank 0 sent a message where it should have ended the run");
            } catch (const RunStopped& stopped) {
                status = stopped.status;
            }
            MPI_Send(nullptr, 0, MPI_CHAR, leader, tagStopped, MPI_COMM_WORLD);
        }
        MPI_Finalize();
        return status;
    }

private:
    // The next message from rank 0, which must have the tag wanted or be the
    // end of the run (thrown as RunStopped).
    std::string receiveFromLeader(int wanted) {
        const MPI_Status message = waitFor(leader, MPI_ANY_TAG);
        if (message.MPI_TAG == tagStop) {
            int status = 2;
            MPI_Recv(&status, 1, MPI_INT, leader, tagStop, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
            throw RunStopped{status};
        }
        if (message.MPI_TAG != wanted) fail("a process received a message it did not expect");
        return receiveText(message);
    }

    void lead(const SharedWork& work);
    void follow(const SharedWork& work);

    int rank_;
    int size_;
    ThreadSharing threads_;
};

// Starts up to count threads running body; fewer when the system refuses
// more (a process limit), perhaps none.
std::vector<std::thread> startThreads(int count, const std::function<void()>& body) {
    std::vector<std::thread> pool;
    try {
        for (int t = 0; t < count; ++t) {
            pool.emplace_back([body] {
                body();
                // Arb keeps caches per thread; give them back before it ends.
                flint_cleanup();
            });
        }
    } catch (const std::system_error&) {
    }
    return pool;
}

void MpiSharing::lead(const SharedWork& work) {
    const std::vector<std::size_t> order = handingOrder(work);
    const std::size_t piece = std::max<std::size_t>(1, work.piece);
    const std::size_t pieces = (order.size() + piece - 1) / piece;
    std::mutex lock;
    std::size_t nextPiece = 0;  // under lock
    std::size_t finished = 0, tenthsShown = 0;
    const bool showProgress = work.count > work.progressFrom && work.progress;
    // Under lock: items finished, a line at every tenth.
    auto count = [&](std::size_t items) {
        if (!showProgress) return;
        finished += items;
        const std::size_t tenths = finished * 10 / work.count;
        if (tenths > tenthsShown && tenths < 10) {
            tenthsShown = tenths;
            work.progress("checked " + std::to_string(finished) + " of " +
                          std::to_string(work.count) + " points (" + std::to_string(tenths * 10) +
                          "%)");
        }
    };
    auto pieceItems = [&](std::size_t p) {
        const std::size_t begin = p * piece;
        return std::make_pair(begin, std::min(order.size(), begin + piece));
    };

    // Who made each item (0: this process), and the texts received.
    std::vector<int> madeBy(work.count, leader);
    std::vector<std::string> received(work.resultsEverywhere ? work.count : 0);

    std::vector<std::thread> pool = startThreads(std::max(1, work.threads), [&] {
        while (true) {
            std::size_t p = 0;
            {
                const std::lock_guard<std::mutex> guard(lock);
                if (nextPiece == pieces) return;
                p = nextPiece++;
            }
            const auto [begin, end] = pieceItems(p);
            for (std::size_t k = begin; k < end; ++k) work.work(order[k]);
            const std::lock_guard<std::mutex> guard(lock);
            count(end - begin);
        }
    });

    for (int following = size_ - 1; following > 0;) {
        const MPI_Status message = waitFor(MPI_ANY_SOURCE, MPI_ANY_TAG);
        if (message.MPI_TAG != tagRequest && message.MPI_TAG != tagFinal) {
            fail("rank 0 received a message it did not expect");
        }
        const std::string text = receiveText(message);
        std::size_t at = 0;
        std::uint64_t wanted = 0;
        if (message.MPI_TAG == tagRequest && !takeNumber(text, at, wanted)) {
            fail("rank 0 could not read a request");
        }
        std::size_t items = 0;
        while (at < text.size()) {
            std::uint64_t index = 0;
            std::string result;
            if (!takeItem(text, at, index, result) || index >= work.count ||
                !work.decode(index, result)) {
                fail("rank 0 could not read the results of rank " +
                     std::to_string(message.MPI_SOURCE));
            }
            madeBy[index] = message.MPI_SOURCE;
            if (work.resultsEverywhere) received[index] = std::move(result);
            ++items;
        }
        std::string reply;
        {
            const std::lock_guard<std::mutex> guard(lock);
            count(items);
            for (; wanted > 0 && nextPiece < pieces; --wanted) {
                const auto [begin, end] = pieceItems(nextPiece++);
                putNumber(reply, end - begin);
                for (std::size_t k = begin; k < end; ++k) putNumber(reply, order[k]);
            }
        }
        if (message.MPI_TAG == tagFinal) {
            --following;
        } else {
            sendText(message.MPI_SOURCE, tagReply, reply);
        }
    }
    // No thread could be started: what is left is done here.
    if (pool.empty()) {
        for (; nextPiece < pieces; ++nextPiece) {
            const auto [begin, end] = pieceItems(nextPiece);
            for (std::size_t k = begin; k < end; ++k) work.work(order[k]);
            count(end - begin);
        }
    }
    for (auto& thread : pool) thread.join();

    // Every share ends with rank 0's word, also when there are no results to
    // pass on (an empty text): a process that has sent its last results of
    // this share must not ask for pieces of the next while rank 0 still
    // waits here for another's, which it would take for this share's.
    if (!work.resultsEverywhere) {
        for (int r = 1; r < size_; ++r) sendText(r, tagResults, std::string());
        return;
    }
    for (std::size_t i = 0; i < work.count; ++i) {
        if (madeBy[i] == leader) received[i] = work.encode(i);
    }
    for (int r = 1; r < size_; ++r) {
        std::string text;
        for (std::size_t i = 0; i < work.count; ++i) {
            if (madeBy[i] != r) putItem(text, i, received[i]);
        }
        sendText(r, tagResults, text);
    }
}

void MpiSharing::follow(const SharedWork& work) {
    const int threads = std::max(1, work.threads);
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<std::size_t>> queue;  // pieces given, not begun
    int running = 0;
    bool over = false;
    std::string outbox;  // finished results, framed
    std::vector<char> made(work.count, 0);

    auto doPiece = [&](const std::vector<std::size_t>& items) {
        std::string results;
        for (const std::size_t i : items) {
            work.work(i);
            putItem(results, i, work.encode(i));
            made[i] = 1;
        }
        return results;
    };
    std::vector<std::thread> pool = startThreads(threads, [&] {
        std::unique_lock<std::mutex> guard(lock);
        while (true) {
            changed.wait(guard, [&] { return over || !queue.empty(); });
            if (queue.empty()) return;
            const std::vector<std::size_t> items = std::move(queue.front());
            queue.pop_front();
            ++running;
            guard.unlock();
            std::string results = doPiece(items);
            guard.lock();
            outbox += results;
            --running;
            changed.notify_all();
        }
    });
    const int slots = pool.empty() ? 1 : static_cast<int>(pool.size());
    // The threads end with the share, and also when rank 0 ends the run
    // while this process waits for it (RunStopped thrown through here).
    struct Ending {
        std::mutex& lock;
        std::condition_variable& changed;
        bool& over;
        std::vector<std::thread>& pool;
        ~Ending() {
            {
                const std::lock_guard<std::mutex> guard(lock);
                over = true;
            }
            changed.notify_all();
            for (auto& thread : pool) thread.join();
        }
    } ending{lock, changed, over, pool};

    bool handedOut = false;
    while (true) {
        std::unique_lock<std::mutex> guard(lock);
        // One piece more than the threads: a thread that finishes takes it
        // at once while this thread asks for the next (rank 0's answer takes
        // a moment; the last pieces, the cheapest, make up for the spare).
        const int idle = slots + 1 - static_cast<int>(queue.size()) - running;
        if (!handedOut && idle > 0) {
            std::string request;
            putNumber(request, static_cast<std::uint64_t>(idle));
            request += outbox;
            outbox.clear();
            guard.unlock();
            sendText(leader, tagRequest, request);
            const std::string reply = receiveFromLeader(tagReply);
            std::vector<std::vector<std::size_t>> given;
            for (std::size_t at = 0; at < reply.size();) {
                std::uint64_t n = 0;
                if (!takeNumber(reply, at, n)) fail("a process could not read its pieces");
                std::vector<std::size_t> items;
                for (std::uint64_t k = 0; k < n; ++k) {
                    std::uint64_t i = 0;
                    if (!takeNumber(reply, at, i) || i >= work.count) {
                        fail("a process could not read its pieces");
                    }
                    items.push_back(static_cast<std::size_t>(i));
                }
                given.push_back(std::move(items));
            }
            if (given.empty()) handedOut = true;
            if (pool.empty()) {
                // No thread could be started: the pieces are done here.
                std::string results;
                for (const auto& items : given) results += doPiece(items);
                guard.lock();
                outbox += results;
                continue;
            }
            guard.lock();
            for (auto& items : given) queue.push_back(std::move(items));
            changed.notify_all();
            continue;
        }
        if (handedOut && queue.empty() && running == 0) {
            const std::string last = std::move(outbox);
            outbox.clear();
            guard.unlock();
            sendText(leader, tagFinal, last);
            break;
        }
        changed.wait(guard);
    }

    // The share's end (see lead): the results this process did not make, or
    // nothing when they are not needed here.
    const std::string text = receiveFromLeader(tagResults);
    if (!work.resultsEverywhere) {
        if (!text.empty()) fail("a process received results it did not expect");
        return;
    }
    for (std::size_t at = 0; at < text.size();) {
        std::uint64_t index = 0;
        std::string result;
        if (!takeItem(text, at, index, result) || index >= work.count || made[index] ||
            !work.decode(index, result)) {
            fail("a process could not read the results rank 0 sent");
        }
    }
}

// Whether a launcher started this process as a rank of a job: the
// variables that Open MPI's mpirun, PMIx and PMI launchers (srun, MPICH's
// and Intel's mpiexec, MVAPICH) give each process.
bool startedAsRank() {
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE", "PMI_FD",
                             "MV2_COMM_WORLD_RANK"}) {
        if (std::getenv(name) != nullptr) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<WorkSharing> startWorkSharing(int& argc, char**& argv) {
    // Started by hand, the program is one process and does not start MPI:
    // MPI's start alone (a singleton) forks a daemon of its own, which a
    // process limit, a batch system or a bare chroot may refuse.
    if (!startedAsRank()) return std::make_unique<ThreadSharing>();
    // Only the main thread of each process speaks MPI.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
    int rank = 0, size = 1;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &size);
    return std::make_unique<MpiSharing>(rank, size);
}

}  // namespace corvane::certify
