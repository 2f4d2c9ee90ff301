#!/usr/bin/python3
"""Independent reference for the ride view's CSV export of acceleration-device recordings.

Each case is a 1000 Hz recording of 400 samples (raw counts of X, Y, Z, offsets 32768,
gains 6553 counts per 2 g) and a float32 axis matrix. Gravity is measured over samples
150 .. 299 (the second half of the first 0.3 s): m = mean of the calibrated raw axes,
g = M m normalised, R the rotation with rows (s, -gx gy / s, -gx gz / s),
(0, gz / s, -gy / s), g (s = sqrt(1 - gx^2)); the exported axes are R M c, Z minus |m|.
Rows 100 .. 299 are exported (the first and last 0.1 s are left out).

Writes tests/data/rideview/ride_csv_reference.txt:
  case <name> <gravity along X: 1 or 0>
  axis a00 .. a22
  raw rx ry rz                   (400 lines)
  row i x y z                    (exported values of row i)

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/ride_csv_reference.py > tests/data/rideview/ride_csv_reference.txt
"""
import numpy as np

G = 9.80665
ZERO = 32768
GAIN = 6553
N = 400


def counts(a):
    return np.rint(ZERO + a * GAIN / (2 * G)).astype(np.int64)


def case(name, gravity, axis, seed, along_x):
    rng = np.random.default_rng(seed)
    feel = np.tile(np.array(gravity, dtype=np.float64), (N, 1)) + rng.normal(0.0, 0.4, size=(N, 3))
    raw = counts(feel)
    c = (raw - ZERO) * 2 * G / GAIN
    M = np.array(axis, dtype=np.float32).astype(np.float64)
    m = c[150:300].mean(axis=0)
    g = M @ m
    u = g / np.linalg.norm(g)
    s = np.sqrt(abs(1 - u[0] ** 2))
    if s > 1e-12:
        R = np.array([[s, -u[0] * u[1] / s, -u[0] * u[2] / s], [0, u[2] / s, -u[1] / s], u])
    else:
        R = np.array([[0, 0, -u[0]], [0, 1, 0], u])
    out = (R @ M @ c.T).T
    out[:, 2] -= np.linalg.norm(m)
    print(f"case {name} {1 if along_x else 0}")
    print("axis " + " ".join(repr(float(v)) for v in np.array(axis, dtype=np.float32).ravel()))
    for r in raw:
        print(f"raw {r[0]} {r[1]} {r[2]}")
    for i in range(100, 300):
        print(f"row {i} {out[i, 0]!r} {out[i, 1]!r} {out[i, 2]!r}")


identity = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
tilted = [[0.98, 0.12, -0.05], [-0.11, 0.97, 0.08], [0.04, -0.09, 1.01]]
case("tilted", [1.5, -2.0, 9.4], tilted, 7, False)
case("downwards", [0.0, 0.0, -G], identity, 8, False)
case("alongX", [G, 0.0, 0.0], identity, 9, True)
