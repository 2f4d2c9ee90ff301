#!/usr/bin/python3
"""Independent reference for the rope and car natural-frequency check, computed with numpy.

For random design data on each of the three roping tabs (0 "1:1", 1 "2:1", 2 "UA 2:1") it
writes the 20 input slots and the 22 results: 7 rotational frequencies, k', K, fNL, fOL, fHL,
fFL, rfFL, rfNL and 7 judgements. A result whose precondition fails is None ("-"), a row the
tab does not use is "" and a judgement is "NG", "OK" or "-".

The formulas are taken from the physics, vectorised over all cases:
  turning frequency of a pulley of diameter D at rope speed v (m/min): v / 60 / (pi D)
  rope strand frequency: V / 60 * 1000 / pr
  k' = E A, E = 10 for A = 36.2, 12 for A = 52.1 or 92.6
  K (1:1) = n^2 kt k'/Ht / (n kt + n k'/Ht), 2:1 adds n k' / (2 Ht),
  UA 2:1 with H = Ht + Hto: n^2 kt k'/H / (n kt + n k'/H) + n k' / (2 Ht + 2 Hto + Htp)
  f = sqrt(K 9800 / M) / (2 pi) for M = W, W + 75, W + LO/2, W + LO
  rfFL, rfNL = sqrt(M 9.8 / (2 n mr)) / (2 L) for M = W + LO, W + 75
  judgement NG when float32(0.9) fNL <= f <= float32(1.15) fNL, UA row 7: rfNL <= frp <= rfFL
pi is 3.1415926535 as the check takes it.

Run with Debian's python3-numpy:
  /usr/bin/python3 tests/tools/vantori_freq_reference.py > tests/data/core/vantori_freq_reference.json
"""
import json

import numpy as np

PI = 3.1415926535
CASES_PER_TAB = 60

# Slot layout per tab: the parameter name of slots 1..20 (None: hidden).
COMMON = ["V", "LO", "W", "Ht", "d", "A", "r", "n", "kt", "Ds"]
SLOTS = [
    COMMON + ["Dbp", "Dcp", "Dep", "I"] + [None] * 6,
    COMMON + ["Dbp", "Dcp", "Ddp", "Dep", "I", "pr", "mr"] + [None] * 3,
    COMMON + ["Dbp", "Dcp", "L", "Ddp", "Dep", "I", "pr", "mr", "Hto", "Htp"],
]


def draw(rng, count):
    """Design data: mostly plausible lifts, with zeros and unknown rope areas mixed in."""
    def pick(values, zero_share=0.1):
        v = rng.choice(values, count)
        return np.where(rng.random(count) < zero_share, 0.0, v)

    p = {
        "V": pick(np.round(rng.uniform(30, 240, 100), 1)),
        "LO": pick(np.arange(400, 2001, 50.0)),
        "W": pick(np.arange(500, 3001, 25.0)),
        "Ht": pick(np.round(rng.uniform(5, 120, 100), 2)),
        "d": pick(np.array([10.0, 12.0, 16.0])),
        "A": rng.choice(np.array([36.2, 52.1, 92.6, 36.2, 52.1, 92.6, 40.0, 0.0]), count),
        "r": pick(np.array([1.0, 2.0])),
        "n": pick(np.arange(2, 10, 1.0)),
        "kt": pick(np.array([20.0, 28.0, 45.0, 33.5])),
        "Ds": pick(np.round(rng.uniform(0.2, 0.8, 100), 3)),
        "Dbp": pick(np.round(rng.uniform(0.2, 0.8, 100), 3)),
        "Dcp": pick(np.round(rng.uniform(0.2, 0.8, 100), 3)),
        "L": pick(np.round(rng.uniform(0.5, 2.5, 100), 2)),
        "Ddp": pick(np.round(rng.uniform(0.2, 0.8, 100), 3)),
        "Dep": pick(np.array([0.1, 0.125, 0.16, 0.2])),
        "I": pick(np.array([1.0, 26.5, 32.0, 40.0, 47.0 / 2])),
        "pr": pick(np.array([65.0, 78.5, 70.0])),
        "mr": pick(np.array([0.343, 0.494, 0.41])),
        "Hto": pick(np.round(rng.uniform(3, 5, 100), 2)),
        "Htp": pick(np.round(rng.uniform(1, 2.5, 100), 2)),
    }
    return p


def results(tab, p):
    count = len(p["V"])
    z = lambda name: p[name] if name in SLOTS[tab] else np.zeros(count)
    V, LO, W, Ht, A, r, n, kt, Ds = (z(k) for k in ["V", "LO", "W", "Ht", "A", "r", "n", "kt", "Ds"])
    Dbp, Dcp, L, Ddp, Dep, I, pr, mr, Hto, Htp = (
        z(k) for k in ["Dbp", "Dcp", "L", "Ddp", "Dep", "I", "pr", "mr", "Hto", "Htp"])

    with np.errstate(divide="ignore", invalid="ignore"):
        def turning(speed, D):
            return np.where(D != 0, speed / 60.0 / (PI * D), np.nan), D != 0

        fs, fs_ok = turning(r * V, Ds)
        fm, fm_ok = I * np.where(fs_ok, fs, 0.0), np.ones(count, bool)
        fbp, fbp_ok = turning(r * V, Dbp)
        fcp, fcp_ok = turning(V, Dcp)
        fdp, fdp_ok = turning(V, Ddp)
        fep, fep_ok = turning(V, Dep)
        frp, frp_ok = V / 60.0 * 1000.0 / pr, pr != 0

        E = np.where(A == 36.2, 10.0, np.where((A == 52.1) | (A == 92.6), 12.0, np.nan))
        kp, kp_ok = E * A, ~np.isnan(E)
        kpv = np.where(kp_ok, kp, 0.0)
        if tab == 2:
            H = Ht + Hto
            K = n ** 2 * kt * kpv / H / (n * kt + n * kpv / H) + n * kpv / (2 * Ht + 2 * Hto + Htp)
            height_ok = ~((Ht == 0) & (Hto == 0))
        else:
            K = n ** 2 * kt * kpv / Ht / (n * kt + n * kpv / Ht)
            if tab == 1:
                K = K + n * kpv / (2 * Ht)
            height_ok = Ht != 0
        K_ok = kp_ok & (n != 0) & ~((kt == 0) & (kpv == 0)) & height_ok

        def natural(M):
            return np.sqrt(K * 9800.0 / M) / (2 * PI), K_ok & (W != 0)

        fNL, fNL_ok = natural(W)
        fOL, fOL_ok = natural(W + 75)
        fHL, fHL_ok = natural(W + LO / 2)
        fFL, fFL_ok = natural(W + LO)
        rope_ok = (W != 0) & (n != 0) & (mr != 0) & (L != 0) & (tab == 2)
        rfFL = np.sqrt((W + LO) * 9.8 / (2 * n * mr)) / (2 * L)
        rfNL = np.sqrt((W + 75) * 9.8 / (2 * n * mr)) / (2 * L)

    if tab == 0:
        rot = [(fs, fs_ok), (fm, fm_ok), (fbp, fbp_ok), (fcp, fcp_ok), (fep, fep_ok), None, None]
    else:
        rot = [(fs, fs_ok), (fm, fm_ok), (fbp, fbp_ok), (fcp, fcp_ok), (fdp, fdp_ok), (fep, fep_ok),
               (frp, frp_ok)]
    nat = [(kp, kp_ok), (K, K_ok), (fNL, fNL_ok), (fOL, fOL_ok), (fHL, fHL_ok), (fFL, fFL_ok)]
    nat += [(rfFL, rope_ok), (rfNL, rope_ok)] if tab == 2 else [None, None]

    lo = np.float64(np.float32(0.9))
    hi = np.float64(np.float32(1.15))
    out = []
    for i in range(count):
        row = []
        for entry in rot + nat:
            if entry is None:
                row.append("")
            else:
                value, ok = entry
                row.append(float(value[i]) if ok[i] else None)
        fnl = float(fNL[i]) if fNL_ok[i] else 0.0
        judged = 5 if tab == 0 else 6
        for k in range(7):
            if k < judged:
                f = row[k]
                row.append("-" if f is None else ("NG" if lo * fnl <= f <= hi * fnl else "OK"))
            elif k == 6 and tab == 2:
                f = row[6]
                a = float(rfNL[i]) if rope_ok[i] else 0.0
                b = float(rfFL[i]) if rope_ok[i] else 0.0
                row.append("-" if f is None else ("NG" if a <= f <= b else "OK"))
            else:
                row.append("")
        out.append(row)
    return out


def main():
    rng = np.random.default_rng(20261214)
    cases = []
    for tab in range(3):
        p = draw(rng, CASES_PER_TAB)
        res = results(tab, p)
        for i in range(CASES_PER_TAB):
            inputs = [float(p[name][i]) if name else 0.0 for name in SLOTS[tab]]
            cases.append({"tab": tab, "inputs": inputs, "results": res[i]})
    print(json.dumps({"cases": cases}, indent=1))


if __name__ == "__main__":
    main()
