// The inspection device's ride view without a window: its loader over the device's binary
// recording (means removed), the rows of its ISO report with the average slots, and the
// report values from the recording and the project (calibration state, speed band, id, logo).
#include <gtest/gtest.h>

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
#include "rideview/YXReportRows.h"
#include "rideview/YXReportValues.h"

namespace {

// The expected text for the system locale's decimal separator.
QString YXForLocale(const char* withPoint) {
  // Every point is replaced, so a band such as "0.90 - 1.10" becomes "0,90 - 1,10" under a comma
  // locale.
  return QString::fromLatin1(withPoint).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

}  // namespace

// --- Loader -----------------------------------------------------------------------------------

TEST(YXLoader, KeepsTheDeviceValuesWithoutTheirMeans) {
  QTemporaryDir dir;
  caldrixtest::RECORDING r;
  r.sampleRate = 200;
  // X is constant, Y swings evenly around zero and Z climbs from 9.81 to 16.81. The means are 0.5,
  // 0 and 13.31, so after removal X is 0, Y is unchanged and Z of sample i is i - 3.5.
  for (int i = 0; i < 8; ++i) r.samples.push_back({0.5f, i % 2 == 0 ? 0.25f : -0.25f, 9.81f + static_cast<float>(i)});
  const QString path = dir.filePath("ride.yxr");
  ASSERT_TRUE(caldrixtest::WriteRecording(path, r));
  CRideEvaluator engine;
  RIDELOADHOST host;
  // The host's inclination has to come back unchanged in the result.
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
    // The wider tolerance leaves room for float rounding, as values near 16 are stored only to
    // about 1e-6.
    EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_Z, i), static_cast<double>(i) - 3.5, 1e-5) << i;  // gravity removed
  }
}

// None of these files may load or leave samples in the engine. Only the complete file with sample
// rate 0 also brings an error text; a missing, empty or truncated one fails with strError empty.
TEST(YXLoader, FilesItCannotUse) {
  QTemporaryDir dir;
  caldrixtest::RECORDING empty;
  caldrixtest::RECORDING noRate;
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
    // Empty bytes stand for the missing file, so nothing is written for that case.
    if (!c.bytes.isEmpty()) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.bytes);
    }
    CRideEvaluator engine;
    const RIDELOADRESULT result = LoadCaldrixRecording(engine, path, RIDELOADHOST{});
    EXPECT_FALSE(result.bLoaded) << c.name;
    EXPECT_EQ(!result.strError.isEmpty(), c.statusText) << c.name;
    EXPECT_EQ(engine.GetCount(RIDEQ_ACC_X), 0u) << c.name;
  }
}

// --- Rows of the ISO report -----------------------------------------------------------------

TEST(YXReportRows, CountAndPlaceOfTheAverageRows) {
  // A direction gets an average row only from two travels on. The up average reads the slot right
  // after the travels and the down average the one after that, even if a single up travel has no
  // average row: with 1 up and 2 down, row 3 reads slot 4. Without up travels the down average
  // moves to slot n. The last slot is 99, so 99 travels leave only the up average a place.
  const struct {
    int travels, up, down;
    bool averages;
    int rows;
    std::vector<YXREPORTROW> averageRows;  // the rows after the travels
  } cases[] = {
      {3, 2, 1, true, 4, {{YXROWKIND::UpAverage, 3, 2}}},
      {3, 2, 1, false, 3, {}},
      {3, 1, 2, true, 4, {{YXROWKIND::DownAverage, 4, 2}}},  // down average after the single up one
      {2, 0, 2, true, 3, {{YXROWKIND::DownAverage, 2, 2}}},  // no up travel: slot n
      {4, 2, 2, true, 6, {{YXROWKIND::UpAverage, 4, 2}, {YXROWKIND::DownAverage, 5, 2}}},
      {1, 1, 0, true, 1, {}},
      {0, 0, 0, true, 0, {}},
      {98, 49, 49, true, 100, {{YXROWKIND::UpAverage, 98, 49}, {YXROWKIND::DownAverage, 99, 49}}},
      // A full table leaves no slot for the down average: the row reads nothing.
      {99, 50, 49, true, 101, {{YXROWKIND::UpAverage, 99, 50}, {YXROWKIND::DownAverage, -1, 49}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.travels << " travels, " << c.up << " up, " << c.down << " down");
    const int rows = YXReportRowCount(c.travels, c.up, c.down, c.averages);
    EXPECT_EQ(rows, c.rows);
    for (int r = 0; r < std::min(c.travels, rows); ++r) {
      const std::optional<YXREPORTROW> row = YXReportRowOf(r, c.travels, c.up, c.down);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->kind, YXROWKIND::Travel);
      EXPECT_EQ(row->nSlot, r);
    }
    for (size_t k = 0; k < c.averageRows.size(); ++k) {
      const std::optional<YXREPORTROW> row = YXReportRowOf(c.travels + static_cast<int>(k), c.travels, c.up, c.down);
      ASSERT_TRUE(row) << k;
      EXPECT_EQ(row->kind, c.averageRows[k].kind) << k;
      EXPECT_EQ(row->nSlot, c.averageRows[k].nSlot) << k;
      EXPECT_EQ(row->nAveraged, c.averageRows[k].nAveraged) << k;
    }
    // YXReportRowOf is not told whether averages are printed, so only with averages on does the
    // row after the last one have to be empty.
    if (c.averages) EXPECT_FALSE(YXReportRowOf(rows, c.travels, c.up, c.down));
  }
}

// --- Values of the recording, project and profile ---------------------------------------------

TEST(YXReportValues, CalibrationExpiresAfterMoreThanAYearOfWholeDays) {
  SetUiText(155, QStringLiteral("Calibration expired"));
  SetUiText(156, QStringLiteral("unknown"));
  const COleDateTime calibrated(2024, 3, 1, 12, 0, 0);
  // The limit is 365 whole days, and a started day does not count: 365 days and 23 hours is still
  // valid, 366 days is expired. A recording made before the calibration, here by 400 days, is not
  // expired either.
  const struct {
    double days;
    bool expired;
  } cases[] = {{365.0, false}, {366.0, true}, {365.0 + 23.0 / 24.0, false}, {365.0 + 0.5 / 86400.0, false},
               {367.0 - 0.4 / 86400.0, true}, {-400.0, false}};
  for (const auto& c : cases) {
    // m_dt counts in days, so fractions of a day can be added directly.
    const COleDateTime recorded(calibrated.m_dt + c.days);
    EXPECT_EQ(YXCalibrationExpiredText(recorded, calibrated), c.expired ? "Calibration expired" : "") << c.days;
  }
  // A recording without a calibration date: "unknown", no verdict.
  EXPECT_EQ(YXCalibrationDateText(COleDateTime(0.0)), "unknown");
  EXPECT_EQ(YXCalibrationExpiredText(COleDateTime(2025, 1, 1, 0, 0, 0), COleDateTime(0.0)), "");
  // An invalid date is treated like the zero date and reads "unknown".
  COleDateTime invalid;
  invalid.SetStatus(COleDateTime::invalid);
  EXPECT_EQ(YXCalibrationDateText(invalid), "unknown");
  EXPECT_EQ(YXCalibrationDateText(calibrated), QLocale::system().toString(QDate(2024, 3, 1), QLocale::ShortFormat));
}

TEST(YXReportValues, SpeedBandOfTheRatedSpeed) {
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
  EXPECT_EQ(YXSpeedLimitText(1.0, 90.0, 110.0), YXForLocale("0.90 - 1.10"));
  // A percentage or rated speed of 0 means there is no band, so the text is empty instead of a
  // range starting at 0.
  EXPECT_EQ(YXSpeedLimitText(1.0, 0.0, 110.0), "");
  EXPECT_EQ(YXSpeedLimitText(0.0, 90.0, 110.0), "");
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 2);  // m/min
  // 1.6 m/s is 96 m/min; 90 % of it is 86.4 and 110 % is 105.6, printed without decimals as 86 and
  // 106.
  EXPECT_EQ(YXSpeedLimitText(1.6, 90.0, 110.0), "86 - 106");
  // Back to m/s, so that the unit does not reach later tests.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
}

TEST(YXReportValues, MeasurementIdAndLogo) {
  // Without an id of its own the measurement takes the file name, stripped of folder and
  // extension; a given id wins.
  EXPECT_EQ(YXReportUserId(QString(), QStringLiteral("/data/project/RIDE7.TML")), "RIDE7");
  EXPECT_EQ(YXReportUserId(QStringLiteral("Lift 7"), QStringLiteral("/data/RIDE7.TML")), "Lift 7");
  g_strAccFolder = QStringLiteral("/opt/acc");
  // The order matters: the unset case has to run before a setting is written. A bare file name is
  // not looked up and leaves the default logo in the program folder, while an absolute path is
  // taken as it is.
  const struct {
    const char* setting;  // nullptr: not set
    const char* logo;
  } cases[] = {{nullptr, "/opt/acc/morvask.bmp"}, {"own.png", "/opt/acc/morvask.bmp"}, {"/srv/logos/own.png", "/srv/logos/own.png"}};
  for (const auto& c : cases) {
    if (c.setting) WriteProfileString(QStringLiteral("Report"), QStringLiteral("LogoFileName"), QLatin1String(c.setting));
    EXPECT_EQ(YXReportLogoFile(), QLatin1String(c.logo)) << (c.setting ? c.setting : "default");
  }
  // A bare name gives the default logo again, as in the second case, so the absolute path does not
  // stay behind.
  WriteProfileString(QStringLiteral("Report"), QStringLiteral("LogoFileName"), QStringLiteral("qvlogo.tif"));
}
