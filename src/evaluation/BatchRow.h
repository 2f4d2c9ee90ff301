#pragma once
// One row of the batch evaluation: a file the user added, the TML file it was converted
// into, and the row's own evaluation engine with its results.
#include <QString>

#include <atomic>
#include <cstdint>

#include "evaluation/CRideEvaluator.h"

// The kind of file a row was converted from.
enum BATCHFILETYPE : std::int32_t {
  BFT_NONE = 0,              // not converted
  BFT_VR3_TML = 1,           // acceleration-device TML file, copied
  BFT_HANDTERMINAL_DLD = 2,  // hand-terminal download file, imported
  BFT_PMT = 3,               // PMT vibration-analyser file (VE2, VE3, VE4), imported
  BFT_RIDE_ANALYSIS = 4,     // ride-analysis device file, saved again with its ID record set
};

// The text of a file type as the batch list shows it; empty for BFT_NONE and unknown values.
QString BatchFileTypeText(std::int32_t nFileType);

// A row is created by the page, converted by the page's converter thread and then loaded and
// evaluated on the page's thread. The converter writes strConvertedPath, strNotReadReason,
// bConversionOk and nFileType and sets bConverted last; whoever reads those fields first reads
// bConverted.
struct BATCHARRAYDEF {
  QString strSourcePath;
  QString strConvertedPath;  // empty until the conversion succeeded
  QString strNotReadReason;  // why the source could not be read (UI language); empty when it was
  QString strIdText;         // "<date time> ID: <id>", set when the evaluation starts
  std::atomic<bool> bConverted{false};
  bool bEvaluated = false;
  bool bEvaluationOk = false;
  bool bConversionOk = false;
  bool bStored = false;
  std::int32_t nFileType = BFT_NONE;
  CRideEvaluator evaluator;
};
