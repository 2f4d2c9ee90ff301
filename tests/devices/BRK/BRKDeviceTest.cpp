// The force converter against its simulator on a simulated USBXpress bus.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "devices/BRK/CBRKDevice.h"
#include "platform/CClock.h"
#include "sim/CSimBRKConverter.h"
#include "sim/CSimSiBus.h"
#include "support/AnsweredClock.h"

namespace {

// Members are destroyed in reverse order, so the device goes first, while the bus and the
// converter it talks to still exist. Keep m_device last.
class BRKDevice : public ::testing::Test {
protected:
  void SetUp() override {
    m_path = m_bus.AddDevice(std::string("BRK000"), &m_converter);
    m_converter.SetSamplePeriod(20);
  }

  // A failed ASSERT here leaves only this helper; the calling test runs on with a device that is
  // not ready.
  void OpenAndReadConstants() {
    ASSERT_EQ(m_device.FindDevice(), 0);
    ASSERT_TRUE(m_device.Open(0));
    ASSERT_TRUE(m_device.ReadConstants());
  }

  CClockSpeedScope m_speed{4.0};
  CSimBRKConverter m_converter;
  CSimSiBus m_bus;
  std::string m_path;
  CBRKDevice m_device;
};

TEST(BRKDeviceFind, OnlyTheExactSerialStringIsTaken) {
  struct Case {
    std::vector<std::optional<std::string>> serials;
    int expected;
  };
  const Case cases[] = {
      {{"BRK000"}, 0},
      {{"BRK0000", "BRK000"}, 1},  // one character more is another device
      {{"brk000"}, -1},
      {{"BRK00"}, -1},
      {{std::nullopt, "BRK000"}, 1},  // a device whose string cannot be read is passed over
      {{}, -1},
  };
  for (const Case& c : cases) {
    CSimSiBus bus;
    // No instrument is needed behind the serials, because FindDevice is judged only by the index
    // it returns and nothing is opened.
    for (const auto& serial : c.serials) bus.AddDevice(serial, nullptr);
    CBRKDevice device;
    EXPECT_EQ(device.FindDevice(), c.expected) << c.serials.size();
  }
}

TEST_F(BRKDevice, OpenSetsOneSecondTimeOutsAndAFailedOpenLeavesNoHandle) {
  // Sets other values first, so the 1000 ms read back below can only come from Open.
  SI_SetTimeouts(50, 60);
  ASSERT_TRUE(m_device.Open(0));
  uint32_t readMs = 0, writeMs = 0;
  SI_GetTimeouts(&readMs, &writeMs);
  EXPECT_EQ(readMs, 1000u);
  EXPECT_EQ(writeMs, 1000u);
  EXPECT_EQ(m_device.FindDevice(), 0);  // closes the held handle
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);

  m_bus.SetOpenFails(m_path, true);
  EXPECT_FALSE(m_device.Open(0));
  EXPECT_FALSE(m_device.IsOpen());
  // -1 is what FindDevice returns when no serial matches, and Open must refuse it.
  EXPECT_FALSE(m_device.Open(-1));
}

TEST_F(BRKDevice, ConstantsAreReadAfterAStop) {
  m_converter.SetConstants(1000, 2000, 1);
  OpenAndReadConstants();
  EXPECT_EQ(m_device.m_nConstants, (std::array<int32_t, 3>{1000, 2000, 1}));
  // The stop X has to precede the constants request C in the converter's log.
  EXPECT_EQ(m_converter.Commands(), "XC");
}

TEST_F(BRKDevice, UnusableConstantRepliesAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::array<int32_t, 3> constants;
    std::optional<CSimFault> fault;
    bool ignore;
  };
  // The first four rows use good constants, so only the form of the reply is wrong. The last two
  // are well-formed replies whose values are refused.
  const Case cases[] = {
      {"no reply", {1000, 2000, 1}, std::nullopt, true},
      {"short reply", {1000, 2000, 1}, CSimFault::Short(14), false},
      {"wrong letter", {1000, 2000, 1}, CSimFault::Corrupt(0, 0x01), false},
      {"no line end", {1000, 2000, 1}, CSimFault::Corrupt(13, 0x01), false},
      {"c1 of 0", {0, 2000, 1}, std::nullopt, false},
      {"c3 of 0", {1000, 2000, 0}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    CSimBRKConverter converter;
    CSimSiBus bus;
    bus.AddDevice(std::string("BRK000"), &converter);
    converter.SetConstants(c.constants[0], c.constants[1], c.constants[2]);
    converter.SetIgnoreConstants(c.ignore);
    if (c.fault) converter.InjectFault(*c.fault);
    CBRKDevice device;
    ASSERT_TRUE(device.Open(device.FindDevice())) << c.what;
    EXPECT_FALSE(device.ReadConstants()) << c.what;
    // A new device holds 1, 1, 1. Finding them intact shows that a refused reply stores none of
    // its three numbers, which is why each case builds its own device.
    EXPECT_EQ(device.m_nConstants, (std::array<int32_t, 3>{1, 1, 1})) << c.what;
  }
}

TEST_F(BRKDevice, ASingleSampleIsTheBridgeSignalAndStopsTheConverter) {
  struct Case {
    std::array<int32_t, 3> constants;
    int32_t raw;
    double expected;
  };
  // The expected values fit raw / (c2 / c3): 4000 / (2000 / 1) = 2, 4000 / (2000 / 4) = 8 and
  // -3000 / (3 / 2) = -2000. An integer 3 / 2 would be 1 and give -3000. A c2 of 0 passes
  // ReadConstants but leaves nothing to divide by, so the sample is kNoSample.
  const Case cases[] = {
      {{1000, 2000, 1}, 4000, 2.0},
      {{1000, 2000, 4}, 4000, 8.0},  // c2 / c3 divides in floating point
      {{1000, 3, 2}, -3000, -2000.0},
      {{1000, 0, 1}, 4000, CBRKDevice::kNoSample},
  };
  for (const Case& c : cases) {
    m_converter.SetConstants(c.constants[0], c.constants[1], c.constants[2]);
    m_converter.SetRaw(c.raw);
    // Opening again in each round works because FindDevice closes the handle held from the round
    // before.
    OpenAndReadConstants();
    EXPECT_DOUBLE_EQ(m_device.ReadSample(), c.expected) << c.raw;
    // The command log keeps growing over the rounds, so only its last letter is compared.
    EXPECT_EQ(m_converter.Commands().back(), 'X');
    EXPECT_FALSE(m_converter.Streaming());
  }
}

TEST_F(BRKDevice, ABrokenOrMissingSampleGivesTheFailureValue) {
  // The constants are the simulator's defaults here; 4000 reading as 2.0 below means that c2 / c3
  // is 2000 in them.
  OpenAndReadConstants();
  m_converter.SetRaw(4000);
  m_converter.SetBadSampleEnd(true);
  EXPECT_EQ(m_device.ReadSample(), CBRKDevice::kNoSample);
  m_converter.SetBadSampleEnd(false);
  EXPECT_DOUBLE_EQ(m_device.ReadSample(), 2.0);

  m_converter.Disconnect();  // unplugged: how the page notices it
  EXPECT_EQ(m_device.ReadSample(), CBRKDevice::kNoSample);
  m_device.Close();
  EXPECT_EQ(m_device.ReadSample(), CBRKDevice::kNoSample);
}

TEST_F(BRKDevice, TheStreamDeliversSamplesUntilStopped) {
  // Every command is answered: on the slow clock no echo's time-out passes on a loaded machine
  // (a stop sent twice).
  const testsupport::CAnsweredClockScope answered;
  m_converter.SetConstants(1000, 2000, 1);
  m_converter.SetRaw(3000);
  OpenAndReadConstants();
  ASSERT_TRUE(m_device.StartStream());
  std::vector<double> samples;
  // A call may return without a sample, so the loop allows 50 attempts for three samples; only
  // Lost ends the test early.
  for (int attempt = 0; attempt < 50 && samples.size() < 3; ++attempt) {
    double signal = 0;
    const BRKSTREAM got = m_device.ReadStreamSample(signal);
    ASSERT_NE(got, BRKSTREAM::Lost);
    if (got == BRKSTREAM::Sample) samples.push_back(signal);
  }
  EXPECT_EQ(samples, std::vector<double>({1.5, 1.5, 1.5}));
  m_device.StopStream();
  EXPECT_FALSE(m_converter.Streaming());
  // X and C come from ReadConstants, M from StartStream and the last X from StopStream. A second
  // stop would show up here as one more X.
  EXPECT_EQ(m_converter.Commands(), "XCMX");
}

TEST_F(BRKDevice, AStreamWithoutC2TakesTheRawReadingAndALostConverterIsReported) {
  // With c2 at 0 a single sample gives kNoSample, but the stream hands on the raw reading
  // unscaled.
  m_converter.SetConstants(1000, 0, 1);
  m_converter.SetRaw(-1234);
  OpenAndReadConstants();
  ASSERT_TRUE(m_device.StartStream());
  double signal = 0;
  BRKSTREAM got = BRKSTREAM::NoSample;
  for (int attempt = 0; attempt < 20 && got != BRKSTREAM::Sample; ++attempt) got = m_device.ReadStreamSample(signal);
  ASSERT_EQ(got, BRKSTREAM::Sample);
  EXPECT_EQ(signal, -1234.0);

  m_converter.Disconnect();
  // The variable still holds Sample from the first loop, so this one is entered. Several attempts
  // are allowed before the loss has to be reported.
  for (int attempt = 0; attempt < 20 && got != BRKSTREAM::Lost; ++attempt) got = m_device.ReadStreamSample(signal);
  EXPECT_EQ(got, BRKSTREAM::Lost);
  m_device.StopStream();  // ends at once on a converter that is gone
}
}  // namespace
