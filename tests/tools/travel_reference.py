#!/usr/bin/python3
"""Independent reference for the per-travel statistics and the synthetic lift ride of the
travel detection tests, computed with numpy from the definitions.

Writes tests/data/evaluation/travel_reference.txt with
  a95 <case> <count> <A95> <peak>          A95 and peak of a test series
  pkpk <count> <max> <min index> <max index> <A95>  peak-to-peak analysis of the test signal
  pkpkvalue <k> <value>                    the kept peak-to-peak values in order
  ride <rate> <name> <value>               the synthetic ride: exact values and checksums

A95: the values ordered by magnitude with a stable sort (equal magnitudes keep their order);
the element at index trunc(0.95 n) - 1, the peak is the last element.
Peak-to-peak: zero crossings k (x[k] x[k+1] < 0, k >= 1); every three consecutive crossings
c0, c1, c2 form a cycle c0..c2, its value max - min; kept when above 0.001.

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/travel_reference.py > tests/data/evaluation/travel_reference.txt
"""
import math

import numpy as np


class Lcg:
    """The 32-bit LCG of the tests, scaled to [0, 1)."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0


def a95(values):
    values = np.asarray(values, dtype=float)
    order = np.argsort(np.abs(values), kind="stable")
    ordered = values[order]
    return ordered[int(0.95 * len(values)) - 1], ordered[-1]


def a95_series(case, count):
    """Values on a 0.25 grid with random signs, so that equal magnitudes of either sign occur."""
    lcg = Lcg(1000 + case)
    out = []
    for _ in range(count):
        magnitude = math.floor(lcg.next() * 12.0) * 0.25
        out.append(-magnitude if lcg.next() < 0.5 else magnitude)
    return out


def pkpk_signal(count):
    lcg = Lcg(99)
    i = np.arange(count)
    noise = np.array([lcg.next() - 0.5 for _ in range(count)])
    return (0.8 * np.sin(2 * np.pi * i / 173.0 + 0.3)
            + 0.3 * np.sin(2 * np.pi * i / 41.0 + 1.1) * (1.0 + i / count)
            + 0.05 * noise)


def pkpk(x):
    n = len(x)
    crossings = [k for k in np.nonzero(x[:-1] * x[1:] < 0)[0] if k >= 1]
    kept, best = [], (0.0, 0, 0)
    for c0, c2 in zip(crossings, crossings[2:]):
        cycle = x[c0:c2 + 1]
        value = cycle.max() - cycle.min()
        if value > 0.001:
            kept.append(value)
        if value > best[0]:
            best = (value, c0 + int(np.argmin(cycle)), c0 + int(np.argmax(cycle)))
    if len(kept) < 3:
        best = (0.0, 0, 0)
    value = a95(kept)[0] if len(kept) > 2 else 0.0
    return kept, best, value


# The synthetic ride: rest, 20 m up, rest, 20 m down, rest, jerk-limited
# (jerk 1.0 m/s^3, acceleration 0.8 m/s^2, speed 1.6 m/s).
JERK, ACC, SPEED, HEIGHT, REST = 1.0, 0.8, 1.6, 20.0, 3.0


def ride_segments():
    """(duration, jerk) pieces of the whole ride."""
    tj = ACC / JERK
    ta = (SPEED - ACC * ACC / JERK) / ACC
    accel_distance = SPEED * (2 * tj + ta) / 2
    cruise = (HEIGHT - 2 * accel_distance) / SPEED
    travel = [(tj, JERK), (ta, 0.0), (tj, -JERK), (cruise, 0.0), (tj, -JERK), (ta, 0.0),
              (tj, JERK)]
    down = [(d, -j) for d, j in travel]
    return [(REST, 0.0)] + travel + [(REST, 0.0)] + down + [(REST, 0.0)]


def ride(rate):
    dt = 1.0 / rate
    segments = ride_segments()
    total = sum(d for d, _ in segments)
    n = int(total / dt)
    t = np.arange(n) * dt
    acc = np.zeros(n)
    start, a0 = 0.0, 0.0
    for duration, jerk in segments:
        inside = (t >= start) & (t < start + duration)
        acc[inside] = a0 + jerk * (t[inside] - start)
        a0 += jerk * duration
        start += duration
    lcg = Lcg(4242)
    noise = np.array([[lcg.next() - 0.5 for _ in range(3)] for _ in range(n)])
    x = 0.03 + 0.05 * np.sin(2 * np.pi * 3.1 * t) + 0.02 * noise[:, 0]
    y = -0.02 + 0.04 * np.sin(2 * np.pi * 5.3 * t + 0.4) + 0.02 * noise[:, 1]
    z = 9.80665 + 0.02 + 0.003 * t / total + acc + 0.02 * noise[:, 2]
    # The exact motion of the car.
    speed = np.cumsum(acc) * dt
    return n, x, y, z, speed


def main():
    print("# A95 of test series (stable order by magnitude)")
    for case, count in enumerate([3, 4, 7, 20, 21, 59, 60, 100, 1013]):
        value, peak = a95(a95_series(case, count))
        print(f"a95 {case} {count} {value!r} {peak!r}")
    for name, values in (("ramp", list(range(1, 21))), ("three", [-5.0, 1.0, 2.0])):
        value, peak = a95(values)
        print(f"# {name}: {value!r} {peak!r}")

    print("# peak-to-peak analysis of the test signal (3000 samples)")
    kept, best, value = pkpk(pkpk_signal(3000))
    print(f"pkpk {len(kept)} {best[0]!r} {best[1]} {best[2]} {value!r}")
    for k, v in enumerate(kept):
        print(f"pkpkvalue {k} {v!r}")

    print("# synthetic ride: exact motion and checksums of the generated signal")
    for rate in (1000, 250):
        n, x, y, z, speed = ride(rate)
        print(f"ride {rate} samples {n}")
        print(f"ride {rate} peakspeed {SPEED!r}")
        print(f"ride {rate} distance {HEIGHT!r}")
        print(f"ride {rate} acceleration {ACC!r}")
        print(f"ride {rate} sumx {float(np.sum(x))!r}")
        print(f"ride {rate} sumy {float(np.sum(y))!r}")
        print(f"ride {rate} sumz {float(np.sum(z))!r}")
        print(f"ride {rate} maxspeed {float(np.max(speed))!r}")
        print(f"ride {rate} minspeed {float(np.min(speed))!r}")


if __name__ == "__main__":
    main()
