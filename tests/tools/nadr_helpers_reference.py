#!/usr/bin/python3
"""Independent reference for the inspection evaluation's signal helpers, computed from their
definitions with numpy (convolutions, cumulative sums, least squares per window).

Writes tests/data/nadr/signal_helpers.json with the input series and
  moving_sum_10       10-sample moving sums stored at i + 10 - 5, copies elsewhere
  moving_mean_201     201-sample moving means stored at i + 201 - 100, copies elsewhere
  line_slope, line_value   sliding line over 0.02 s at dt = 1/6000 (w 120, h 60, step 3)
  fir                 the kernel `kernel` (101 taps) centred on its middle tap, ends copied
  cumsum              running sum with offset 0.1 from start 0.5

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/nadr_helpers_reference.py \
      > tests/data/nadr/signal_helpers.json
"""
import json
import math
import sys

import numpy as np

N = 1000
DT = 1.0 / 6000.0


def test_input():
    """Noise on a slow sine and a step, from a fixed-seed generator."""
    rng = np.random.default_rng(20261214)
    i = np.arange(N)
    return 0.8 * np.sin(2.0 * math.pi * i / 240.0) + 0.3 * rng.standard_normal(N) + np.where(i > 600, 1.5, 0.0)


def moving(x, w, mean):
    out = x.copy()
    if w >= len(x):
        return out
    sums = np.convolve(x, np.ones(w), mode="valid")  # sums[i] = x[i] + .. + x[i + w - 1]
    count = len(x) - w  # the window never holds the last sample
    shift = w - w // 2
    out[shift:shift + count] = sums[:count] / (w if mean else 1)
    return out


def sliding_line(y, x, window, dt):
    n = len(y)
    w = int(math.trunc(window / dt))
    h = w // 2
    step = max(1, w // 40)
    slope = np.zeros(n)
    value = np.zeros(n)
    c = h + 1
    while c < n - h - 1:
        xs = x[c - h:c - h + w]
        a, b = np.linalg.lstsq(np.column_stack([xs, np.ones(w)]), y[c - h:c - h + w], rcond=None)[0]
        last = min(c + step, n - 1)
        slope[c:last + 1] = a
        value[c:last + 1] = a * x[c] + b
        c += step
    return slope, value


def fir(x, kernel):
    taps = len(kernel)
    h = taps // 2
    out = x.copy()
    n = len(x)
    if n > taps:
        filtered = np.convolve(x, kernel[::-1], mode="valid")  # filtered[i] = sum_j k[j] x[i + j]
        out[h:h + n - taps] = filtered[:n - taps]
        out[:h + 1] = x[:h + 1]
        out[n - h - 1:] = x[n - h - 1:]
    return out


def main():
    x = test_input()
    t = np.arange(N) * DT
    kernel = np.hanning(101) * np.sinc((np.arange(101) - 50) / 12.0)
    kernel /= kernel.sum()
    slope, value = sliding_line(x, t, 0.02, DT)
    cum = np.empty(N)
    cum[0] = 0.5
    cum[1:] = 0.5 + np.cumsum(x[1:] - 0.1)
    data = {
        "input": x.tolist(),
        "kernel": kernel.tolist(),
        "moving_sum_10": moving(x, 10, False).tolist(),
        "moving_mean_201": moving(x, 201, True).tolist(),
        "line_slope": slope.tolist(),
        "line_value": value.tolist(),
        "fir": fir(x, kernel).tolist(),
        "cumsum": cum.tolist(),
    }
    json.dump(data, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
