#pragma once
// Recursive filters of the evaluation, designed at run time for the recording's sample
// rate: the 1 Hz and 10 Hz low-passes and the ISO 8041 weightings Wk, Wd, Wm and Wh, each
// a cascade of second-order sections.

// Indices of the sections of an ISOFILTERSET.
enum ISOSECTION {
  ISOSEC_LOWPASS_1HZ = 0,
  ISOSEC_LOWPASS_10HZ = 1,
  ISOSEC_BAND_LOWPASS = 2,     // band-limiting low-pass f2 of Wk and Wd
  ISOSEC_BAND_HIGHPASS = 3,    // band-limiting high-pass f1 of Wk and Wd
  ISOSEC_WK_TRANSITION = 4,
  ISOSEC_WK_STEP = 5,
  ISOSEC_WD_TRANSITION = 6,
  ISOSEC_WD_STEP = 7,
  ISOSEC_WH_HIGHPASS = 8,
  ISOSEC_WH_LOWPASS = 9,
  ISOSEC_WH_TRANSITION = 10,
  ISOSEC_WH_STEP = 11,
  ISOSEC_WM_HIGHPASS = 12,
  ISOSEC_WM_LOWPASS = 13,
  ISOSEC_WM_TRANSITION = 14,
  ISOSEC_WM_STEP = 15,
  ISOSEC_COUNT = 16
};

// Coefficient positions within a section.
enum { ISOCOEF_B0, ISOCOEF_B1, ISOCOEF_B2, ISOCOEF_A0, ISOCOEF_A1, ISOCOEF_A2, ISOCOEF_COUNT };

// 16 second-order sections of six doubles each: b0, b1, b2, a0 (always 1.0, not used by
// the recursion), a1, a2.
struct ISOFILTERSET {
  double dSection[ISOSEC_COUNT][ISOCOEF_COUNT];
};

// Designs all 16 sections for the sample rate fs in Hz. Returns false, with the set
// untouched, when fs is not a finite positive number.
bool DesignFilters(double fs, ISOFILTERSET& set);

// Runs the named chain of sections over count samples:
//   "f1t" 1 Hz low-pass, "f10t" 10 Hz low-pass, "iso_z" Wk, "iso_xy" Wd, "iso_cb" Wm,
//   "iso_ha" Wh (names compared case-sensitively).
// pInput, pTemp and pOutput are three distinct arrays of at least max(count, 3) elements.
// Every stage starts from rest: samples 0..2 of its source and destination are set to 0,
// so the caller's input is modified and the first three output samples are 0.
// Returns 0, or -1 (nothing written) for an unknown name, a negative count or a null array.
int ApplyFilterChain(double* pInput, double* pTemp, double* pOutput, const ISOFILTERSET& set,
                     int count, const char* pszChain);

// The sections of the named chain (names as for ApplyFilterChain), in order of application,
// into pSections; returns their number (1 or 4), or -1 for an unknown name.
int FilterChainSections(const ISOFILTERSET& set, const char* pszChain, const double* pSections[4]);

// One signal of ApplyFilterChains.
struct FILTERCHAINRUN {
  double* pInput;
  double* pOutput;
  const char* pszChain;
};

// Runs nRuns chains as ApplyFilterChain would, one after the other with the same temporary
// array, with the same results bit for bit: up to four one-section chains run side by side in
// one pass over the samples, and so do up to four chains of four sections, each with its
// sections side by side. Runs may share an input; an output must be none of the
// inputs and not pTemp. Returns -1 when all ran, else the index of the first run that failed
// (the runs before it done, nothing written for it and the runs after it).
int ApplyFilterChains(const FILTERCHAINRUN* pRuns, int nRuns, double* pTemp, const ISOFILTERSET& set,
                      int count);
