#pragma once
// The largest value of a spectrum as the frequency panel reports it and scales the value axis
// with: an amplitude spectrum (kind 0) over all values, a power spectral density (kind 1) only
// above 1 Hz (the drift below it would hide the vibrations), a squared cepstrum (kind 2) only
// strictly between 5 % and 95 % of its length (its ends are always large).

struct SPECTRUMMAXIMUM {
  double dValue = 0.0;
  double dAt = 0.0;  // x of the value: i × resolution
};

// A value counts only when strictly larger than the one before; 0 at 0 when none is above 0.
SPECTRUMMAXIMUM FindSpectrumMaximum(int kind, const double* values, int count, double resolution);
