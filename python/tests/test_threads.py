"""The computations run without the interpreter's lock, and calls made at
the same time from several threads share nothing."""

import sys
import threading
import time

import pytest

import corvane
from conftest import run_corvane


@pytest.fixture(scope="module")
def cusps():
    return corvane.boundary(qmax=600)


@pytest.fixture(scope="module")
def text_file(tmp_path_factory):
    directory = tmp_path_factory.mktemp("text")
    assert run_corvane("-qmax", "1000", "-rayqmax", "40", "-text", "big.txt",
                       cwd=directory).returncode == 0
    return directory / "big.txt"


# Calls of a few tenths of a second each, on one thread where they could use
# more, so that the watcher below has time to be scheduled on a busy machine.
CALLS = {
    "boundary": lambda cusps, text: corvane.boundary(qmax=1000),
    "rays": lambda cusps, text: corvane.rays(qmax=100, rayqmax=80, threads=1),
    "trace derivatives": lambda cusps, text: corvane.trace_derivatives(cusps, threads=1),
    "image circles": lambda cusps, text: corvane.image_circles(cusps, steps=100, threads=1),
    "read text": lambda cusps, text: corvane.read_text(text),
    "limit set": lambda cusps, text: corvane.limit_set(cusp="1/3", epsilon=0.002, threads=1),
}


@pytest.mark.parametrize("call", CALLS.values(), ids=CALLS.keys())
def test_other_python_threads_run_during_a_computation(call, cusps, text_file):
    # The interpreter hands its lock from thread to thread only where a
    # thread lets it go: the switch interval is made longer than the test,
    # and the watcher lets the lock go after every turn. The main thread
    # first lets the watcher start its turns (the sleep), then, holding the
    # lock from there on, marks the call and makes it. The watcher counts
    # the turns it takes while the mark stands: it can take one only when
    # the main thread lets the lock go, inside the call if the computation
    # releases it, otherwise not before the main thread waits for the
    # watcher at the end, after the call, when the watcher stops at once.
    calling = threading.Event()
    finished = threading.Event()
    turns = []

    def watch():
        while not finished.is_set():
            if calling.is_set():
                turns.append(1)
            time.sleep(0)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000.0)
    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        time.sleep(0.05)
        calling.set()
        call(cusps, text_file)
        finished.set()
    finally:
        finished.set()
        watcher.join()
        sys.setswitchinterval(interval)
    assert len(turns) > 0


def test_simultaneous_calls_give_the_results_of_calls_one_at_a_time():
    arguments = [dict(qmax=150, rayqmax=8), dict(qmax=90, rayqmax=12, initstep=0.05),
                 dict(qmax=120, rayqmax=5, negative=False)]
    alone = [corvane.rays(**a) for a in arguments]
    together = [None] * len(arguments)

    def compute(i):
        together[i] = corvane.rays(**arguments[i])

    threads = [threading.Thread(target=compute, args=(i,)) for i in range(len(arguments))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for one, other in zip(alone, together):
        assert one.boundary.mu.tobytes() == other.boundary.mu.tobytes()
        assert one.viewport == other.viewport
        for a, b in ((one.positive, other.positive), (one.negative, other.negative)):
            assert (a is None) == (b is None)
            if a is not None:
                assert [r.points.tobytes() for r in a] == [r.points.tobytes() for r in b]
