// The sync files of an online recording, written pass by pass and read back through the
// sync file set that maps the devices onto one time base.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>

#include "pages/OnlineStreamRecords.h"
#include "pages/OnlineSyncFiles.h"
#include "tml/CSyncFileSet.h"
#include "tml/TMLRecordFlags.h"

namespace {
constexpr std::array<uint8_t, 6> kSyncAccelId = {0x0A, '6', 0x2C, 0x3D, 0x4E, 0x5F};
constexpr std::array<uint8_t, 6> kSyncSoundId = {'A', 'Z', '8', '9', '2', '2'};
constexpr std::array<uint8_t, 6> kSyncLoadId = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
}  // namespace

class OnlineSyncFiles : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  // The files of the three devices as CSyncFileSet looks for them (accel, sound, load).
  std::array<QString, kSyncDevices> Paths() const {
    QDir(m_dir.path()).mkpath("ACC/VR3");
    QDir(m_dir.path()).mkpath("Sound");
    QDir(m_dir.path()).mkpath("Load/MEAS");
    return {m_dir.filePath("ACC/VR3/0000000B.SNC"), m_dir.filePath("Sound/0000000B.SNC"),
            m_dir.filePath("Load/MEAS/0000000B.SNC")};
  }

  static std::array<SYNCDEVICE, kSyncDevices> Devices() {
    return {SYNCDEVICE{kSyncAccelId, 1000}, SYNCDEVICE{kSyncSoundId, 1000}, SYNCDEVICE{kSyncLoadId, 100}};
  }

  static std::vector<SYNCITEMDEF> Entries(const QString& path) {
    CTMLFileSync file;
    EXPECT_TRUE(file.Load(path, kTMLAllRecords)) << path.toStdString();
    std::vector<SYNCITEMDEF> entries;
    for (uint32_t i = 0; i < file.m_SyncTable.GetCount(); ++i) {
      SYNCITEMDEF entry;
      uint16_t running = 0;
      EXPECT_TRUE(file.m_SyncTable.GetEntry(i, entry, running));
      entries.push_back(entry);
    }
    return entries;
  }

  QTemporaryDir m_dir;
};

TEST_F(OnlineSyncFiles, EachStreamingDeviceLogsEverySyncPointWithItsOwnCounter) {
  const auto paths = Paths();
  COnlineSyncSet set;
  set.Begin(paths, Devices(), COleDateTime(2026, 12, 15, 6, 0, 0), "SHAFT 3");
  set.Pass({true, true, true}, {5000, 5003, 500});
  set.Pass({true, true, true}, {10000, 10004, 1000});
  const auto complete = set.End();
  EXPECT_EQ(complete, (std::array<bool, 3>{true, true, true}));
  // Order of the sync points in every file: acceleration, load, sound.
  const std::array<std::array<uint8_t, 6>, 3> senders = {kSyncAccelId, kSyncLoadId, kSyncSoundId};
  const std::array<std::array<uint32_t, 2>, 3> own = {{{5000, 10000}, {5003, 10004}, {500, 1000}}};
  for (size_t d = 0; d < 3; ++d) {
    const std::vector<SYNCITEMDEF> entries = Entries(paths[d]);
    ASSERT_EQ(entries.size(), 6u) << d;
    for (size_t e = 0; e < entries.size(); ++e) {
      EXPECT_EQ(entries[e].wIndex, e) << d;
      EXPECT_EQ(entries[e].bySenderID, senders[e % 3]) << d << " " << e;
      EXPECT_EQ(entries[e].nSenderIndex, int(e / 3)) << d << " " << e;
      EXPECT_EQ(entries[e].dwCounter, own[d][e / 3]) << d << " " << e;
    }
  }
  CTMLFileSync sound;
  ASSERT_TRUE(sound.Load(paths[1], kTMLAllRecords));
  uint16_t rate = 0;
  ASSERT_TRUE(sound.m_CounterRate.GetRate(rate));
  EXPECT_EQ(rate, 1000);
  EXPECT_EQ(sound.m_ID.GetID(), "SHAFT 3");
}

TEST_F(OnlineSyncFiles, OnlyDevicesThatStreamedAreMarkedAndLogged) {
  const auto paths = Paths();
  COnlineSyncSet set;
  set.Begin(paths, Devices(), COleDateTime(2026, 12, 15, 6, 0, 0), "");
  set.Pass({false, false, false}, {0, 0, 0});  // the first pass, before any device streams
  set.Pass({false, false, true}, {0, 0, 500});
  set.End();
  EXPECT_FALSE(set.IsMarked(0));
  EXPECT_FALSE(set.IsMarked(1));
  ASSERT_TRUE(set.IsMarked(2));
  const std::vector<SYNCITEMDEF> entries = Entries(paths[2]);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].bySenderID, kSyncLoadId);
  EXPECT_EQ(entries[0].dwCounter, 500u);
  EXPECT_TRUE(Entries(paths[0]).empty());
}

// A recording longer than the 65536 frames of the load device's 16-bit counter: the sync
// entries carry the wraps on, so that the files still map onto one time base.
TEST_F(OnlineSyncFiles, TwelveMinutesOfLoadFramesMapOntoTheAccelerationTimeBase) {
  const auto paths = Paths();
  COnlineSyncSet set;
  set.Begin(paths, Devices(), COleDateTime(2026, 12, 15, 6, 0, 0), "");
  CFrameCounterUnwrap load;
  const uint32_t accelStart = 123456;
  const int loadStart = 60000;  // the device's counter when the recording started
  for (int pass = 1; pass <= 12 * 60 / 5; ++pass) {
    const double t = 5.0 * pass;
    const auto frame = static_cast<uint16_t>(loadStart + std::lround(t * 100));
    set.Pass({true, true, true}, {accelStart + uint32_t(t * 1000), uint32_t(t * 1000), load.Next(frame)});
  }
  set.End();

  CSyncFileSet files(m_dir.path(), "0000000B.TML");
  files.LoadSyncFiles();
  for (const int other : {CSyncFileSet::Load, CSyncFileSet::Sound}) {
    const SYNCTIMEMAPPING& mapping = files.GetMapping(CSyncFileSet::Acceleration, other);
    ASSERT_TRUE(mapping.bValid) << other;
    EXPECT_NEAR(mapping.dFactor, 1.0, 1e-9) << other;
  }
  // The load frame 11 minutes into the recording (past the wrap) falls on the acceleration
  // record of the same moment.
  const SYNCTIMEMAPPING& mapping = files.GetMapping(CSyncFileSet::Acceleration, CSyncFileSet::Load);
  const double loadSeconds = (loadStart + 660.0 * 100) / 100.0;
  EXPECT_NEAR(mapping.dFactor * loadSeconds + mapping.dOffset, (accelStart + 660.0 * 1000) / 1000.0, 1e-6);
}

TEST(OnlineFrameCounter, WrapsAreCarriedIntoThirtyTwoBits) {
  struct Case {
    std::vector<uint16_t> frames;
    std::vector<uint32_t> counted;
  };
  const Case cases[] = {
      {{10, 11, 12}, {10, 11, 12}},
      {{65534, 65535, 0, 1}, {65534, 65535, 65536, 65537}},
      {{65000, 500}, {65000, 66036}},  // frames lost across the wrap
      {{7, 7}, {7, 7}},
  };
  for (const Case& c : cases) {
    CFrameCounterUnwrap unwrap;
    std::vector<uint32_t> counted;
    for (const uint16_t f : c.frames) counted.push_back(unwrap.Next(f));
    EXPECT_EQ(counted, c.counted);
  }
}
