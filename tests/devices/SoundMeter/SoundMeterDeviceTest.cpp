// The sound level meter driver against both simulated meter models on a simulated
// USBXpress bus.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devices/SoundMeter/CSoundMeterDevice.h"
#include "platform/CClock.h"
#include "support/AnsweredClock.h"
#include "sim/CSimSiBus.h"
#include "sim/CSimSoundMeter.h"

namespace {
SOUNDLEVELTEXT MeterText(const char* chars) {
  SOUNDLEVELTEXT text{};
  std::memcpy(text.data(), chars, std::min<size_t>(std::strlen(chars), 8));
  text[8] = 0x0A;
  text[9] = 0x0D;
  return text;
}
}  // namespace

class SoundMeterDevice : public ::testing::Test {
protected:
  // Plugs a meter of `model` in as index 0 of the bus. It sends 500 frames a second of program
  // time: 10 a second of real time on the answered clock the frame waits run on.
  CSimSoundMeter& Meter(int model, CSimSoundMeter::LEVELS levels = &CSimSoundMeter::DefaultLevel) {
    m_meter = std::make_unique<CSimSoundMeter>(model, 500.0, std::move(levels));
    m_path = m_bus.AddDevice(std::string(model == 0 ? "527164" : "pcemsm4"), m_meter.get());
    return *m_meter;
  }
  // Opens the meter plugged in last.
  bool OpenMeter(CSimSoundMeter&, int model) {
    m_device.SetModel(model == 0 ? CSoundMeterDevice::MODEL_TEXT : CSoundMeterDevice::MODEL_BCD);
    return m_device.Open(0);
  }

  // The meter is opened on real time: the opening exchange's first listen of each step is
  // meant to go unanswered. Frame waits, meant to be met, then run on the answered clock
  // (`testsupport::CAnsweredClockScope`), so that a loaded machine does not let one pass.
  std::unique_ptr<CSimSoundMeter> m_meter;  // outlives the bus
  CSimSiBus m_bus;
  std::string m_path;
  CSoundMeterDevice m_device;
};

TEST(SoundMeterModels, OnlyTheExactSerialStringsAreMeters) {
  EXPECT_EQ(CSoundMeterDevice::ModelOfSerial("527164"), CSoundMeterDevice::MODEL_TEXT);
  EXPECT_EQ(CSoundMeterDevice::ModelOfSerial("pcemsm4"), CSoundMeterDevice::MODEL_BCD);
  for (const char* other : {"PCEMSM4", "527164 ", "52716", "381926", ""})
    EXPECT_FALSE(CSoundMeterDevice::ModelOfSerial(other)) << other;
}

TEST_F(SoundMeterDevice, BcdLevelsBecomeTheStoredText) {
  struct Case {
    uint8_t high, low;
    float level;
    const char* text;
  };
  const Case cases[] = {
      {0x06, 0x53, 65.3f, ":65.3dB"},    // a 0 byte stays before 0x0A 0x0D
      {0x12, 0x05, 120.5f, ":120.5dB"},  // all eight characters used
      {0x01, 0x00, 10.0f, ":10.0dB"},
      {0x00, 0x05, 0.5f, ":0.5dB"},
  };
  CSimSoundMeter& meter = Meter(1);
  meter.SetLevels([&](uint32_t n) {
    const Case& c = cases[n % std::size(cases)];
    return (c.high >> 4) * 1000 + (c.high & 15) * 100 + (c.low >> 4) * 10 + (c.low & 15);
  });
  ASSERT_TRUE(OpenMeter(meter, 1));
  const testsupport::CAnsweredClockScope answered;
  // Frames are read in order from the first one after the opening exchange.
  std::vector<std::pair<float, SOUNDLEVELTEXT>> read;
  while (read.size() < 12) {
    ASSERT_TRUE(m_device.WaitForFrame());
    float level = 0;
    SOUNDLEVELTEXT text{};
    ASSERT_TRUE(m_device.ReadLevel(level, text));
    read.emplace_back(level, text);
  }
  // Find where the case cycle stands at the first frame read, then check every frame.
  size_t start = 0;
  while (start < std::size(cases) && read[0].first != cases[start].level) ++start;
  ASSERT_LT(start, std::size(cases));
  for (size_t i = 0; i < read.size(); ++i) {
    const Case& c = cases[(start + i) % std::size(cases)];
    EXPECT_FLOAT_EQ(read[i].first, c.level) << c.text;
    EXPECT_EQ(read[i].second, MeterText(c.text)) << c.text;
  }
}

TEST(SoundMeterDecoding, BcdBytesWithADigitAboveNineAreRefused) {
  EXPECT_EQ(CSoundMeterDevice::DecodeBcdLevel(0x06, 0x53), 653);
  EXPECT_EQ(CSoundMeterDevice::DecodeBcdLevel(0x99, 0x99), 9999);
  // Read as decimal text these would give 12 and nothing: a wrong level either way.
  for (const auto& [high, low] : {std::pair{0x12, 0xA5}, std::pair{0xA5, 0x12}, std::pair{0x1F, 0x00}})
    EXPECT_FALSE(CSoundMeterDevice::DecodeBcdLevel(uint8_t(high), uint8_t(low))) << high << " " << low;
}

TEST(SoundMeterDecoding, TextFramesNeedTheirLineEndAndANumber) {
  struct Case {
    SOUNDLEVELTEXT text;
    std::optional<float> level;
  };
  SOUNDLEVELTEXT noLf = MeterText(": 65.3dB");
  noLf[8] = 0x0D;
  SOUNDLEVELTEXT noCr = MeterText(": 65.3dB");
  noCr[9] = 0x0A;
  const Case cases[] = {
      {MeterText(": 65.3dB"), 65.3f},
      {MeterText(":120.5dB"), 120.5f},
      {MeterText(":65.3dB"), 65.3f},
      {noLf, std::nullopt},  // the ninth byte is not 0x0A
      {noCr, std::nullopt},
      {MeterText(" 65.3dB"), std::nullopt},  // no colon
      {MeterText(":  --  dB"), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> level = CSoundMeterDevice::DecodeTextLevel(c.text);
    ASSERT_EQ(level.has_value(), c.level.has_value()) << std::string(c.text.begin(), c.text.begin() + 8);
    if (level) {
      EXPECT_FLOAT_EQ(*level, *c.level);
    }
  }
}

TEST_F(SoundMeterDevice, TextModelReadsTheMetersOwnFramesAtItsLine) {
  // The text meter streams from the start: its first frame already carries the level.
  CSimSoundMeter& meter = Meter(0, [](uint32_t) { return 734; });
  ASSERT_TRUE(OpenMeter(meter, 0));
  const testsupport::CAnsweredClockScope answered;
  const CSimSiBus::LINE line = m_bus.Line(m_path);
  EXPECT_EQ(line.baud, 2400u);
  EXPECT_EQ(line.lineControl, 0x0800);
  ASSERT_TRUE(line.flow.has_value());
  EXPECT_EQ(line.flow->rts, SI_HELD_INACTIVE);
  EXPECT_EQ(line.flow->dtr, SI_HELD_INACTIVE);
  EXPECT_EQ(line.flow->cts, SI_STATUS_INPUT);
  EXPECT_FALSE(line.flow->xonXoff);
  ASSERT_TRUE(m_device.WaitForFrame());
  float level = 0;
  SOUNDLEVELTEXT text{};
  ASSERT_TRUE(m_device.ReadLevel(level, text));
  EXPECT_FLOAT_EQ(level, 73.4f);
  EXPECT_EQ(text, MeterText(": 73.4dB"));  // stored as the meter sent it
  EXPECT_TRUE(meter.Received().empty());  // model 0 is only listened to
}

TEST_F(SoundMeterDevice, OpeningExchangeTakesAnAnswerUpToTheNinthAttempt) {
  struct Case {
    int step;
    int answeredAfter;  // commands of that step before the meter answers
    bool opens;
  };
  const Case cases[] = {{1, 8, true}, {1, 9, false}, {4, 9, false}};
  // Each unanswered attempt listens for 400 ms of program time: 20 ms of real time here.
  const CClockSpeedScope fast(20.0);
  for (const Case& c : cases) {
    CSimSoundMeter meter(1);
    CSimSiBus bus;
    meter.SetReplyAfter(c.step, c.answeredAfter);
    const std::string path = bus.AddDevice(std::string("pcemsm4"), &meter);
    CSoundMeterDevice device;
    device.SetModel(CSoundMeterDevice::MODEL_BCD);
    EXPECT_EQ(device.Open(0), c.opens) << c.step << " " << c.answeredAfter;
    EXPECT_EQ(meter.CommandsOfStep(c.step - 1), c.answeredAfter) << c.step;
    EXPECT_EQ(bus.Line(path).baud, 9600u);
    EXPECT_FALSE(bus.Line(path).flow.has_value());
    // A failed exchange leaves the meter open; the caller closes it.
    EXPECT_TRUE(device.IsOpen());
    EXPECT_TRUE(device.Close());
    EXPECT_EQ(bus.OpenNow(path), 0);
  }
}

TEST_F(SoundMeterDevice, CloseRunsTheClosingExchangeAndCloseOfNothingSendsNothing) {
  CSoundMeterDevice idle;
  EXPECT_TRUE(idle.Close());
  EXPECT_FALSE(idle.CloseIfOpen());

  CSimSoundMeter& meter = Meter(1);
  ASSERT_TRUE(OpenMeter(meter, 1));
  const testsupport::CAnsweredClockScope answered;
  ASSERT_TRUE(m_device.WaitForFrame());
  meter.ClearReceived();
  EXPECT_TRUE(m_device.CloseIfOpen());
  EXPECT_EQ(meter.CloseCommands(), 1);
  EXPECT_EQ(meter.Received(), std::vector<uint8_t>{0x55});
  EXPECT_FALSE(meter.Frames().Running());
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
}

TEST_F(SoundMeterDevice, QuietMeterOrBrokenFrameGivesNoLevel) {
  CSimSoundMeter& meter = Meter(1);
  ASSERT_TRUE(OpenMeter(meter, 1));
  const testsupport::CAnsweredClockScope answered;
  ASSERT_TRUE(m_device.WaitForFrame());
  meter.SetQuiet(true);
  m_device.Flush();
  {
    const CClockSpeedScope fast(20.0);  // this wait is meant to run out
    EXPECT_FALSE(m_device.WaitForFrame());
  }
  // The first frame after the pause is broken, however many frames a held-back stream thread
  // catches up on at once when the meter speaks again.
  meter.SetBadBcdNext(0x1A, 0x05);
  meter.SetQuiet(false);
  ASSERT_TRUE(m_device.WaitForFrame());
  float level = -1;
  SOUNDLEVELTEXT text{};
  EXPECT_FALSE(m_device.ReadLevel(level, text));
  EXPECT_FLOAT_EQ(level, -1);  // the level is left untouched
  ASSERT_TRUE(m_device.WaitForFrame());
  EXPECT_TRUE(m_device.ReadLevel(level, text));
}
