"""Ctrl-C stops a long computation: KeyboardInterrupt, every thread stopped, nothing stored."""

import signal
import subprocess
import time

from conftest import run_python

CHILD = r"""
import numpy as np
import quelmar

k1, k2 = 1e-6, 0.3
rod = quelmar.Rod(np.diag([k1, k2, 1 - k1 - k2]), [0.7, -0.4, 0.6], [0.3, 0.4, np.sqrt(0.75)])
s = quelmar.SolutionSet(rod, "mu1-mu2", mesh=(300, 300))
try:
    # Minutes of work on two threads.
    s.critical_lengths(threads=2, progress=lambda done, total: print("running", flush=True))
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted, lengths stored:", int(np.isfinite(s.field("critical length")).sum()), flush=True)
"""


def test_sigint_raises_keyboard_interrupt_and_stops_the_computation():
    child = run_python(CHILD, stdout=subprocess.PIPE)
    try:
        assert child.stdout.readline() == "running\n"
        child.send_signal(signal.SIGINT)
        sent = time.monotonic()
        output, _ = child.communicate(timeout=60)
        print("stopped %.3f s after SIGINT" % (time.monotonic() - sent))
    finally:
        child.kill()
    assert child.returncode == 0
    assert output.splitlines()[-1] == "interrupted, lengths stored: 0"
