#pragma once
// Printing a chart that the chart window asked for: the load, sound and force reports with
// the chart's picture. The report engine sits behind IChartReportPrinter.
#include <QString>

#include "projects/MeasurementRef.h"

class IChartReportPrinter {
public:
  virtual ~IChartReportPrinter() = default;
  // Writes the report template `id` of resource type `type` to `path`; true when written.
  virtual bool WriteReportResource(int id, const QString& type, const QString& path) = 0;
  // Runs the report job of kind with preview; bitmapPath is the chart's picture.
  virtual void PrintLoadReport(int kind, const PROJECTRECORD& project, const QString& reportFile,
                               const QString& measurementPath, const QString& bitmapPath) = 0;
};

// The report project file: "temp.lst" in the user's application-data folder (made when
// missing), or in the current folder when there is none.
QString ChartReportFile();

// Prints the chart of `measurement` when its kind has a chart report (6 continuous load,
// 8 sound, 16 force; template 168 of type "REPORT"); other kinds print nothing. The report
// file and the chart picture at bitmapPath are deleted afterwards in every case. True when a
// report was printed.
bool PrintChartRequest(const QString& bitmapPath, const MEASUREMENTREF& measurement, IChartReportPrinter& printer);
