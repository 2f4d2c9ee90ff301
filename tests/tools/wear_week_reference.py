#!/usr/bin/env python3
"""Writes a week of single rides and KPI samples of a six-floor lift for the wear report
tests, and the floor statistics and KPI means computed from them independently with numpy.

Rides: a week from Wednesday 2026-03-04 00:00:00 UTC; levelling limit 5 mm, rated speed
1.6 m/s (as a 32-bit float). A value that is missing is left out of the ride.

Usage: wear_week_reference.py OUT_DIR   (writes wear_week_rides.json, wear_week_reference.json)
"""
import json
import sys
from pathlib import Path

import numpy as np

FLOORS = 6
DAYS = 7
START_MS = 1772582400000          # 2026-03-04T00:00:00Z, a Wednesday
START_WEEKDAY = 4                 # 1 = Sunday
LEVEL_LIMIT = 5.0
RATED = float(np.float32(1.6))
MISSING = -9999.0
KPIS = {"traction": 20, "dutyCycle": 5, "avgTripsPerDay": 6}


def make_rides(rng):
    rides = []
    times = np.sort(rng.integers(0, DAYS * 86400000, size=600))
    for t in times:
        start = int(rng.integers(0, FLOORS))
        stop = int(rng.integers(0, FLOORS)) if rng.random() > 0.05 else start
        ride = {"startFloor": start, "stopFloor": stop, "numberOfDoorMovements": int(rng.integers(1, 5))}
        r = rng.random()
        if r < 0.03:
            ride["leveledPrecision"] = "300.0"
        elif r > 0.02 and r < 0.97:
            ride["leveledPrecision"] = "%.1f" % rng.uniform(-14.0, 14.0)
        if rng.random() > 0.08:
            ride["currentLoad"] = int(rng.integers(0, 1000))
        ride["speed"] = "%.3f" % rng.uniform(1.0, 1.7)
        ride["distance"] = "%.2f" % (450.0 if rng.random() < 0.02 else rng.uniform(2.0, 20.0))
        rides.append({"t": int(START_MS + t), "ride": ride})
    return rides


def a95(values):
    n = len(values)
    if n == 0:
        return 0.0
    if n == 1:
        return values[0]
    if n == 2:
        return max(values)
    ordered = sorted(values, key=abs)        # stable, by magnitude
    return ordered[int(0.95 * n) - 1]


def reference(rides):
    floors = [{"ridesPerDay": [0] * DAYS, "load": [[] for _ in range(DAYS)], "speed": [[] for _ in range(DAYS)],
               "level": [[] for _ in range(DAYS)], "mis": [[] for _ in range(DAYS)], "ridesTo": [0] * FLOORS,
               "doorMovements": 0, "distancePerDay": [0.0] * DAYS,
               "up": [[] for _ in range(21)], "down": [[] for _ in range(21)]} for _ in range(FLOORS)]
    for entry in rides:
        ride = entry["ride"]
        day = (entry["t"] - START_MS) // 86400000
        s, t = floors[ride["startFloor"]], floors[ride["stopFloor"]]
        dev = float(ride.get("leveledPrecision", MISSING))
        load = float(ride.get("currentLoad", MISSING))
        speed = float(ride["speed"])
        dist = float(ride["distance"])
        s["ridesPerDay"][day] += 1
        if load != MISSING:
            s["load"][day].append(load)
        if speed >= 0.8 * RATED:
            s["speed"][day].append(speed)
        if dev != MISSING and abs(dev) < 250:
            t["level"][day].append(abs(dev))
            if load != MISSING:
                if abs(dev) >= LEVEL_LIMIT:
                    t["mis"][day].append(load)
                if ride["startFloor"] != ride["stopFloor"]:
                    side = t["up"] if ride["startFloor"] < ride["stopFloor"] else t["down"]
                    if -11 < dev < 11:
                        bins = [k for k in range(21) if abs(dev - (k - 10)) < 1]
                    else:
                        bins = [20 if dev > 10 else 0]
                    for k in bins:
                        side[k].append(load)
        s["ridesTo"][ride["stopFloor"]] += 1
        s["doorMovements"] += ride["numberOfDoorMovements"]
        if dist < 300:
            s["distancePerDay"][day] += dist

    def mean(values):
        return float(np.mean(values)) if values else MISSING

    out = {"floors": []}
    speeds = []
    for f in floors:
        weekday_rides = [0] * 7
        weekday_distance = [0.0] * 7
        for d in range(DAYS):
            w = (START_WEEKDAY - 1 + d) % 7
            weekday_rides[w] += f["ridesPerDay"][d]
            weekday_distance[w] += f["distancePerDay"][d]
            speeds += f["speed"][d]
        out["floors"].append({
            "ridesPerDay": f["ridesPerDay"],
            "loadAvg": [mean(v) for v in f["load"]],
            "speedAvg": [mean(v) for v in f["speed"]],
            "levelAvg": [mean(v) for v in f["level"]],
            "misCount": [len(v) for v in f["mis"]],
            "misLoadAvg": [mean(v) for v in f["mis"]],
            "ridesTo": f["ridesTo"],
            "doorMovements": f["doorMovements"],
            "weekdayRides": weekday_rides,
            "weekdayDistance": weekday_distance,
            "upLoad": [float(np.mean(v)) if v else 0.0 for v in f["up"]],
            "downLoad": [float(np.mean(v)) if v else 0.0 for v in f["down"]],
            "upA95": [a95(v) for v in f["up"]],
            "downA95": [a95(v) for v in f["down"]],
        })
    out["trips"] = int(sum(sum(f["ridesPerDay"]) for f in floors))
    out["doorCycles"] = int(sum(f["doorMovements"] for f in floors))
    out["milage"] = float(sum(sum(f["distancePerDay"]) for f in floors))
    out["avgSpeed"] = float(np.mean(speeds)) if speeds else MISSING
    return out


def main():
    out_dir = Path(sys.argv[1])
    rng = np.random.default_rng(20260304)
    rides = make_rides(rng)
    ref = reference(rides)
    series = {}
    for key in KPIS:
        times = np.sort(rng.integers(0, DAYS * 86400, size=50)) * 1000 + START_MS
        values = rng.uniform(0.0, 100.0, size=50).round(3)
        series[key] = [[int(t), "%.3f" % v] for t, v in zip(times, values)]
        ref.setdefault("kpi", {})[key] = {"slot": KPIS[key], "mean": float(np.mean([float("%.3f" % v) for v in values]))}
    (out_dir / "wear_week_rides.json").write_text(json.dumps({"rides": rides, "series": series}, indent=0) + "\n")
    (out_dir / "wear_week_reference.json").write_text(json.dumps(ref, indent=1) + "\n")


if __name__ == "__main__":
    main()
