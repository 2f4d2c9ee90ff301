#!/usr/bin/python3
"""numpy/scipy anchor of the mode-2 ride evaluation (bench/EvaluationMode2Bench.cpp).

Reads a recording the benchmark wrote and times the same numeric steps on it with numpy and
scipy, each done the fastest way they allow (whole arrays at once, no Python loop over
samples): offsets from the first second; the 10 Hz low-pass on three axes and the 1 Hz
low-pass on Z; the Wk and Wd weightings (the sections of iso_filter_reference.py, without
those that pass the signal unchanged, run with scipy.signal.sosfilt over all axes of a chain
at once); the four running r.m.s. series from one pair of cumulative sums over all axes at
once; the two moving slopes (jerk); the 121-tap FIR low-pass of Z (scipy.signal.remez, overlap-add
convolution); per travel the peak-to-peak percentile (A95) of three axes and the weighted Z;
and per travel the Welch spectrum of the six raw and weighted quantities over the
constant-speed phase with its peak search, the Hann-windowed segments of all quantities and
travels of one segment length in one FFT. Travel detection has no counterpart: the travels are
taken from the file. The recording is copied before each run untimed, as the benchmark loads
it untimed.

It also times single steps: one Welch spectrum (N = 8192) of the whole Z axis, the 121-tap
FIR of Z, the Wk weighting chain of Z, and the weighting chains of all three axes (Wk on Z,
Wd on X and Y).

Input (all float64, native order): n, travels, fs, then x[n], y[n], z[n], then per travel
start, end, constant-speed start, constant-speed end (sample indices).
Output: one JSON object of median seconds: mode2, welch, fir, chain, chains.

  /usr/bin/python3 tests/tools/mode2_pipeline_anchor.py FILE [REPEATS]
"""
import json
import os
import sys
import time

import numpy as np
from scipy import fft as sfft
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


def window_sums_of_rows(rows, w, cumulative):
    """Sums over every window of w samples along the last axis of rows, from one cumulative sum
    into the buffer cumulative (one column longer than rows)."""
    cumulative[..., 0] = 0.0
    np.cumsum(rows, axis=-1, out=cumulative[..., 1:])
    return cumulative[..., w:] - cumulative[..., :-w]


def running_rms_of_axes(xyz, window, fs):
    """The running r.m.s. about the mean of each axis and of the three together, from one pair
    of window sums over all axes at once."""
    axes, n = xyz.shape
    h = int(window * fs) // 2
    w = 2 * h + 1
    cumulative = np.empty((axes, n + 1))
    s1 = window_sums_of_rows(xyz, w, cumulative)
    deviation = window_sums_of_rows(np.square(xyz), w, cumulative)
    np.square(s1, out=s1)
    s1 /= w
    deviation -= s1
    outputs = np.zeros((axes + 1, n))
    total = deviation.sum(axis=0)
    for part, out in ((deviation, outputs[1:, h:n - h]), (total, outputs[0, h:n - h])):
        np.maximum(part, 0.0, out=part)
        part /= w
        np.sqrt(part, out=out)
    return outputs


def moving_slope(v, window, fs, index):
    """Least-squares slope over centred windows of 2h + 1 samples, from running sums:
    sum (j - i) v_j = sum j v_j - i sum v_j over the window; index holds 0 .. n-1."""
    n = len(v)
    h = int(window * fs) // 2
    w = 2 * h + 1
    cumulative = np.empty(n + 1)
    s1 = window_sums_of_rows(v, w, cumulative)
    sj = window_sums_of_rows(index * v, w, cumulative)
    s1 *= index[h:n - h]
    sj -= s1
    k = np.arange(-h, h + 1) / fs
    out = np.zeros(n)
    np.multiply(sj, 1.0 / (fs * np.dot(k, k)), out=out[h:n - h])
    return out


def a95_of_travels(quantities, bounds):
    """The 95th percentile (linear between the two nearest ranks, as numpy.percentile) of the
    sample-to-sample steps of each quantity within each travel: one partial sort per travel
    for all quantities, taken from the travel's samples only."""
    values = np.zeros((len(bounds), len(quantities)))
    for t, (start, end) in enumerate(bounds[:, :2]):
        if end - start <= 3:
            continue
        steps = np.empty((len(quantities), end - start - 1))
        for row, q in zip(steps, quantities):
            np.subtract(q[start + 1:end], q[start:end - 1], out=row)
        np.abs(steps, out=steps)
        rank = 0.95 * (steps.shape[-1] - 1)
        k = int(rank)
        steps.partition(k, axis=-1)
        lower = steps[:, k]
        values[t] = lower + (rank - k) * (steps[:, k + 1:].min(axis=-1) - lower)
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


def welch_amplitudes_of_travels(quantities, travels, n, fs):
    """The Welch amplitude spectra (Hann window, segments of n samples 70 % apart, as
    welch_amplitude) of every quantity over each (first sample, length) of travels: the
    segments of all travels and quantities windowed and transformed in one FFT."""
    step = int(0.7 * n)
    starts = [first + step * np.arange((length - n) // step + 1) for first, length in travels]
    counts = np.array([len(s) for s in starts])
    index = np.concatenate(starts)[:, None] + np.arange(n)
    window = signal.get_window("hann", n)
    segments = np.empty((len(quantities), len(index), n))
    for out, q in zip(segments, quantities):
        np.multiply(q[index], window, out=out)
    spectra = sfft.rfft(segments, axis=-1)
    power = np.square(spectra.real)
    power += np.square(spectra.imag)
    power[..., 1:(n + 1) // 2] *= 2.0
    if np.any(counts > 1):
        power = np.add.reduceat(power, np.concatenate([[0], np.cumsum(counts)[:-1]]), axis=1)
    power /= counts[:, None] * window.sum() ** 2
    return np.sqrt(power, out=power)


def spectral_peaks_of_travels(quantities, bounds, fs):
    """Per travel, the five largest lines and the largest line below 1 Hz of the Welch spectrum of
    every quantity over the constant-speed phase: one FFT for all quantities of all travels
    whose segments have the same length."""
    groups = {}
    for _, _, steady, steady_end in bounds:
        n = segment_length(steady_end - steady)
        if n >= 2:
            groups.setdefault(n, []).append((steady, steady_end - steady))
    peaks = []
    for n, travels in groups.items():
        spectra = welch_amplitudes_of_travels(quantities, travels, n, fs)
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
    """The evaluation's numeric steps on xyz (3 x n, changed in place)."""
    first = int(fs)
    xyz -= xyz[:, :first].mean(axis=1, keepdims=True)
    xyz[:, :3] = 0.0
    x, y, z = xyz
    lp10 = signal.sosfilt(chain_sos(sos, "f10t"), xyz, axis=-1)
    lp1 = signal.sosfilt(chain_sos(sos, "f1t"), z)
    wz = signal.sosfilt(chain_sos(sos, "iso_z"), z)
    wx, wy = signal.sosfilt(chain_sos(sos, "iso_xy"), xyz[:2], axis=-1)
    running_rms_of_axes(xyz, 0.5, fs)
    index = np.arange(xyz.shape[1], dtype=np.float64)
    moving_slope(lp10[2], 0.5, fs, index)
    moving_slope(lp1, 1.0, fs, index)
    fir(fir_taps(fs), z)
    a95_of_travels((x, y, z, wz), bounds)
    spectral_peaks_of_travels((x, y, z, wx, wy, wz), bounds, fs)


def median_of(runs, fn, prepare=lambda: None):
    """The median time of fn(prepare()) over runs, prepare untimed."""
    times = []
    for _ in range(runs):
        argument = prepare()
        start = time.perf_counter()
        fn(argument)
        times.append(time.perf_counter() - start)
    return float(np.median(times))


def main():
    fs, x, y, z, bounds = read(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sos = ref.sections(fs)
    taps = fir_taps(fs)
    xy = np.stack([x, y])
    result = {
        # The recording is copied untimed before each run, as the benchmark loads it untimed.
        "mode2": median_of(runs, lambda xyz: mode2(fs, xyz, bounds, sos), lambda: np.stack([x, y, z])),
        "welch": median_of(runs, lambda _: welch_amplitude(z, 8192, fs)),
        "fir": median_of(runs, lambda _: fir(taps, z)),
        "chain": median_of(runs, lambda _: signal.sosfilt(chain_sos(sos, "iso_z"), z)),
        "chains": median_of(runs, lambda _: (signal.sosfilt(chain_sos(sos, "iso_z"), z),
                                             signal.sosfilt(chain_sos(sos, "iso_xy"), xy, axis=-1))),
    }
    print(json.dumps(result))


if __name__ == "__main__":
    main()
