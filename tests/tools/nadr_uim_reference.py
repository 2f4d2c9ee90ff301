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
    out = {"valid": False, "brakeForceUsed": c["forceUsed"]}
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
    aq = (mc + q - mw) * G / (mc + q + mw + mt + J)
    a125 = (k * q + mc - mw) * G / (k * q + mc + mw + mt + J)
    out["alphaRated"], out["alpha125"] = aq, a125
    if aq <= 0 or a125 <= 0:
        return out
    tq, t125 = detection_time(aq), detection_time(a125)
    out["tauRated"], out["tau125"] = tq, t125
    tr = out["reactionTime"]
    out["speedRated"] = (tr + tq) * aq
    out["speed125"] = (tr + t125) * a125
    sq = 0.5 * aq * (tr + tq) ** 2
    s125 = 0.5 * a125 * (tr + t125) ** 2
    fu = min(c["forceUsed"], c["ownForce"])
    out["brakeForceUsed"] = fu
    if fu == 0:
        return out
    bq = (-fu - (mc + q - mw) * G) / (mc + q + mw + mt)
    b125 = (-fu - (k * q + mc - mw) * G) / (k * q + mc + mw + mt)
    if bq <= 0 or b125 <= 0:
        return out
    out["valid"] = True
    out["stoppingDistanceRated"] = 0.5 * out["speedRated"] ** 2 / bq + sq
    out["stoppingDistance125"] = 0.5 * out["speed125"] ** 2 / b125 + s125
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
]


def main():
    json.dump({"dt": DT, "cases": [{"name": name, "input": c, "expected": analyse(c)} for name, c in CASES]},
              sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
