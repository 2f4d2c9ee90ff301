// Firmware updates of the acceleration device and the sensor unit through their boot
// loader, over the HID bridge and over a Bluetooth serial port.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "../DeviceTestSupport.h"
#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"
#include "sim/CSimVR3Device.h"
#include "support/ClockFasterWhen.h"
#include "support/WaitUntil.h"

namespace {
using namespace devtest;

constexpr uint16_t kVr3FirmwareVid = 0x10C4;
constexpr unsigned kVr3FirmwareProgress = 0x801A;
const Posted kVr3FirmwareLinkDown{0x801B, 0, 0};
constexpr double kDialogueSpeed = 0.5;

// The boot loader's commands once the last one sent came through the link (a serial link
// still carries it after the host closed its side).
Bytes BootCommandsAfter(const CSimVR3Device& sim, size_t count) {
  testsupport::WaitUntilWithoutEvents([&] { return sim.BootCommands().size() >= count; });
  return sim.BootCommands();
}

class VR3Firmware : public CLinkTest<CSimVR3Device, CVR3Device, kVr3FirmwareVid, 0x8982, 43> {
protected:
  void SetUp() override {
    CLinkTest::SetUp();
    m_sim.SetBootLoader(0);
    PutFirmwareImage(m_dir, 354, m_image);
  }
  // The boot loader's dialogue pauses between its steps, so it cannot run on the answered
  // clock. The wait for the boot loader's echo runs at the fixture's speed; once it echoed,
  // program time runs at half speed: each line's 1000 ms for its answer lasts two seconds of
  // real time, a reply's 10 s twenty, and the pauses stay short.
  testsupport::CClockFasterWhen m_dialogueSpeed{kDialogueSpeed, [this] { return m_sim.InBootLoader(); }};
  QByteArray m_image = MakeHexImage(30);
};

TEST_P(VR3Firmware, UpdateSendsTheImageByteForByteAndReleasesTheLink) {
  ConnectQuick();
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(BootCommandsAfter(m_sim, 4), Text("~125"));
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(m_image));
  const Bytes received = m_sim.Received();
  ASSERT_GE(received.size(), 2u);
  EXPECT_EQ(received[0], 'Q');
  EXPECT_EQ(received[1], '+');
  EXPECT_EQ(std::count(received.begin(), received.end(), uint8_t('\n')), 0);  // no line feed is sent
  EXPECT_FALSE(m_device.IsOpen());
  const std::vector<Posted> posted = m_sink.Take();
  ASSERT_EQ(posted.size(), 33u + 1);
  EXPECT_EQ(posted.back(), kVr3FirmwareLinkDown);
  std::vector<LPARAM> progress;
  for (size_t i = 0; i + 1 < posted.size(); ++i) {
    EXPECT_EQ(std::get<0>(posted[i]), kVr3FirmwareProgress);
    progress.push_back(std::get<2>(posted[i]));
  }
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), LPARAM((m_image.size() - 33) / double(m_image.size()) * 100));
}

TEST_P(VR3Firmware, ALateEchoIsAwaitedAndAStarredLineIsSentAgain) {
  m_sim.SetBootLoader(1500);
  m_sim.SetLineAnswers(3, {Text("*>")});
  ConnectQuick();
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_GT(m_sim.PlusCount(), 1);
  EXPECT_EQ(m_sim.LineSends(), 33 + 1);
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(m_image));
}

TEST_P(VR3Firmware, ALineRefusedWithAPromptReleasesTheLink) {
  m_sim.SetLineAnswers(4, {Text(">")});
  ConnectQuick();
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.LineSends(), 5);
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_sink.Take().back(), kVr3FirmwareLinkDown);
}

TEST_P(VR3Firmware, NoEchoGivesUpAfterTwentySecondsAndReleasesTheLink) {
  m_sim.SetBootLoader(-1);
  ConnectQuick();
  CClockSpeedScope fast(40.0);  // the 20-second window is meant to run out
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_FALSE(m_device.IsOpen());
  // The window may close before the instrument took the last requests sent.
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_sim.PlusCount() > 1; }));
  EXPECT_TRUE(m_sim.BootCommands().empty());
  EXPECT_EQ(m_sink.Take(), std::vector<Posted>{kVr3FirmwareLinkDown});
}

TEST_P(VR3Firmware, ABrokenImageSendsNothing) {
  QByteArray broken = m_image;
  broken.chop(13);  // the end record is gone
  PutFirmwareImage(m_dir, 354, broken);
  ConnectQuick();
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_TRUE(m_sim.Received().empty());
  EXPECT_TRUE(m_device.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Links, VR3Firmware, ::testing::Values(Link::Hid, Link::Bluetooth), LinkName);

// The sensor unit takes its own image; from a closed link it waits for the released
// instrument and opens the bridge.
class KL2Firmware : public CLinkTest<CSimVR3Device, CKL2Device, kVr3FirmwareVid, 0x8A79, 44> {};

TEST_P(KL2Firmware, UpdateFromAClosedLinkUsesTheUnitsImage) {
  CClockSpeedScope faster(8.0);  // the ten-second wait after the release is waited out
  const testsupport::CClockFasterWhen dialogue(kDialogueSpeed, [this] { return m_sim.InBootLoader(); });
  m_sim.SetBootLoader(0);
  const QByteArray image = MakeHexImage(5);
  PutFirmwareImage(m_dir, 354, MakeHexImage(2));
  PutFirmwareImage(m_dir, 355, image);
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(image));
  EXPECT_EQ(m_sim.Received()[0], '+');
}

INSTANTIATE_TEST_SUITE_P(Links, KL2Firmware, ::testing::Values(Link::Hid), LinkName);
}  // namespace
