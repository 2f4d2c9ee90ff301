#pragma once
// The device character tables that id records are read with, filled once per fuzz run
// (start-up fills them in the program).
#include "core/DeviceCharTable.h"

inline void FillDeviceTablesOnce() {
  static const bool filled = [] {
    FillDeviceCharTable();
    return true;
  }();
  (void)filled;
}
