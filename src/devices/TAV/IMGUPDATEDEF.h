#pragma once
// One display image file of an image update: where it goes on the instrument, where it
// comes from, and the image version in which it last changed.
#include <QString>

#include <cstdint>

struct IMGUPDATEDEF {
  QString strDeviceName;   // 8.3 name on the instrument ("LANG__00.RLE", "CONFIG__.000")
  QString strFolder;       // first-level device folder: "B" for language images, empty for common ones
  uint8_t bCreateFolder = 0;     // the folder is made when it cannot be entered
  QString strSubFolder;    // second-level device folder "B%03d" of the language; empty for common images
  uint8_t bCreateSubFolder = 0;  // the sub-folder is made when it cannot be entered
  QString strLocalPath;    // the source file (found without regard to case)
  uint32_t dwSize = 0;     // bytes of the source file, filled by the update; 0 when it is missing
  int nVersion = 0;        // image version in which this file last changed
};
