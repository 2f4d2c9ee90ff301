#pragma once
// The model of an escalator campaign: its folder ("PROJDATA.TML", "Steps", "Handrail",
// "Sound/Sound.tml"), the list of its recordings with their evaluation outcome, the loading of
// one recording into the ride-quality engine, and the texts of a recording's list row.
#include <QString>

#include <array>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "evaluation/RideResultStore.h"

class CRideEvaluator;
class CTMLFileVR3;

// The recording kinds, which are also the engine's evaluation modes.
enum ESCALATORRECORDINGKIND : int {
  ESCREC_STEPS = 3,     // steps or pallets, "Steps" folder, ISO weighting of X, Y and Z
  ESCREC_HANDRAIL = 4,  // handrail, "Handrail" folder, handrail weighting of X
};

// The result of a recording that the campaign could not load into the engine (a channel
// missing, channels at different rates, no memory). Above every engine error code.
inline constexpr int kEscalatorRecordingUnusable = 0x0100;

// The engine's escalator results of one recording.
struct ESCALATORRESULTS {
  double dInclination = 0.0;  // degrees
  std::array<ISOSEGMENT, kMaxTravels> segments{};
};

// One recording of the campaign and its evaluation outcome.
struct ESCALATOR_EVAL_TYPE {
  int32_t result = -1;  // -1 not evaluated (or unreadable), 0 evaluated, >= 1 error code
  ESCALATORRESULTS results;  // only the inclination is set before the evaluation
  int32_t movementCount = 0;
  QString path;
  int32_t kind = ESCREC_STEPS;
};

// One row of the campaign report's table (filled by the report).
struct ESCALATOR_REPORT_ENTRY {
  int32_t type = 0;  // 0 title, 1 column heads, 2 values, 3 blank
  QString header1, header2;
  QString subheader1, subheader2, subheader3, subheader4, subheader5;
  QString entry0, entry1, entry2, entry3, entry4, entry5;
};

// The campaign folder of a header path: the folder that holds "PROJDATA.TML".
QString EscalatorCampaignFolder(const QString& headerPath);

// The campaign's recordings: the "*.TML" files (any letter case) of "Steps", then of
// "Handrail", each in the order the file system lists them, not yet evaluated, with the
// project's inclination.
std::vector<ESCALATOR_EVAL_TYPE> ScanEscalatorRecordings(const QString& campaignFolder, double inclination);

// Loads a recording into the engine for its kind's evaluation: the engine is allocated for
// the longest channel used, dt is set from the channels' common rate, and the samples of every
// present channel but the first and last 0.1 s are converted to m/s² with the recorder's axis
// matrix. A handrail recording without Z gets zeros for Z over the length of X, so that the
// engine's whole-recording range covers its samples. Answers 0 when the engine is ready,
// kEscalatorRecordingUnusable when the recording cannot be used, -1 when it cannot be read or
// the stop was requested while loading.
int LoadEscalatorRecording(CRideEvaluator& engine, const ESCALATOR_EVAL_TYPE& record, std::stop_token stop = {});

// The texts of a recording's list row.
struct ESCALATORROWTEXTS {
  QString id;         // column 0: "<date and time> ID: <id>"
  QString test;       // column 1: "Steps/Pallet" or "Handrail"
  QString side;       // column 2: handrail side
  QString direction;  // column 3: running direction
  QString problem;    // column 4
  bool ok = false;    // the done image; else the error image
};
// The row of an evaluated record (result >= 0) from its reloaded file.
ESCALATORROWTEXTS EscalatorRecordingRow(const ESCALATOR_EVAL_TYPE& record, const CTMLFileVR3& file);

// The header's campaign name, or empty when the header cannot be read.
QString ReadEscalatorCampaignName(const QString& headerPath, bool* read = nullptr);
