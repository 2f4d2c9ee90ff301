#pragma once
// The additional sensor series of the ride view's top chart, read from a wear-monitor
// recording or from the engine's load channels: axis titles and, per series, its name, colour
// and values at a fixed period. Every count and offset is checked against the bytes the
// record really holds; a record that is absent or empty gives nothing.
#include <QString>

#include <optional>
#include <vector>

#include "platform/ColorRef.h"

class CRideEvaluator;
class CTMLFileOstrel;

struct SENSORSERIES {
  QString strName;
  COLORREF colour = 0;
  bool bRightAxis = false;    // on the right (secondary) vertical axis
  bool bProfileStyle = false;  // pen style from "VR3Chart"/"LineStyle", else solid
  bool bMouse = false;        // click and move notifications with the view's mouse listener
  std::vector<double> values;
};

struct SENSORCHART {
  int nQuantity = 0;  // the chart definition's quantity: 0 a sensor chart, 8 distance, 31 loads
  QString strLeftTitle;
  QString strRightTitle;  // empty: no right axis
  double dPeriod = 0.0;   // s between values
  double dEndTime = 0.0;  // the bottom axis runs 0 .. dEndTime
  std::vector<SENSORSERIES> series;
};

// The ride monitor's counter ("QV_VTSampleCnt") and the sample times ("QV_ULTime").
std::optional<SENSORCHART> ReadVTCounterChart(const CTMLFileOstrel& file);
std::optional<SENSORCHART> ReadSampleTimeChart(const CTMLFileOstrel& file);
// One series per door of "QV_NumOfDoors" (none without that record) from "QV_DoorCurrent";
// nothing when door 1's factor is 0 or no whole frame is there.
std::optional<SENSORCHART> ReadDoorCurrentChart(const CTMLFileOstrel& file);
// AC, DC and cycles of the traction record (vector 0..4 of a five-vector frame), or of door
// record 0..3 (always the first vector).
std::optional<SENSORCHART> ReadTractionChart(const CTMLFileOstrel& file, int vector);
std::optional<SENSORCHART> ReadDoorRecordChart(const CTMLFileOstrel& file, int door);
// The distance sensor in the display unit (factor from m).
std::optional<SENSORCHART> ReadDistanceSensorChart(const CTMLFileOstrel& file, const QString& unit, double factor,
                                                   COLORREF colour, const QString& name);
// The engine's interleaved load channels (quantity 31) in the display unit (factor from kg).
std::optional<SENSORCHART> ReadLoadChannelChart(const CRideEvaluator& engine, const QString& unit, double factor,
                                                const QString& name);
