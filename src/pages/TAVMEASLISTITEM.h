#pragma once
// The measurements of the load-device page: one entry per downloaded file, and the table of
// the six kinds of measurement the instrument keeps, one folder each.
#include <QString>

#include <cstdint>

// One downloaded file; list rows carry the entry's index as item data.
struct TAVMEASLISTITEM {
  QString strFileName;  // the name on the instrument, also the name in the temporary folder
  int nKind = 0;        // index into g_TAVMeasKinds
  QString strMovedTo;   // where it was moved into a project; empty while it was not
};

// What belongs to one kind: the instrument's folder, the list text, how the file is read,
// the message that announces a downloaded file, and the project tree's kind for it.
struct TAVMEASKIND {
  const char* szFolder;
  int nUiString;           // the kind's text in the list
  uint32_t dwLoadFlags;    // record selection of the file's Load
  unsigned nFileMessage;   // posted by the download with the file name
  int nTreeKind;           // MEASKIND of the project tree
};

// Kinds 0..5, in the order of the kind numbers.
extern const TAVMEASKIND g_TAVMeasKinds[6];
inline constexpr int kTAVMeasKindCount = 6;

// The folders in the order the download reads them, as kind numbers.
inline constexpr int kTAVDownloadOrder[kTAVMeasKindCount] = {1, 2, 4, 5, 3, 0};

// The kind whose file message is `message`, or whose folder is `folder`; -1 for none.
int TAVMeasKindOfMessage(unsigned message);
int TAVMeasKindOfFolder(const QString& folder);
