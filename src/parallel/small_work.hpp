#pragma once

// Threads only for work that repays them.
//
// Starting a thread, handing it work and joining it costs tens of
// microseconds on a quiet machine; on a loaded one a started thread may wait
// a scheduler's period (milliseconds) for a core, and the phase waits for
// the slowest of its threads. A phase of a few milliseconds of one-thread
// work gains at most those milliseconds from threads and can lose more: the
// default run of corvane, whose phases are each below a few milliseconds,
// took 58 ms on 13 loaded CPUs against 20 ms on one. So a phase estimates
// its work on one thread from its size (measured costs a record, a ray, a
// line of text; an estimate, erring low) and runs on the calling thread
// below the threshold. That thread runs the very loop the threaded form
// replaces, and every phase gives the same bytes on any thread count, so
// the choice changes no byte: only the time.
//
// The threshold is a setting of the process so that the tests can set it to
// 0 and drive the threaded forms of small runs, which must still give the
// same bytes.

namespace corvane {

// Below this estimated one-thread time a phase starts no thread.
inline constexpr double smallWorkSeconds = 5e-3;

// The threads for a phase of about `estimatedSeconds` of work on one thread:
// `threads` (already an effective count, at least 1) when the work reaches
// the threshold, otherwise 1.
int threadsForWork(int threads, double estimatedSeconds);

// The threshold in use (smallWorkSeconds unless set); 0 gives every phase
// its threads.
double smallWorkThreshold();
void setSmallWorkThreshold(double seconds);

}  // namespace corvane
