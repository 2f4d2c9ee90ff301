// The HID-to-UART layer against a simulated bridge chip, and against raw reports for the
// cases a well-behaved chip never produces.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/CClock.h"
#include "platform/HidUart.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimScriptedDevice.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr uint16_t kVid = 0x10C4;
constexpr uint16_t kPid = 0x8A78;

// Each test starts with one simulated device on the bridge, opened at index 0 and with its UART
// enabled. The bridge is given a pointer to m_device, so m_device is declared before it and is
// destroyed after it. The handle is closed in TearDown, while both still exist.
class HidUart : public ::testing::Test {
protected:
  void SetUp() override {
    m_path = m_bridge.AddDevice(kVid, kPid, QString("SN1"), &m_device);
    ASSERT_EQ(HidUart_Open(&m_handle, 0, kVid, kPid), HID_UART_SUCCESS);
    ASSERT_EQ(HidUart_SetUartEnable(m_handle, true), HID_UART_SUCCESS);
  }
  void TearDown() override {
    // gtest runs TearDown even when an assertion in SetUp failed, so the handle may still be null
    // here. A test that closes the handle itself must null m_handle, or it would be closed twice.
    if (m_handle) HidUart_Close(m_handle);
  }

  CClockSpeedScope m_speed{4.0};  // a read of bytes that came keeps 75 ms of real time for its reports
  CSimScriptedDevice m_device;
  CSimHidBridge m_bridge;
  std::string m_path;
  HID_UART_DEVICE m_handle = nullptr;
};

TEST_F(HidUart, ListsDevicesOfTheIdsAndTheirSerialStrings) {
  // Of three devices, the one with another product id is filtered out. That leaves index 0 with
  // serial SN1 and index 1 without a serial string, so index 2 is the first one past the end.
  m_bridge.AddDevice(kVid, 0x1234, QString("OTHER"), nullptr);
  m_bridge.AddDevice(kVid, kPid, std::nullopt, nullptr);
  uint32_t count = 0;
  ASSERT_EQ(HidUart_GetNumDevices(&count, kVid, kPid), HID_UART_SUCCESS);
  EXPECT_EQ(count, 2u);
  QString text;
  EXPECT_EQ(HidUart_GetString(0, kVid, kPid, &text, HID_UART_GET_SERIAL_STR), HID_UART_SUCCESS);
  EXPECT_EQ(text, "SN1");
  EXPECT_NE(HidUart_GetString(1, kVid, kPid, &text, HID_UART_GET_SERIAL_STR), HID_UART_SUCCESS);
  EXPECT_EQ(HidUart_GetString(2, kVid, kPid, &text, HID_UART_GET_SERIAL_STR), HID_UART_DEVICE_NOT_FOUND);
  HID_UART_DEVICE other = nullptr;
  EXPECT_EQ(HidUart_Open(&other, 2, kVid, kPid), HID_UART_DEVICE_NOT_FOUND);
  // A failed enumeration has to come back as an error, not as a successful count of zero.
  m_bridge.SetEnumerationFails(true);
  EXPECT_NE(HidUart_GetNumDevices(&count, kVid, kPid), HID_UART_SUCCESS);
}

TEST_F(HidUart, UartConfigurationReachesTheChipAndReadsBack) {
  ASSERT_EQ(HidUart_SetUartConfig(m_handle, 460800, HID_UART_EIGHT_DATA_BITS, HID_UART_NO_PARITY,
                                  HID_UART_SHORT_STOP_BIT, HID_UART_RTS_CTS_FLOW_CONTROL),
            HID_UART_SUCCESS);
  // The settings are checked on the chip's side first. Reading them back alone would miss an
  // encoding mistake made the same way in both directions.
  const auto config = m_bridge.Config(m_path);
  EXPECT_EQ(config.baud, 460800u);
  EXPECT_EQ(config.dataBits, 0x03);
  EXPECT_EQ(config.parity, 0x00);
  EXPECT_EQ(config.stopBits, 0x00);
  EXPECT_EQ(config.flowControl, 0x01);
  uint32_t baud = 0;
  // Parity and stop start at 9 because the expected value is 0, which an untouched variable would
  // otherwise satisfy. Data and flow can start at 0, as 3 and 1 are expected.
  uint8_t data = 0, parity = 9, stop = 9, flow = 0;
  ASSERT_EQ(HidUart_GetUartConfig(m_handle, &baud, &data, &parity, &stop, &flow), HID_UART_SUCCESS);
  EXPECT_EQ(baud, 460800u);
  EXPECT_EQ(data, 0x03);
  EXPECT_EQ(parity, 0x00);
  EXPECT_EQ(stop, 0x00);
  EXPECT_EQ(flow, 0x01);
  EXPECT_TRUE(m_bridge.UartEnabled(m_path));
}

TEST_F(HidUart, SettingsOutsideTheChipsRangeAreRefusedWithoutTouchingIt) {
  const int calls = m_bridge.Calls();
  // Each call has one bad argument: baud rate too low, baud rate too high, then data bits, parity
  // and flow control. The unchanged call count proves that the refusal comes before any traffic to
  // the bridge.
  EXPECT_EQ(HidUart_SetUartConfig(m_handle, 0, 3, 0, 0, 0), HID_UART_INVALID_PARAMETER);
  EXPECT_EQ(HidUart_SetUartConfig(m_handle, 2000000, 3, 0, 0, 0), HID_UART_INVALID_PARAMETER);
  EXPECT_EQ(HidUart_SetUartConfig(m_handle, 9600, 4, 0, 0, 0), HID_UART_INVALID_PARAMETER);
  EXPECT_EQ(HidUart_SetUartConfig(m_handle, 9600, 3, 5, 0, 0), HID_UART_INVALID_PARAMETER);
  EXPECT_EQ(HidUart_SetUartConfig(m_handle, 9600, 3, 0, 0, 2), HID_UART_INVALID_PARAMETER);
  EXPECT_EQ(m_bridge.Calls(), calls);
}

TEST_F(HidUart, WriteSplitsIntoDataReportsAndReadGathersThem) {
  Bytes ramp(200);
  // The factor 7 is odd, so the values modulo 256 do not repeat within 200 bytes (i = 37 gives
  // 259, stored as 3). A lost, doubled or swapped report therefore changes the comparison.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 7);
  uint32_t written = 0;
  ASSERT_EQ(HidUart_Write(m_handle, ramp.data(), uint32_t(ramp.size()), &written), HID_UART_SUCCESS);
  EXPECT_EQ(written, 200u);
  ASSERT_TRUE(m_device.WaitReceived(200));
  EXPECT_EQ(m_device.Received(), ramp);

  m_device.Send(ramp);  // 63 + 63 + 63 + 11 bytes in four reports
  Bytes got(200);
  uint32_t read = 0;
  ASSERT_EQ(HidUart_Read(m_handle, got.data(), 200, &read), HID_UART_SUCCESS);
  EXPECT_EQ(read, 200u);
  EXPECT_EQ(got, ramp);
}

TEST_F(HidUart, ReadOfMoreThanArrivesEndsAtTheReadTimeoutWithWhatCame) {
  // The write's time-out is far longer than a loaded machine's delays, so that a read that
  // waited it out instead of its own shows plainly.
  constexpr uint32_t kLongWriteMs = 400000;
  // At clock speed 4, the 300 ms read time-out takes about 75 ms of real time. Elapsed time is
  // taken from CClock too, so both sides of the comparison use the same scale.
  ASSERT_EQ(HidUart_SetTimeouts(m_handle, 300, kLongWriteMs), HID_UART_SUCCESS);
  m_device.Send({1, 2, 3});
  Bytes got(10);
  uint32_t read = 0;
  const int64_t start = CClock::Get().TickMs();
  EXPECT_EQ(HidUart_Read(m_handle, got.data(), 10, &read), HID_UART_READ_TIMED_OUT);
  const int64_t elapsed = CClock::Get().TickMs() - start;
  // A time-out is not an empty result: the three bytes that came are delivered and counted, and
  // the caller must look at the count.
  EXPECT_EQ(read, 3u);
  EXPECT_GE(elapsed, 300);
  EXPECT_LT(elapsed, kLongWriteMs);
}

// A caller held up past its read time-out (a busy machine) still gets the bytes that came.
TEST_F(HidUart, AReadWhoseTimeIsUpTakesWhatCameInsteadOfTimingOut) {
  ASSERT_EQ(HidUart_SetTimeouts(m_handle, 0, 1000), HID_UART_SUCCESS);  // up before the read begins
  m_device.Send({1, 2, 3});
  Bytes got(3);
  uint32_t read = 0;
  EXPECT_EQ(HidUart_Read(m_handle, got.data(), 3, &read), HID_UART_SUCCESS);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
  EXPECT_EQ(HidUart_Read(m_handle, got.data(), 3, &read), HID_UART_READ_TIMED_OUT);  // nothing more came
  // The count still held 3 from the read before, so 0 shows that a timed-out read resets it.
  EXPECT_EQ(read, 0u);
}

TEST_F(HidUart, StatusCountsBytesThatArrivedAndFlushDiscardsThem) {
  m_device.Send({1, 2, 3, 4, 5});
  uint8_t first = 0;
  uint32_t read = 0;
  ASSERT_EQ(HidUart_Read(m_handle, &first, 1, &read), HID_UART_SUCCESS);  // pulls the whole report in
  uint32_t tx = 9, rx = 0;
  uint8_t error = 9, lineBreak = 9;
  ASSERT_EQ(HidUart_GetUartStatus(m_handle, &tx, &rx, &error, &lineBreak), HID_UART_SUCCESS);
  // Five bytes arrived in one report and one was read, which leaves 4 waiting in the receive
  // buffer.
  EXPECT_EQ(rx, 4u);
  EXPECT_EQ(tx, 0u);
  ASSERT_EQ(HidUart_FlushBuffers(m_handle, true, true), HID_UART_SUCCESS);
  ASSERT_EQ(HidUart_GetUartStatus(m_handle, &tx, &rx, &error, &lineBreak), HID_UART_SUCCESS);
  EXPECT_EQ(rx, 0u);
}

TEST_F(HidUart, HandlesThatAreNotOpenAreRefused) {
  HID_UART_DEVICE handle = m_handle;
  ASSERT_EQ(HidUart_Close(handle), HID_UART_SUCCESS);
  m_handle = nullptr;
  // Starts as true so that the check below proves the flag is cleared even though the call itself
  // fails.
  bool opened = true;
  EXPECT_NE(HidUart_IsOpened(handle, &opened), HID_UART_SUCCESS);
  EXPECT_FALSE(opened);
  uint8_t byte = 0;
  uint32_t count = 0;
  EXPECT_EQ(HidUart_Read(handle, &byte, 1, &count), HID_UART_INVALID_DEVICE_OBJECT);
  EXPECT_EQ(HidUart_Write(handle, &byte, 1, &count), HID_UART_INVALID_DEVICE_OBJECT);
  EXPECT_EQ(HidUart_Close(handle), HID_UART_INVALID_DEVICE_OBJECT);
  EXPECT_EQ(HidUart_Close(nullptr), HID_UART_INVALID_DEVICE_OBJECT);
}

TEST_F(HidUart, ReadAndWriteLengthsAreChecked) {
  uint8_t byte = 0;
  // Starts at 7 to show that a refused read still sets the count to 0.
  uint32_t count = 7;
  EXPECT_EQ(HidUart_Read(m_handle, &byte, 0, &count), HID_UART_INVALID_REQUEST_LENGTH);
  EXPECT_EQ(count, 0u);
  // The buffer holds a single byte, so the length must be refused before anything is stored in it.
  EXPECT_EQ(HidUart_Read(m_handle, &byte, HID_UART_MAX_READ_SIZE + 1, &count), HID_UART_INVALID_REQUEST_LENGTH);
  EXPECT_EQ(HidUart_Write(m_handle, &byte, 0, &count), HID_UART_INVALID_REQUEST_LENGTH);
}

TEST_F(HidUart, UnpluggedBridgeFailsReadsAndWrites) {
  // The handle stays open after the unplugging, so the calls report I/O errors rather than an
  // invalid handle or a time-out.
  m_device.Disconnect();
  uint8_t byte = 0;
  uint32_t count = 0;
  EXPECT_EQ(HidUart_Read(m_handle, &byte, 1, &count), HID_UART_READ_ERROR);
  EXPECT_EQ(HidUart_Write(m_handle, &byte, 1, &count), HID_UART_WRITE_ERROR);
}

// A backend handing out raw input reports as given, for reports no real chip sends.
class RawReports : public CHidBackend {
public:
  // Ports take reports from the front of this queue through a plain pointer to the backend, so the
  // backend must outlive every port it opened.
  std::deque<Bytes> reports;
  std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t, uint16_t) override {
    return std::vector<HID_DEVICE_ENTRY>{{"raw", QString("R")}};
  }
  std::unique_ptr<CHidReportPort> Open(const std::string&) override {
    struct Port : CHidReportPort {
      RawReports* owner;
      explicit Port(RawReports* o) : owner(o) {}
      int Write(std::span<const uint8_t> r) override { return int(r.size()); }
      int Read(std::span<uint8_t> buffer, int) override {
        // Returning 0 means that no report came. The time-out argument is ignored, so an empty
        // queue answers at once.
        if (owner->reports.empty()) return 0;
        Bytes r = owner->reports.front();
        owner->reports.pop_front();
        const size_t n = std::min(r.size(), buffer.size());
        std::copy_n(r.begin(), n, buffer.begin());
        return int(n);
      }
      int SetFeature(std::span<const uint8_t> r) override { return int(r.size()); }
      int GetFeature(std::span<uint8_t> r) override {
        // The first byte selects the report. Only a length of 5 is returned and nothing is filled
        // in; every other feature report fails with -1.
        if (r[0] == 0x50) return 5;  // a configuration report cut short
        return -1;
      }
    };
    return std::make_unique<Port>(this);
  }
};

TEST(HidUartReports, DataReportsClaimingMoreThanTheyCarryAreDropped) {
  CClockSpeedScope speed(1.0);  // all five reports must be taken within the 100 ms time-out
  RawReports raw;
  // The first byte is the count of data bytes. 3 with three bytes is taken; 10 with only two is
  // dropped; 0x42 (66) and 64 exceed the 63 a report can hold; 2 takes 'd' and 'e' and ignores the
  // padding. Five bytes remain.
  raw.reports = {Bytes{3, 'a', 'b', 'c'}, Bytes{10, 'x', 'y'}, Bytes{0x42, 1, 2}, Bytes{64, 1}, Bytes{2, 'd', 'e', 0, 0}};
  SetHidBackend(&raw);
  HID_UART_DEVICE handle = nullptr;
  ASSERT_EQ(HidUart_Open(&handle, 0, 1, 2), HID_UART_SUCCESS);
  HidUart_SetTimeouts(handle, 100, 100);
  Bytes got(10);
  uint32_t read = 0;
  // Ten bytes are asked for and five are valid, so the read ends by time-out. Shrinking the buffer
  // to the count then checks number and content together.
  EXPECT_EQ(HidUart_Read(handle, got.data(), 10, &read), HID_UART_READ_TIMED_OUT);
  got.resize(read);
  EXPECT_EQ(got, (Bytes{'a', 'b', 'c', 'd', 'e'}));

  uint32_t baud = 0;
  uint8_t d = 0, p = 0, s = 0, f = 0;
  // The short configuration report must give an error instead of settings built from missing
  // bytes.
  EXPECT_EQ(HidUart_GetUartConfig(handle, &baud, &d, &p, &s, &f), HID_UART_DEVICE_IO_FAILED);
  // The handle is closed first because its port points into raw. The backend is then unset because
  // raw is a local that ends with this test.
  HidUart_Close(handle);
  SetHidBackend(nullptr);
}
}  // namespace
