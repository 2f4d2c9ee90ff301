#!/usr/bin/python3
"""numpy/scipy anchor of the mode-2 ride evaluation (bench/EvaluationMode2Bench.cpp).

Reads a recording the benchmark wrote and times the same numeric steps on it with numpy and
scipy: offsets from the first second; the 10 Hz low-pass on three axes and the 1 Hz low-pass
on Z; the Wk and Wd weightings (the sections of iso_filter_reference.py run with
scipy.signal.sosfilt); the four running r.m.s. series; the two moving slopes (jerk); the
121-tap FIR low-pass of Z (scipy.signal.remez and lfilter); per travel the peak-to-peak
percentile (A95) of three axes and the weighted Z; and per travel the Welch spectrum of the
six raw and weighted quantities over the constant-speed phase with its peak search. Travel
detection has no counterpart: the travels are taken from the file.

It also times three single steps on the Z axis: one Welch spectrum (N = 8192) of the whole
recording, the 121-tap FIR and the Wk weighting chain.

Input (all float64, native order): n, travels, fs, then x[n], y[n], z[n], then per travel
start, end, constant-speed start, constant-speed end (sample indices).
Output: one JSON object of median seconds: mode2, welch, fir, chain.

  /usr/bin/python3 tests/tools/mode2_pipeline_anchor.py FILE [REPEATS]
"""
import json
import math
import os
import sys
import time

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import iso_filter_reference as ref  # noqa: E402


def read(path):
    raw = np.fromfile(path, dtype=np.float64)
    n, travels, fs = int(raw[0]), int(raw[1]), float(raw[2])
    x, y, z = raw[3:3 + n], raw[3 + n:3 + 2 * n], raw[3 + 2 * n:3 + 3 * n]
    bounds = raw[3 + 3 * n:3 + 3 * n + 4 * travels].reshape(travels, 4).astype(np.int64)
    return fs, x, y, z, bounds


def running_rms(axes, window, fs, remove_mean=True):
    n = len(axes[0])
    h = int(window * fs) // 2
    w = 2 * h + 1
    total = np.zeros(n - w + 1)
    for v in axes:
        c1 = np.concatenate([[0.0], np.cumsum(v)])
        c2 = np.concatenate([[0.0], np.cumsum(v * v)])
        s1 = c1[w:] - c1[:-w]
        s2 = c2[w:] - c2[:-w]
        total += s2 - s1 * s1 / w if remove_mean else s2
    out = np.zeros(n)
    out[h:n - h] = np.sqrt(np.maximum(total, 0.0) / w)
    return out


def moving_slope(v, window, fs):
    """Least-squares slope over centred windows of 2h + 1 samples, from running sums:
    sum (j - i) v_j = sum j v_j - i sum v_j over the window."""
    n = len(v)
    h = int(window * fs) // 2
    w = 2 * h + 1
    j = np.arange(n, dtype=np.float64)
    c1 = np.concatenate([[0.0], np.cumsum(v)])
    cj = np.concatenate([[0.0], np.cumsum(j * v)])
    centres = np.arange(h, n - h)
    s1 = c1[w:] - c1[:-w]
    sj = cj[w:] - cj[:-w]
    k = np.arange(-h, h + 1) / fs
    out = np.zeros(n)
    out[h:n - h] = (sj - centres * s1) / fs / np.dot(k, k)
    return out


def a95(values):
    pkpk = np.abs(np.diff(values))
    return float(np.percentile(pkpk, 95.0)) if len(pkpk) > 2 else 0.0


def welch_amplitude(v, n, fs):
    _, p = signal.welch(v, fs, window="hann", nperseg=n, noverlap=n - int(0.7 * n), detrend=False,
                        scaling="spectrum")
    return np.sqrt(p)


def spectral_peaks(v, fs):
    n = 1
    while n * 2 <= len(v) and n * 2 <= 8192:
        n *= 2
    if n < 2:
        return
    spectrum = welch_amplitude(v, n, fs)
    top = np.argsort(spectrum)[-5:]
    low = spectrum[:max(1, int(1.0 * n / fs) + 1)].argmax()
    return top, low


def fir_taps(fs):
    return signal.remez(121, [0.0, 32.5, 57.5, fs / 2.0], [1.0, 0.0], fs=fs)


def mode2(fs, x, y, z, bounds, sos):
    first = int(fs)
    for v in (x, y, z):
        v -= v[:first].mean()
        v[:3] = 0.0
    lp10 = [signal.sosfilt(sos[ref.CHAINS["f10t"]], v) for v in (x, y, z)]
    lp1 = signal.sosfilt(sos[ref.CHAINS["f1t"]], z)
    wz = signal.sosfilt(sos[ref.CHAINS["iso_z"]], z)
    wx = signal.sosfilt(sos[ref.CHAINS["iso_xy"]], x)
    wy = signal.sosfilt(sos[ref.CHAINS["iso_xy"]], y)
    running_rms([x, y, z], 0.5, fs)
    for v in (x, y, z):
        running_rms([v], 0.5, fs)
    moving_slope(lp10[2], 0.5, fs)
    moving_slope(lp1, 1.0, fs)
    signal.lfilter(fir_taps(fs), 1.0, z)
    for start, end, steady, steady_end in bounds:
        for v in (x, y, z, wz):
            a95(v[start:end])
        for v in (x, y, z, wx, wy, wz):
            spectral_peaks(v[steady:steady_end], fs)


def median_of(runs, fn):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def main():
    fs, x, y, z, bounds = read(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sos = ref.sections(fs)
    taps = fir_taps(fs)
    result = {
        "mode2": median_of(runs, lambda: mode2(fs, x.copy(), y.copy(), z.copy(), bounds, sos)),
        "welch": median_of(runs, lambda: welch_amplitude(z, 8192, fs)),
        "fir": median_of(runs, lambda: signal.lfilter(taps, 1.0, z)),
        "chain": median_of(runs, lambda: signal.sosfilt(sos[ref.CHAINS["iso_z"]], z)),
    }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
