/*
 * Translates the stored load unit setting into a display name and a factor from kg, and filters a
 * recording's sensor entries down to the channels in use.
 */
#include "charts/LoadChannels.h"

#include "core/UnitSystem.h"
#include "tml/CTMLTAVItemSensorData.h"

LOADCHARTUNIT LoadChartUnit(int unitSetting) {
  const int unit = unitSetting >= LOAD_KN && unitSetting <= LOAD_TNL ? unitSetting : LOAD_KG;
  return {GetLoadUnitName(unit), GetLoadUnitFactor(LOAD_KG, unit)};
}

std::vector<int> ActiveLoadChannels(const CTMLTAVItemSensorData& sensors) {
  std::vector<int> channels;
  for (int ch = 0; ch < CTMLTAVItemSensorData::kChannels; ++ch) {
    if (sensors.GetSensor(ch).byActive != 0) channels.push_back(ch);
  }
  return channels;
}
