// The ride views without a window: the inspection device's loader over its binary recording
// (means removed), the records of the ISO report with the average slots, the report values
// from the recording and the project (calibration state, speed band, id, logo, installation),
// the recording as the reports read it, and the picture sizes.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "CaldrixRecordingWriter.h"
#include "UiTextsForTest.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/COleDateTime.h"
#include "rideview/RideLoaders.h"
#include "RideTestFiles.h"
#include "projects/MeasKind.h"
#include "rideview/RideReportKind.h"
#include "rideview/RideReportRecording.h"
#include "rideview/RideReportRows.h"
#include "rideview/RideReportValues.h"
#include "core/PrintfNumber.h"

namespace {

// The expected text for the system locale's decimal separator.
QString YXForLocale(const char* withPoint) {
  // Swaps every point in the text, so "0.90 - 1.10" becomes "0,90 - 1,10" where the locale writes
  // a comma and the tests do not depend on the machine's settings.
  return QString::fromLatin1(withPoint).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

}  // namespace

// --- Loader -----------------------------------------------------------------------------------

TEST(YXLoader, KeepsTheDeviceValuesWithoutTheirMeans) {
  QTemporaryDir dir;
  caldrixtest::RECORDING r;
  r.sampleRate = 200;
  // Eight samples, so Y's four +0.25 and four -0.25 cancel and it must come back unchanged. X is
  // constant, so nothing of it remains. Z climbs from 9.81 to 16.81 with a mean of 13.31, which
  // leaves i - 3.5, from -3.5 to 3.5.
  for (int i = 0; i < 8; ++i) r.samples.push_back({0.5f, i % 2 == 0 ? 0.25f : -0.25f, 9.81f + static_cast<float>(i)});
  const QString path = dir.filePath("ride.yxr");
  ASSERT_TRUE(caldrixtest::WriteRecording(path, r));
  CRideEvaluator engine;
  RIDELOADHOST host;
  // The recording is given no inclination here. The value goes in through the host and has to come
  // back unchanged in the result.
  host.dInclination = 30.0;
  const RIDELOADRESULT result = LoadRideRecording(RIDELOADER_CALDRIX, engine, path, host);
  ASSERT_TRUE(result.bLoaded);
  EXPECT_FALSE(result.bAdditionalSensors);
  EXPECT_EQ(result.dInclination, 30.0);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 1.0 / 200.0);
  ASSERT_EQ(engine.GetCount(RIDEQ_ACC_X), 8u);
  ASSERT_EQ(engine.GetCount(RIDEQ_ACC_Z), 8u);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_X, i), 0.0, 1e-6) << i;  // a constant 0.5 m/s² is gone
    EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_Y, i), i % 2 == 0 ? 0.25 : -0.25, 1e-6) << i;
    // The tolerance is wider than for X and Y because the samples are floats: above 16 their
    // spacing is about 1.9e-6, already more than 1e-6.
    EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_Z, i), static_cast<double>(i) - 3.5, 1e-5) << i;  // gravity removed
  }
}

// Each case must fail without leaving samples in the engine. Only the zero rate also explains
// itself with an error text; the other three return an empty one.
TEST(YXLoader, FilesItCannotUse) {
  QTemporaryDir dir;
  caldrixtest::RECORDING empty;
  caldrixtest::RECORDING noRate;
  // One sample is present, so with the full bytes the rate is the only thing wrong. The same
  // recording cut to 120 bytes serves as the truncated case.
  noRate.sampleRate = 0;
  noRate.samples = {{1.0f, 1.0f, 1.0f}};
  const struct {
    const char* name;
    QByteArray bytes;
    bool statusText;
  } cases[] = {{"missing", QByteArray(), false},
               {"without samples", caldrixtest::RecordingBytes(empty), false},
               {"cut short", caldrixtest::RecordingBytes(noRate).left(120), false},
               {"rate 0", caldrixtest::RecordingBytes(noRate), true}};
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    // A case with no bytes writes nothing, so the loader meets a path that does not exist rather
    // than an empty file.
    if (!c.bytes.isEmpty()) {
      // The file object ends with this block, which flushes and closes it before the loader opens
      // the same path.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    // A new engine for each case, so the zero count below cannot be hidden or upset by an earlier
    // load.
    CRideEvaluator engine;
    const RIDELOADRESULT result = LoadCaldrixRecording(engine, path, RIDELOADHOST{});
    EXPECT_FALSE(result.bLoaded) << c.name;
    EXPECT_EQ(!result.strError.isEmpty(), c.statusText) << c.name;
    EXPECT_EQ(engine.GetCount(RIDEQ_ACC_X), 0u) << c.name;
  }
}

// --- Rows of the ISO report -----------------------------------------------------------------

TEST(RideReportRows, CountAndPlaceOfTheAverageRows) {
  // A direction gets an average row only from two travels on, so 3 travels with 2 up and 1 down
  // make 3 + 1 = 4 rows. The up average sits in slot n. The down average sits in n + 1 as soon as
  // there is any up travel, otherwise in n. The last usable slot is 99: 98 travels fill 98 and 99,
  // while 99 travels would need slot 100 and get -1.
  const struct {
    int travels, up, down;
    bool averages;
    int rows;
    std::vector<RIDEREPORTROW> averageRows;  // the rows after the travels
  } cases[] = {
      {3, 2, 1, true, 4, {{RIDEREPORTROWKIND::UpAverage, 3, 2}}},
      {3, 2, 1, false, 3, {}},
      {3, 1, 2, true, 4, {{RIDEREPORTROWKIND::DownAverage, 4, 2}}},  // down average after the single up one
      {2, 0, 2, true, 3, {{RIDEREPORTROWKIND::DownAverage, 2, 2}}},  // no up travel: slot n
      {4, 2, 2, true, 6, {{RIDEREPORTROWKIND::UpAverage, 4, 2}, {RIDEREPORTROWKIND::DownAverage, 5, 2}}},
      {5, 3, 2, true, 7, {{RIDEREPORTROWKIND::UpAverage, 5, 3}, {RIDEREPORTROWKIND::DownAverage, 6, 2}}},
      {5, 3, 2, false, 5, {}},
      {5, 4, 1, true, 6, {{RIDEREPORTROWKIND::UpAverage, 5, 4}}},
      {4, 1, 3, true, 5, {{RIDEREPORTROWKIND::DownAverage, 5, 3}}},  // the single up average (4) not printed
      {3, 0, 3, true, 4, {{RIDEREPORTROWKIND::DownAverage, 3, 3}}},
      {1, 1, 0, true, 1, {}},
      {0, 0, 0, true, 0, {}},
      {98, 49, 49, true, 100, {{RIDEREPORTROWKIND::UpAverage, 98, 49}, {RIDEREPORTROWKIND::DownAverage, 99, 49}}},
      // A full table leaves no slot for the down average: the row reads nothing.
      {99, 50, 49, true, 101, {{RIDEREPORTROWKIND::UpAverage, 99, 50}, {RIDEREPORTROWKIND::DownAverage, -1, 49}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.travels << " travels, " << c.up << " up, " << c.down << " down");
    const int rows = RideReportRowCount(c.travels, c.up, c.down, c.averages);
    EXPECT_EQ(rows, c.rows);
    // Travel rows come first and read the slot of their own number. The smaller bound keeps the
    // loop inside the row count should that come out too low.
    for (int r = 0; r < std::min(c.travels, rows); ++r) {
      const std::optional<RIDEREPORTROW> row = RideReportRowOf(r, c.travels, c.up, c.down);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->kind, RIDEREPORTROWKIND::Travel);
      EXPECT_EQ(row->nSlot, r);
    }
    for (size_t k = 0; k < c.averageRows.size(); ++k) {
      // Printed rows are consecutive even where slots are not. With 3 travels, 1 up and 2 down,
      // row 3 reads slot 4, because slot 3 belongs to the single up travel's unprinted average.
      const std::optional<RIDEREPORTROW> row = RideReportRowOf(c.travels + static_cast<int>(k), c.travels, c.up, c.down);
      ASSERT_TRUE(row) << k;
      EXPECT_EQ(row->kind, c.averageRows[k].kind) << k;
      EXPECT_EQ(row->nSlot, c.averageRows[k].nSlot) << k;
      EXPECT_EQ(row->nAveraged, c.averageRows[k].nAveraged) << k;
    }
    // Checked only with averages on, since the row lookup is not told about that switch: for 3
    // travels with 2 up it still names row 3 as the up average when the count is 3.
    if (c.averages) EXPECT_FALSE(RideReportRowOf(rows, c.travels, c.up, c.down));
  }
}

// --- Values of the recording, project and profile ---------------------------------------------

TEST(RideReportValues, CalibrationExpiresAfterMoreThanAYearOfWholeDays) {
  SetUiText(155, QStringLiteral("Calibration expired"));
  SetUiText(156, QStringLiteral("unknown"));
  const COleDateTime calibrated(2024, 3, 1, 12, 0, 0);
  // The limit is 365 whole days, with the started day cut off: 365 days and 23 hours still pass,
  // 366 days do not. The cases half a second or less from a day boundary guard against rounding,
  // and -400 is a recording made before its calibration.
  const struct {
    double days;
    bool expired;
  } cases[] = {{365.0, false}, {366.0, true}, {365.0 + 23.0 / 24.0, false}, {365.0 + 0.5 / 86400.0, false},
               {367.0 - 0.4 / 86400.0, true}, {-400.0, false}};
  for (const auto& c : cases) {
    // The date value counts in days, so a fraction is a time of day: 23.0 / 24.0 adds 23 hours.
    const COleDateTime recorded(calibrated.m_dt + c.days);
    EXPECT_EQ(RideCalibrationExpiredText(recorded, calibrated), c.expired ? "Calibration expired" : "") << c.days;
  }
  // A recording without a calibration date: "unknown", no verdict.
  EXPECT_EQ(RideCalibrationDateText(COleDateTime(0.0)), "unknown");
  EXPECT_EQ(RideCalibrationExpiredText(COleDateTime(2025, 1, 1, 0, 0, 0), COleDateTime(0.0)), "");
  COleDateTime invalid;
  // A date marked invalid has to read the same as the zero date above.
  invalid.SetStatus(COleDateTime::invalid);
  EXPECT_EQ(RideCalibrationDateText(invalid), "unknown");
  EXPECT_EQ(RideCalibrationDateText(calibrated), UiDateText(QDate(2024, 3, 1)));
}

// The limits are percentages of the rated speed, which is given in m/s, and the text follows the
// unit chosen in the profile. A zero limit or a zero rated speed gives no band at all.
TEST(RideReportValues, SpeedBandOfTheRatedSpeed) {
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
  EXPECT_EQ(RideSpeedLimitText(1.0, 90.0, 110.0), YXForLocale("0.90 - 1.10"));
  EXPECT_EQ(RideSpeedLimitText(1.0, 0.0, 110.0), "");
  EXPECT_EQ(RideSpeedLimitText(0.0, 90.0, 110.0), "");
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 2);  // m/min
  // 1.6 m/s is 96 m/min; 90 % of it is 86.4 and 110 % is 105.6, rounded to whole numbers in this
  // unit.
  EXPECT_EQ(RideSpeedLimitText(1.6, 90.0, 110.0), "86 - 106");
  // The profile outlives the test, so the unit goes back to 0 for those that follow.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
}

TEST(RideReportValues, MeasurementIdAndLogo) {
  // With no id stored, the file name without folder and extension takes its place; a stored id
  // wins, as the next line shows.
  EXPECT_EQ(RideReportUserId(QString(), QStringLiteral("/data/project/RIDE7.TML")), "RIDE7");
  EXPECT_EQ(RideReportUserId(QStringLiteral("Lift 7"), QStringLiteral("/data/RIDE7.TML")), "Lift 7");
  g_strAccFolder = QStringLiteral("/opt/acc");
  // The order matters: a setting once written stays, so the unset case has to run first. A bare
  // file name does not count as a logo and falls back to the default in the program folder; a full
  // path is taken as it stands.
  const struct {
    const char* setting;  // nullptr: not set
    const char* logo;
  } cases[] = {{nullptr, "/opt/acc/morvask.bmp"}, {"own.png", "/opt/acc/morvask.bmp"}, {"/srv/logos/own.png", "/srv/logos/own.png"}};
  for (const auto& c : cases) {
    if (c.setting) WriteProfileString(QStringLiteral("Report"), QStringLiteral("LogoFileName"), QLatin1String(c.setting));
    EXPECT_EQ(RideReportLogoFile(), QLatin1String(c.logo)) << (c.setting ? c.setting : "default");
  }
  // Replaces the last case's full path, which would otherwise stay in the profile for later tests.
  WriteProfileString(QStringLiteral("Report"), QStringLiteral("LogoFileName"), QStringLiteral("qvlogo.tif"));
}

TEST(RideReportValues, FileNameAfterEitherSeparator) {
  // The name is cut out first and the extension dropped afterwards. The last 12 characters of the
  // final case are "IJKLMNOP.TML", which leaves 8 letters; the other order would have left 12.
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/data/project/Ride 7.TML", "Ride 7"},
      {"C:\\Data\\Ride 7.TML", "Ride 7"},
      {"/data/mixed\\Ride 7.TML", "Ride 7"},
      {"/data/Ride 7.tml", "Ride 7.tml"},  // only the upper-case extension goes
      {"ABCDEFGHIJKLMNOP.TML", "IJKLMNOP"},  // no separator: the last 12 characters
  };
  for (const auto& c : cases) EXPECT_EQ(RideReportFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(RideReportValues, InstallationByEscalatorPosition) {
  SetUiText(154, QStringLiteral("Elevator installation"));
  SetUiText(513, QStringLiteral("Handrail"));
  SetUiText(514, QStringLiteral("Steps/Pallet"));
  SetUiText(516, QStringLiteral("Escalator/Moving Walk"));
  EXPECT_EQ(RideReportInstallationText(1), "Escalator/Moving Walk - Handrail");
  EXPECT_EQ(RideReportInstallationText(2), "Escalator/Moving Walk - Steps/Pallet");
  // Both -1, which the test files use for "no position recorded", and 0 mean a lift.
  EXPECT_EQ(RideReportInstallationText(-1), "Elevator installation");
  EXPECT_EQ(RideReportInstallationText(0), "Elevator installation");
}

// --- The recording as the reports read it ---------------------------------------------------

TEST(RideReportRecording, FamilyByKindCodeAndCommand) {
  // The second argument of the lookup tells the ISO command from the print command. They differ
  // only for the buffer kind, which prints as a simulation but goes into the ISO report as a VR3
  // recording.
  const struct {
    int kind;
    RIDEREPORTFAMILY print, iso;
  } cases[] = {
      {MEASKIND_RIDE, RIDEREPORTFAMILY::VR3, RIDEREPORTFAMILY::VR3},
      {MEASKIND_OSTREL, RIDEREPORTFAMILY::Ostrel, RIDEREPORTFAMILY::Ostrel},
      {MEASKIND_FENWYN, RIDEREPORTFAMILY::Fenwyn, RIDEREPORTFAMILY::Fenwyn},
      {22, RIDEREPORTFAMILY::Lumora, RIDEREPORTFAMILY::Lumora},
      {MEASKIND_BUFFER, RIDEREPORTFAMILY::BufferSimulation, RIDEREPORTFAMILY::VR3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RideReportFamilyOf(c.kind, false), c.print) << c.kind;
    EXPECT_EQ(RideReportFamilyOf(c.kind, true), c.iso) << c.kind;
  }
  EXPECT_EQ(RideDeviceModelText(0), "VR3");
  EXPECT_EQ(RideDeviceModelText(2), "VEZ IVU");
  // A model number without a name gives an empty text.
  EXPECT_EQ(RideDeviceModelText(0xFFFFFFFFu), "");
}

// An acceleration-device recording calibrated on 1.1.2024, recorded `days` later at noon.
bool WriteCalibratedVR3(const QString& path, int days, const char* id) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {ridetest::kZero, ridetest::kZero, ridetest::kZero, ridetest::kZero};
  block.wGain = {ridetest::kGain, ridetest::kGain, ridetest::kGain, ridetest::kGain};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = 0x7;
  // The reports show these bytes in hexadecimal with a space after the second one: "0036
  // 01001234".
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  const COleDateTime recorded(COleDateTime(2024, 1, 1, 12, 0, 0).m_dt + days);
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(recorded) || !file.m_ID.SetID(id))
    return false;
  file.m_Comment.Set(QStringLiteral("after the service"));
  // Ten records need 60 values for the second Z. The other axes are handed the same buffer and
  // need only ten. Zero acceleration is count 32768, which is stored as -32768 in a signed 16-bit
  // value.
  const std::vector<std::int16_t> zero(60, ridetest::Counts(0.0));  // the second Z has six per record
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  // Saving comes last and only if the samples were accepted, so a false result never leaves a
  // newly saved file behind.
  return file.m_Measurement.SetData(zero.data(), zero.data(), zero.data(), zero.data(), 10) && file.Save(path);
}

TEST(RideReportRecording, AccelerationDeviceHeaderAndSensor) {
  SetUiText(155, QStringLiteral("Calibration expired"));
  SetUiText(156, QStringLiteral("unknown"));
  QTemporaryDir dir;
  // The file name matters: it becomes the user id in the cases whose stored id is empty.
  const QString path = dir.filePath(QStringLiteral("Ride 7.TML"));
  const struct {
    int days;
    const char* id;
    const char* userId;
    bool expired;
  } cases[] = {{365, "", "Ride 7", false}, {366, "", "Ride 7", true}, {10, "LIFT 3", "LIFT 3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    ASSERT_TRUE(WriteCalibratedVR3(path, c.days, c.id));
    // The time passed in is a default one, because for this family the calibration date is
    // expected from the file and not from the day of printing.
    const std::optional<RIDEREPORTRECORDING> r = LoadRideReportRecording(RIDEREPORTFAMILY::VR3, path, COleDateTime());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->userId, QLatin1String(c.userId));
    EXPECT_EQ(r->comment, "after the service");
    EXPECT_EQ(r->sensor.model, "VR3");
    EXPECT_EQ(r->sensor.serial, "0036 01001234");
    EXPECT_EQ(r->sensor.lastCalib, UiDateText(QDate(2024, 1, 1)));
    EXPECT_EQ(r->sensor.expired, c.expired ? "Calibration expired" : "");
  }
  // No parameter record: no model, no serial, "unknown", and the calibration counts as expired.
  {
    // The record renamed to a tag the file class does not know.
    ASSERT_TRUE(WriteCalibratedVR3(path, 10, ""));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Without this check a changed tag name would make the replacement do nothing, and the test
    // would go on with an intact file.
    ASSERT_NE(bytes.indexOf("Parameters>"), -1);
    // The new tag has the same length, so nothing after it in the file moves.
    bytes.replace("Parameters>", "Parametery>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const std::optional<RIDEREPORTRECORDING> r = LoadRideReportRecording(RIDEREPORTFAMILY::VR3, path, COleDateTime());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sensor.model, "");
    EXPECT_EQ(r->sensor.lastCalib, "unknown");
    EXPECT_EQ(r->sensor.expired, "Calibration expired");
  }
  // A file that does not load (or is of another family) gives nothing.
  EXPECT_FALSE(LoadRideReportRecording(RIDEREPORTFAMILY::VR3, dir.filePath(QStringLiteral("gone.TML")), COleDateTime()));
  // The path still holds a file that has just loaded as VR3, so only the family asked for can be
  // the reason for the failure.
  EXPECT_FALSE(LoadRideReportRecording(RIDEREPORTFAMILY::Lumora, path, COleDateTime()));
}

TEST(RideReportRecording, WearMonitorShowsTheDayOfPrintingNeverExpired) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("wear.tml"));
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // One sample of three counts is enough here, because only the header values are looked at.
  out.write(ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), tmltest::Record("QV_Serial", QByteArray("QV-0042"))));
  out.close();
  const COleDateTime now(2030, 6, 1, 9, 0, 0);
  const std::optional<RIDEREPORTRECORDING> r = LoadRideReportRecording(RIDEREPORTFAMILY::Ostrel, path, now);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->sensor.model, "Ostrel");
  EXPECT_EQ(r->sensor.serial, "QV-0042");
  EXPECT_EQ(r->sensor.lastCalib, UiDateText(QDate(2030, 6, 1)));
  EXPECT_EQ(r->sensor.expired, "");
  // There is no id, so the file name stands in, and its lower-case extension stays.
  EXPECT_EQ(r->userId, "wear.tml");
}

// --- Chart pictures ---------------------------------------------------------------------------

TEST(RideReportPictures, HeightsFollowTheChartsOnScreen) {
  // Both heights shrink by the same factor of 0.62, 300 to 186 and 400 to 248, so the pictures
  // keep the charts' 3 to 4 proportion.
  const RIDEALLCHARTSHEIGHTS h = RideAllChartsPictureHeights(300, 400);
  EXPECT_EQ(h.nUpper, 186);
  EXPECT_EQ(h.nLowest, 248);
  // A hidden view (no heights): equal shares instead of a division by zero.
  const RIDEALLCHARTSHEIGHTS hidden = RideAllChartsPictureHeights(0, 0);
  EXPECT_EQ(hidden.nUpper, 201);
  EXPECT_EQ(hidden.nLowest, 201);
  EXPECT_EQ(RidePictureCount(RIDEREPORT_STANDARD), 4);
  EXPECT_EQ(RidePictureCount(RIDEREPORT_ESTOP), 4);
  EXPECT_EQ(RidePictureCount(RIDEREPORT_CHART), 1);
  EXPECT_EQ(RidePictureCount(RIDEREPORT_FFT), 2);
  EXPECT_EQ(RidePictureCount(RIDEREPORT_ISO), 0);
  // A number without pictures of its own gives 0 and not some default count.
  EXPECT_EQ(RidePictureCount(6), 0);
}
