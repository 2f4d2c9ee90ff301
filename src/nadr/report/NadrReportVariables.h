#pragma once
// The variables of the inspection report, defined once per job: the captions, the lift, the
// test header with the report header lines, the measuring equipment, the lift data, the
// weights with the counterweight balance and the rope tensions of the car and counterweight
// ropes from the measurement's weighing files. Numbers the templates print are defined twice:
// as the report's own value and, under the prefix "shown", as the text to print (the engine
// prints a number as it was written), together with "1" flags for what the templates print
// only on a condition: shown.logo, shown.Sensor<k>Installed, shown.Sensor<k>Expired,
// shown.tensionCarTable and shown.tensionCWTable.
#include <QString>

#include <array>
#include <cstdint>

class CSensorReportList;
struct PROJECTRECORD;

// What the variables come from besides PROJDATA.TML and the profile.
struct NADRREPORTSOURCE {
  QString measurementFolder;
  QString projectName;
  const PROJECTRECORD* project = nullptr;
  const CSensorReportList* sensors = nullptr;
  // The verdict pictures (the job's folder holds them).
  QString passedPicture;
  QString failedPicture;
};

// Defines every variable; false (nothing defined) when PROJDATA.TML cannot be read, or when
// the engine refused a definition.
bool DefineNadrReportVariables(int job, const NADRREPORTSOURCE& source);

// The rope tensions of one weighing file: the twelve single weights (kg) of the active
// positions, their mean and deviations, all over the active positions alone. Percentages
// without an active sensor or a mean or largest weight of 0 are 999.99.
struct NADRTENSIONS {
  std::array<double, 12> weights{};  // 0 for an inactive position
  int active = 0;
  double mean = 0;
  double averageDeviation = 0;
  double largestDeviation = 0;
  double spread = 0;  // largest - smallest active weight
  // 999.99 where there is none (no active rope, a mean or a largest weight of 0); the report
  // prints "-" for it.
  double averagePercent = 0;
  double largestPercent = 0;
  double spreadPercent = 0;
};
NADRTENSIONS NadrTensions(const std::array<std::int16_t, 12>& weights, const std::array<bool, 12>& active);

// Writes the pictures of a passed and a failed verdict into `folder`; false when one could
// not be written. Their paths are `passed` and `failed`.
bool WriteNadrVerdictPictures(const QString& folder, QString& passed, QString& failed);
