#include "evaluation/IsoFilterSet.h"

#include <cmath>
#include <cstring>

#include "evaluation/FilterSectionsSideBySide.h"

namespace {

const double kPi = 4.0 * std::atan(1.0);

// Analogue prototype of one section:
//   H(s) = (N0 + N1·s + N2·s²) / (1 + D1·s + D2·s²)
struct PROTOTYPE {
  double n0, n1, n2, d1, d2;
};

// Bilinear transform with prewarping at fp, so that the digital section matches the
// analogue one exactly at fp:
//   W = 2π·fp / tan(π·fp / fs),  e = 1 + D1·W + D2·W²
//   b0 = (N0 + N1·W + N2·W²) / e,  b1 = 2·(N0 − N2·W²) / e,  b2 = (N0 − N1·W + N2·W²) / e
//   a0 = 1,  a1 = 2·(1 − D2·W²) / e,  a2 = (1 − D1·W + D2·W²) / e
void Bilinear(const PROTOTYPE& p, double fp, double fs, double* c) {
  const double w = 2.0 * kPi * fp / std::tan(kPi * fp / fs);
  const double w2 = w * w;
  const double e = 1.0 + p.d1 * w + p.d2 * w2;
  c[ISOCOEF_B0] = (p.n0 + p.n1 * w + p.n2 * w2) / e;
  c[ISOCOEF_B1] = 2.0 * (p.n0 - p.n2 * w2) / e;
  c[ISOCOEF_B2] = (p.n0 - p.n1 * w + p.n2 * w2) / e;
  c[ISOCOEF_A0] = 1.0;
  c[ISOCOEF_A1] = 2.0 * (1.0 - p.d2 * w2) / e;
  c[ISOCOEF_A2] = (1.0 - p.d1 * w + p.d2 * w2) / e;
}

// y[i] = x[i]: the unity sections pass the signal unchanged.
void Identity(double* c) {
  c[ISOCOEF_B0] = 1.0;
  c[ISOCOEF_B1] = 0.0;
  c[ISOCOEF_B2] = 0.0;
  c[ISOCOEF_A0] = 1.0;
  c[ISOCOEF_A1] = 0.0;
  c[ISOCOEF_A2] = 0.0;
}

const double kButterworthQ = 1.0 / std::sqrt(2.0);

// Butterworth low-pass, corner f: N = (1, 0, 0), D1 = 1/(Q·ω), D2 = 1/ω².
// A corner at or above 0.45·fs cannot be mapped below the Nyquist frequency (it would
// fold back into the band or leave the unit circle); such a low-pass passes everything
// the recording can hold, so it becomes the identity.
void ButterworthLowPass(double f, double fs, double* c) {
  if (f >= 0.45 * fs) {
    Identity(c);
    return;
  }
  const double w = 2.0 * kPi * f;
  Bilinear({1.0, 0.0, 0.0, 1.0 / (kButterworthQ * w), 1.0 / (w * w)}, f, fs, c);
}

// Butterworth high-pass, corner f: N = (0, 0, 1/ω²), same denominator as the low-pass.
void ButterworthHighPass(double f, double fs, double* c) {
  const double w = 2.0 * kPi * f;
  Bilinear({0.0, 0.0, 1.0 / (w * w), 1.0 / (kButterworthQ * w), 1.0 / (w * w)}, f, fs, c);
}

// Acceleration-velocity transition with f3 = f4 = f:
//   (1 + s/ω3) / (1 + s/(Q4·ω4) + s²/ω4²), prewarped at f.
void Transition(double f, double q4, double fs, double* c) {
  const double w = 2.0 * kPi * f;
  Bilinear({1.0, 1.0 / w, 0.0, 1.0 / (q4 * w), 1.0 / (w * w)}, f, fs, c);
}

// Wk upward step:
//   (ω5/ω6)² · (1 + s/(Q5·ω5) + s²/ω5²) / (1 + s/(Q6·ω6) + s²/ω6²),
// prewarped at fp (the frequency of the Wk transition).
void UpwardStep(double f5, double q5, double f6, double q6, double fp, double fs, double* c) {
  const double w5 = 2.0 * kPi * f5;
  const double w6 = 2.0 * kPi * f6;
  const double n0 = (w5 / w6) * (w5 / w6);
  Bilinear({n0, n0 / (q5 * w5), n0 / (w5 * w5), 1.0 / (q6 * w6), 1.0 / (w6 * w6)}, fp, fs, c);
}

struct CHAIN {
  const char* pszName;
  int nSections;
  int section[4];
};

const CHAIN kChains[] = {
    {"f1t", 1, {ISOSEC_LOWPASS_1HZ}},
    {"f10t", 1, {ISOSEC_LOWPASS_10HZ}},
    {"iso_z", 4, {ISOSEC_BAND_LOWPASS, ISOSEC_BAND_HIGHPASS, ISOSEC_WK_TRANSITION, ISOSEC_WK_STEP}},
    {"iso_xy", 4, {ISOSEC_BAND_LOWPASS, ISOSEC_BAND_HIGHPASS, ISOSEC_WD_TRANSITION, ISOSEC_WD_STEP}},
    {"iso_cb", 4, {ISOSEC_WM_HIGHPASS, ISOSEC_WM_LOWPASS, ISOSEC_WM_TRANSITION, ISOSEC_WM_STEP}},
    {"iso_ha", 4, {ISOSEC_WH_LOWPASS, ISOSEC_WH_HIGHPASS, ISOSEC_WH_TRANSITION, ISOSEC_WH_STEP}},
};

// One stage, starting from rest:
//   x[0..2] = y[0..2] = 0
//   y[i] = b0·x[i] + b1·x[i−1] + b2·x[i−2] − a1·y[i−1] − a2·y[i−2],  i = 2 .. count−1
void RunSection(const double* c, double* x, double* y, int count) {
  for (int i = 0; i < 3; ++i) {
    x[i] = 0.0;
    y[i] = 0.0;
  }
  const double b0 = c[ISOCOEF_B0], b1 = c[ISOCOEF_B1], b2 = c[ISOCOEF_B2];
  const double a1 = c[ISOCOEF_A1], a2 = c[ISOCOEF_A2];
  for (int i = 2; i < count; ++i)
    y[i] = b0 * x[i] + b1 * x[i - 1] + b2 * x[i - 2] - a1 * y[i - 1] - a2 * y[i - 2];
}

const CHAIN* FindChain(const char* pszChain) {
  for (const CHAIN& chain : kChains)
    if (std::strcmp(chain.pszName, pszChain) == 0) return &chain;
  return nullptr;
}

}  // namespace

bool DesignFilters(double fs, ISOFILTERSET& set) {
  if (!std::isfinite(fs) || fs <= 0.0) return false;
  auto& s = set.dSection;

  ButterworthLowPass(1.0, fs, s[ISOSEC_LOWPASS_1HZ]);
  ButterworthLowPass(10.0, fs, s[ISOSEC_LOWPASS_10HZ]);

  // Band limits of Wk and Wd: f2 = 100 Hz, or 0.4·fs below 250 Hz; f1 = 0.4 Hz.
  const double f2 = fs < 250.0 ? fs * 0.8 * 0.5 : 100.0;
  ButterworthLowPass(f2, fs, s[ISOSEC_BAND_LOWPASS]);
  ButterworthHighPass(0.4, fs, s[ISOSEC_BAND_HIGHPASS]);

  // Wk: transition f3 = f4 = 12.5 Hz, Q4 = 0.63; upward step f5 = 2.37 Hz, Q5 = 0.91,
  // f6 = 3.35 Hz, Q6 = 0.91, prewarped at the transition's 12.5 Hz.
  Transition(12.5, 0.63, fs, s[ISOSEC_WK_TRANSITION]);
  UpwardStep(2.37, 0.91, 3.35, 0.91, 12.5, fs, s[ISOSEC_WK_STEP]);

  // Wd: transition f3 = f4 = 2 Hz, Q4 = 0.63; no upward step.
  Transition(2.0, 0.63, fs, s[ISOSEC_WD_TRANSITION]);
  Identity(s[ISOSEC_WD_STEP]);

  // Wh: band limits f1 = 10^0.8 Hz, f2 = 10^3.1 Hz; transition f3 = f4 = 100/(2π) Hz,
  // Q4 = 0.64; no upward step.
  ButterworthHighPass(std::pow(10.0, 0.8), fs, s[ISOSEC_WH_HIGHPASS]);
  ButterworthLowPass(std::pow(10.0, 3.1), fs, s[ISOSEC_WH_LOWPASS]);
  Transition(15.915494309644432, 0.64, fs, s[ISOSEC_WH_TRANSITION]);
  Identity(s[ISOSEC_WH_STEP]);

  // Wm: band limits f1 = 10^−0.1 Hz and the f2 of Wk/Wd; transition
  // f3 = f4 = 5.684105110587296 Hz, Q4 = 0.5; no upward step.
  ButterworthHighPass(std::pow(10.0, -0.1), fs, s[ISOSEC_WM_HIGHPASS]);
  std::memcpy(s[ISOSEC_WM_LOWPASS], s[ISOSEC_BAND_LOWPASS], sizeof(s[ISOSEC_WM_LOWPASS]));
  Transition(5.684105110587296, 0.5, fs, s[ISOSEC_WM_TRANSITION]);
  Identity(s[ISOSEC_WM_STEP]);
  return true;
}

int ApplyFilterChain(double* pInput, double* pTemp, double* pOutput, const ISOFILTERSET& set,
                     int count, const char* pszChain) {
  if (pszChain == nullptr || pInput == nullptr || pTemp == nullptr || pOutput == nullptr ||
      count < 0)
    return -1;
  const CHAIN* pChain = FindChain(pszChain);
  if (pChain == nullptr) return -1;

  if (pChain->nSections == 4) {
    const double* const sections[4] = {set.dSection[pChain->section[0]], set.dSection[pChain->section[1]],
                                       set.dSection[pChain->section[2]], set.dSection[pChain->section[3]]};
    RunFourSectionsSideBySide(sections, pInput, pTemp, pOutput, count);
    return 0;
  }
  // Stage 1 reads the input; the stages then alternate between the temporary and the
  // output array so that the last stage writes the output.
  double* pSource = pInput;
  double* pDest = pChain->nSections % 2 == 0 ? pTemp : pOutput;
  for (int k = 0; k < pChain->nSections; ++k) {
    RunSection(set.dSection[pChain->section[k]], pSource, pDest, count);
    double* pNext = pDest == pTemp ? pOutput : pTemp;
    pSource = pDest;
    pDest = pNext;
  }
  return 0;
}

int FilterChainSections(const ISOFILTERSET& set, const char* pszChain, const double* pSections[4]) {
  const CHAIN* pChain = pszChain != nullptr ? FindChain(pszChain) : nullptr;
  if (pChain == nullptr) return -1;
  for (int k = 0; k < pChain->nSections; ++k) pSections[k] = set.dSection[pChain->section[k]];
  return pChain->nSections;
}
