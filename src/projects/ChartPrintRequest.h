#pragma once
// Printing the load-measurement reports of the project page: the reports of the load device's
// measurements opened from the project tree, and the load, sound and force charts that the
// chart window asks for, with the chart's picture. The report engine sits behind
// IChartReportPrinter, which the report subsystem provides.
#include <QString>

#include "projects/MeasurementRef.h"

class IChartReportPrinter {
public:
  virtual ~IChartReportPrinter() = default;
  // Writes the report template `id` of resource type `type` to `path`; true when written.
  virtual bool WriteReportResource(int id, const QString& type, const QString& path) = 0;
  // Runs the report job of kind with preview; bitmapPath is the chart's picture (empty for the
  // reports opened from the tree).
  virtual void PrintLoadReport(int kind, const PROJECTRECORD& project, const QString& reportFile,
                               const QString& measurementPath, const QString& bitmapPath) = 0;
};

// The program's report printer for the project page; null until the report subsystem sets
// one. Not owned; the setter keeps it alive while it is set.
void SetChartReportPrinter(IChartReportPrinter* printer);
IChartReportPrinter* ChartReportPrinter();
// Stands in while no printer is set: it writes no template, so nothing is printed.
IChartReportPrinter& NoChartReportPrinter();

// The name of the template file inside a job's private folder.
inline constexpr const char* kLoadReportFileName = "temp.lst";

// Prints report template `reportId` for the measurement of kind at measurementPath: the
// template is written into a private temporary folder of this job ("temp.lst" in it), the
// job runs, and the folder goes with everything in it. The picture at bitmapPath (when given)
// is deleted afterwards in every case. False when the template could not be written.
bool PrintLoadReportRequest(int reportId, int kind, const PROJECTRECORD& project, const QString& measurementPath,
                            const QString& bitmapPath, IChartReportPrinter& printer);

// Prints the chart of `measurement` when its kind has a chart report (6 continuous load,
// 8 sound, 16 force; template 168 of type "REPORT"); other kinds print nothing. The chart
// picture at bitmapPath is deleted afterwards in every case. True when a report was printed.
bool PrintChartRequest(const QString& bitmapPath, const MEASUREMENTREF& measurement, IChartReportPrinter& printer);
