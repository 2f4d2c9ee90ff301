#pragma once
// What sets the instruments of the load-device family apart on the link: USB ids, the
// identification texts, the profile key of the remembered Bluetooth port and the message
// that reports the link state to the owner page. One entry per instrument; the device
// classes take their entry at construction and branch on nothing else.
#include <cstdint>

#include "platform/WindowMessages.h"

struct TAVMODEL {
  uint16_t wVendorId;
  uint16_t wProductId;
  const char* szManufacturer;
  const char* szProduct;
  const char* szArticleNumber;
  const char* szBluetoothKey;  // key in the profile section "Bluetooth"
  unsigned nLinkStateMessage;
};

enum TAVMODELID : int {
  TAVMODEL_TAV12 = 0,  // the rope-load and weighing instrument
};

inline constexpr TAVMODEL g_TAVModels[] = {
    {0x10C4, 0x88C8, "Korvane GmbH & Co. KG", "Pondrel TAV12", "70822Q", "TAV12", WM_TAV_LINK_STATE},
};
