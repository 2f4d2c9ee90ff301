#pragma once
// The ride reports: the report kind (the printer's user value, handed to every callback),
// the template of each kind and the sizes of the chart pictures the reports show.
//   0 ride report, all four charts      REPORT 4    one record, pictures Chart1..Chart4
//   1 ride report, the maximised chart  REPORT 198  one record, picture Chart1
//   2 ride report, chart and spectrum   REPORT 199  one record, pictures Chart1, Chart2
//   3 ISO ride-quality report           REPORT 200  one record per travel (+ averages)
//   4 vibration add-on report           REPORT 238  one record, no picture
//   5 emergency-stop add-on report      REPORT 258  one record, pictures Chart1..Chart4
enum RIDEREPORTKIND : int {
  RIDEREPORT_STANDARD = 0,
  RIDEREPORT_CHART = 1,
  RIDEREPORT_FFT = 2,
  RIDEREPORT_ISO = 3,
  RIDEREPORT_VIBRATION = 4,
  RIDEREPORT_ESTOP = 5,
};

inline constexpr bool IsRideReportKind(int kind) { return kind >= RIDEREPORT_STANDARD && kind <= RIDEREPORT_ESTOP; }

inline constexpr int IDR_REPORT_RIDE = 4;
inline constexpr int IDR_REPORT_RIDE_CHART = 198;
inline constexpr int IDR_REPORT_RIDE_FFT = 199;
inline constexpr int IDR_REPORT_RIDE_ISO = 200;

// Picture sizes: width; kinds 0 and 5 share this height among the four charts in their
// on-screen proportions; kind 1 the chart; kind 2 the chart and the spectrum (60 : 40).
inline constexpr int kRidePictureWidth = 1397;
inline constexpr double kRideAllChartsHeight = 807.8;
inline constexpr int kRideChartHeight = 808;
inline constexpr int kRideChartOverSpectrumHeight = 485;
inline constexpr int kRideSpectrumHeight = 323;

// The pictures a kind writes: Chart1 .. Chart<count>.
int RidePictureCount(int kind);

// The picture heights of kinds 0 and 5 for the on-screen heights of the top chart (h0, shared
// by the X and Y charts) and the Z chart (h3): {charts 0..2, chart 3}. Charts without a
// height on screen (a hidden view) share the height equally.
struct RIDEALLCHARTSHEIGHTS {
  int nUpper;
  int nLowest;
};
RIDEALLCHARTSHEIGHTS RideAllChartsPictureHeights(int h0, int h3);
