/*
 * Sends the stream's start and stop commands, neither when discarding the queued input fails.
 */
#include "rideanalyser/FenwynCalibStream.h"

bool StartFenwynCalibStream(CGKDevice& device) {
  return device.DiscardInput() && device.WriteCommand("start_calibTemp");
}

bool StopFenwynCalibStream(CGKDevice& device) {
  return device.DiscardInput() && device.WriteCommand("stop_calibTemp");
}
