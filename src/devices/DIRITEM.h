#pragma once
// One file found in an instrument's folder listing: the folder it lies in, its name as the
// instrument sends it, and its size in bytes as the instrument reports it. The device pages
// collect these before they download, so that progress and time left can be reckoned over
// all files.
#include <QString>

#include <cstdint>

struct DIRITEM {
  QString strFolder;  // the instrument's folder, as it is entered ("MEAS")
  QString strName;    // the entry as listed; not yet checked as a local file name
  uint32_t dwSize = 0;
};
