// Firmware updates of the load device and the test-control unit through their boot loader,
// against the simulator's boot-loader mode behind the HID bridge (the family enters its
// boot loader on the bridge only).
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <algorithm>
#include <vector>

#include "../DeviceTestSupport.h"
#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "sim/CSimDOVDevice.h"
#include "sim/CSimTAVDevice.h"

namespace {
using namespace devtest;

constexpr uint16_t kFirmwareVid = 0x10C4;
constexpr unsigned kTAVProgress = 0x8006;
constexpr unsigned kDOVProgress = 0x803E;

// The percentages posted with `message`, in order; fails on any other message.
std::vector<LPARAM> FirmwareProgress(const std::vector<Posted>& posted, unsigned message) {
  std::vector<LPARAM> values;
  for (const Posted& p : posted) {
    if (std::get<0>(p) != message) continue;
    EXPECT_EQ(std::get<1>(p), 0u);
    values.push_back(std::get<2>(p));
  }
  return values;
}

class TAVFirmware : public CLinkTest<CSimTAVDevice, CTAVDevice, kFirmwareVid, 0x88C8, 0> {
protected:
  void SetUp() override {
    CLinkTest::SetUp();
    m_sim.SetBootLoader(0);
    PutFirmwareImage(m_dir, 1660, m_image);
  }
  QByteArray m_image = MakeHexImage(40);
};

TEST_P(TAVFirmware, UpdateSendsTheImageByteForByteWithProgressAndClosesTheLink) {
  ConnectQuick();
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(m_image));
  EXPECT_EQ(m_sim.BootCommands(), Text("~125"));
  EXPECT_FALSE(m_sim.InBootLoader());
  EXPECT_FALSE(m_device.IsOpen());
  // The running firmware was released before the first '+'.
  const Bytes received = m_sim.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0], 'Q');
  // One progress value per line, counted with the line's bytes before it is sent; line
  // feeds are not sent, so the last value stays below 100.
  const std::vector<LPARAM> progress = FirmwareProgress(m_sink.Take(), kTAVProgress);
  ASSERT_EQ(progress.size(), 43u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  const double size = m_image.size();
  EXPECT_EQ(progress.front(), LPARAM(16 / size * 100));                  // ":020000021000EC\r"
  EXPECT_EQ(progress.back(), LPARAM((size - 43) / size * 100));
  EXPECT_EQ(progress.back(), 97);
  // Line feeds never reach the boot loader, which would take one for the start of a line.
  EXPECT_EQ(std::count(received.begin(), received.end(), uint8_t('\n')), 0);
}

TEST_P(TAVFirmware, ProgressStopsAt100WhenTheSentLinesOutweighTheFile) {
  // Line feeds alone and no line end after the end record: every line is sent with a
  // carriage return the file does not hold.
  const QByteArray image = ":020000021000EC\n:00000001FF";
  PutFirmwareImage(m_dir, 1660, image);
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.AcceptedImage(), Text(":020000021000EC\r:00000001FF\r"));
  EXPECT_EQ(FirmwareProgress(m_sink.Take(), kTAVProgress), (std::vector<LPARAM>{59, 100}));
}

TEST_P(TAVFirmware, AClosedLinkIsOpenedForTheUpdate) {
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(m_image));
  EXPECT_EQ(m_sim.Received()[0], '+');
}

TEST_P(TAVFirmware, ALateEchoIsAwaitedWithRepeatedPluses) {
  m_sim.SetBootLoader(2500);
  ConnectQuick();
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_GT(m_sim.PlusCount(), 1);
  EXPECT_EQ(m_sim.BootCommands(), Text("~125"));
}

TEST_P(TAVFirmware, NoEchoGivesUpAfterTwentySecondsAndClosesTheLink) {
  m_sim.SetBootLoader(-1);
  ConnectQuick();
  CClockSpeedScope fast(40.0);  // the 20-second window is meant to run out
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_GT(m_sim.PlusCount(), 0);
  EXPECT_TRUE(m_sim.BootCommands().empty());
}

TEST_P(TAVFirmware, AMissingOrBrokenImageNeverPutsTheInstrumentIntoItsBootLoader) {
  QByteArray broken = m_image;
  broken[20] = broken[20] == '0' ? '1' : '0';  // a checksum no longer fits
  for (const QByteArray& content : {QByteArray(), broken}) {
    if (content.isEmpty())
      QFile::remove(m_dir.filePath("firmware/1660.hex"));
    else
      PutFirmwareImage(m_dir, 1660, content);
    ConnectQuick();
    EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
    // The reason names the file, or the line of the image that failed its check.
    EXPECT_TRUE(m_device.m_strImageError.contains(content.isEmpty() ? "1660.hex" : "line "))
        << m_device.m_strImageError.toStdString();
    EXPECT_TRUE(m_sim.Received().empty());
    EXPECT_FALSE(m_sim.InBootLoader());
    EXPECT_TRUE(m_device.IsOpen());
  }
}

TEST_P(TAVFirmware, LineAnswersDecideBetweenNextLineResendAndFailure) {
  struct CASE {
    const char* name;
    std::vector<Bytes> answers;  // to the sends of line 5
    bool success;
    int sendsOfLine;
  };
  const CASE cases[] = {
      {"star then prompt twice", {Text("*>"), Text("x*y>")}, true, 3},
      {"text ending in a prompt", {Text("ok>")}, true, 1},
      {"prompt alone", {Text(">")}, false, 1},
      {"no answer", {Bytes{}}, false, 1},
      {"text without a prompt", {Text("ok")}, false, 1},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CSimTAVDevice sim;
    CSimHidBridge bridge;
    bridge.AddDevice(kFirmwareVid, 0x88C8, QString("TAV0002"), &sim);
    sim.SetBootLoader(0);
    sim.SetLineAnswers(5, c.answers);
    CTAVDevice device;
    EXPECT_EQ(device.FlashFirmware(nullptr), c.success);
    EXPECT_EQ(sim.LineSends(), c.success ? 43 + c.sendsOfLine - 1 : 5 + c.sendsOfLine);
    EXPECT_FALSE(device.IsOpen());
    if (c.success) {
      EXPECT_EQ(sim.AcceptedImage(), WithoutLineFeeds(m_image));
    }
  }
}

TEST_P(TAVFirmware, TenResendsOfOneLineFailTheUpdate) {
  CClockSpeedScope realTime(1.0);  // ten exchanges must fit into the line's 1000 ms
  m_sim.SetLineAnswers(2, std::vector<Bytes>(12, Text("*>")));
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.LineSends(), 2 + 10);
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_sim.BootCommands(), Text("~12"));
}

TEST_P(TAVFirmware, ACommandThatGoesUnansweredClosesTheLink) {
  ConnectQuick();
  m_sim.FailNext('2', CSimFault::Silence());
  CClockSpeedScope fast(40.0);  // the ten-second wait is meant to run out
  EXPECT_FALSE(m_device.FlashFirmware(&m_sink));
  EXPECT_FALSE(m_device.IsOpen());
  EXPECT_EQ(m_sim.LineSends(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, TAVFirmware, ::testing::Values(Link::Hid), LinkName);

// The test-control unit takes its own image and reports with its own progress message.
class DOVFirmware : public CLinkTest<CSimDOVDevice, CDOVDevice, kFirmwareVid, 0x8A78, 0> {};

TEST_P(DOVFirmware, UpdateUsesTheUnitsImageAndProgressMessage) {
  m_sim.SetBootLoader(0);
  const QByteArray image = MakeHexImage(12);
  PutFirmwareImage(m_dir, 1660, MakeHexImage(3));
  PutFirmwareImage(m_dir, 370, image);
  ASSERT_TRUE(m_device.FlashFirmware(&m_sink));
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(image));
  const std::vector<LPARAM> progress = FirmwareProgress(m_sink.Take(), kDOVProgress);
  ASSERT_EQ(progress.size(), 15u);
  EXPECT_EQ(progress.back(), LPARAM((image.size() - 15) / double(image.size()) * 100));
}

INSTANTIATE_TEST_SUITE_P(Links, DOVFirmware, ::testing::Values(Link::Hid), LinkName);
}  // namespace
