#pragma once
// The two FIR low-passes of the inspection evaluation, equiripple designs of the run-time
// designer (evaluation/RemezDesign.h), made once per program and shared by every
// evaluation object:
//   1000 Hz data: 101 taps, pass band 0..70 Hz, stop band 140..500 Hz
//   6000 Hz data: 151 taps, pass band 0..70 Hz, stop band 200..3000 Hz
#include <array>
#include <string>

struct NADRFIRDESIGN {
  static constexpr int kCapacity = 512;
  std::array<double, kCapacity> coefficients{};
  int taps = 0;  // 0 when the design failed: the rows are then passed on unfiltered
};

// The designer's parameter line, fields in the C locale: rate, taps, type 1 (pass and stop
// bands), 2 bands, grid density 16, band edges 0, pass edge, stop start, stop end (Hz),
// gains 1 and 0, weights 1 and 1, and three file names the designer does not open.
std::string NadrFirDesignLine(double rate, int taps, double passEdge, double stopStart, double stopEnd);

const NADRFIRDESIGN& NadrFir1000();
const NADRFIRDESIGN& NadrFir6000();
