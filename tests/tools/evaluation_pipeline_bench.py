#!/usr/bin/python3
"""numpy/scipy counterpart of bench/EvaluationThreadsBench.cpp for a side-by-side timing.

Runs the numeric core of the ride evaluation on the same kind of recording (10 minutes x 3 axes
at 1000 Hz, 20 travels): the 10 Hz and 1 Hz low-passes, the Wk/Wd weightings, four running
r.m.s. series over 0.5 s, and A95 values of the 10 Hz Z over every travel; and of the ISO
weighting evaluation: Wm on three axes and the running vector r.m.s. over 1 s. The filters are
the sections of iso_filter_reference.py run with scipy.signal.sosfilt. Travel detection,
per-travel peak-to-peak analysis and spectra have no counterpart here, so the ratio is an
upper bound for the shared steps.

  /usr/bin/python3 tests/tools/evaluation_pipeline_bench.py
"""
import math
import os
import sys
import time

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import iso_filter_reference as ref  # noqa: E402
import mode2_pipeline_anchor as anchor  # noqa: E402

FS = 1000.0
N = 600 * 1000
TRAVELS = 20


def ride():
    dt = 1.0 / FS
    tj, ta = 0.8, (1.6 - 0.8 * 0.8) / 0.8
    cruise = (20.0 - 2.0 * 1.6 * (2 * tj + ta) / 2.0) / 1.6
    travel = 4 * tj + 2 * ta + cruise
    rest = (N * dt - TRAVELS * travel) / (TRAVELS + 1)
    pieces = [(tj, 1.0), (ta, 0.0), (tj, -1.0), (cruise, 0.0), (tj, -1.0), (ta, 0.0), (tj, 1.0)]
    jerk = np.zeros(N)
    bounds = []
    t = rest
    for k in range(TRAVELS):
        sign = 1.0 if k % 2 == 0 else -1.0
        start = t
        for d, j in pieces:
            jerk[int(t * FS):int((t + d) * FS)] = sign * j
            t += d
        bounds.append((int(start * FS), int(t * FS)))
        t += rest
    acc = np.cumsum(jerk) * dt
    s = np.arange(N) * dt
    rng = np.random.default_rng(99)
    x = 0.03 + 0.05 * np.sin(2 * math.pi * 3.1 * s) + 0.02 * (rng.random(N) - 0.5)
    y = -0.02 + 0.04 * np.sin(2 * math.pi * 5.3 * s) + 0.02 * (rng.random(N) - 0.5)
    z = 9.80665 + acc + 0.02 * (rng.random(N) - 0.5)
    return x, y, z, bounds


def running_rms(axes, window, remove_mean=True):
    """The running r.m.s. of the axes together over centred windows, about each axis's mean
    (remove_mean) or about 0, from window sums."""
    n = len(axes[0])
    h = int(window * FS) // 2
    w = 2 * h + 1
    total = np.zeros(n - w + 1)
    for v in axes:
        deviation = anchor.window_sums(v * v, w)
        if remove_mean:
            s1 = anchor.window_sums(v, w)
            deviation -= s1 * s1 / w
        total += deviation
    out = np.zeros(n)
    out[h:n - h] = np.sqrt(np.maximum(total, 0.0) / w)
    return out


def a95(values):
    n = len(values)
    if n <= 2:
        return 0.0
    k = int(0.95 * n) - 1
    mags = np.abs(values)
    return float(values[np.argpartition(mags, k)[k]])


def ride_pipeline(x, y, z, bounds, sos):
    for v in (x, y, z):
        v[:3] = 0.0
    lp10 = [signal.sosfilt(sos[ref.CHAINS["f10t"]], v) for v in (x, y, z)]
    signal.sosfilt(sos[ref.CHAINS["f1t"]], z)
    signal.sosfilt(sos[ref.CHAINS["iso_z"]], z)
    signal.sosfilt(sos[ref.CHAINS["iso_xy"]], x)
    signal.sosfilt(sos[ref.CHAINS["iso_xy"]], y)
    running_rms([x, y, z], 0.5)
    for v in (x, y, z):
        running_rms([v], 0.5)
    for a, b in bounds:
        a95(lp10[2][a:b])


def iso_pipeline(x, y, z, sos):
    weighted = [signal.sosfilt(sos[ref.CHAINS["iso_cb"]], v) for v in (x, y, z)]
    running_rms(weighted, 1.0, remove_mean=False)
    for v in weighted:
        running_rms([v], 1.0)


def best_of(runs, fn):
    best = math.inf
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    x, y, z, bounds = ride()
    sos = ref.sections(FS)
    t_ride = best_of(3, lambda: ride_pipeline(x.copy(), y.copy(), z.copy(), bounds, sos))
    t_iso = best_of(3, lambda: iso_pipeline(x.copy(), y.copy(), z.copy(), sos))
    print("numpy/scipy ride steps (mode 2 counterpart): %.0f ms" % (t_ride * 1000.0))
    print("numpy/scipy ISO steps (mode 3 counterpart):  %.0f ms" % (t_iso * 1000.0))


if __name__ == "__main__":
    main()
