#!/usr/bin/python3
"""numpy/scipy anchor of the mode-2 ride evaluation (bench/EvaluationMode2Bench.cpp).

Reads a recording the benchmark wrote and times the same numeric steps on it with numpy and
scipy, each done the fastest way they allow (whole arrays at once, no Python loop over
samples): offsets from the first second; the 10 Hz low-pass on three axes and the 1 Hz
low-pass on Z; the Wk and Wd weightings (the sections of iso_filter_reference.py, without
those that pass the signal unchanged, run with scipy.signal.sosfilt over all axes of a chain
at once); the four running r.m.s. series from one pair of cumulative sums per axis; the two
moving slopes (jerk); the 121-tap FIR low-pass of Z (scipy.signal.remez, overlap-add
convolution); per travel the peak-to-peak percentile (A95) of three axes and the weighted Z;
and per travel the Welch spectrum of the six raw and weighted quantities over the
constant-speed phase with its peak search, one Welch call for all quantities of all travels
of one phase length. Travel detection has no counterpart: the travels are taken from the
file.

It also times single steps: one Welch spectrum (N = 8192) of the whole Z axis, the 121-tap
FIR of Z, the Wk weighting chain of Z, and the weighting chains of all three axes (Wk on Z,
Wd on X and Y).

Input (all float64, native order): n, travels, fs, then x[n], y[n], z[n], then per travel
start, end, constant-speed start, constant-speed end (sample indices).
Output: one JSON object of median seconds: mode2, welch, fir, chain, chains.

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


def window_sums(v, w):
    """Sums of v over every window of w samples, from one cumulative sum."""
    c = np.empty(len(v) + 1)
    c[0] = 0.0
    np.cumsum(v, out=c[1:])
    return c[w:] - c[:-w]


def running_rms_of_axes(axes, window, fs):
    """The running r.m.s. about the mean of each axis and of the three together, from one pair
    of window sums per axis."""
    n = len(axes[0])
    h = int(window * fs) // 2
    w = 2 * h + 1
    outputs = np.zeros((len(axes) + 1, n))
    total = np.zeros(n - w + 1)
    for k, v in enumerate(axes):
        s1 = window_sums(v, w)
        deviation = window_sums(v * v, w) - s1 * s1 / w
        total += deviation
        outputs[k + 1, h:n - h] = np.sqrt(np.maximum(deviation, 0.0) / w)
    outputs[0, h:n - h] = np.sqrt(np.maximum(total, 0.0) / w)
    return outputs


def moving_slope(v, window, fs):
    """Least-squares slope over centred windows of 2h + 1 samples, from running sums:
    sum (j - i) v_j = sum j v_j - i sum v_j over the window."""
    n = len(v)
    h = int(window * fs) // 2
    w = 2 * h + 1
    s1 = window_sums(v, w)
    sj = window_sums(np.arange(n, dtype=np.float64) * v, w)
    k = np.arange(-h, h + 1) / fs
    out = np.zeros(n)
    out[h:n - h] = (sj - np.arange(h, n - h) * s1) / (fs * np.dot(k, k))
    return out


def a95_of_travels(quantities, bounds):
    """The 95th percentile (linear between the two nearest ranks, as numpy.percentile) of the
    sample-to-sample steps of each quantity within each travel: one partial sort per travel
    for all quantities."""
    values = np.zeros((len(bounds), len(quantities)))
    for t, (start, end) in enumerate(bounds[:, :2]):
        if end - start <= 3:
            continue
        steps = np.abs(np.diff(quantities[:, start:end], axis=-1))
        rank = 0.95 * (steps.shape[-1] - 1)
        k = int(rank)
        part = np.partition(steps, [k, k + 1], axis=-1)
        values[t] = part[:, k] + (rank - k) * (part[:, k + 1] - part[:, k])
    return values


def welch_amplitude(v, n, fs):
    _, p = signal.welch(v, fs, window="hann", nperseg=n, noverlap=n - int(0.7 * n), detrend=False,
                        scaling="spectrum", axis=-1)
    return np.sqrt(p)


def segment_length(length):
    n = 1
    while n * 2 <= length and n * 2 <= 8192:
        n *= 2
    return n


def spectral_peaks_of_travels(quantities, bounds, fs):
    """Per travel, the five largest lines and the largest line below 1 Hz of the Welch spectrum of
    every quantity over the constant-speed phase: one Welch for all quantities of all travels
    whose phases have the same length."""
    groups = {}
    for t, (_, _, steady, steady_end) in enumerate(bounds):
        groups.setdefault(steady_end - steady, []).append(steady)
    peaks = []
    for length, starts in groups.items():
        n = segment_length(length)
        if n < 2:
            continue
        index = np.asarray(starts)[:, None] + np.arange(length)
        spectra = welch_amplitude(quantities[:, index], n, fs)
        top = np.argpartition(spectra, -5, axis=-1)[..., -5:]
        low = spectra[..., :max(1, int(1.0 * n / fs) + 1)].argmax(axis=-1)
        peaks.append((top, low))
    return peaks


def fir(taps, v):
    """The FIR filter by overlap-add convolution, the fastest of scipy's ways for 121 taps."""
    return signal.oaconvolve(v, taps)[:len(v)]


def fir_taps(fs):
    return signal.remez(121, [0.0, 32.5, 57.5, fs / 2.0], [1.0, 0.0], fs=fs)


def chain_sos(sos, name):
    """The sections of a chain without those that pass the signal unchanged."""
    rows = sos[ref.CHAINS[name]]
    return rows[~np.all(rows == [1.0, 0.0, 0.0, 1.0, 0.0, 0.0], axis=1)]


def mode2(fs, xyz, bounds, sos):
    first = int(fs)
    xyz -= xyz[:, :first].mean(axis=1, keepdims=True)
    xyz[:, :3] = 0.0
    x, y, z = xyz
    lp10 = signal.sosfilt(chain_sos(sos, "f10t"), xyz, axis=-1)
    lp1 = signal.sosfilt(chain_sos(sos, "f1t"), z)
    wz = signal.sosfilt(chain_sos(sos, "iso_z"), z)
    wx, wy = signal.sosfilt(chain_sos(sos, "iso_xy"), xyz[:2], axis=-1)
    running_rms_of_axes([x, y, z], 0.5, fs)
    moving_slope(lp10[2], 0.5, fs)
    moving_slope(lp1, 1.0, fs)
    fir(fir_taps(fs), z)
    a95_of_travels(np.stack([x, y, z, wz]), bounds)
    spectral_peaks_of_travels(np.stack([x, y, z, wx, wy, wz]), bounds, fs)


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
    xy = np.stack([x, y])
    result = {
        "mode2": median_of(runs, lambda: mode2(fs, np.stack([x, y, z]), bounds, sos)),
        "welch": median_of(runs, lambda: welch_amplitude(z, 8192, fs)),
        "fir": median_of(runs, lambda: fir(taps, z)),
        "chain": median_of(runs, lambda: signal.sosfilt(chain_sos(sos, "iso_z"), z)),
        "chains": median_of(runs, lambda: (signal.sosfilt(chain_sos(sos, "iso_z"), z),
                                           signal.sosfilt(chain_sos(sos, "iso_xy"), xy, axis=-1))),
    }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
