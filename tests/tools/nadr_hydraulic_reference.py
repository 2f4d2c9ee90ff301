#!/usr/bin/python3
"""Independent reference for the system pressure resistance of a hydraulic test, computed
with numpy from the evaluation's definition (least squares per one-second window with
numpy.polyfit, not the normal equations of the program).

The recordings are ramp-hold-drop pressure profiles at 2000 samples/s as the pressure-sensor
generator writes them: each sample rounded to the sensor's counts
(raw = round(kPa * 52624 / 25000 + 4950), kPa = (raw - 4950) * 250 / 52624 * 100). Each
profile: from `base` kPa up to 4000 kPa in 1.5 s, a slow leak of 40 kPa/s until 4 s, down to
1000 kPa in 0.5 s and held there until 6 s.

For each window start s = 0, 500, 1000, ... while s < n - 2000 the line fitted to the raw
pressure over 2000 samples is taken at the window's middle sample (s + 1000). The maximum is
the largest line value (at least 0). The minimum is the smallest line value of the windows
walked in order until one whose slope exceeds 0.1 kPa/s while the smoothed pressure at its
first sample lies below 30 % of the last window's line value (that window still counts); the
smoothed pressure is the 201-sample moving mean stored at i + 101, the ends copied.

Writes tests/data/nadr/hydraulic_resistance.json:
  {"profiles": [{"base": .., "samples": n, "maximum": .., "minimum": .., "stop": k}, ...]}

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/nadr_hydraulic_reference.py \
      > tests/data/nadr/hydraulic_resistance.json
"""
import json
import math

import numpy as np

DT = 0.0005
N = 12000
W = 2000
STEP = 500


def profile_kpa(t, base):
    if t < 1.5:
        return base + (4000.0 - base) * t / 1.5
    if t < 4.0:
        return 4000.0 - 40.0 * (t - 1.5)
    if t < 4.5:
        return 3900.0 - 2900.0 * (t - 4.0) / 0.5
    return 1000.0


def recorded(base):
    values = []
    for i in range(N):
        p = profile_kpa(i * DT, base)
        raw = min(max(math.floor(p * 52624.0 / 25000.0 + 4950.0 + 0.5), 0), 65535)
        values.append((raw - 4950.0) * 250.0 / 52624.0 * 100.0)
    return np.array(values)


def smoothed(p):
    out = p.copy()
    window = 201
    kernel = np.ones(window) / window
    means = np.convolve(p, kernel, mode="valid")  # means[i] over p[i : i + 201]
    for i in range(len(means)):
        if i + window < len(p):
            out[i + window - window // 2] = means[i]
    return out


def evaluate(base):
    p = recorded(base)
    t = np.arange(N) * DT
    s21 = smoothed(p)
    slopes, values = [], []
    for s in range(0, N - W, STEP):
        b, a = np.polyfit(t[s:s + W], p[s:s + W], 1)
        slopes.append(b)
        values.append(b * t[s + W // 2] + a)
    maximum = max(0.0, max(values))
    last = values[-1]
    minimum = math.inf
    stop = len(values) - 1
    for k, (b, v) in enumerate(zip(slopes, values)):
        minimum = min(minimum, v)
        if abs(b) > 0.1 and 0.3 * last > abs(s21[k * W // 4]):
            stop = k
            break
    return {"base": base, "samples": N, "maximum": maximum, "minimum": minimum, "stop": stop}


def main():
    print(json.dumps({"profiles": [evaluate(1500.0), evaluate(0.0)]}, indent=1))


if __name__ == "__main__":
    main()
