#!/usr/bin/python3
"""Independent reference for the brake run analysis's drift removal, computed from its
definition with numpy (cumulative sums, numpy.polyfit for the quadratic).

Writes tests/data/nadr/integration_drift.json with
  input      acceleration: bias 0.01, noise 0.02, one movement up and back
  time       t[k] = k * dt at dt = 1/6000
  velocity   dt * running sum of the input (the first sample does not contribute)
  output     the input minus the derivative of the quadratic fitted through 200 points of
             the integrated quiet acceleration (|a| <= 0.05), scaled to the velocity left at
             sample n - 10

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/nadr_drift_reference.py > tests/data/nadr/integration_drift.json
"""
import json
import sys

import numpy as np

N = 3000
DT = 1.0 / 6000.0
POINTS = 200


def test_input():
    rng = np.random.default_rng(20261215)
    i = np.arange(N)
    movement = np.where((i >= 600) & (i < 900), 1.0, 0.0) - np.where((i >= 1500) & (i < 1800), 1.0, 0.0)
    return 0.01 + 0.02 * rng.standard_normal(N) + movement


def integrate(x):
    out = np.zeros(len(x))
    out[1:] = DT * np.cumsum(x[1:])
    return out


def remove_drift(a, t):
    n = len(a)
    v = integrate(a)
    drift = integrate(np.where(np.abs(a) <= 0.05, a, 0.0))
    duration = t[n - 1]
    step = n // POINTS
    x = t[np.arange(POINTS) * step] / duration
    y = drift[np.arange(POINTS) * step]
    scale = v[n - 10] / y[POINTS - 1]
    c2, c1, _ = np.polyfit(x, y, 2)
    return v, a - scale * (c1 / duration + 2.0 * c2 * t / duration**2)


def main():
    a = test_input()
    t = np.arange(N) * DT
    v, out = remove_drift(a, t)
    json.dump({"input": a.tolist(), "time": t.tolist(), "velocity": v.tolist(), "output": out.tolist()},
              sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
