// What a measurement node shows, read from the file of each kind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestDOVFiles.h"
#include "TestSoundFile.h"
#include "TestTAVFiles.h"
#include "TestVR3Files.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "platform/COleDateTime.h"
#include "platform/LocalZoneOfThread.h"
#include "projects/MeasurementItemReader.h"
#include "core/SensorRegistry.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "support/ProcessBytesRead.h"
#include "support/TimeZoneScope.h"
#include "tml/CTMLFileSound.h"

using tmltest::kEndRecord;
using tmltest::Record;
using tmltest::WriteFile;

namespace {

QString Data(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + name; }

// Expected captions use the program's own formatter, so these tests follow the locale of the
// machine. The date format itself is pinned by literal texts in the CloudEntry test with two
// languages.
QString When(int y, int mo, int d, int h, int mi, int s) {
  return FormatCaptionDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// The day group caption of a date in the UI language of the moment.
QString Day(int y, int mo, int d) { return UiDateText(QDate(y, mo, d)) + " (UTC)"; }

using vr3test::WideId;


// A ride of `records` 24-byte sample records ahead of its id, as the recorder writes it;
// `declared` overrides the sample record's length.
QByteArray VR3Ride(const QString& id, int records, std::int64_t declared = -1) {
  // Each record is 24 bytes and starts with 'S', the rest being filler. The id comes after all of
  // them, so a reader has to get past the samples to reach it.
  QByteArray samples(records * 24, '\x11');
  for (int r = 0; r < records; ++r) samples[r * 24] = 'S';
  return Record("Version", "VR3 V1.00\r\n") + Record("Parameters", vr3test::CalibrationBlock()) +
         Record("DateTime", dovtest::Digits("240601103015")) + Record("Measurement", samples, declared) +
         Record("ID_Index", WideId(id)) + kEndRecord;
}

class MeasurementItemReader : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    // A function that returns a value cannot use ASSERT_TRUE, so a failed write is only recorded
    // and the path is returned all the same.
    EXPECT_TRUE(WriteFile(Path(name), bytes));
    return Path(name);
  }
  QTemporaryDir m_dir;
};

TEST_F(MeasurementItemReader, LoadDeviceFilesShowTheirDateAndId) {
  // Kinds 5 and 20 read the same file, so one file format can serve two kinds. All these files
  // hold the same date and id, which lets one expected caption cover every row.
  struct Case {
    int kind;
    const char* file;
  } cases[] = {{3, "SINGLE.TML"}, {4, "ADJUST.TML"}, {5, "BALANCE.TML"}, {20, "BALANCE.TML"},
               {24, "COMBPLAT.TML"}, {6, "MEAS367.TML"}};
  for (const Case& c : cases) {
    const std::optional<MEASITEMREAD> read = ReadMeasurementItem(Data(c.file), c.kind);
    ASSERT_TRUE(read) << c.kind;
    EXPECT_EQ(read->caption, When(2025, 11, 30, 8, 15, 42) + " ID: LIFT 12") << c.kind;
    EXPECT_EQ(read->image, -1);
    EXPECT_EQ(read->entryPath, Data(c.file));
    EXPECT_TRUE(read->dayCaption.isEmpty());
  }
  // A file of another kind is not read by a kind's class.
  EXPECT_FALSE(ReadMeasurementItem(Data("SINGLE.TML"), 6));
}

TEST_F(MeasurementItemReader, AnEmptyIdIsReplacedByTheFileNameWithoutTML) {
  tavtest::Header header;
  // The id record is there but holds an empty text, so the caption takes the file's name,
  // 0000002A, in its place.
  header.id = Record("ID_Index", WideId(QString()));
  const QString path = Write("0000002A.TML", header.All() + Record("Singleweights", tavtest::Twelve(500, 3)) + tavtest::kEnd);
  const std::optional<MEASITEMREAD> read = ReadMeasurementItem(path, 3);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->caption, When(2024, 3, 5, 14, 7, 9) + " ID: 0000002A");
}

TEST_F(MeasurementItemReader, RideRecordingsFallBackToTheOlderLiftRideFile) {
  const std::optional<MEASITEMREAD> vr3 = ReadMeasurementItem(Write("a/00000001.TML", vr3test::HeaderFile("Shaft A")), 7);
  ASSERT_TRUE(vr3);
  EXPECT_EQ(vr3->caption, When(2024, 6, 1, 10, 30, 15) + " ID: Shaft A");

  // An older lift-ride file: read to its end, no end record needed.
  const QString older = Write("b/00000002.TML", Record("Version", "V1.00\r\n") + Record("ID_Index", WideId("OLD RIDE")));
  const std::optional<MEASITEMREAD> ride = ReadMeasurementItem(older, 7);
  ASSERT_TRUE(ride);
  // The older file has no DateTime record, so only the end of the caption is checked.
  EXPECT_TRUE(ride->caption.endsWith(" ID: OLD RIDE")) << ride->caption.toStdString();
  // Handrail and steps recordings are acceleration files only.
  EXPECT_FALSE(ReadMeasurementItem(older, 13));
  // The file written for kind 7 above also reads as kind 14: the acceleration format is shared,
  // the fallback to the older format is not.
  EXPECT_TRUE(ReadMeasurementItem(Path("a/00000001.TML"), 14));

  // Kind 7 tries two formats, and a file that fits neither gives no item, just like a file that
  // does not exist.
  EXPECT_FALSE(ReadMeasurementItem(Write("c/00000003.TML", "not a measurement"), 7));
  EXPECT_FALSE(ReadMeasurementItem(Path("missing.TML"), 7));
}

TEST_F(MeasurementItemReader, RideRecordingsAreListedWithoutReadingTheirSamples) {
  // A minute of samples (1.4 MB) between the header records and the id.
  const QString ride = Write("ACC/00000001.TML", VR3Ride("Shaft B", 60000));
  // The counter covers the whole process, so only the difference around this one call says what
  // the reader took.
  const std::uint64_t before = BytesReadByProcess();
  const std::optional<MEASITEMREAD> read = ReadMeasurementItem(ride, 7);
  const std::uint64_t taken = BytesReadByProcess() - before;
  ASSERT_TRUE(read);
  EXPECT_EQ(read->caption, When(2024, 6, 1, 10, 30, 15) + " ID: Shaft B");
  // The samples alone are 60000 * 24 = 1,440,000 bytes. Staying below 4096 is possible only by
  // stepping over them to the id.
  EXPECT_LT(taken, 4096u);
  EXPECT_TRUE(ReadMeasurementItem(ride, 13));

  // A sample record that claims more bytes than the file holds is no acceleration file.
  const QString cut = Write("ACC/00000002.TML", VR3Ride("Shaft B", 100, 100 * 24 + 1000));
  // The record holds 100 * 24 = 2400 bytes but declares 3400. Kind 7 must refuse it as well, so
  // the fallback to the older format does not pick up a cut acceleration file.
  EXPECT_FALSE(ReadMeasurementItem(cut, 13));
  EXPECT_FALSE(ReadMeasurementItem(cut, 7));
}

TEST_F(MeasurementItemReader, SoundAndBufferFiles) {
  ASSERT_TRUE(SaveSoundFile(Path("00000005.TML")));
  const std::optional<MEASITEMREAD> read = ReadMeasurementItem(Path("00000005.TML"), 8);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->caption, When(2024, 2, 29, 8, 0, 5) + " ID: SLM 1");

  // A buffer simulation is always named after its file; its date is the calculation's day.
  CTMLFileBufferSimulation buffer;
  // The date stands in the third line as day.month.year, so 5.3.2007 is 5 March. No time of day is
  // given, which is why the caption shows midnight.
  QByteArray text = "Export\r\nBuffer Version 1.2.3 vom x\r\nBerechnung am 5.3.2007\r\n";
  for (int i = 3; i <= 14; ++i) text += "line\r\n";
  text += "0;1;0;0;0;\r\n0;1;0;0;0.001;\r\n";
  ASSERT_TRUE(buffer.ImportTextData(text)) << buffer.LastError().toStdString();
  ASSERT_TRUE(buffer.Save(Path("Puffer 1.TML")));
  const std::optional<MEASITEMREAD> sim = ReadMeasurementItem(Path("Puffer 1.TML"), 23);
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->caption, When(2007, 3, 5, 0, 0, 0) + " ID: Puffer 1");
}

TEST_F(MeasurementItemReader, SetsAreReadThroughTheirHeaderFiles) {
  // Inspection test set: the folder's DOV/PROJDATA.TML; the entry keeps the folder.
  const QString set = Path("NADR/Test 1");
  Write("NADR/Test 1/DOV/PROJDATA.TML", dovtest::kDOVVersion122 + Record("DateTime", dovtest::Digits("240301101530")) +
                                            Record("ProjectData", dovtest::ProjectRecord()) +
                                            Record("CampaignName", dovtest::Utf16("Hall 4")) + kEndRecord);
  const std::optional<MEASITEMREAD> nadr = ReadMeasurementItem(set, 9);
  ASSERT_TRUE(nadr);
  // This kind puts the campaign name straight after the date, without the "ID:" of single
  // recordings.
  EXPECT_EQ(nadr->caption, When(2024, 3, 1, 10, 15, 30) + " Hall 4");
  EXPECT_EQ(nadr->entryPath, set);
  // The folder above the set has no DOV/PROJDATA.TML of its own, and the reader does not search
  // the sets below it.
  EXPECT_FALSE(ReadMeasurementItem(Path("NADR"), 9));

  // Escalator set: the campaign name; the entry keeps the header file.
  const QString campaign = Path("Escalators/Mall");
  Write("Escalators/Mall/PROJDATA.TML", tmltest::kVersion100 + Record("DateTime", dovtest::Digits("230915143000")) +
                                            Record("CampaignName", dovtest::Utf16("Mall east")) + kEndRecord);
  const std::optional<MEASITEMREAD> escalator = ReadMeasurementItem(campaign, 12);
  ASSERT_TRUE(escalator);
  // The header holds a date too, but the caption of this kind is the campaign name alone.
  EXPECT_EQ(escalator->caption, "Mall east");
  EXPECT_EQ(escalator->entryPath, campaign + "/PROJDATA.TML");
  Write("Escalators/Nameless/PROJDATA.TML", tmltest::kVersion100 + Record("DateTime", dovtest::Digits("230915143000")) + kEndRecord);
  // A header without a campaign name still gives an item, with an empty caption. An empty caption
  // is therefore not the same as no result.
  ASSERT_TRUE(ReadMeasurementItem(Path("Escalators/Nameless"), 12));
  EXPECT_EQ(ReadMeasurementItem(Path("Escalators/Nameless"), 12)->caption, "");

  // The set's sound file.
  const QString sound = Write("Escalators/Mall/Sound/sound.tml",
                              tmltest::kVersion100 + Record("DateTime", dovtest::Digits("230915143000")) + kEndRecord);
  const std::optional<MEASITEMREAD> level = ReadMeasurementItem(sound, 15);
  ASSERT_TRUE(level);
  // This kind has a fixed caption from the text catalogue: neither the file's date nor its name
  // appears.
  EXPECT_EQ(level->caption, UiTextOfId(358));
  EXPECT_EQ(level->image, 14);
}

TEST_F(MeasurementItemReader, WearMonitorAndRideAnalyserFiles) {
  const QString folder = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/";
  // Recorded 2024-06-15 12:30:00 from floor 3 to 7; its reference value is 11, not 1.
  const QString ostrel = Path("OSTREL/1718454600.TC2");
  QDir().mkpath(Path("OSTREL"));
  // The copy gets the name such a recording has in its folder. 1718454600 s after 1970-01-01 is
  // 2024-06-15 12:30:00 UTC, and the extension TC2 puts "T&C" into the caption.
  ASSERT_TRUE(QFile::copy(folder + "QV_310.TML", ostrel));
  const std::optional<MEASITEMREAD> ride = ReadMeasurementItem(ostrel, 17);
  ASSERT_TRUE(ride);
  // There is no star after the floors: a reference value of 11 does not mark a reference ride.
  EXPECT_EQ(ride->caption, When(2024, 6, 15, 12, 30, 0) + " T&C (UTC) | 3-7");
  EXPECT_EQ(ride->dayCaption, Day(2024, 6, 15));
  EXPECT_EQ(ride->image, 19);
  EXPECT_FALSE(ReadMeasurementItem(folder + "GK_RAW.TML", 17));

  const std::optional<MEASITEMREAD> analyser = ReadMeasurementItem(folder + "GK_RAW.TML", 21);
  ASSERT_TRUE(analyser);
  EXPECT_EQ(analyser->caption, When(1971, 1, 1, 0, 0, 0) + " ID: Aufzug 3");
  EXPECT_TRUE(analyser->dayCaption.isEmpty());
  // Each of the two kinds refuses the other's file, so a file in the wrong folder is not shown
  // under a false caption.
  EXPECT_FALSE(ReadMeasurementItem(ostrel, 21));
}

TEST_F(MeasurementItemReader, ForceAndInspectionDeviceFiles) {
  CTMLFileBRKForce force;
  ASSERT_TRUE(force.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(force.m_DateTime.SetDateTime(COleDateTime(2025, 6, 1, 9, 30, 0)));
  ASSERT_TRUE(force.m_ID.SetID("HALL A"));
  // The measurement is left without samples: the caption needs only the date and the id.
  ASSERT_TRUE(force.m_Measurement.SetPayload("", 0));
  force.m_Measurement.Decode();
  ASSERT_TRUE(force.Save(Path("00000009.TML"))) << force.LastError().toStdString();
  const std::optional<MEASITEMREAD> brk = ReadMeasurementItem(Path("00000009.TML"), 16);
  ASSERT_TRUE(brk);
  EXPECT_EQ(brk->caption, When(2025, 6, 1, 9, 30, 0) + " ID: HALL A");

  // A recording (measured 2025-03-14 09:30:05 as "Lift 7") registers its sensor.
  const QString folder = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/";
  // The registry is global and may hold sensors from earlier reads. Emptied first, its size of 1
  // below can come only from this recording.
  g_arrSensors.RemoveAll();
  const std::optional<MEASITEMREAD> yxr = ReadMeasurementItem(folder + "v103.yxr", 11);
  ASSERT_TRUE(yxr);
  EXPECT_EQ(yxr->caption, When(2025, 3, 14, 9, 30, 5) + " Lift 7");
  ASSERT_EQ(g_arrSensors.GetSize(), 1);
  EXPECT_EQ(g_arrSensors.GetAt(0)->serial, "010401234567");
  // The registry is emptied again so that the sensor does not carry over into later tests.
  g_arrSensors.RemoveAll();
  // Its raw data is shown by its file name; anything else is not shown.
  const std::optional<MEASITEMREAD> raw = ReadMeasurementItem(folder + "raw.txt", 11);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->caption, "raw.txt");
  EXPECT_FALSE(ReadMeasurementItem(Data("SINGLE.TML"), 11));
  EXPECT_FALSE(ReadMeasurementItem(Data("SINGLE.TML"), 16));
}

TEST_F(MeasurementItemReader, KindsWithoutMeasurementsAreRefused) {
  // This file reads well as kind 3, so each refusal below is due to the kind and not to the file.
  const QString path = Data("SINGLE.TML");
  for (int kind : {-1, 0, 1, 2, 10, 18, 22, 25, 100}) EXPECT_FALSE(ReadMeasurementItem(path, kind)) << kind;
}

TEST(CloudEntry, NameGivesTimeDayAndForm) {
  // 1700000000 s after 1970-01-01 is 2023-11-14 22:13:20 UTC.
  const QString time = FormatCaptionDateTime(QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20)));
  // No file of these names is created: the item comes from the name alone. Folders in front and a
  // plus sign are accepted, and the extension is compared without case. INV and RGZ give "raw",
  // TC2 gives "T&C", the others add nothing.
  struct Case {
    const char* path;
    QString caption;
  } cases[] = {
      {"1700000000.TGZ", time + " (UTC)"},
      {"lift/7/1700000000.tgz", time + " (UTC)"},
      {"1700000000.INV", time + " raw (UTC)"},
      {"1700000000.rgz", time + " raw (UTC)"},
      {"1700000000.TC2", time + " T&C (UTC)"},
      {"1700000000.TML", time + " (UTC)"},
      {"+1700000000.TPQ", time + " (UTC)"},
  };
  for (const Case& c : cases) {
    const std::optional<MEASITEMREAD> read = ReadMeasurementItem(c.path, 19);
    ASSERT_TRUE(read) << c.path;
    EXPECT_EQ(read->caption, c.caption) << c.path;
    EXPECT_EQ(read->dayCaption, Day(2023, 11, 14)) << c.path;
    EXPECT_EQ(read->image, 18);
    EXPECT_EQ(read->entryPath, c.path);
  }
  // The part before the extension must be a whole number: letters, nothing at all or a lone sign
  // are refused. So is 99999999999, which as seconds would lie in the year 5138.
  for (const char* bad : {"ABC.TGZ", ".TGZ", "x1700000000.TGZ", "dir/-.TGZ", "99999999999.TGZ"}) {
    EXPECT_FALSE(ReadMeasurementItem(bad, 19)) << bad;
  }
}

// Rows and their day groups read in the same form, the UI language's date with its century and
// the time with its seconds, whatever the process locale; the sort time does not depend on it.
TEST(CloudEntry, RowAndDayShowTheUiLanguagesDateWithCenturyAndSeconds) {
  // A default-constructed QLocale is the current default, kept here so that it can be set again
  // after the loop.
  const QLocale before;
  struct Case {
    QLocale language;
    const char* caption;
    const char* day;
  } const cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "11/14/2023 10:13:20 PM raw (UTC)", "11/14/2023 (UTC)"},
      {QLocale(QLocale::German, QLocale::Germany), "14.11.2023 22:13:20 raw (UTC)", "14.11.2023 (UTC)"},
  };
  std::optional<qint64> sortTime;
  for (const Case& c : cases) {
    QLocale::setDefault(c.language);
    const std::optional<MEASITEMREAD> read = ReadMeasurementItem("1700000000.INV", 19);
    ASSERT_TRUE(read);
    // The expected texts are written out, not built with the program's formatter, so a change of
    // the date format fails here.
    EXPECT_EQ(read->caption.toStdString(), c.caption);
    EXPECT_EQ(read->dayCaption.toStdString(), c.day);
    ASSERT_TRUE(read->sortTime);
    // From the second language on, the sort time is compared with the one before: changing the UI
    // language must not reorder rows.
    if (sortTime) EXPECT_EQ(*read->sortTime, *sortTime);
    sortTime = read->sortTime;
  }
  QLocale::setDefault(before);
}

// A recording stamped in the hour a zone's clock springs over or the hour it repeats: the
// node shows the device's clock reading as recorded and sorts by it among its neighbours,
// in a private zone file and in two named zones, with and without a fill's zone.
TEST_F(MeasurementItemReader, ClockReadingsInASkippedOrRepeatedHourShowAsRecorded) {
  const struct {
    QByteArray zone;
    QDate springDay, fallDay;
  } zones[] = {
      {GaplandZone(), QDate(2026, 3, 29), QDate(2026, 10, 25)},
      {"Europe/Berlin", QDate(2026, 3, 29), QDate(2026, 10, 25)},
      {"America/New_York", QDate(2026, 3, 8), QDate(2026, 11, 1)},
  };
  for (const auto& z : zones) {
    const TimeZoneScope scope(z.zone);
    for (const bool fill : {false, true}) {
      SCOPED_TRACE(z.zone.toStdString() + (fill ? ", in a fill" : ""));
      // An optional keeps the object alive until the end of this pass, so it covers all the
      // readings below, and leaves it out altogether when there is no fill.
      std::optional<CLocalZoneOfThread> fillZone;
      if (fill) fillZone.emplace();
      // In recording order; the two 02:30 readings of the fall day are an hour apart.
      const std::pair<QDate, QTime> readings[] = {
          {z.springDay, QTime(1, 59, 30)}, {z.springDay, QTime(2, 0, 0)}, {z.springDay, QTime(2, 30, 0)},
          {z.springDay, QTime(3, 10, 0)},  {z.fallDay, QTime(2, 30, 0)},  {z.fallDay, QTime(2, 30, 0)},
          {z.fallDay, QTime(3, 0, 0)},
      };
      // The order is checked anew for each zone and each setting of the fill.
      qint64 previous = 0;
      int written = 0;
      for (const auto& [day, time] : readings) {
        // The stamp is the plain clock reading: 02:30 on 29 March 2026 becomes 260329023000,
        // although the clocks in Berlin skip that hour.
        const QString stamp = day.toString("yyMMdd") + time.toString("HHmmss");
        // The running number gives the two 02:30 readings of the fall day a file each, since their
        // stamps are the same.
        const QString path = Write("gap/" + stamp + "-" + QString::number(++written) + ".TML",
                                   vr3test::HeaderFile("R", stamp.toLatin1().constData()));
        const std::optional<MEASITEMREAD> read = ReadMeasurementItem(path, 7);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->caption, UiDateText(day) + " " + UiTimeText(time) + " ID: R") << stamp.toStdString();
        ASSERT_TRUE(read->sortTime);
        // Equal times are allowed because the two readings of the repeated hour cannot be told
        // apart by the clock.
        EXPECT_GE(*read->sortTime, previous) << stamp.toStdString();
        previous = *read->sortTime;
      }
    }
  }
}

TEST(MeasurementSortTime, FollowsTheRecordingTimeAndItsDay) {
  const QDateTime evening(QDate(2023, 10, 11), QTime(19, 0, 0));
  const QDateTime morning(QDate(2023, 10, 11), QTime(6, 0, 0, 500));
  // 22:00 is later in the day than 06:00 but lies on an earlier date, so the date has to decide
  // first.
  EXPECT_LT(MeasurementSortTime(QDateTime(QDate(2023, 9, 30), QTime(22, 0))), MeasurementSortTime(morning));
  EXPECT_LT(MeasurementSortTime(morning), MeasurementSortTime(evening));
  // From 06:00:00.500 to 19:00:00 is 13 hours less half a second: 46,799,500 ms. The sort time
  // therefore counts milliseconds and does not drop the fraction.
  EXPECT_EQ(MeasurementSortTime(evening) - MeasurementSortTime(morning), (13 * 3600 - 1) * 1000 + 500);
  // The day of a sort time is the sort time of midnight on that date, so the two can be compared
  // directly.
  EXPECT_EQ(MeasurementSortDay(MeasurementSortTime(evening)), MeasurementSortTime(QDateTime(QDate(2023, 10, 11), QTime(0, 0))));
  // The wall-clock time as written: no time zone moves it.
  EXPECT_EQ(MeasurementSortTime(QDateTime(QDate(2023, 10, 11), QTime(19, 0), Qt::UTC)), MeasurementSortTime(evening));
}

TEST(OstrelItem, CaptionTellsRawAndTestFilesAndMarksReferenceRides) {
  // Two seconds before midnight UTC, a conversion to a zone east of Greenwich would move the
  // recording into the next day's group.
  const QDateTime recorded(QDate(2024, 5, 6), QTime(23, 59, 58), Qt::UTC);
  const QString time = FormatCaptionDateTime(recorded);
  // Floor 0 is a real floor, so 0-3 and 1-0 are shown. A -1 on either side means the floor is
  // unknown and turns the whole range into "-". The star marks a reference ride.
  struct Case {
    const char* path;
    int start, stop;
    bool reference;
    QString caption;
  } cases[] = {
      {"/p/OSTREL/1715039998.TML", 2, 5, false, time + " (UTC) | 2-5"},
      {"/p/OSTREL/1715039998.inv", 0, 3, false, time + " raw (UTC) | 0-3"},
      {"/p/OSTREL/1715039998.TC2", -1, -1, false, time + " T&C (UTC) | -"},  // no floor records
      {"/p/OSTREL/1715039998.TML", 4, -1, false, time + " (UTC) | -"},
      {"/p/OSTREL/1715039998.tc1", 1, 0, true, time + " T&C (UTC) | 1-0*"},
  };
  for (const Case& c : cases) {
    // Everything is passed in and the paths do not exist, so no file is read: of the path, only
    // the extension shapes the caption.
    const MEASITEMREAD read = OstrelItem(c.path, recorded, c.start, c.stop, c.reference);
    EXPECT_EQ(read.caption, c.caption) << c.path;
    EXPECT_EQ(read.dayCaption, Day(2024, 5, 6));
    EXPECT_EQ(read.image, 19);
    EXPECT_EQ(read.entryPath, c.path);
  }
}

TEST(CaptionFileName, PartAfterTheLastSlashWithoutTML) {
  EXPECT_EQ(CaptionFileName("/a/b/0000001A.TML"), "0000001A");
  EXPECT_EQ(CaptionFileName("/a/b/0000001A.tml"), "0000001A.tml");  // case-sensitive
  EXPECT_EQ(CaptionFileName("/a/b/rec.tml", ".tml"), "rec");
  // Without a slash the name is taken from the end: the last 12 of these 20 characters are
  // IJKLMNOP.TML, and the extension is then cut off.
  EXPECT_EQ(CaptionFileName("ABCDEFGHIJKLMNOP.TML"), "IJKLMNOP");  // the last 12 characters
}

}  // namespace
