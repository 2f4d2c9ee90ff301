#pragma once
// What the chart window, its CSV export and the rope tensioning share about a continuous load
// recording: the display unit of the load chart and the channels that carry a sensor.
#include <QString>

#include <vector>

class CTMLTAVItemSensorData;

struct LOADCHARTUNIT {
  QString strText;  // "kg", "kN", "lbs", "tn.sh.", "tn.l."
  double dFactor = 1.0;  // from kg to the unit
};

// The unit of the profile value Units/Load: 1 kN, 2 lbs, 3 tn.sh., 4 tn.l., anything else kg.
LOADCHARTUNIT LoadChartUnit(int unitSetting);

// Channels 0..11, ascending, whose sensor entry has its active flag set (none when the record
// is missing, as its entries then read all zero).
std::vector<int> ActiveLoadChannels(const CTMLTAVItemSensorData& sensors);
