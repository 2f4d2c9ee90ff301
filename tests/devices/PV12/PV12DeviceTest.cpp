// The 12-channel load-weighing unit's host side against its simulator on a simulated
// USBXpress bus: finding it, its configuration image in both layouts, the write sequence
// and the stream of load frames with its alignment.
#include <gtest/gtest.h>

#include <numeric>

#include "devices/PV12/CPV12Device.h"
#include "platform/CClock.h"
#include "sim/CSimPV12Unit.h"
#include "sim/CSimSiBus.h"
#include "support/ClockFasterWhen.h"
#include "support/WaitUntil.h"

namespace {
PV12IMAGE PatternImage() {
  PV12IMAGE image{};
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  return image;
}

int ByteSum(const PV12IMAGE& image) { return std::accumulate(image.begin(), image.end(), 0) % 256; }

}  // namespace

// A unit on the bus, connected by the test.
class PV12Standard : public ::testing::Test {
protected:
  void SetUp() override {
    m_path = m_bus.AddDevice(std::string(IsVariant() ? CPV12Device::kVariantSerial : CPV12Device::kStandardSerial), &m_unit);
  }
  virtual bool IsVariant() const { return false; }
  void Connect() {
    ASSERT_EQ(m_device.FindDevice(), 0);
    ASSERT_TRUE(m_device.Open(0));
  }
  // Waits until the streaming unit has sent `frames` frames in all. The host gives a frame
  // after its alignment half a second, a span a simulator thread held back on a loaded machine
  // may pass; with the frames on the line, what the host reads does not depend on it.
  void FramesOnTheLine(int frames) {
    ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return m_unit.FramesSent() >= frames; })) << frames;
  }

  // Read time-outs of a second run in a tenth of the time; enough for the unit's thread on
  // a loaded machine.
  CClockSpeedScope m_speed{10.0};
  CSimPV12Unit m_unit;
  CSimSiBus m_bus;
  std::string m_path;
  CPV12Device m_device;
};

// The same for both layouts.
class PV12Device : public PV12Standard, public ::testing::WithParamInterface<bool> {
protected:
  bool IsVariant() const override { return GetParam(); }
};

TEST(PV12DeviceFind, OnlyTheExactSerialStringsAreTaken) {
  struct Case {
    std::vector<std::optional<std::string>> serials;
    int index;
    bool variant;
  };
  const Case cases[] = {
      {{"PV12_2816"}, 0, false},
      {{"PV12_2816_RQV"}, 0, true},
      {{"pv12_2816"}, -1, false},
      {{"PV12_28160", "PV12_2816_rqv", "PV12_2816_RQVX"}, -1, false},
      {{std::nullopt, "381926", "PV12_2816_RQV", "PV12_2816"}, 2, true},
      {{"PV12_2816", "PV12_2816_RQV"}, 0, false},
  };
  for (const Case& c : cases) {
    CSimSiBus bus;
    for (const auto& serial : c.serials) bus.AddDevice(serial, nullptr);
    CPV12Device device;
    EXPECT_EQ(device.FindDevice(), c.index) << c.serials.size();
    if (c.index >= 0) {
      EXPECT_EQ(device.IsVariant(), c.variant) << c.serials.size();
    }
  }
}

TEST(PV12DeviceImage, StandardAndVariantFieldsSitWhereTheUnitKeepsThem) {
  PV12IMAGE wire{};
  wire[2] = 0x03;  // tare 980 kg = 0x03D4
  wire[3] = 0xD4;
  wire[4] = 0x9C;  // relay AL-E -25536 (0x9C40)
  wire[5] = 0x40;
  wire[19] = 0xFE;  // suspension -2
  wire[28] = 0x0C;  // CAN 3125 = 0x0C35
  wire[29] = 0x35;
  for (int i = 0; i < 6; ++i) wire[static_cast<size_t>(121 + i)] = static_cast<uint8_t>(0xA0 + i);
  const PV12CONFIG config = UnpackPV12Config(wire);
  EXPECT_EQ(config.nTare, 980);
  EXPECT_EQ(config.nLimit[PV12CONFIG::AL_E], -25536);
  EXPECT_EQ(config.nSuspension, -2);
  EXPECT_EQ(config.CanNodeId(), 125);
  EXPECT_EQ(config.CanRateCode(), 3);
  EXPECT_EQ(config.id[5], 0xA5);

  PV12IMAGE variant{};
  variant[15] = 0x01;  // 24-bit trips 0x010203
  variant[16] = 0x02;
  variant[17] = 0x03;
  variant[20] = 0x00;
  variant[21] = 0x05;
  variant[22] = 0x04;  // floor 1: 1234 = 0x04D2
  variant[23] = 0xD2;
  variant[102] = 9;
  const PV12VARIANTCONFIG v = UnpackPV12VariantConfig(variant);
  EXPECT_EQ(v.dwEolTrips, 0x010203u);
  EXPECT_EQ(v.wDeformedMask, 0x0005);
  EXPECT_EQ(v.wFloorTrips[0], 1234);
  EXPECT_EQ(v.byWdCount, 9);
}

TEST(PV12DeviceImage, PackingKeepsEveryByteAndSetsTheChecksum) {
  // Every byte, reserved ranges included, survives unpack and pack; only the checksum is new.
  const PV12IMAGE image = PatternImage();
  for (const PV12IMAGE& packed : {PackPV12Config(UnpackPV12Config(image)), PackPV12VariantConfig(UnpackPV12VariantConfig(image))}) {
    EXPECT_TRUE(std::equal(image.begin(), image.end() - 1, packed.begin()));
    EXPECT_EQ(ByteSum(packed), 0);
  }
}

TEST_P(PV12Device, OpeningSetsTheUnitsLine) {
  Connect();
  const CSimSiBus::LINE line = m_bus.Line(m_path);
  EXPECT_EQ(line.baud, 230400u);
  EXPECT_EQ(line.lineControl, uint16_t{0x0800});
  ASSERT_TRUE(line.flow.has_value());
  EXPECT_EQ(line.flow->cts + line.flow->rts + line.flow->dtr + line.flow->dsr + line.flow->dcd, 0);
  EXPECT_FALSE(line.flow->xonXoff);
  m_device.Close();
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  EXPECT_FALSE(m_device.ReadConfig());
  EXPECT_TRUE(m_device.GetVersion().isEmpty());
}

TEST_P(PV12Device, ReadsTheImageOfItsLayoutWithoutTestingTheChecksum) {
  PV12IMAGE image = PatternImage();
  image[127] ^= 0x5A;  // a wrong checksum is taken
  m_unit.SetImage(image);
  Connect();
  ASSERT_TRUE(m_device.ReadConfig());
  if (IsVariant()) {
    EXPECT_EQ(PackPV12VariantConfig(m_device.m_VariantConfig), PackPV12VariantConfig(UnpackPV12VariantConfig(image)));
    EXPECT_EQ(m_device.m_Config.nTare, 0);  // the other layout's image stays as it was
  } else {
    EXPECT_EQ(PackPV12Config(m_device.m_Config), PackPV12Config(UnpackPV12Config(image)));
  }
}

TEST_P(PV12Device, WriteSendsTheSequenceAndAnImageThatSumsToZero) {
  Connect();
  bool written = false;
  if (IsVariant()) {
    written = m_device.WriteVariantConfig(UnpackPV12VariantConfig(PatternImage()));
  } else {
    written = m_device.WriteConfig(UnpackPV12Config(PatternImage()));
  }
  ASSERT_TRUE(written);
  ASSERT_TRUE(m_unit.WrittenImage().has_value());
  EXPECT_EQ(ByteSum(*m_unit.WrittenImage()), 0);
  EXPECT_EQ(m_unit.Commands(), "XWY");
  EXPECT_EQ(m_device.m_Config.nTare, 0);  // the device's copy is the caller's to replace
}

TEST_F(PV12Standard, WriteFailuresAreReported) {
  struct Case {
    const char* name;
    std::function<void(CSimPV12Unit&)> fault;
    int writes;
    bool sendsY;
  };
  const Case cases[] = {
      {"answer other than PO", [](CSimPV12Unit& u) { u.SetProgAnswer("NO"); }, 1, false},
      {"no answer", [](CSimPV12Unit& u) { u.SetProgAnswer(""); }, 1, false},
      {"unit that keeps streaming",
       [](CSimPV12Unit& u) {
         u.SetIgnoresStop(true);
         u.SetFramePeriod(20);
       },
       0, false},
  };
  for (const Case& c : cases) {
    CSimPV12Unit unit;
    CSimSiBus bus;
    bus.AddDevice(std::string(CPV12Device::kStandardSerial), &unit);
    c.fault(unit);
    CPV12Device device;
    ASSERT_EQ(device.FindDevice(), 0);
    ASSERT_TRUE(device.Open(0));
    if (std::string(c.name) == "unit that keeps streaming") {
      ASSERT_TRUE(device.StartStream());
    }
    EXPECT_FALSE(device.WriteConfig(UnpackPV12Config(PatternImage()))) << c.name;
    EXPECT_EQ(unit.WriteCount(), c.writes) << c.name;
    EXPECT_EQ(unit.Commands().find('Y') != std::string::npos, c.sendsY) << c.name;
  }
}

TEST_F(PV12Standard, AnUnpluggedUnitFailsTheWriteAndLosesItsHandle) {
  Connect();
  m_unit.Disconnect();
  EXPECT_FALSE(m_device.WriteConfig(PV12CONFIG{}));
  EXPECT_FALSE(m_device.IsOpen());
}

TEST_F(PV12Standard, VersionIsTheFourCharactersOfAWholeReply) {
  m_unit.SetVersionText("1.07");
  Connect();
  EXPECT_EQ(m_device.GetVersion(), QStringLiteral("1.07"));
  m_unit.InjectFault(CSimFault::Short(5));
  EXPECT_TRUE(m_device.GetVersion().isEmpty());
  m_unit.SetSilent(true);
  EXPECT_TRUE(m_device.GetVersion().isEmpty());
}

TEST_F(PV12Standard, StreamFramesCarryTheLoadsAndAlignAfterNoise) {
  std::array<int16_t, 12> loads{};
  for (int k = 0; k < 12; ++k) loads[static_cast<size_t>(k)] = static_cast<int16_t>(1000 + 10 * k);
  loads[11] = -300;
  m_unit.SetLoads(loads);
  m_unit.SetStatus(3, 1);
  m_unit.SetStreamPrefix({'x', 'y', 'z'});  // noise on the line before the first frame
  Connect();
  const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
  ASSERT_TRUE(m_device.StartStream());
  FramesOnTheLine(2);
  PV12FRAMEBYTES frame{};
  ASSERT_EQ(m_device.ReadFrame(frame), CPV12Device::FRAME::Good);
  EXPECT_EQ(PV12FrameLoad(frame, 0), 1000);
  EXPECT_EQ(PV12FrameLoad(frame, 11), -300);
  EXPECT_EQ(PV12FrameStatus(frame, 3), 1);
  EXPECT_EQ(PV12FrameStatus(frame, 2), 0);
  m_unit.SendOneBadFrame();
  CPV12Device::FRAME result = CPV12Device::FRAME::Good;
  for (int i = 0; i < 20 && result == CPV12Device::FRAME::Good; ++i) result = m_device.ReadFrame(frame);
  EXPECT_EQ(result, CPV12Device::FRAME::Bad);
  EXPECT_EQ(frame[0], 'Q');
  // The realignment reads the frame after the bad one to its end and takes the one after.
  FramesOnTheLine(m_unit.FramesSent() + 2);
  EXPECT_EQ(m_device.ReadFrame(frame), CPV12Device::FRAME::Good);
  EXPECT_EQ(PV12FrameLoad(frame, 1), 1010);
}

TEST_F(PV12Standard, ACarriageReturnFirstDoesNotEndTheAlignment) {
  // Taken as the frame end, the lone CR would make the next 40 bytes noise and a frame
  // start: a bad frame. The alignment goes on to the end of the first real frame instead.
  std::vector<uint8_t> noise{0x0D};
  noise.insert(noise.end(), 38, uint8_t('q'));
  m_unit.SetStreamPrefix(noise);
  Connect();
  const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
  ASSERT_TRUE(m_device.StartStream());
  FramesOnTheLine(2);
  PV12FRAMEBYTES frame{};
  EXPECT_EQ(m_device.ReadFrame(frame), CPV12Device::FRAME::Good);
}

TEST_F(PV12Standard, StreamEndsWhenNoFrameEndOrNoFrameComes) {
  struct Case {
    const char* name;
    std::function<void(CSimPV12Unit&)> fault;
    int goodFrames;
  };
  const Case cases[] = {
      {"more than 400 bytes without a CR", [](CSimPV12Unit& u) { u.SetStreamPrefix(std::vector<uint8_t>(401, 'n')); }, 0},
      // The first frame is the one the alignment reads to its end.
      {"silent after three frames", [](CSimPV12Unit& u) { u.SetFramesLeft(3); }, 2},
      // Frames still queued when the unit goes are lost with it: any count up to two.
      {"unplugged at the fourth frame", [](CSimPV12Unit& u) { u.InjectFault(CSimFault::Disconnect(0), 3); }, -1},
  };
  for (const Case& c : cases) {
    CSimPV12Unit unit;
    CSimSiBus bus;
    bus.AddDevice(std::string(CPV12Device::kStandardSerial), &unit);
    c.fault(unit);
    // Once the unit is silent, the ten seconds of the wait between frames pass forty times
    // faster.
    const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
    const testsupport::CClockFasterWhen silent(40.0, [&unit] { return unit.FellSilent(); });
    CPV12Device device;
    ASSERT_EQ(device.FindDevice(), 0);
    ASSERT_TRUE(device.Open(0));
    ASSERT_TRUE(device.StartStream());
    // The frames counted are all on the line before the host reads them, as FramesOnTheLine
    // makes sure for the other stream tests.
    if (c.goodFrames > 0) ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&unit] { return unit.FellSilent(); })) << c.name;
    PV12FRAMEBYTES frame{};
    int good = 0;
    CPV12Device::FRAME result = CPV12Device::FRAME::Good;
    for (int i = 0; i < 50 && result != CPV12Device::FRAME::TimedOut; ++i) {
      result = device.ReadFrame(frame);
      if (result == CPV12Device::FRAME::Good) ++good;
    }
    EXPECT_EQ(result, CPV12Device::FRAME::TimedOut) << c.name;
    if (c.goodFrames >= 0) {
      EXPECT_EQ(good, c.goodFrames) << c.name;
    } else {
      EXPECT_LE(good, 2) << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PV12Device, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Variant" : "Standard"; });
