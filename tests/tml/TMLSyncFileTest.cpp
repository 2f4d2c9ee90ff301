// Sync files and the sync-file set: the table, Save and Load, and the time mapping between
// two devices derived from the events both logged.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "TestTMLFiles.h"
#include "tml/CSyncFileSet.h"

using namespace tmltest;

namespace {
constexpr std::uint32_t kAll = 0xFFFF;
const QByteArray kAccID("VR3\x00\x00\x01", 6);
const QByteArray kSoundID("SLM\x00\x00\x02", 6);

QByteArray U16(std::uint16_t v) {
  QByteArray b(2, '\0');
  b[0] = static_cast<char>(v & 0xFF);
  b[1] = static_cast<char>(v >> 8);
  return b;
}
QByteArray U32(std::uint32_t v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// 14 bytes: uint16 running number, 6-byte sender id, int16 sender event number, uint32 counter.
QByteArray Entry(std::uint16_t running, const QByteArray& sender, std::int16_t event, std::uint32_t counter) {
  return U16(running) + sender + U16(static_cast<std::uint16_t>(event)) + U32(counter);
}

QByteArray SyncFile(const QByteArray& own, const QByteArray& table, std::int64_t rate = 1000) {
  QByteArray out = Record("Version", "SYNC V1.00\r\n") + Record("DateTime", QByteArray(12, '\x01')) +
                   Record("SyncTable", table) + Record("Itself", own);
  if (rate >= 0) out += Record("CounterRate", U16(static_cast<std::uint16_t>(rate)));
  return out + kEndRecord;
}

// A project folder with the sync files of measurement 00000005.
class SyncSet : public ::testing::Test {
public:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_project = m_dir.filePath("Projects/projdt7");
  }
  void Put(const QString& relative, const QByteArray& bytes) {
    const QString path = m_project + "/" + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(WriteFile(path, bytes));
  }
  QString MeasurementPath() const { return m_project + "/ACC/VR3/00000005.TML"; }

  QTemporaryDir m_dir;
  QString m_project;
};

// Two clocks: the acceleration device counts 1000 ticks/s; the sound meter's crystal
// counts 32768 ticks/s and starts just below the 32-bit wrap. Over the hour between the
// meter's first and last event the acceleration clock runs 100 ppm fast.
constexpr std::uint32_t kAcc1 = 123456;
constexpr std::uint32_t kAccTicks = 3600360;  // 3600.36 s
constexpr std::uint32_t kSnd1 = 4294000000u;
constexpr std::uint32_t kSndTicks = 3600u * 32768u;  // 3600 s, wraps past 2^32

void PutDriftingPair(SyncSet& set, const QString& soundFolder = "Sound") {
  const auto acc = [](std::uint32_t ticks) { return kAcc1 + ticks; };
  const auto snd = [](std::uint32_t ticks) { return kSnd1 + ticks; };  // wraps modulo 2^32
  // The acceleration device logs the meter's events 1..3 and its own event 1; entries
  // with counter 0 or of unknown senders must be passed over.
  const QByteArray accTable = Entry(1, kSoundID, 1, 0) +  // counter not recorded
                              Entry(2, kSoundID, 1, acc(0)) + Entry(3, kAccID, 1, acc(1000)) +
                              Entry(4, kSoundID, 2, acc(kAccTicks / 2)) +
                              Entry(5, QByteArray("OTHER!", 6), 2, acc(kAccTicks / 2 + 7)) +
                              Entry(6, kSoundID, 3, acc(kAccTicks)) + Entry(7, kSoundID, 4, acc(kAccTicks + 10));
  // The meter logs its own events and the acceleration device's event 1; its event 4 was
  // never logged by itself, so the last common event is 3.
  const QByteArray sndTable = Entry(1, kSoundID, 1, snd(0)) + Entry(2, kAccID, 1, snd(32759)) +
                              Entry(3, kSoundID, 2, snd(kSndTicks / 2)) + Entry(4, kSoundID, 3, snd(kSndTicks));
  set.Put("ACC/VR3/00000005.SNC", SyncFile(kAccID, accTable, 1000));
  set.Put(soundFolder + "/00000005.snc", SyncFile(kSoundID, sndTable, 32768));
}
}  // namespace

TEST_F(SyncSet, DriftingClocksAcrossACounterWrapMapExactly) {
  PutDriftingPair(*this, "sound");  // folder names are matched without regard to case
  CSyncFileSet set(MeasurementPath());
  EXPECT_EQ(set.m_strProjectFolder, m_project);
  EXPECT_EQ(set.m_strMeasurementName, "00000005");
  EXPECT_EQ(set.GetLoadedCount(), 2);
  EXPECT_EQ(set.GetFilesLoaded(CSyncFileSet::Acceleration), 1);
  EXPECT_EQ(set.GetFilesLoaded(CSyncFileSet::Sound), 1);

  const SYNCTIMEMAPPING& m = set.GetMapping(0, 1);
  ASSERT_TRUE(m.bValid);
  // time_acc = factor x time_sound + offset, exact at the first common event.
  const long double factor = (3600360.0L / 1000.0L) / 3600.0L;  // 1.0001
  const long double offset = kAcc1 / 1000.0L - factor * (kSnd1 / 32768.0L);
  EXPECT_NEAR(m.dFactor, double(factor), 1e-12);
  EXPECT_NEAR(m.dOffset, double(offset), 1e-12 * std::abs(double(offset)));
  EXPECT_EQ(m.dwCounterFirst, kAcc1);
  EXPECT_EQ(m.dwCounterLast, kAcc1 + kAccTicks);
  // The first event maps onto itself; with the offset taken without the factor it would be
  // 13 s off.
  EXPECT_NEAR(m.dFactor * (kSnd1 / 32768.0) + m.dOffset, kAcc1 / 1000.0, 1e-9);

  // The other direction uses the acceleration device's own event, which both logged, and
  // has one common event only: no mapping.
  EXPECT_FALSE(set.GetMapping(1, 0).bValid);
  EXPECT_FALSE(set.GetMapping(0, 2).bValid);
  EXPECT_TRUE(set.GetTMLPath(CSyncFileSet::Sound).endsWith("/sound/00000005.TML"));
  EXPECT_EQ(set.GetTMLPath(CSyncFileSet::Acceleration), m_project + "/ACC/VR3/00000005.TML");
}

TEST_F(SyncSet, NoMappingWithoutTwoUsableCommonEventsOrRates) {
  struct Case {
    const char* name;
    QByteArray accTable;
    QByteArray sndTable;
    std::int64_t accRate;
    std::int64_t sndRate;
  };
  const QByteArray sndTable = Entry(1, kSoundID, 1, 5000) + Entry(2, kSoundID, 2, 9000);
  const QByteArray accTable = Entry(1, kSoundID, 1, 100) + Entry(2, kSoundID, 2, 200);
  const Case cases[] = {
      {"one common event", Entry(1, kSoundID, 1, 100), sndTable, 1000, 1000},
      {"meter's counter rate 0", accTable, sndTable, 1000, 0},
      {"no counter rate record", accTable, sndTable, -1, 1000},
      {"meter's counter did not move", accTable, Entry(1, kSoundID, 1, 5000) + Entry(2, kSoundID, 2, 5000), 1000, 1000},
      {"acceleration counter did not move", Entry(1, kSoundID, 1, 100) + Entry(2, kSoundID, 2, 100), sndTable, 1000, 1000},
      {"counters 0 in the meter's own log", accTable, Entry(1, kSoundID, 1, 0) + Entry(2, kSoundID, 2, 0), 1000, 1000},
      {"same running number", Entry(1, kSoundID, 1, 100) + Entry(1, kSoundID, 2, 200), sndTable, 1000, 1000},
  };
  for (const Case& c : cases) {
    Put("ACC/VR3/00000005.SNC", SyncFile(kAccID, c.accTable, c.accRate));
    Put("Sound/00000005.SNC", SyncFile(kSoundID, c.sndTable, c.sndRate));
    CSyncFileSet set(m_project, "00000005.TML");
    EXPECT_EQ(set.GetLoadedCount(), 2) << c.name;
    EXPECT_FALSE(set.GetMapping(0, 1).bValid) << c.name;
    EXPECT_EQ(set.GetMapping(0, 1).dFactor, 0.0) << c.name;
    EXPECT_EQ(set.GetMapping(0, 1).dwCounterFirst, 0xFFFFFFFFu) << c.name;
  }
  // The same tables with both rates map.
  Put("ACC/VR3/00000005.SNC", SyncFile(kAccID, accTable, 1000));
  Put("Sound/00000005.SNC", SyncFile(kSoundID, sndTable, 1000));
  CSyncFileSet set(m_project, "00000005");
  ASSERT_TRUE(set.GetMapping(0, 1).bValid);
  EXPECT_DOUBLE_EQ(set.GetMapping(0, 1).dFactor, 0.025);  // 100 ticks against 4000
}

TEST_F(SyncSet, SingleFileOrPathWithoutProjectFolderGivesNoMapping) {
  Put("ACC/VR3/00000005.SNC", SyncFile(kAccID, Entry(1, kAccID, 1, 10) + Entry(2, kAccID, 2, 20)));
  CSyncFileSet alone(MeasurementPath());
  EXPECT_EQ(alone.GetLoadedCount(), 1);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) EXPECT_FALSE(alone.GetMapping(i, j).bValid);
  }
  EXPECT_FALSE(alone.CalcTimeMapping(0, 5));
  EXPECT_FALSE(alone.CalcTimeMapping(-1, 0));
  EXPECT_FALSE(alone.GetMapping(7, 0).bValid);

  CSyncFileSet none(m_dir.filePath("elsewhere/ACC/VR3/00000005.TML"));
  EXPECT_TRUE(none.m_strProjectFolder.isEmpty());
  EXPECT_TRUE(none.m_strMeasurementName.isEmpty());
  EXPECT_EQ(none.GetLoadedCount(), 0);
}

TEST_F(SyncSet, AddedFilesAreMappedOnRequest) {
  PutDriftingPair(*this);
  CSyncFileSet set(m_dir.filePath("no project"));
  ASSERT_EQ(set.GetLoadedCount(), 0);
  ASSERT_TRUE(set.AddSyncFile(0, m_project + "/ACC/VR3/00000005.SNC"));
  ASSERT_TRUE(set.AddSyncFile(1, m_project + "/Sound/00000005.snc"));
  EXPECT_FALSE(set.AddSyncFile(5, m_project + "/Sound/00000005.snc"));
  EXPECT_FALSE(set.GetMapping(0, 1).bValid);  // not recomputed by AddSyncFile
  ASSERT_TRUE(set.CalcTimeMapping(0, 1));
  EXPECT_NEAR(set.GetMapping(0, 1).dFactor, 1.0001, 1e-12);

  // A file read into a slot later, without a counter rate, loses the mapping: nothing of
  // the earlier file is kept.
  Put("Sound/other.SNC", SyncFile(kSoundID, Entry(1, kSoundID, 1, 5) + Entry(2, kSoundID, 3, 9), -1));
  ASSERT_TRUE(set.AddSyncFile(1, m_project + "/Sound/other.SNC"));
  EXPECT_FALSE(set.CalcTimeMapping(0, 1));
  EXPECT_FALSE(set.GetMapping(0, 1).bValid);
}

TEST(SyncFile, TableEntriesAreReadAndFound) {
  CTMLSyncItemTable table;
  // 15 bytes: one entry and a byte left over.
  const QByteArray one = Entry(0x0102, kSoundID, -2, 0xA0B0C0D0u) + QByteArray(1, '\x7F');
  ASSERT_TRUE(table.SetPayload(one.constData(), 15));
  SYNCITEMDEF entry;
  std::uint16_t running = 0;
  EXPECT_FALSE(table.GetEntry(0, entry, running));  // not decoded
  ASSERT_TRUE(table.Decode());
  EXPECT_EQ(table.GetCount(), 1u);
  ASSERT_TRUE(table.GetEntry(0, entry, running));
  EXPECT_EQ(running, 0x0102);
  EXPECT_EQ(entry.nSenderIndex, -2);
  EXPECT_EQ(entry.dwCounter, 0xA0B0C0D0u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(entry.bySenderID.data()), 6), kSoundID);
  EXPECT_FALSE(table.GetEntry(1, entry, running));

  const QByteArray three = Entry(1, kAccID, 4, 10) + Entry(2, kSoundID, 4, 20) + Entry(3, kSoundID, 4, 30);
  ASSERT_TRUE(table.SetPayload(three.constData(), 42));
  ASSERT_TRUE(table.Decode());
  SYNCITEMDEF wanted;
  std::memcpy(wanted.bySenderID.data(), kSoundID.constData(), 6);
  wanted.nReserved = 9;
  ASSERT_TRUE(table.FindEntry(4, wanted));
  EXPECT_EQ(wanted.wIndex, 2);  // the first match from the start
  EXPECT_EQ(wanted.dwCounter, 20u);
  EXPECT_EQ(wanted.nReserved, 0);
  SYNCITEMDEF missing = wanted;
  EXPECT_FALSE(table.FindEntry(5, missing));
  EXPECT_EQ(missing, wanted);
}

TEST(SyncFile, SaveWritesAllSixRecordsAndStreamingAppendsEntries) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000009.SNC");
  CTMLFileSync file;
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 2, 3, 4, 5)));
  ASSERT_TRUE(file.m_ID.SetID("Ride 1"));
  ASSERT_TRUE(file.m_Itself.SetID({'V', 'R', '3', 0, 0, 1}));
  ASSERT_TRUE(file.m_CounterRate.SetRate(1000));
  ASSERT_FALSE(file.Save(path));  // no table yet
  const QByteArray table = Entry(1, kAccID, 1, 77);
  ASSERT_TRUE(file.m_SyncTable.SetPayload(table.constData(), 14));
  ASSERT_TRUE(file.m_SyncTable.Decode());
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  const QByteArray bytes = ReadFile(path);
  EXPECT_TRUE(bytes.startsWith(Record("Version", "SYNC V1.00\r\n") +
                               Record("DateTime", QByteArray("\x02\x04\x00\x01\x00\x02\x00\x03\x00\x04\x00\x05", 12)) +
                               Record("SyncTable", table)));
  EXPECT_TRUE(bytes.endsWith(Record("Itself", kAccID) + Record("CounterRate", U16(1000)) + kEndRecord));

  CTMLFileSync reread;
  EXPECT_FALSE(reread.IsLoaded());
  ASSERT_TRUE(reread.Load(path, kAll));
  EXPECT_TRUE(reread.IsLoaded());
  std::uint16_t rate = 0;
  ASSERT_TRUE(reread.m_CounterRate.GetRate(rate));
  EXPECT_EQ(rate, 1000);
  EXPECT_FALSE(reread.Load(dir.filePath("missing.SNC"), kAll));
  EXPECT_FALSE(reread.IsLoaded());

  const QString streamed = dir.filePath("stream.SNC");
  ASSERT_TRUE(file.BeginStreamingSave(streamed));
  QByteArray appended;
  for (std::uint16_t i = 0; i < 5; ++i) {
    SYNCITEMDEF e;
    e.wIndex = i;
    e.bySenderID = {'V', 'R', '3', 0, 0, 1};
    e.nSenderIndex = static_cast<std::int16_t>(i);
    e.dwCounter = 5000u * i;
    std::uint8_t raw[14];
    CTMLSyncItemTable::EncodeEntry(e, raw);
    ASSERT_TRUE(file.Write(raw, 14));
    appended.append(reinterpret_cast<const char*>(raw), 14);
  }
  EXPECT_EQ(appended.mid(14, 14), Entry(1, kAccID, 1, 5000));
  ASSERT_TRUE(file.EndStreamingSave(70));
  ASSERT_TRUE(reread.Load(streamed, kAll));
  EXPECT_EQ(reread.m_SyncTable.GetCount(), 5u);
}
