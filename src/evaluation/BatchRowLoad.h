#pragma once
// Loading a converted batch file into a row's evaluation engine.
//
// An acceleration-device file (also what the older-format imports write) is turned so that
// the gravity measured at its start lies on +Z, with the device's own axis matrix, and loses
// 0.1 s at both ends; a ride-analysis file is aligned by AlignAxesToGravity. The sound level
// recorded beside the file (file + ".SND" with the sync files file + ".SNC" and
// file + ".SND.SNC") is resampled onto the acceleration samples with a zero-order hold.
#include <QString>

#include <array>

#include "evaluation/AlignAxesToGravity.h"
#include "evaluation/CRideEvaluator.h"

class CTMLFileFenwyn;
class CTMLFileVR3;

// What LoadBatchRow found.
struct BATCHROWLOAD {
  bool bFileLoaded = false;  // the file loaded as an acceleration-device or ride-analysis file
  bool bDataLoaded = false;  // the acceleration series were filled
  QString strIdText;         // "<date time> ID: <id>" (date and time in the user's locale)
};

// Loads `path` into `e` (allocating its arrays): acceleration X, Y, Z, the sample period and,
// when the file has one, the sound level. Sets neither the owner nor the id of the engine.
BATCHROWLOAD LoadBatchRow(CRideEvaluator& e, const QString& path);

// The identity of a converted batch file, read by the batch run before it reports the row.
struct BATCHFILEIDENTITY {
  bool bLoaded = false;  // the file loaded with all its records
  QString strId;         // its ID text; empty when it has none
  QString strDate;       // its recording date and time in the user's locale; empty when unknown
};

// Loads `path` with all its records, as a ride-analysis file when `bRideAnalysis` is set and
// as an acceleration-device file otherwise.
BATCHFILEIDENTITY ReadBatchFileIdentity(const QString& path, bool bRideAnalysis);

// The rotation of an acceleration-device recording at rest: the mean raw accelerations
// `m` (no axis matrix, no gravity removed) of its gravity window, turned by the axis matrix
// `M`, are taken onto +Z. `C` = R M, `dGravity` = |m|. With no gravity measured (|M m| = 0
// or not a number) C = M and dGravity = 0.
struct BATCHGRAVITY {
  MATRIX3 C{};
  double dGravity = 0.0;
};
BATCHGRAVITY BatchGravityRotation(const std::array<double, 3>& m, const MATRIX3& M);

// The parts of LoadBatchRow, on loaded files. False when the file cannot fill the series
// (no valid parameters or no Z channel; no samples; no valid sample rate; a ride-analysis
// recording that cannot be aligned to gravity; no memory).
bool LoadBatchVR3Data(CRideEvaluator& e, const CTMLFileVR3& file);
bool LoadBatchRideAnalysisData(CRideEvaluator& e, const CTMLFileFenwyn& file);
// Resamples the sound level of `path` onto the acceleration samples already loaded; false,
// with the sound series left empty, when there is no usable sound.
bool LoadBatchSound(CRideEvaluator& e, const QString& path);
