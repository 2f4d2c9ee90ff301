#include "core/VantoriFreqCalc.h"

#include <cmath>

#include "core/PrintfNumber.h"

namespace {
// Slot 11..20 (index 10..19) per tab.
constexpr VANTORIPARAM kUpperSlots[kVantoriTabCount][10] = {
    {kParamDbp, kParamDcp, kParamDep, kParamI, kParamNone, kParamNone, kParamNone, kParamNone, kParamNone, kParamNone},
    {kParamDbp, kParamDcp, kParamDdp, kParamDep, kParamI, kParamPr, kParamMr, kParamNone, kParamNone, kParamNone},
    {kParamDbp, kParamDcp, kParamL, kParamDdp, kParamDep, kParamI, kParamPr, kParamMr, kParamHto, kParamHtp},
};

// A result that is either a value or "-".
struct VALUE {
  bool valid = false;
  double v = 0.0;
};
VALUE Value(double v) { return {true, v}; }
constexpr VALUE kDash{};

QString Text(const VALUE& value) { return value.valid ? PrintfFixed(value.v, 3) : QStringLiteral("-"); }
}  // namespace

VANTORIPARAM VantoriSlotParam(int tab, int slot) {
  if (tab < 0 || tab >= kVantoriTabCount || slot < 0 || slot >= kVantoriInputCount) return kParamNone;
  if (slot < 10) return static_cast<VANTORIPARAM>(slot);
  return kUpperSlots[tab][slot - 10];
}

QString JudgeAgainstNatural(double f, double fNL) {
  const double low = static_cast<double>(0.9f) * fNL;
  const double high = static_cast<double>(1.15f) * fNL;
  return f >= low && f <= high ? QStringLiteral("NG") : QStringLiteral("OK");
}

VANTORIRESULTS CalculateVantoriFreq(int tab, const VANTORIINPUTS& inputs) {
  VANTORIRESULTS out;
  if (tab < 0 || tab >= kVantoriTabCount) return out;

  // The design values of this tab; those it does not ask for are 0.
  std::array<double, 20> p{};
  for (int slot = 0; slot < kVantoriInputCount; ++slot) {
    const VANTORIPARAM param = VantoriSlotParam(tab, slot);
    if (param != kParamNone) p[param] = inputs[slot];
  }
  const double V = p[kParamV], LO = p[kParamLO], W = p[kParamW], Ht = p[kParamHt], A = p[kParamA];
  const double r = p[kParamR], n = p[kParamN], kt = p[kParamKt], Ds = p[kParamDs], Dbp = p[kParamDbp];
  const double Dcp = p[kParamDcp], L = p[kParamL], Ddp = p[kParamDdp], Dep = p[kParamDep], I = p[kParamI];
  const double pr = p[kParamPr], mr = p[kParamMr], Hto = p[kParamHto], Htp = p[kParamHtp];
  const double pi = kVantoriPi;
  const bool twoToOne = tab != kVantoriTab11;

  // Rotational frequencies in Hz: a pulley of diameter D turns V/60/π/D times a second; the
  // traction sheave and the machine-room pulley carry the rope speed r·V.
  auto turns = [&](double speed, double diameter) { return diameter == 0 ? kDash : Value(speed / 60 / pi / diameter); };
  const VALUE fs = turns(r * V, Ds);
  const VALUE fm = Value(I * (fs.valid ? fs.v : 0.0));
  const VALUE fbp = turns(r * V, Dbp);
  const VALUE fcp = turns(V, Dcp);
  const VALUE fdp = turns(V, Ddp);
  const VALUE fep = turns(V, Dep);
  const VALUE frp = pr == 0 ? kDash : Value(V / 60 * 1000 / pr);

  std::array<const VALUE*, kVantoriRotRows> rot{};
  if (twoToOne)
    rot = {&fs, &fm, &fbp, &fcp, &fdp, &fep, &frp};
  else
    rot = {&fs, &fm, &fbp, &fcp, &fep, nullptr, nullptr};

  // Rope and car. k' = E·A with E 10 for 10 mm ropes (36.2 mm²) and 12 for 12 and 16 mm
  // ropes (52.1 and 92.6 mm²); other areas are not known to the check.
  VALUE kPrime;
  if (A == 36.2)
    kPrime = Value(10 * A);
  else if (A == 52.1 || A == 92.6)
    kPrime = Value(12 * A);

  // K: the n ropes of stiffness k'/H in series with the n shackle springs kt; on 2:1 the
  // rope between the pulleys adds its own stiffness.
  VALUE K;
  const bool noHeight = tab == kVantoriTabUA21 ? (Ht == 0 && Hto == 0) : Ht == 0;
  if (kPrime.valid && n != 0 && !(kt == 0 && kPrime.v == 0) && !noHeight) {
    const double k = kPrime.v;
    if (tab == kVantoriTab11) {
      K = Value((n * n * kt * k / Ht) / (n * k / Ht + n * kt));
    } else if (tab == kVantoriTab21) {
      K = Value((n * n * kt * k / Ht) / (n * k / Ht + n * kt) + n * k * 0.5 / Ht);
    } else {
      const double H = Ht + Hto;
      K = Value((n * n * kt * k / H) / (n * k / H + n * kt) + n * k / (2 * Hto + 2 * Ht + Htp));
    }
  }

  // f = √(K·9800/M)/2π for the hanging mass M (K in kgf/mm = 9800 N/m per kg·g).
  auto natural = [&](double mass) { return W == 0 || !K.valid ? kDash : Value(std::sqrt(K.v * 9800 / mass) * 0.5 / pi); };
  const VALUE fNL = natural(W);
  const VALUE fOL = natural(W + 75);
  const VALUE fHL = natural(W + 0.5 * LO);
  const VALUE fFL = natural(W + LO);

  // The rope under the car (UA 2:1): a string of length L under the tension of half the
  // hanging mass per rope, f = √(T/μ)/2L.
  VALUE rfFL, rfNL;
  if (tab == kVantoriTabUA21 && W != 0 && n != 0 && mr != 0 && L != 0) {
    rfFL = Value(std::sqrt((W + LO) * 9.8 * 0.5 / n / mr) * 0.5 / L);
    rfNL = Value(std::sqrt((W + 75) * 9.8 * 0.5 / n / mr) * 0.5 / L);
  }

  const std::array<const VALUE*, kVantoriNatRows> nat = {
      &kPrime, &K, &fNL, &fOL, &fHL, &fFL, tab == kVantoriTabUA21 ? &rfFL : nullptr,
      tab == kVantoriTabUA21 ? &rfNL : nullptr};

  for (int row = 0; row < kVantoriRotRows; ++row) {
    if (rot[row] == nullptr) continue;
    out.values[row] = rot[row]->v;
    out.texts[row] = Text(*rot[row]);
  }
  for (int row = 0; row < kVantoriNatRows; ++row) {
    if (nat[row] == nullptr) continue;
    out.values[kVantoriFirstNat + row] = nat[row]->v;
    out.texts[kVantoriFirstNat + row] = Text(*nat[row]);
  }

  // Judgement: the part rows against the band around fNL (0 when fNL is "-"); on UA 2:1 the
  // rope strand frequency against the band of the rope under the car.
  const int judged = tab == kVantoriTab11 ? 5 : 6;
  for (int row = 0; row < judged; ++row) {
    const VALUE& f = *rot[row];
    out.texts[kVantoriFirstJudge + row] = f.valid ? JudgeAgainstNatural(f.v, fNL.v) : QStringLiteral("-");
  }
  if (tab == kVantoriTabUA21) {
    out.texts[kVantoriFirstJudge + 6] =
        !frp.valid ? QStringLiteral("-") : (frp.v >= rfNL.v && frp.v <= rfFL.v ? QStringLiteral("NG") : QStringLiteral("OK"));
  }
  return out;
}
