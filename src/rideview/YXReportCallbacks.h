#pragma once
// The report callbacks of the inspection device's ride view (context: the CYXViewDlg). The
// report kind is the printer's user value:
//   0 ride report, all four charts      REPORT 4    one record, pictures temp1..temp4.bmp
//   1 ride report, the maximised chart  REPORT 198  one record, picture temp1.bmp
//   2 ride report, chart and spectrum   REPORT 199  one record, pictures temp1, temp2.bmp
//   3 ISO ride-quality report           REPORT 200  one row per travel (+ averages), no picture
// The pictures (BMP, 1397 pixels wide) lie in the job's private folder (the view's
// ReportFolder) from the begin callback until the end callback, which runs on every path.
// The recording is read once per job (the view's ReportFile) and released at its end.
#include "rideview/RideReportRegistry.h"

class CYXViewDlg;

inline constexpr int kYXReportAllCharts = 0;
inline constexpr int kYXReportChart = 1;
inline constexpr int kYXReportChartSpectrum = 2;
inline constexpr int kYXReportIso = 3;

inline constexpr int IDR_REPORT_RIDE = 4;
inline constexpr int IDR_REPORT_RIDE_CHART = 198;
inline constexpr int IDR_REPORT_RIDE_FFT = 199;
inline constexpr int IDR_REPORT_RIDE_ISO = 200;

// Picture sizes: width; kind 0 shares this height among the four charts in their on-screen
// proportions; kind 1 the chart; kind 2 the chart and the spectrum (60 : 40).
inline constexpr int kYXPictureWidth = 1397;
inline constexpr double kYXAllChartsHeight = 807.8;
inline constexpr int kYXChartHeight = 808;
inline constexpr int kYXChartOverSpectrumHeight = 485;
inline constexpr int kYXSpectrumHeight = 323;

bool YXReportSaveCharts(int kind, void* view);
int YXReportCountRecords(int kind, void* view);
bool YXReportDefineVariables(int job, int kind, void* view);
bool YXReportDefineFields(int job, int row, int kind, void* view);
bool YXReportDeleteCharts(int kind, void* view);

// The five as one set.
RIDEREPORTCALLBACKS YXReportCallbacks();

// The picture heights of kind 0 for the on-screen heights of the top chart (h0, shared by
// the X and Y charts) and the Z chart (h3): {charts 0..2, chart 3}.
struct YXALLCHARTSHEIGHTS {
  int nUpper;
  int nLowest;
};
YXALLCHARTSHEIGHTS YXAllChartsPictureHeights(int h0, int h3);

// The ISO report's variables and the fields of one row (YXReportIsoRow.cpp).
class CTMLFileCaldrix;
bool YXDefineIsoVariables(int job, CYXViewDlg& view, const CTMLFileCaldrix& file);
bool YXDefineIsoRow(int job, int row, CYXViewDlg& view);
// sensor.model, .serial, .lastcalib, .expired as variables (ISO report) or fields (chart reports).
bool YXDefineSensorValues(int job, const CTMLFileCaldrix& file, bool asVariables);
