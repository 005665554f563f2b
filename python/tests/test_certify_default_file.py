"""certify() on the default run's file, against the built corvane-certify's
-report on the same file: every verdict of the 1966 cusps and the rays of
order 10, the same line for line (a long test: each proof takes minutes of
CPU)."""

import pytest

import corvane
from conftest import run_corvane
from test_certify import as_lines, fields, program_report

pytestmark = pytest.mark.skipif(not hasattr(corvane._corvane, "_certify_run"),
                                reason="built without corvane-certify's library (Arb)")


def test_the_default_file_gets_the_program_s_report(tmp_path):
    assert run_corvane("-text", "default.txt", cwd=tmp_path).returncode == 0
    lines, summary, status = program_report(tmp_path, "default.txt")
    r = corvane.certify(tmp_path / "default.txt")
    assert as_lines(r) == fields(lines)
    assert r.summary == summary
    assert r.proved == (status == 0)
    assert (r.kind == "cusp").sum() == 1966
