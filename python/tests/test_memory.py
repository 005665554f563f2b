"""Memory under a limit: an allocation that fails on any thread of a
computation is a MemoryError in the caller, with every thread stopped and
joined, and the interpreter goes on; limit_set keeps to the memory the run
may use as corvane-limit does, its stop naming the keywords to change."""

import math
import os
import resource
import subprocess
import sys
import textwrap

import pytest


def farey_terms(n):
    return 1 + sum(sum(1 for k in range(1, q + 1) if math.gcd(k, q) == 1) for q in range(2, n + 1))


def run_limited(kilobytes, body):
    """body in a fresh interpreter under ulimit -v kilobytes."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kilobytes * 1024, kilobytes * 1024))
    return subprocess.run([sys.executable, "-c", textwrap.dedent(body)], preexec_fn=limit,
                          capture_output=True, text=True, timeout=300, env=dict(os.environ))


# (ulimit -v in KiB, the call, the MemoryError's message as a pattern)
CASES = {
    "limit set past its budget, four threads": (
        3000000, "corvane.limit_set(1 + 1.9j, epsilon=1e-6, threads=4)",
        r"^stopped after \d+ vertices, all that the memory the run may use holds \([0-9.]+ GiB, "
        r"the limit on the process.s address space, ulimit -v\); try a larger epsilon \(now 1e-06\) or a "
        r"smaller window$"),
    "limit set past its budget, one thread": (
        3000000, "corvane.limit_set(1 + 1.9j, epsilon=1e-6, threads=1)",
        r"^stopped after \d+ vertices, .* try a larger epsilon \(now 1e-06\) or a smaller window$"),
    "limit set with no room for its threads": (
        3000000, "corvane.limit_set(1 + 1.9j, epsilon=1e-3, threads=64)",
        r"^the memory the run may use \(.*\) leaves no room for the search on 64 threads; "
        r"try fewer threads; nothing was computed$"),
    "rays on two threads": (
        1500000, "corvane.rays(qmax=10, rayqmax=10, minacc=1e-7, maxacc=1e-7, initstep=1e-9, "
                 "threads=2)",
        r"^out of memory: the run needs more memory than it may take$"),
    "rays on every CPU": (
        1500000, "corvane.rays(qmax=10, rayqmax=10, minacc=1e-7, maxacc=1e-7, initstep=1e-9)",
        r"^out of memory: the run needs more memory than it may take$"),
}


@pytest.mark.parametrize("kilobytes,call,message", CASES.values(), ids=CASES.keys())
def test_memory_runs_out_as_a_memory_error_and_the_interpreter_goes_on(kilobytes, call, message):
    run = run_limited(kilobytes, f"""
        import re, threading, corvane
        try:
            {call}
            print("no error")
        except MemoryError as error:
            assert re.match({message!r}, str(error)), str(error)
            print("MemoryError")
        print(len(corvane.boundary(qmax=20)), threading.active_count())
    """)
    assert run.returncode == 0, run.stderr  # not SIGABRT (134) from a thread
    assert run.stdout == f"MemoryError\n{farey_terms(20)} 1\n", run.stderr
