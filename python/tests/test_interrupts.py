"""Ctrl-C and progress: a computation stops within a fraction of a second of
an interrupt, raising KeyboardInterrupt with its threads stopped and
joined, and the interpreter goes on; progress reports the fraction done."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import corvane


def farey_terms(n):
    """The fractions p/q in [0, 1) with q <= n: 1 + phi(2) + ... + phi(n)."""
    def phi(m):
        return sum(1 for k in range(1, m + 1) if __import__("math").gcd(k, m) == 1)
    return 1 + sum(phi(q) for q in range(2, n + 1))


def child(body):
    """A fresh interpreter running body, with the module of this build."""
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(body)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=dict(os.environ))



# Long computations (tens of seconds to minutes uninterrupted), each stopped
# by SIGINT once it has run for a second.
LONG = {
    "boundary of order 20000": "corvane.boundary(qmax=20000, threads=4)",
    "rays of a large order": "corvane.rays(qmax=200, rayqmax=200, maxacc=1e-5, minacc=1e-5, threads=4)",
    "limit set at a small epsilon": "corvane.limit_set(1 + 1.9j, epsilon=1e-6, threads=4)",
    "image circles of many samples":
        "corvane.image_circles(corvane.boundary(qmax=300), steps=10**6, threads=4)",
}


@pytest.mark.parametrize("call", LONG.values(), ids=LONG.keys())
def test_sigint_stops_a_computation_and_the_interpreter_goes_on(call):
    process = child(f"""
        import corvane
        print("started", flush=True)
        try:
            {call}
            print("finished", flush=True)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
        import threading
        print("after", len(corvane.boundary(qmax=20)), threading.active_count(), flush=True)
    """)
    try:
        assert process.stdout.readline() == "started\n"
        time.sleep(1.0)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        said = process.stdout.readline()
        stopped_after = time.monotonic() - sent
        out, err = process.communicate(timeout=60)
    finally:
        process.kill()
    assert said == "interrupted\n", (said, err, process.returncode)
    # A generous bound: the stop itself takes well under a second here.
    assert stopped_after < 5.0
    # The next call computes the whole boundary, and no thread is left.
    assert out == f"after {farey_terms(20)} 1\n", (out, err, process.returncode)
    assert process.returncode == 0


def test_progress_reports_the_fraction_done_up_to_one():
    seen = []
    b = corvane.boundary(qmax=1500, threads=2, progress=seen.append)
    assert len(b) == farey_terms(1500)
    assert seen[-1] == 1.0
    assert all(0.0 <= f <= 1.0 for f in seen)
    assert seen == sorted(seen)
    assert any(0.0 < f < 1.0 for f in seen), seen  # a report on the way


def test_a_progress_callable_that_raises_stops_the_computation():
    class Enough(Exception):
        pass

    def stop_at_a_quarter(fraction):
        if fraction > 0.25:
            raise Enough(fraction)

    with pytest.raises(Enough):
        corvane.boundary(qmax=3000, threads=2, progress=stop_at_a_quarter)
    assert len(corvane.boundary(qmax=20)) == farey_terms(20)


@pytest.mark.parametrize("tqdm_importable", [True, False], ids=["with tqdm", "without tqdm"])
def test_progress_true_is_a_bar_where_tqdm_is_importable(tqdm_importable):
    pytest.importorskip("tqdm")
    hide = "" if tqdm_importable else "import sys; sys.modules['tqdm'] = None"
    process = child(f"""
        {hide}
        import corvane
        print(len(corvane.boundary(qmax=1500, threads=2, progress=True)))
    """)
    out, err = process.communicate(timeout=120)
    assert process.returncode == 0, err
    assert out == f"{farey_terms(1500)}\n"
    if tqdm_importable:
        assert "boundary: " in err and "%|" in err
    else:
        assert err == ""


@pytest.mark.parametrize("progress", ["yes", 1, object()], ids=["a string", "an int", "an object"])
def test_progress_must_be_a_flag_or_a_callable(progress):
    with pytest.raises(TypeError, match="^progress must be True, False, None or a callable"):
        corvane.boundary(qmax=5, progress=progress)
