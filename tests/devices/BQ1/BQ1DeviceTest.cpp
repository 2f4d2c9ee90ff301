// The USB pressure sensor against its simulator on a simulated USBXpress bus.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "devices/BQ1/CBQ1Device.h"
#include "platform/CClock.h"
#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimScriptedDevice.h"
#include "sim/CSimSiBus.h"
#include "support/ManualClock.h"
#include "support/WaitUntil.h"

namespace {
using Registers = std::map<uint8_t, uint8_t>;

COleDateTime Day(int year, int month, int day) { return COleDateTime(year, month, day, 0, 0, 0); }

// Stands for "no date" in the case table. Only its status is compared, because the value inside an
// invalid date says nothing.
COleDateTime Invalid() {
  COleDateTime date;
  date.SetStatus(COleDateTime::invalid);
  return date;
}

class BQ1Device : public ::testing::Test {
protected:
  // The sensor is the only device on the bus, so its index is 0, and it carries the serial string
  // that FindDevice looks for. The path is the key under which the bus counts open handles.
  void SetUp() override { m_path = m_bus.AddDevice(std::string("381926"), &m_sensor); }

  void SetRegisters(const Registers& registers) {
    for (const auto& [reg, value] : registers) m_sensor.SetRegister(reg, value);
  }

  // A reply or the next frame is looked for over 200 ms of program time: 50 ms of real time
  // at this speed, enough for the sensor's thread to get its turn on a loaded machine.
  CClockSpeedScope m_speed{4.0};
  CSimBQ1Sensor m_sensor;
  CSimSiBus m_bus;
  std::string m_path;
  // Declared after the bus and the sensor so that it is destroyed before them: its destructor
  // closes a held handle, and the bus must still exist then.
  CBQ1Device m_device;
};

// The answer is the position on the bus, or -1. The whole string must match, so a longer one, a
// shorter one or one with a trailing blank is passed over.
TEST(BQ1DeviceFind, OnlyTheExactSerialStringIsTaken) {
  struct Case {
    std::vector<std::optional<std::string>> serials;
    int expected;
  };
  const Case cases[] = {
      {{"381926"}, 0},
      {{"3819260", "381926"}, 1},
      {{"381926 "}, -1},
      {{"38192"}, -1},
      {{std::nullopt, "381926"}, 1},  // a device whose string cannot be read is passed over
      {{}, -1},
  };
  for (const Case& c : cases) {
    CSimSiBus bus;
    for (const auto& serial : c.serials) bus.AddDevice(serial, nullptr);
    CBQ1Device device;
    EXPECT_EQ(device.FindDevice(), c.expected) << c.serials.size();
  }
  // A bus that cannot be enumerated gives the same -1 as a bus without the sensor, even though a
  // matching device is attached.
  CSimSiBus bus;
  bus.AddDevice(std::string("381926"), nullptr);
  bus.SetEnumerationFails(true);
  CBQ1Device device;
  EXPECT_EQ(device.FindDevice(), -1);
}

TEST_F(BQ1Device, FindAndOpenCloseAHeldHandleFirst) {
  ASSERT_EQ(m_device.FindDevice(), 0);
  ASSERT_TRUE(m_device.Open(0));
  EXPECT_EQ(m_bus.OpenNow(m_path), 1);
  // A second Open replaces the first handle. The count stays at 1, where a leaked handle would
  // make it 2.
  ASSERT_TRUE(m_device.Open(0));
  EXPECT_EQ(m_bus.OpenNow(m_path), 1);
  // FindDevice closes the held handle but opens none, so a caller has to open the device again
  // after a search.
  EXPECT_EQ(m_device.FindDevice(), 0);
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  EXPECT_FALSE(m_device.Open(3));
  EXPECT_FALSE(m_device.IsOpen());
}

// A plausible date in the registers wins; otherwise the serial number is looked up in a table of
// early sensors. Year 100 counts as implausible for serial 00707017, which gives the table's date.
// The shared serial is told apart by its sub-serial, and when that is unknown the registers' date
// stands, even 2100.
TEST_F(BQ1Device, ProductionDateFromRegistersOrTheEarlySensorTable) {
  struct Case {
    const char* what;
    Registers registers;  // 2..5 serial, 18..19 sub-serial, 122..124 day, month, year - 2000
    COleDateTime expected;
  };
  // The serial is read high register first within each pair, in the order 3, 2, 5, 4: 00 70 70 17.
  const Registers early{{2, 0x70}, {3, 0x00}, {4, 0x17}, {5, 0x70}};  // "00707017"
  // insert keeps a key that is already there, so the additions can extend the serial registers but
  // not replace them.
  auto with = [](Registers r, const Registers& more) {
    r.insert(more.begin(), more.end());
    return r;
  };
  const Case cases[] = {
      {"plausible registers", {{122, 15}, {123, 3}, {124, 12}}, Day(2012, 3, 15)},
      {"empty registers, early serial", early, Day(2007, 11, 16)},
      {"day 32", with(early, {{122, 32}, {123, 3}, {124, 12}}), Day(2007, 11, 16)},
      {"month 13", with(early, {{122, 15}, {123, 13}, {124, 12}}), Day(2007, 11, 16)},
      {"year 100", with(early, {{122, 15}, {123, 3}, {124, 100}}), Day(2007, 11, 16)},
      {"day 0", with(early, {{123, 3}, {124, 12}}), Day(2007, 11, 16)},
      {"one of ten", {{2, 0x70}, {3, 0x00}, {4, 0x11}, {5, 0x70}}, Day(2007, 10, 15)},
      {"00707019", {{2, 0x70}, {3, 0x00}, {4, 0x19}, {5, 0x70}}, Day(2007, 1, 22)},
      {"shared serial, sub-serial 1A65",
       {{2, 0x0E}, {3, 0x03}, {4, 0xC4}, {5, 0xA5}, {18, 0x65}, {19, 0x1A}},
       Day(2007, 10, 9)},
      {"shared serial, sub-serial 6FDA",
       {{2, 0x0E}, {3, 0x03}, {4, 0xC4}, {5, 0xA5}, {18, 0xDA}, {19, 0x6F}},
       Day(2007, 8, 30)},
      {"shared serial, unknown sub-serial: the registers' date stays",
       {{2, 0x0E}, {3, 0x03}, {4, 0xC4}, {5, 0xA5}, {18, 0x00}, {19, 0x00}, {122, 5}, {123, 3}, {124, 100}},
       Day(2100, 3, 5)},
      {"unknown serial, no calendar date", {{2, 0x01}}, Invalid()},
  };
  for (const Case& c : cases) {
    // Each case gets its own sensor, bus and device, because registers left from one case would
    // change the date of the next.
    CSimBQ1Sensor sensor;
    for (const auto& [reg, value] : c.registers) sensor.SetRegister(reg, value);
    CSimSiBus bus;
    const std::string path = bus.AddDevice(std::string("381926"), &sensor);
    CBQ1Device device;
    // No Open comes before this call: the method finds and opens the sensor itself, and closes it
    // again, as the checks below show.
    const COleDateTime date = device.GetProductionDate();
    EXPECT_EQ(date.GetStatus(), c.expected.GetStatus()) << c.what;
    if (c.expected.IsValid()) {
      EXPECT_EQ(date, c.expected) << c.what;
    }
    EXPECT_FALSE(device.IsOpen()) << c.what;
    EXPECT_EQ(bus.OpenNow(path), 0) << c.what;
  }
}

TEST_F(BQ1Device, CalibrationDateFromTheInfoCommandClosesTheHandle) {
  m_sensor.SetInfoDate(std::array<uint8_t, 3>{9, 5, 21});
  // The registers hold another date, 1 January 2001, so the expected 9 May 2021 can only come from
  // the info reply. Its bytes are day, month and year - 2000.
  SetRegisters({{125, 1}, {126, 1}, {127, 1}});
  EXPECT_EQ(m_device.GetCalibrationDate(), Day(2021, 5, 9));
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  EXPECT_EQ(m_sensor.Commands(), "I");
}

TEST_F(BQ1Device, InfoReplyWithoutItsLineEndGivesTheZeroDate) {
  m_sensor.SetInfoDate(std::array<uint8_t, 3>{9, 5, 21});
  m_sensor.InjectFault(CSimFault::Corrupt(7, 0x20));
  const COleDateTime date = m_device.GetCalibrationDate();
  EXPECT_TRUE(date.IsValid());
  // A bad reply gives the date 0.0, which still counts as valid. IsValid alone therefore does not
  // tell a caller that the reading failed.
  EXPECT_EQ(date.m_dt, 0.0);
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_F(BQ1Device, CalibrationDateOfSensorsWithoutTheInfoCommandKeepsTheHandleOpen) {
  // No info date is set, so the date comes from registers 125 to 127. On this path the handle
  // stays open and closing it is left to the caller, unlike after an info reply.
  SetRegisters({{125, 28}, {126, 2}, {127, 19}});
  EXPECT_EQ(m_device.GetCalibrationDate(), Day(2019, 2, 28));
  EXPECT_TRUE(m_device.IsOpen());
  m_device.Close();

  // With the calibration registers at 0 the early-sensor table answers once more, here for the
  // serial 00707016.
  SetRegisters({{125, 0}, {126, 0}, {127, 0}, {2, 0x70}, {3, 0x00}, {4, 0x16}, {5, 0x70}});
  EXPECT_EQ(m_device.GetCalibrationDate(), Day(2007, 11, 16));
  EXPECT_TRUE(m_device.IsOpen());
}

// The text is the fixed prefix 0116 followed by registers 3, 2, 5 and 4 as two upper-case
// hexadecimal digits each. Values 01 02 03 04 in registers 2 to 5 thus give 02010403.
TEST_F(BQ1Device, SerialNumberIsTheRegistersInPairOrder) {
  SetRegisters({{2, 0x01}, {3, 0x02}, {4, 0x03}, {5, 0x04}});
  EXPECT_EQ(m_device.GetSerialNumber(), "011602010403");
  EXPECT_FALSE(m_device.IsOpen());
  SetRegisters({{2, 0xAB}, {3, 0x0C}, {4, 0xFF}, {5, 0x00}});
  EXPECT_EQ(m_device.GetSerialNumber(), "01160CAB00FF");
}

TEST_F(BQ1Device, StaleInputBeforeAnExchangeIsDiscarded) {
  SetRegisters({{2, 0x01}, {3, 0x02}, {4, 0x03}, {5, 0x04}});
  ASSERT_TRUE(m_device.Open(0));
  // These bytes are shaped like a register reply with the values EE EE. If they were still queued
  // when the exchange began, they would be read in place of the real answer.
  m_sensor.Send({'C', ' ', 0xEE, 0xEE, 0x0D, 0x0A});
  EXPECT_EQ(m_device.GetSerialNumber(), "011602010403");
}

TEST_F(BQ1Device, RegisterRepliesThatAreWrongOrCutShortFail) {
  struct Case {
    const char* what;
    int reply;  // 0: the select reply, 1: the read reply
    CSimFault fault;
  };
  const Case cases[] = {
      {"select reply with another letter", 0, CSimFault::Corrupt(0, 0x01)},
      {"select reply without its second byte", 0, CSimFault::Short(1)},
      {"read reply of another command", 1, CSimFault::Corrupt(1, 0x22)},
      {"read reply cut before the values", 1, CSimFault::Short(3)},
      {"silent read reply", 1, CSimFault::Silence()},
  };
  SetRegisters({{7, 0x11}, {8, 0x22}});
  ASSERT_TRUE(m_device.Open(0));
  for (const Case& c : cases) {
    // The second argument is the number of replies that pass before the fault strikes. Reading a
    // pair takes two replies, so 0 hits the select and 1 the read.
    m_sensor.InjectFault(c.fault, c.reply);
    uint8_t a = 0, b = 0;
    EXPECT_FALSE(m_device.ReadRegisterPair(7, 8, a, b)) << c.what;
    EXPECT_TRUE(m_device.ReadRegisterPair(7, 8, a, b)) << c.what;  // the next exchange starts clean
    EXPECT_EQ(a, 0x11);
    EXPECT_EQ(b, 0x22);
  }
}

// Unlike the getters, these two do not open the sensor on demand. Without a handle they fail
// before the bus is opened or a byte is sent.
TEST_F(BQ1Device, OperationsThatNeedAHandleRefuseWithoutOne) {
  uint8_t a = 0, b = 0;
  EXPECT_FALSE(m_device.ReadRegisterPair(2, 3, a, b));
  EXPECT_FALSE(m_device.StopMeasurement());
  EXPECT_EQ(m_bus.OpenCount(m_path), 0);
  EXPECT_TRUE(m_sensor.Received().empty());
}

TEST_F(BQ1Device, StartAndStopTheStream) {
  m_sensor.SetFramePeriod(100000);  // one frame, then quiet
  ASSERT_TRUE(m_device.StartMeasurement());
  EXPECT_TRUE(m_sensor.Streaming());
  // A start sends a stop first, which ends a stream that may still be running, then 'Z' and 'S'.
  EXPECT_EQ(m_sensor.Commands(), "XZS");
  EXPECT_TRUE(m_device.IsOpen());
  // Once the first frame is out, the stop's flush discards it and the echo comes alone.
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_sensor.FramesSent() > 0; }));
  ASSERT_TRUE(m_device.StopMeasurement());
  EXPECT_FALSE(m_sensor.Streaming());
  EXPECT_EQ(m_sensor.Commands(), "XZSX");
  EXPECT_TRUE(m_device.IsOpen());
}

// A lagging sensor answers a stop only after its backlog: while frames come the stop fails and
// the sensor is not taken for stopped. A backlog cut short lets the held answers out: the stop
// is answered and the sensor answers every command again.
TEST_F(BQ1Device, ALaggingSensorAnswersTheStopOnlyAfterItsBacklog) {
  m_sensor.SetFramesAfterStop(1000000);
  ASSERT_TRUE(m_device.StartMeasurement());
  EXPECT_FALSE(m_device.StreamStopped());
  // The echo is still behind the backlog, so this attempt fails. StreamStopped must stay false, or
  // later commands would be sent into a running stream.
  EXPECT_FALSE(m_device.StopMeasurement());
  EXPECT_FALSE(m_device.StreamStopped());
  EXPECT_TRUE(m_sensor.InTail());
  m_sensor.SetFramesAfterStop(0);
  EXPECT_FALSE(m_sensor.InTail());
  EXPECT_TRUE(m_device.StopMeasurement());
  EXPECT_TRUE(m_device.StreamStopped());
  EXPECT_FALSE(m_sensor.Streaming());
  EXPECT_NE(m_device.GetFirmwareVersion(), 0.0f);
}

// The stop alone empties nothing: the frames still on their way stay queued, whole, and its
// answer follows the last of them.
TEST_F(BQ1Device, AStopSentAloneLeavesTheFramesOnTheirWayBeforeItsAnswer) {
  m_sensor.SetFramesAfterStop(5);
  ASSERT_TRUE(m_device.StartMeasurement());
  ASSERT_TRUE(m_device.SendStop());
  EXPECT_FALSE(m_device.StreamStopped());
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return !m_sensor.Streaming(); }));
  // The queue is read through the raw handle, because StopMeasurement would flush the very frames
  // that are to be counted.
  std::vector<uint8_t> queued;
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] {
    uint32_t count = 0, status = 0;
    // An empty queue is not read; the wait simply looks again.
    if (SI_CheckRXQueue(m_device.Handle(), &count, &status) != SI_SUCCESS || count == 0) return false;
    std::vector<uint8_t> bytes(count);
    uint32_t got = 0;
    if (SI_Read(m_device.Handle(), bytes.data(), count, &got) != SI_SUCCESS) return false;
    queued.insert(queued.end(), bytes.begin(), bytes.begin() + got);
    // The stop's answer is 'X', CR, LF. Waiting until it forms the tail ensures that everything
    // sent before it has arrived, and that the queue holds the three bytes which the checks below
    // cut off.
    return queued.size() >= 3 && queued[queued.size() - 3] == 'X';
  }));
  EXPECT_EQ(std::vector<uint8_t>(queued.end() - 3, queued.end()), (std::vector<uint8_t>{'X', 0x0D, 0x0A}));
  // A frame has 45 bytes, so at least 225 bytes come before the answer. A remainder would mean
  // that a frame was cut.
  EXPECT_GE(queued.size() - 3, 5u * 45);
  EXPECT_EQ((queued.size() - 3) % 45, 0u);
  EXPECT_EQ(CSimBQ1Sensor::FirstGap({queued.data(), queued.size() - 3}), std::nullopt);
}

TEST_F(BQ1Device, StartStopsAtTheFirstWrongEcho) {
  m_sensor.InjectFault(CSimFault::Corrupt(0, 0x01), 1);  // the echo of 'Z'
  EXPECT_FALSE(m_device.StartMeasurement());
  // 'S' is missing because the start gives up after the bad second echo, so no stream begins.
  EXPECT_EQ(m_sensor.Commands(), "XZ");
  EXPECT_FALSE(m_sensor.Streaming());
}

// The scale is linear: bar = (counts - 4950)·250/52624. Counts of 31262 give 26312·250/52624 =
// 125. The lowest possible reading, at 0 counts, is about -23.5, so the failure value -100 cannot
// be a measured pressure.
TEST_F(BQ1Device, PressureIsTheLastSampleOfAFrame) {
  struct Case {
    uint16_t counts;
    float bar;
  };
  const Case cases[] = {{4950, 0.0f}, {57574, 250.0f}, {31262, 125.0f}, {0, -23.515886f}};
  for (const Case& c : cases) {
    m_sensor.SetPressureCounts(c.counts);
    EXPECT_NEAR(m_device.ReadPressure(), c.bar, 1e-4) << c.counts;
    EXPECT_FALSE(m_sensor.Streaming()) << c.counts;
    EXPECT_TRUE(m_device.IsOpen());
  }
  // Each reading is a complete start and stop, "XZSX", and the four cases repeat it on one handle.
  EXPECT_EQ(m_sensor.Commands(), "XZSXXZSXXZSXXZSX");
}

TEST_F(BQ1Device, FrameWithoutCarriageReturnGivesNoPressure) {
  m_sensor.SetPressureCounts(31262);
  m_sensor.SetBadFrameEnd(true);
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  // The stream is stopped after a failed reading too, so the next command does not meet leftover
  // frames.
  EXPECT_FALSE(m_sensor.Streaming());
}

TEST_F(BQ1Device, LineFeedInsideAFrameMisalignsTheReadAndGivesNoPressure) {
  // The end of a frame is found by its LF alone; a counter byte 0x0A looks like one.
  m_sensor.SetPressureCounts(31262);
  // Holding the counter at this value puts the false LF into every frame, so waiting for a later
  // frame does not help.
  m_sensor.SetFixedCounter(0x000A);
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  m_sensor.SetFixedCounter(std::nullopt);
  EXPECT_NEAR(m_device.ReadPressure(), 125.0f, 1e-4);
}

TEST_F(BQ1Device, PressureFailsWhenTheSensorIsSilentOrGone) {
  m_sensor.SetSilent(true);
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  m_sensor.SetSilent(false);
  m_sensor.SetPressureCounts(31262);
  EXPECT_NEAR(m_device.ReadPressure(), 125.0f, 1e-4);

  // A lost device differs from a silent one: every call fails from here on, and no handle is left
  // open.
  m_sensor.Disconnect();
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  EXPECT_EQ(m_device.GetFirmwareVersion(), 0.0f);
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_F(BQ1Device, StreamThatStopsAfterStartGivesNoPressureInBoundedTime) {
  // The sensor echoes the start but never sends a frame.
  m_sensor.SetFramePeriod(1000000);
  // Three echoes pass, those of 'X', 'Z' and 'S'. The fourth reply, the echo of the closing stop,
  // is swallowed, so the time limit covers a stop without an answer as well.
  m_sensor.InjectFault(CSimFault::Silence(), 3);
  // The stream is looked at a counted number of times with pauses between: on manual time the
  // pauses add up to the same span however slowly a loaded machine runs them.
  const testsupport::CManualClockScope manual;
  const int64_t start = CClock::Get().TickMs();
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  EXPECT_LT(CClock::Get().TickMs() - start, 10000);
}

// The number is read from the front of the text: leading blanks and a sign are accepted, and
// whatever follows the number is ignored. Text without a number gives 0, the same value as a
// failed read.
TEST_F(BQ1Device, FirmwareVersionIsTheTextOfTheReply) {
  struct Case {
    const char* text;
    float version;
  };
  const Case cases[] = {{" 1.05  ", 1.05f}, {"2.1    ", 2.1f}, {"+3.5xyz", 3.5f}, {"  abc  ", 0.0f}, {"       ", 0.0f}};
  for (const Case& c : cases) {
    m_sensor.SetVersionText(c.text);
    EXPECT_EQ(m_device.GetFirmwareVersion(), c.version) << c.text;
    EXPECT_FALSE(m_device.IsOpen());
  }
}

TEST_F(BQ1Device, FirmwareReplyOfAnotherLetterOrCutShortGivesZero) {
  m_sensor.SetVersionText(" 1.05  ");
  m_sensor.InjectFault(CSimFault::Corrupt(0, 0x01));
  EXPECT_EQ(m_device.GetFirmwareVersion(), 0.0f);
  m_sensor.InjectFault(CSimFault::Short(8));
  EXPECT_EQ(m_device.GetFirmwareVersion(), 0.0f);
  EXPECT_FALSE(m_device.IsOpen());
  // Each fault is used up by one reply, so the same object reads the version correctly again.
  EXPECT_EQ(m_device.GetFirmwareVersion(), 1.05f);
}

// Each getter reports failure through its own value, so callers must know which one to test. The
// production date is the zero date here, not the invalid one that a readable sensor with an
// unknown serial gives.
TEST_F(BQ1Device, SensorThatCannotBeOpenedGivesTheFailureValues) {
  m_bus.SetOpenFails(m_path, true);
  EXPECT_EQ(m_device.GetSerialNumber(), "");
  EXPECT_EQ(m_device.GetProductionDate(), COleDateTime(0.0));
  EXPECT_EQ(m_device.GetCalibrationDate(), COleDateTime(0.0));
  EXPECT_EQ(m_device.ReadPressure(), -100.0f);
  EXPECT_EQ(m_device.GetFirmwareVersion(), 0.0f);
  EXPECT_FALSE(m_device.StartMeasurement());
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_F(BQ1Device, DestroyingTheObjectClosesItsHandle) {
  {
    // The inner block ends the device's life while the bus is still there to be asked for its open
    // handles.
    CBQ1Device device;
    ASSERT_TRUE(device.Open(0));
    EXPECT_EQ(m_bus.OpenNow(m_path), 1);
  }
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
}
}  // namespace
