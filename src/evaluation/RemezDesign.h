#pragma once
// Equiripple linear-phase FIR design by the Parks-McClellan (Remez exchange) method in the form
// of the McClellan-Parks-Rabiner design program, driven by one parameter text line.
//
// The line holds blank-separated fields in the C locale:
//   sampling frequency (Hz; 0 is taken as 1), tap count, filter type (1 multiple pass and stop
//   bands, 2 differentiator, 3 Hilbert transformer), number of bands (1..10), grid density
//   (16 when it cannot be read), 2 x bands band edges (Hz), one desired value per band, one
//   weight per band; anything after that is ignored.
//
// Every call keeps its work storage to itself, so designs may run on several threads at once.

#include <string_view>
#include <vector>

inline constexpr int REMEZ_OK = 0;
inline constexpr int REMEZ_BAD_PARAMETER = -32;
inline constexpr int REMEZ_TOO_LARGE = -33;

inline constexpr int REMEZ_MAX_TAPS = 4096;
inline constexpr int REMEZ_MAX_BANDS = 10;
inline constexpr int REMEZ_MAX_GRID = 32800;
inline constexpr int REMEZ_MAX_ITERATIONS = 25;

// Designs the filter that `line` describes. taps: in, the capacity of `coefficients`; out, on
// success, the number of coefficients written (in tap order). Returns REMEZ_OK,
// REMEZ_BAD_PARAMETER (a field missing or out of range: tap count below 2, type not 1..3, bands
// not 1..10, grid density not above 0, band edges not ascending within 0 .. fs/2, a weight not
// above 0, bands too narrow for the tap count) or REMEZ_TOO_LARGE (more than 4096 taps, more
// taps than the capacity, a grid of more than 32800 points). On failure nothing is written.
int RemezDesign(std::string_view line, int& taps, double* coefficients);

// The work of one Remez exchange. Arrays are 1-based (index 0 unused), as the exchange
// addresses grid points and extremal frequencies by their number.
struct REMEZSTATE {
  // The dense grid: normalised frequencies (0 .. 0.5), desired response and weight, already
  // divided/multiplied by the fixed factor of the filter case so that the exchange
  // approximates a plain cosine polynomial.
  std::vector<double> grid, desired, weight;
  int gridPoints = 0;
  int functions = 0;           // number of cosine functions of the approximation
  std::vector<int> extremal;   // functions + 2 entries: grid indices of the extremal frequencies
  std::vector<double> x;       // cos(2π f) at the extremal frequencies
  std::vector<double> y;       // the approximation's values there
  std::vector<double> ad;      // barycentric weights of the interpolation through x
  double deviation = 0.0;      // the weighted ripple of the last iteration
  int iterations = 0;
};

// The iteration core: starting from the extremal guess in `state`, exchanges extremal
// frequencies until none changes or REMEZ_MAX_ITERATIONS iterations have run (the last
// iteration's approximation is then kept). Fills x, y, ad and deviation for the
// coefficient computation.
void RemezExchange(REMEZSTATE& state);

// The value of the current approximation at the abscissa xf = cos(2π f).
double RemezEvaluate(const REMEZSTATE& state, double xf);
