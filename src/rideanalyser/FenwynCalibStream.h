#pragma once
// The ride analyser's calibration data stream. After "start_calibTemp" the device sends
// 10-byte frames until "stop_calibTemp":
//   offset 0 0x02, 1..2 X, 3..4 Y, 5..6 Z (raw digits), 7..8 temperature (whole °C),
//   9 0x03; every value signed 16-bit little-endian.
// Neither command is answered.
#include "rideanalyser/CGKDevice.h"

// Discards queued input and sends "start_calibTemp" CR; true when every byte went out.
bool StartFenwynCalibStream(CGKDevice& device);
// Discards queued input and sends "stop_calibTemp" CR; true when every byte went out.
bool StopFenwynCalibStream(CGKDevice& device);
