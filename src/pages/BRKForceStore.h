#pragma once
// Files a finished force recording into its project: the project's BRKForce folder (made when
// missing), under the first name "%08X.TML" free from 0 up. Nothing is ever replaced; a
// failure leaves the recording where it was.
#include <QString>

enum class FORCESTORE {
  Stored,
  NoFolder,    // the project's force folder neither exists nor could be made
  MoveFailed,  // the move failed for another reason than a taken name
};

struct FORCESTORERESULT {
  FORCESTORE status = FORCESTORE::MoveFailed;
  QString path;  // the stored file when Stored
};

FORCESTORERESULT StoreForceRecording(const QString& recording, int DataID);

// The texts the page shows when a store fails.
QString ForceStoreFailureText(FORCESTORE status);
