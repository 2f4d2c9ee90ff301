#pragma once
// What sets the instruments of the load-device family apart on the link: USB ids, the
// identification texts, the profile key of the remembered Bluetooth port, the message
// that reports the link state to the owner page, how file contents are read, the firmware
// image and the display image tables. One entry per instrument; the device classes take
// their entry at construction and branch on nothing else.
#include <cstdint>

#include "devices/CFileSystemDevice.h"
#include "devices/TAV/DisplayImageTables.h"
#include "platform/WindowMessages.h"

struct TAVMODEL {
  uint16_t wVendorId;
  uint16_t wProductId;
  const char* szManufacturer;
  const char* szProduct;
  const char* szArticleNumber;
  const char* szBluetoothKey;  // key in the profile section "Bluetooth"
  unsigned nLinkStateMessage;
  // Firmware below this version answers only the streamed read; 0: every version reads
  // checksummed chunks, and the version is not asked for.
  float fChunkedReadVersion;
  FILESYSTEMMODEL FileSystem;
  int nFirmwareImage;  // number of the firmware image file ("<number>.hex")
  const DISPLAYIMAGETABLE* pDisplayImages;  // display images and languages, their tables and versions
};

enum TAVMODELID : int {
  TAVMODEL_TAV12 = 0,  // the rope-load and weighing instrument
  TAVMODEL_DOV = 1,    // the test-control unit of the lift inspection system
};

inline constexpr TAVMODEL g_TAVModels[] = {
    {0x10C4, 0x88C8, "Korvane GmbH & Co. KG", "Pondrel TAV12", "70822Q", "TAV12", WM_TAV_LINK_STATE, 3.08f,
     {2000, 2000, WM_TAV_PROGRESS, WM_TAV_TIME_LEFT, 0}, 1660, &g_TAVDisplayImages},
    {0x10C4, 0x8A78, "Korvane testing systems GmbH", "DOV NADR2", "604817", "DOV", WM_DOV_LINK_STATE, 0.0f,
     {2000, 2000, WM_DOV_PROGRESS, WM_DOV_TIME_LEFT, 0}, 370, &g_DOVDisplayImages},
};
