// The HID-to-UART and USBXpress layers over the real hidapi and libusb, with whatever the
// machine has attached (usually nothing): device searches from many threads at once, as the
// stream threads of several open pages make them, answer as one search does and never
// corrupt the libraries' state. Run under AddressSanitizer, a race inside a library shows as
// a double free or a use after free.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/HidUart.h"
#include "platform/SiUSBXp.h"

namespace {
constexpr uint16_t kBridgeVid = 0x10C4;
constexpr uint16_t kBridgePid = 0x8A78;
constexpr int kThreads = 16;
constexpr int kRounds = 150;

// What one search of both libraries answers.
struct DEVICE_SEARCH {
  HID_UART_STATUS hidCount = -1;
  uint32_t hidDevices = 0;
  HID_UART_STATUS hidOpenBeyond = -1;
  SI_STATUS siCount = -1;
  uint32_t siDevices = 0;
  SI_STATUS siOpenBeyond = -1;

  bool operator==(const DEVICE_SEARCH&) const = default;
};

// Counts the devices of each library, then asks each to open the device one past the last,
// which searches again and must answer "not found".
DEVICE_SEARCH SearchDeviceLibraries() {
  DEVICE_SEARCH search;
  search.hidCount = HidUart_GetNumDevices(&search.hidDevices, kBridgeVid, kBridgePid);
  HID_UART_DEVICE hid = nullptr;
  search.hidOpenBeyond = HidUart_Open(&hid, search.hidDevices, kBridgeVid, kBridgePid);
  search.siCount = SI_GetNumDevices(&search.siDevices);
  SI_HANDLE si = nullptr;
  search.siOpenBeyond = SI_Open(search.siDevices, &si);
  return search;
}
}  // namespace

TEST(DeviceLibraries, SearchesFromManyThreadsAtOnceAnswerAsOneSearchDoes) {
  SetHidBackend(nullptr);
  SetSiBackend(nullptr);
  const DEVICE_SEARCH alone = SearchDeviceLibraries();
  EXPECT_EQ(alone.hidCount, HID_UART_SUCCESS);
  EXPECT_EQ(alone.hidOpenBeyond, HID_UART_DEVICE_NOT_FOUND);

  std::vector<std::vector<DEVICE_SEARCH>> answers(kThreads);
  std::latch start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();  // all threads search at the same moment
        for (int round = 0; round < kRounds; ++round) answers[static_cast<size_t>(t)].push_back(SearchDeviceLibraries());
      });
  }
  for (const std::vector<DEVICE_SEARCH>& thread : answers)
    for (const DEVICE_SEARCH& answer : thread) ASSERT_EQ(answer, alone);
}
