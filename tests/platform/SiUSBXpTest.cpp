// The USBXpress layer against simulated devices on a simulated bus.
#include <gtest/gtest.h>

#include <QSettings>

#include <vector>

#include "platform/CLibusbSiBackend.h"

#include "platform/CClock.h"
#include "platform/SiUSBXp.h"
#include "sim/CSimScriptedDevice.h"
#include "sim/CSimSiBus.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Puts one scripted device on a simulated bus and opens it as index 0. The time-outs belong to the
// whole process, not to a handle, so the fixture saves them before a test can change them and puts
// them back afterwards.
class SiUSBXp : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SI_GetTimeouts(&m_savedRead, &m_savedWrite), SI_SUCCESS);
    m_path = m_bus.AddDevice(std::string("SN1"), &m_device, "Sensor");
    ASSERT_EQ(SI_Open(0, &m_handle), SI_SUCCESS);
  }
  void TearDown() override {
    // A test that closes the handle itself must set m_handle to null, or it would be closed a
    // second time here.
    if (m_handle) SI_Close(m_handle);
    SI_SetTimeouts(m_savedRead, m_savedWrite);
  }

  CClockSpeedScope m_speed{4.0};  // a read of bytes that came keeps 75 ms of real time
  CSimScriptedDevice m_device;
  CSimScriptedDevice m_second;
  // Declared after the devices whose addresses it is given, so it is destroyed before them.
  CSimSiBus m_bus;
  std::string m_path;
  SI_HANDLE m_handle = nullptr;
  uint32_t m_savedRead = 0, m_savedWrite = 0;
};

TEST_F(SiUSBXp, ListsDevicesWithTheirStrings) {
  // This device has no serial number and no script behind it. It still counts in the list, and
  // only the request for its serial string fails.
  m_bus.AddDevice(std::nullopt, nullptr);
  uint32_t count = 0;
  ASSERT_EQ(SI_GetNumDevices(&count), SI_SUCCESS);
  EXPECT_EQ(count, 2u);
  std::string text;
  // The last argument selects the text: 0x00 gives the serial number, 0x01 the description and
  // 0x03 the vendor id as four hex digits.
  ASSERT_EQ(SI_GetProductString(0, &text, 0x00), SI_SUCCESS);
  EXPECT_EQ(text, "SN1");
  ASSERT_EQ(SI_GetProductString(0, &text, 0x01), SI_SUCCESS);
  EXPECT_EQ(text, "Sensor");
  ASSERT_EQ(SI_GetProductString(0, &text, 0x03), SI_SUCCESS);
  EXPECT_EQ(text, "10C4");
  EXPECT_NE(SI_GetProductString(1, &text, 0x00), SI_SUCCESS);  // serial string unreadable
  // With two devices the valid indexes are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(SI_GetProductString(2, &text, 0x00), SI_DEVICE_NOT_FOUND);
  EXPECT_EQ(SI_GetProductString(0, &text, 0x05), SI_INVALID_PARAMETER);
  SI_HANDLE other = nullptr;
  EXPECT_EQ(SI_Open(2, &other), SI_DEVICE_NOT_FOUND);
  // A failed enumeration must come back as an error, so that a caller can tell it from a bus with
  // no devices.
  m_bus.SetEnumerationFails(true);
  EXPECT_NE(SI_GetNumDevices(&count), SI_SUCCESS);
  EXPECT_NE(SI_Open(0, &other), SI_SUCCESS);
}

TEST_F(SiUSBXp, WriteReachesTheDeviceAndReadGathersItsReplies) {
  Bytes ramp(3000);
  // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats, and a
  // lost or doubled byte shows up in the comparison.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 7);
  uint32_t written = 0;
  ASSERT_EQ(SI_Write(m_handle, ramp.data(), uint32_t(ramp.size()), &written), SI_SUCCESS);
  EXPECT_EQ(written, 3000u);
  ASSERT_TRUE(m_device.WaitReceived(3000));
  EXPECT_EQ(m_device.Received(), ramp);

  // The reply now trickles in, so a single look at the device is not enough: SI_Read has to go on
  // gathering until it holds the 20 bytes asked for.
  m_device.SetByteGap(1);  // one byte per look
  m_device.Send(Bytes(ramp.begin(), ramp.begin() + 20));
  Bytes got(20);
  uint32_t read = 0;
  ASSERT_EQ(SI_Read(m_handle, got.data(), 20, &read), SI_SUCCESS);
  EXPECT_EQ(read, 20u);
  EXPECT_EQ(got, Bytes(ramp.begin(), ramp.begin() + 20));
}

// A caller held up past its read time-out (a busy machine) still gets the bytes that came.
TEST_F(SiUSBXp, AReadWhoseTimeIsUpTakesWhatCameInsteadOfTimingOut) {
  ASSERT_EQ(SI_SetTimeouts(0, 700), SI_SUCCESS);  // up before the read begins
  m_device.Send({1, 2, 3});
  Bytes got(3);
  uint32_t read = 0;
  EXPECT_EQ(SI_Read(m_handle, got.data(), 3, &read), SI_SUCCESS);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(got, (Bytes{1, 2, 3}));
  EXPECT_EQ(SI_Read(m_handle, got.data(), 3, &read), SI_READ_TIMED_OUT);  // nothing more came
  // The count is written on a time-out too; otherwise the 3 of the read before would still stand
  // here.
  EXPECT_EQ(read, 0u);
}

TEST_F(SiUSBXp, TimeOutsAreOneSettingForEveryHandle) {
  // The write's time-out is far longer than a loaded machine's delays, so that a read that
  // waited it out instead of its own shows plainly.
  constexpr uint32_t kLongWriteMs = 400000;
  ASSERT_EQ(SI_SetTimeouts(300, kLongWriteMs), SI_SUCCESS);
  uint32_t readMs = 0, writeMs = 0;
  ASSERT_EQ(SI_GetTimeouts(&readMs, &writeMs), SI_SUCCESS);
  EXPECT_EQ(readMs, 300u);
  EXPECT_EQ(writeMs, kLongWriteMs);

  // A handle opened after the setting waits the same 300 ms for bytes that do not all come.
  m_bus.AddDevice(std::string("SN2"), &m_second);
  SI_HANDLE handle = nullptr;
  ASSERT_EQ(SI_Open(1, &handle), SI_SUCCESS);
  m_second.Send({1, 2, 3});
  Bytes got(10);
  uint32_t read = 0;
  // Taken from CClock, not from a real-time clock, because m_speed changes how fast the program's
  // clock runs.
  const int64_t start = CClock::Get().TickMs();
  EXPECT_EQ(SI_Read(handle, got.data(), 10, &read), SI_READ_TIMED_OUT);
  const int64_t elapsed = CClock::Get().TickMs() - start;
  // A read that times out still hands over the bytes that came, so a caller has to look at the
  // count as well as the status.
  EXPECT_EQ(read, 3u);
  EXPECT_GE(elapsed, 300);
  EXPECT_LT(elapsed, kLongWriteMs);
  EXPECT_EQ(SI_Close(handle), SI_SUCCESS);
}

TEST_F(SiUSBXp, QueueCountsArrivedBytesAndFlushDiscardsThem) {
  // Both start at 9, so the zeros expected below can only have been written by the call.
  uint32_t queued = 9, status = 9;
  ASSERT_EQ(SI_CheckRXQueue(m_handle, &queued, &status), SI_SUCCESS);
  EXPECT_EQ(queued, 0u);
  EXPECT_EQ(status, 0x00u);
  m_device.Send({1, 2, 3, 4, 5});
  uint8_t first = 0;
  uint32_t read = 0;
  ASSERT_EQ(SI_Read(m_handle, &first, 1, &read), SI_SUCCESS);
  ASSERT_EQ(SI_CheckRXQueue(m_handle, &queued, &status), SI_SUCCESS);
  // Five bytes were sent and one was read, which leaves four. Status 0x02 says that bytes are
  // waiting, where the empty queue gave 0x00.
  EXPECT_EQ(queued, 4u);
  EXPECT_EQ(status, 0x02u);
  ASSERT_EQ(SI_FlushBuffers(m_handle, true, true), SI_SUCCESS);
  ASSERT_EQ(SI_CheckRXQueue(m_handle, &queued, &status), SI_SUCCESS);
  EXPECT_EQ(queued, 0u);
}

TEST_F(SiUSBXp, AFullQueueDropsWhatArrivesAndReportsAnOverrun) {
  const Bytes block(4096, 0x55);
  for (int i = 0; i < 17; ++i) m_device.Send(block);  // 69632 bytes
  uint32_t queued = 0, status = 0;
  ASSERT_EQ(SI_CheckRXQueue(m_handle, &queued, &status), SI_SUCCESS);
  // The queue holds 65536 bytes, which is 16 blocks of 4096. The 17th block finds it full and is
  // dropped, while the bytes already queued stay. Status 0x03 joins 0x01 for the overrun with 0x02
  // for waiting bytes.
  EXPECT_EQ(queued, 65536u);
  EXPECT_EQ(status, 0x03u);
  // Asking for the status clears the overrun bit. The bit for waiting bytes stays, since nothing
  // has been read.
  ASSERT_EQ(SI_CheckRXQueue(m_handle, &queued, &status), SI_SUCCESS);
  EXPECT_EQ(status, 0x02u);  // reported once
}

TEST_F(SiUSBXp, LineSettingsReachTheDeviceAndBadOnesAreRefused) {
  ASSERT_EQ(SI_SetBaudRate(m_handle, 230400), SI_SUCCESS);
  ASSERT_EQ(SI_SetLineControl(m_handle, 0x0800), SI_SUCCESS);
  // RTS and DTR get different values, so that a mix-up of the two arguments would show in the line
  // state below.
  ASSERT_EQ(SI_SetFlowControl(m_handle, 0x00, 0x01, 0x02, 0x00, 0x01, true), SI_SUCCESS);
  const auto line = m_bus.Line(m_path);
  EXPECT_EQ(line.baud, 230400u);
  EXPECT_EQ(line.lineControl, uint16_t(0x0800));
  ASSERT_TRUE(line.flow.has_value());
  EXPECT_EQ(line.flow->rts, 0x01);
  EXPECT_EQ(line.flow->dtr, 0x02);
  EXPECT_EQ(line.flow->dcd, 0x01);
  EXPECT_TRUE(line.flow->xonXoff);

  EXPECT_EQ(SI_SetBaudRate(m_handle, 0), SI_INVALID_BAUDRATE);
  // Each value departs from the accepted 0x0800 in one field: the high byte is 9 or 4, the upper
  // half of the low byte is 5, or the lower half is 3. So each refusal comes from that field
  // alone.
  for (const uint16_t bad : {uint16_t(0x0900), uint16_t(0x0400), uint16_t(0x0850), uint16_t(0x0803)})
    EXPECT_EQ(SI_SetLineControl(m_handle, bad), SI_INVALID_PARAMETER) << std::hex << bad;
  // In these three calls one argument at a time is out of range and the others are 0, so no check
  // can hide behind another.
  EXPECT_EQ(SI_SetFlowControl(m_handle, 0x02, 0, 0, 0, 0, false), SI_INVALID_PARAMETER);
  EXPECT_EQ(SI_SetFlowControl(m_handle, 0, 0x04, 0, 0, 0, false), SI_INVALID_PARAMETER);
  EXPECT_EQ(SI_SetFlowControl(m_handle, 0, 0, 0x03, 0, 0, false), SI_INVALID_PARAMETER);
  // The refused rate of 0 has left the earlier setting in the device.
  EXPECT_EQ(m_bus.Line(m_path).baud, 230400u);
}

TEST_F(SiUSBXp, HandlesThatAreNotOpenAreRefused) {
  // The closed handle is kept in a local variable. Its value is not null, so a mere null check
  // would not refuse it in the calls below.
  SI_HANDLE handle = m_handle;
  ASSERT_EQ(SI_Close(handle), SI_SUCCESS);
  m_handle = nullptr;
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  uint8_t byte = 0;
  uint32_t count = 0, status = 0;
  EXPECT_EQ(SI_Read(handle, &byte, 1, &count), SI_INVALID_HANDLE);
  EXPECT_EQ(SI_Write(handle, &byte, 1, &count), SI_INVALID_HANDLE);
  EXPECT_EQ(SI_CheckRXQueue(handle, &count, &status), SI_INVALID_HANDLE);
  EXPECT_EQ(SI_FlushBuffers(handle, true, true), SI_INVALID_HANDLE);
  EXPECT_EQ(SI_Close(handle), SI_INVALID_HANDLE);
  EXPECT_EQ(SI_Close(nullptr), SI_INVALID_HANDLE);
}

TEST_F(SiUSBXp, ReadAndWriteLengthsAreChecked) {
  // Both limits are tried one byte too far: 65536 + 1 for a read and 4096 + 1 for a write. The
  // buffer is large enough for the longest request.
  Bytes big(65537);
  uint32_t count = 7;
  EXPECT_EQ(SI_Read(m_handle, big.data(), 0, &count), SI_INVALID_REQUEST_LENGTH);
  // A refused request also sets the count, here from 7 to 0.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(SI_Read(m_handle, big.data(), 65537, &count), SI_INVALID_REQUEST_LENGTH);
  EXPECT_EQ(SI_Write(m_handle, big.data(), 0, &count), SI_INVALID_REQUEST_LENGTH);
  EXPECT_EQ(SI_Write(m_handle, big.data(), 4097, &count), SI_INVALID_REQUEST_LENGTH);
  // Neither refused write sent a part of its data.
  EXPECT_TRUE(m_device.Received().empty());
}

TEST_F(SiUSBXp, UnpluggedDeviceFailsEveryCallAndLeavesTheList) {
  m_device.Disconnect();
  uint8_t byte = 0;
  uint32_t count = 0, status = 0;
  EXPECT_EQ(SI_Read(m_handle, &byte, 1, &count), SI_READ_ERROR);
  EXPECT_EQ(SI_Write(m_handle, &byte, 1, &count), SI_WRITE_ERROR);
  EXPECT_NE(SI_CheckRXQueue(m_handle, &count, &status), SI_SUCCESS);
  EXPECT_NE(SI_FlushBuffers(m_handle, true, true), SI_SUCCESS);
  EXPECT_NE(SI_SetBaudRate(m_handle, 9600), SI_SUCCESS);
  // Listing still succeeds with the device gone: an empty bus is a count of zero, not an error.
  ASSERT_EQ(SI_GetNumDevices(&count), SI_SUCCESS);
  EXPECT_EQ(count, 0u);
  // The handle outlives its device and still has to be closed, which succeeds although the other
  // calls on it fail.
  EXPECT_EQ(SI_Close(m_handle), SI_SUCCESS);
  m_handle = nullptr;
}
}  // namespace

TEST(SiUsbIds, FurtherIdsFromTheProfileJoinTheDefaultOnes) {
  using ID = CLibusbSiBackend::USB_ID;
  // Turns the ids into plain pairs, which GoogleTest can compare and print.
  auto pairs = [](const std::vector<ID>& ids) {
    std::vector<std::pair<int, int>> out;
    for (const ID& id : ids) out.emplace_back(id.vendorId, id.productId);
    return out;
  };
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> ids;
  };
  // The texts cover spaces, commas and semicolons between pairs, and hex digits in either case. A
  // part that is no valid pair is passed over without losing the rest: in the last text only 1:2
  // remains, while 12345 is too large for 16 bits.
  const Case cases[] = {
      {"", {}},
      {"10C4:8A5D", {{0x10C4, 0x8A5D}}},
      {"1234:abcd, 0403:6001;10c4:8a5d", {{0x1234, 0xABCD}, {0x0403, 0x6001}, {0x10C4, 0x8A5D}}},
      {"1234:abcd 1234:ABCD", {{0x1234, 0xABCD}}},        // named twice, listed once
      {"12345:0001 xyz:0001 10C4 :8A5D 1:2", {{1, 2}}},  // no such pair: left out
  };
  for (const Case& c : cases) EXPECT_EQ(pairs(CLibusbSiBackend::ParseIds(c.text)), c.ids) << c.text;

  // The list begins with 10C4:EA61, which the profile does not name and which therefore comes from
  // the defaults. No pair appears twice.
  QSettings().setValue("USBXpress/FurtherIds", "10C4:EA60 10C4:8A5D");
  EXPECT_EQ(pairs(CLibusbSiBackend::ConfiguredIds()),
            (std::vector<std::pair<int, int>>{{0x10C4, 0xEA61}, {0x10C4, 0xEA60}, {0x10C4, 0x8A5D}}));
  // Without the setting the defaults stand alone. Removing the group also keeps later tests from
  // finding these ids.
  QSettings().remove("USBXpress");
  EXPECT_EQ(pairs(CLibusbSiBackend::ConfiguredIds()), pairs(CLibusbSiBackend::DefaultIds()));
}
