#!/usr/bin/env python3
"""Expected safeties-force estimates of a generated safeties test, computed from the script.

The car (P = 3000 kg, no extra mass, slack ropes) brakes from 1.2 m/s at a constant a. The
force the gear exerts is P (1 + a/g); the evaluation smooths it over 50 ms and averages the
smoothed samples above P between the tripping point and the stop. At the edges of a braking
of 1.2 / a seconds the smoothed force ramps, so the mean lies below P (1 + a/g). This script
computes that mean for tripping points from 10 ms before the gear grips to the grip itself
(where the evaluation may put it) and the estimates that follow with rated load Q = 630 kg
at 1.0 m/s:
  free fall = (F - (P + Q)) / (P + Q) g,   stopping distance = (P vR^2 / 2) / ((F - (P + Q)) g)
Plain Python, printed as the ranges the tests assert.
"""
G = 9.80665
RATE = 6000.0
P, Q, VR = 3000.0, 630.0, 1.0


def estimates(decel_g, trip_offset):
    a = decel_g * G
    brake = 1.0 + 1.2 / 1.0 + 0.5
    stop = brake + 1.2 / a
    w = int(0.05 * RATE)

    def f10(i):
        t = i / RATE
        return ((a if brake <= t < stop else 0.0) + G) * P / G

    def f11(j):
        return sum(f10(k) for k in range(j - w // 2, j - w // 2 + w)) / w

    itrip = int(brake * RATE) + trip_offset
    istop = int(stop * RATE)
    above = [x for x in (f11(j) for j in range(itrip, istop)) if x > P]
    f = sum(above) / len(above)
    return (f - (P + Q)) / (P + Q) * G, P * VR * VR / 2.0 / ((f - (P + Q)) * G) * 1000.0


if __name__ == "__main__":
    for decel_g in (0.6,):
        values = [estimates(decel_g, offset) for offset in (-60, -30, 0)]
        falls = [v[0] for v in values]
        dists = [v[1] for v in values]
        print(f"{decel_g} g: free fall {min(falls):.4f} .. {max(falls):.4f} m/s^2, "
              f"stopping distance {min(dists):.2f} .. {max(dists):.2f} mm")
        print(f"  unsmoothed: free fall {(P * (1 + decel_g) - (P + Q)) / (P + Q) * G:.4f}, "
              f"distance {P * VR * VR / 2 / ((P * (1 + decel_g) - (P + Q)) * G) * 1000:.2f}")
