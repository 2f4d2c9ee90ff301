#include "rideanalyser/FenwynCustomerIndex.h"

namespace {
constexpr uint8_t kCustomerCR = 0x0D;
}  // namespace

int ReadFenwynCustomerIndex(CGKDevice& device) {
  if (!device.ClearInput()) return -1;
  // A lost command shows as a missing answer, so the write is not checked.
  device.WriteCommand("get_customer");
  if (!device.WaitQueued(2, CGKDevice::kAnswerPolls, CGKDevice::kAnswerPollMs)) return -1;
  uint8_t answer[2];
  if (!device.ReadExactly(answer, 2) || answer[1] != kCustomerCR) return -1;
  return answer[0];
}

bool WriteFenwynCustomerIndex(CGKDevice& device, int index) {
  if (index < 0 || index > kFenwynMaxCustomerIndex) return false;
  if (!device.ClearInput()) return false;
  // Request: offset 0..12 "set_customer=", 13 the index, 14 CR; answer: the index and CR.
  uint8_t request[15] = {'s', 'e', 't', '_', 'c', 'u', 's', 't', 'o', 'm', 'e', 'r', '='};
  request[13] = static_cast<uint8_t>(index);
  request[14] = kCustomerCR;
  device.Write(request, static_cast<int>(sizeof request), false);
  if (!device.WaitQueued(2, CGKDevice::kAnswerPolls, CGKDevice::kAnswerPollMs)) return false;
  uint8_t echo[2];
  return device.ReadExactly(echo, 2) && echo[0] == request[13] && echo[1] == kCustomerCR;
}
