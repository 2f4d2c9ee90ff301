#!/usr/bin/python3
"""Independent reference for the ISO weighting evaluation of escalator recordings and for the
ISO 8041 level calculator.

Writes tests/data/evaluation/iso_weighting.txt with
  band <index> <f> <Wd dB> <Wk dB>      analogue W(d) and W(k) at the exact one-third-octave
                                        band frequencies f = 10^(n/10), n = -10 .. 26
  rms <mode> <index> <value>            running r.m.s. of the weighted recording (every 250th)
  segment <mode> <k> <start> <end> <mean> <max>
  segments <mode> <count>

The recording is the synthetic escalator run of escalator_signal() at 200 Hz; mode 3 weights
X, Y and Z with Wm, mode 4 X with Wh. Filters come from iso_filter_reference.py (scipy's
bilinear transform of the standard's analogue sections, run with scipy.signal.sosfilt); the
statistics are written out here with numpy.

Run with Debian's python3-numpy and python3-scipy:
  /usr/bin/python3 tests/tools/iso_weighting_reference.py > tests/data/evaluation/iso_weighting.txt
"""
import math
import os
import sys

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import iso_filter_reference as ref  # noqa: E402
import signal_statistics_reference as stats  # noqa: E402

FS = 200.0
DURATION = 150.0
# Movements (start s, end s, amplitude factor) between quiet periods.
MOVEMENTS = [(20.0, 70.0, 1.0), (95.0, 130.0, 0.5)]


def escalator_signal():
    """X, Y, Z of the recording: noise 0.01 (u - 0.5) on every axis at rest; while moving a
    vertical offset of 0.3 m/s^2 and vibrations 0.08 sin(2 pi 6.3 t), 0.05 sin(2 pi 11.7 t + 0.5),
    0.1 sin(2 pi 8.2 t), all times the movement's amplitude factor; u from the 32-bit LCG with
    seed 777, drawn for X, Y, Z in turn."""
    n = int(DURATION * FS)
    dt = 1.0 / FS
    state = 777
    out = np.zeros((3, n))
    for i in range(n):
        u = []
        for _ in range(3):
            state = (1664525 * state + 1013904223) & 0xFFFFFFFF
            u.append(state / 4294967296.0)
        t = i * dt
        x = 0.01 * (u[0] - 0.5)
        y = 0.01 * (u[1] - 0.5)
        z = 0.01 * (u[2] - 0.5)
        for start, end, amp in MOVEMENTS:
            if start <= t < end:
                x += amp * 0.08 * math.sin(2.0 * math.pi * 6.3 * t)
                y += amp * 0.05 * math.sin(2.0 * math.pi * 11.7 * t + 0.5)
                z += amp * (0.3 + 0.1 * math.sin(2.0 * math.pi * 8.2 * t))
        out[:, i] = (x, y, z)
    return out


def chain(sos, name, x):
    x = np.array(x)
    x[:3] = 0.0  # every stage starts from rest with its first three samples zeroed
    return signal.sosfilt(sos[ref.CHAINS[name]], x)


def running_rms(axes, w):
    """sqrt(sum over axes of sum_{i-h}^{i+h} v^2 / (2h + 1)) for h <= i <= n - h - 2, else 0."""
    n = len(axes[0])
    h = w // 2
    sq = sum(np.asarray(a) ** 2 for a in axes)
    c = np.concatenate([[0.0], np.cumsum(sq)])
    out = np.zeros(n)
    for i in range(h, n - h - 1):
        out[i] = math.sqrt((c[i + h + 1] - c[i - h]) / (2 * h + 1))
    return out


def moving_average(x, w):
    """Mean of x[i-h .. i+h] (w made odd, h = w // 2) for h < i < n - h - 1, else 0."""
    if w % 2 == 0:
        w += 1
    h = w // 2
    n = len(x)
    c = np.concatenate([[0.0], np.cumsum(x)])
    out = np.zeros(n)
    for i in range(h + 1, n - h - 1):
        out[i] = (c[i + h + 1] - c[i - h]) / w
    return out


def histogram_mode(x):
    lo, hi = float(np.min(x)), float(np.max(x))
    c = (hi - lo) / 50.0
    counts = [0] * 50
    for v in x:
        b = 0
        if c > 0.0:
            q = math.trunc((v - lo) / c)
            b = 49 if q >= 49 else (q if q > 0 else 0)
        counts[b] += 1
    fullest = max(range(50), key=lambda k: (counts[k], -k))
    return lo, hi, lo + c * fullest


def segments(mode, rms, lp1z, dt):
    n = len(rms)
    if mode == 3:
        avg = moving_average(lp1z, int(2.0 / dt))
        lo, hi, m = histogram_mode(rms)
        flags = np.where(np.abs(avg) < (hi - lo) / 50.0 + m, 1.0, 0.0)
    else:
        avg = moving_average(rms, 100)
        lo, hi, m = histogram_mode(avg)
        flags = np.where(np.abs(avg - lo) < 3.0 * (hi - lo) / 50.0 + m, 1.0, 0.0)
    flags = stats.remove_short_runs(flags, 4.0, dt)
    flags = stats.remove_short_runs(flags, 2.0, dt)
    shrink = int(2.0 / dt) if mode == 3 else 0
    found = []
    state, a, b = 0, 0, 0
    for i in range(n - 1):
        d = flags[i] - flags[i + 1]
        if state == 0:
            if d > 0:
                a, state = i, 1
        elif d < 0:
            b = i
            state += 1
            if state == 2 and abs(b - a) > 5000:
                s = min(max(min(a, b) + shrink, 0), n - 1)
                e = min(max(max(a, b) - shrink, 0), n - 1)
                found.append([s, e])
                state = 0
    if not found:
        found.append([0, n - 1])
    result = []
    for s, e in found:
        part = rms[s:e]
        result.append((s, e, float(np.mean(part)), max(0.0, float(np.max(part)))))
    if len(result) > 1 and result[-1][2] < 0.3 * result[-2][2]:
        result.pop()
    return result


def band_levels(out):
    parts = {name: ref.ANALOG[name] for name in ("iso_xy", "iso_z")}
    for k, n in enumerate(range(-10, 27)):
        f = 10.0 ** (n / 10.0)
        db = {}
        for name, sections in parts.items():
            h = 1.0 + 0.0j
            for b, a in sections:
                _, hk = signal.freqs(b, a, worN=[2.0 * math.pi * f])
                h *= hk[0]
            db[name] = 20.0 * math.log10(abs(h))
        out.write("band %d %.17g %.17g %.17g\n" % (k, f, db["iso_xy"], db["iso_z"]))


def main():
    out = sys.stdout
    out.write("# generated by tests/tools/iso_weighting_reference.py\n")
    band_levels(out)
    dt = 1.0 / FS
    sos = ref.sections(FS)
    x, y, z = escalator_signal()
    lp10z = chain(sos, "f10t", z)
    lp1z = chain(sos, "f1t", lp10z)
    w = int(1.0 / dt)
    for mode in (3, 4):
        if mode == 3:
            axes = [chain(sos, "iso_cb", a) for a in (x, y, z)]
        else:
            axes = [chain(sos, "iso_ha", x)]
        rms = running_rms(axes, w)
        for i in range(0, len(rms), 250):
            out.write("rms %d %d %.17g\n" % (mode, i, rms[i]))
        found = segments(mode, rms, lp1z, dt)
        out.write("segments %d %d\n" % (mode, len(found)))
        for k, (s, e, mean, mx) in enumerate(found):
            out.write("segment %d %d %d %d %.17g %.17g\n" % (mode, k, s, e, mean, mx))


if __name__ == "__main__":
    main()
