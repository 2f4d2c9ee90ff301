#!/usr/bin/python3
"""Independent reference for the unintended-movement analysis, computed with numpy from the
analysis' definition on analytic movements.

A movement: dt = 1 ms, the car at rest for `rest` samples, accelerating upward at `accel`
for `up` s, then braked at `brake` m/s² down to rest, at rest for the remaining samples of
`n`. Velocity v[k] is the analytic velocity at t = k*dt, distance x = dt * running sum of v
(x[0] = 0, the first sample does not contribute). The test builds the same rows.

For each case the reference gives the fields of the result and the A17 verdict, found as the
definition says: the maximum (last of equal maxima), the detection point at 75 mm
(single-precision 0.075), the movement's rest before and after, the rotating mass J, the
accelerations with rated and 125 % load, the detection times by stepping 1 ms at a time,
the brake force used (the smaller of the one given and the recording's own), the
decelerations and the stopping distances.

Weights the recording contradicts (the empty car accelerated upward faster than the
counterweight's excess over the car can pull the moving masses, which would need a negative
rotating mass) give nothing calculated from them: the measured movement stands, "contradicted"
is true and the test is not judged. A movement down the weights leave at rest, or a brake that
would not stop it, is not calculated either ("notCalculated" names those figures); a test is
judged only where every movement down was calculated.

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/nadr_uim_reference.py > tests/data/nadr/uim_reference.json
"""
import json
import sys

import numpy as np

G = 9.80665
DETECT = float(np.float32(0.075))
LIMIT = float(np.float32(1.22))
DT = 0.001


def rows(rest, accel, up, brake, n):
    t = (np.arange(n) - rest) * DT
    top = accel * up
    v = np.where(t <= 0, 0.0, np.where(t <= up, accel * t, np.maximum(top - brake * (t - up), 0.0)))
    x = np.concatenate(([0.0], np.cumsum(v[1:]))) * DT
    return v, x


def detection_time(alpha):
    tau = 0.0
    while not (0.5 * alpha * tau * tau > 0.075):
        tau += 0.001
    return tau


def analyse(c):
    v, x = rows(c["rest"], c["accel"], c["up"], c["brake"], c["n"])
    mc, mw, mt, q, k, rho = c["car"], c["cw"], c["tie"], c["rated"], c["k"], c["ratio"]
    out = {"valid": False, "judged": False, "contradicted": False, "brakeForceUsed": c["forceUsed"]}
    positive = np.nonzero(v > 0)[0]
    top = 0
    if len(positive):
        peak = v.max()
        top = int(np.nonzero(v == peak)[0][-1])
    out["maxSpeed"] = float(v[top])
    reached = np.nonzero(x[: top + 1] >= DETECT)[0]
    o = top if x[top] <= DETECT else int(reached[0])
    before = np.nonzero(v[: top + 1] <= 0)[0]
    h = int(before[-1]) if len(before) else 0
    after = np.nonzero(v[top:] <= 0)[0]
    r = top + int(after[0]) if len(after) else 0
    out["reactionTime"] = (top - o) * DT
    out["measuredStoppingDistance"] = float(x[r] - x[h])
    if rho == 0 or top == h:
        return out
    alpha = out["maxSpeed"] / ((top - h) * DT)
    J = (mw - mc) * G / alpha - (mc + mw + mt)
    out["inertia"] = J
    fu = min(c["forceUsed"], c["ownForce"])
    figures = ["speedRated", "speed125", "stoppingDistanceRated", "stoppingDistance125"]
    if J < 0:
        # The recording contradicts the weights: nothing is calculated from them.
        out["brakeForceUsed"] = fu
        out["valid"] = True
        out["contradicted"] = True
        out["notCalculated"] = figures
        return out
    aq = (mc + q - mw) * G / (mc + q + mw + mt + J)
    a125 = (k * q + mc - mw) * G / (k * q + mc + mw + mt + J)
    out["alphaRated"], out["alpha125"] = aq, a125
    missing = []
    tr = out["reactionTime"]
    moves = {}
    for name, a, speed, distance in (("Rated", aq, "speedRated", "stoppingDistanceRated"),
                                     ("125", a125, "speed125", "stoppingDistance125")):
        if a <= 0:
            missing += [speed, distance]
            continue
        tau = detection_time(a)
        out["tau" + name] = tau
        out[speed] = (tr + tau) * a
        moves[name] = 0.5 * a * (tr + tau) ** 2
    out["brakeForceUsed"] = fu
    if fu == 0:
        return out
    for name, load, speed, distance in (("Rated", q, "speedRated", "stoppingDistanceRated"),
                                        ("125", k * q, "speed125", "stoppingDistance125")):
        if name not in moves:
            continue
        b = (-fu - (mc + load - mw) * G) / (mc + load + mw + mt)
        if b <= 0:
            missing.append(distance)
            continue
        out[distance] = 0.5 * out[speed] ** 2 / b + moves[name]
    out["valid"] = True
    if missing:
        out["notCalculated"] = missing
        return out
    out["judged"] = True
    out["verdictA17"] = all(0 <= d <= LIMIT for d in (out["measuredStoppingDistance"], out["stoppingDistanceRated"],
                                                       out["stoppingDistance125"]))
    return out


LIFT = {"car": 1000.0, "cw": 1450.0, "tie": 0.0, "rated": 1000.0, "k": 1.25, "ratio": 1.0}
MOVE = {"rest": 200, "accel": 0.5, "up": 1.0, "brake": 2.0, "n": 2000}
CASES = [
    # The worked example: braked by the force of the emergency-brake example.
    ("example", dict(LIFT, **MOVE, forceUsed=-9312.99, ownForce=-9312.99)),
    # Emergency-brake tests gave -11000 N: the larger magnitude stays in use.
    ("emergency brake stronger", dict(LIFT, **MOVE, forceUsed=-11000.0, ownForce=-9000.0)),
    # No emergency-brake test: the recording's own force.
    ("own force", dict(LIFT, **MOVE, forceUsed=0.0, ownForce=-9000.0)),
    # A non-negative own force and no emergency-brake test: nothing to brake with.
    ("no brake force", dict(LIFT, **MOVE, forceUsed=0.0, ownForce=500.0)),
    # Too slow to pass 75 mm before the maximum speed: no reaction time.
    ("never detected", dict(LIFT, **dict(MOVE, accel=0.1), forceUsed=-9312.99, ownForce=-9312.99)),
    # A faster movement with a compensation mass: beyond 1.22 m.
    ("long stop", dict(LIFT, tie=300.0, **dict(MOVE, accel=1.2, up=1.5, n=3500), forceUsed=-12000.0,
                       ownForce=-12000.0)),
    # Car 301, counterweight 300: the empty car could not have moved up at all, so the weights
    # are contradicted and nothing is calculated from them (before, a negative rotating mass
    # gave speeds down faster than free fall).
    ("car heavier than counterweight", dict(LIFT, car=301.0, cw=300.0, rated=400.0, **MOVE, forceUsed=0.0,
                                            ownForce=-2400.0)),
    # Car 1600, counterweight 2230, rated load 1.26 kg: at 0.5 m/s² the weights allow the movement
    # up, but the loaded car would not move down.
    ("rated load too small to move down", dict(LIFT, car=1600.0, cw=2230.0, rated=1.26, **MOVE, forceUsed=0.0,
                                               ownForce=-13900.0)),
    # The same lift at 2 m/s²: faster than 630 kg can pull 3830 kg (1.61 m/s²), contradicted.
    ("faster than the counterweight pulls", dict(LIFT, car=1600.0, cw=2230.0, rated=1.26,
                                                 **dict(MOVE, accel=2.0, up=0.5), forceUsed=0.0,
                                                 ownForce=-13900.0)),
]


def main():
    json.dump({"dt": DT, "cases": [{"name": name, "input": c, "expected": analyse(c)} for name, c in CASES]},
              sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
