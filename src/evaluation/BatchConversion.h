#pragma once
// Conversion of one file added to the batch evaluation into a TML file of the acceleration
// device (or the ride analyser) in a batch folder.
//
// The formats are tried in this order, the first that applies decides:
//   acceleration-device TML file   copied as "%08d.TML" (the row index)
//   hand-terminal download         imported as "%08d.TML" with its sound and sync files
//   ride-analysis file             saved under its own name, its "GK_ID" set to that name
//                                  without ".TML"/".tml"
//   PMT vibration-analyser file    imported as "%08d.TML" with its sound and sync files
// Nothing in the batch folder is ever replaced: a name that is taken (with any of its
// companions ".SND", ".SNC", ".SND.SNC") is numbered "_01", "_02", ... before its last '.'.
#include <QString>

#include <cstdint>

#include "evaluation/BatchRow.h"

struct BATCHCONVERSION {
  bool bOk = false;
  std::int32_t nFileType = BFT_NONE;  // set only when bOk
  QString strConvertedPath;           // set only when bOk
  QString strNotReadReason;           // why the file could not be read, in the UI language; empty
                                      // when it was read (and is of no format the batch takes)
};

// The first name from `name` (then numbered) under which neither the file nor one of its
// companion files exists in `folder`.
QString FreeBatchTarget(const QString& folder, const QString& name);

// Converts `source`, the file of row `row`, into `folder`. A file that cannot be read (no
// right to read it, a FIFO or a device) is tried in no format.
BATCHCONVERSION ConvertBatchFile(const QString& source, const QString& folder, int row);
