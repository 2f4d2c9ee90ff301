// The device's qv.ini and _status_.qvh as the program reads them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/CIniEx.h"
#include "wearmonitor/QvIniKeys.h"

namespace {
// Each test writes small device files into its own temporary directory and reads them back through
// CIniEx and the key table, so that parsing, defaults and paths are checked together. The
// directory is removed with the fixture.
class QvIniTest : public ::testing::Test {
protected:
  // Creates missing parent directories, so a name may contain a subdirectory. The file is closed
  // when the function returns, so the caller can open the returned path straight away.
  QString Write(const QString& name, const QByteArray& text) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(QvIniTest, KeysReadWithTheirTypeAndTheTableDefaults) {
  CIniEx ini;
  // The indented samplerate line with blanks around the equals sign must still read as 400, while
  // the blanks inside the serial number are kept.
  ASSERT_TRUE(ini.Open(Write("qv.ini", "[general]\nqv_serial = 0146 1234 5678\n[control]\n  samplerate  =  400  \n"
                                       "[external_hardware]\naps_distance_calc_factor=0.25\n[door]\nnumber_of_doors=2\n")));
  EXPECT_EQ(QvIniInt(ini, QVINI_SAMPLERATE), 400);
  EXPECT_EQ(QvIniText(ini, QVINI_QV_SERIAL), "0146 1234 5678");
  EXPECT_EQ(QvIniFloat(ini, QVINI_APS_DISTANCE_CALC_FACTOR), 0.25f);
  EXPECT_EQ(QvIniInt(ini, QVINI_NUMBER_OF_DOORS), 2);
  // Not in the file: the table's defaults.
  EXPECT_EQ(QvIniInt(ini, QVINI_MAX_LOAD), 0);
  EXPECT_EQ(QvIniText(ini, QVINI_CITY), QString());
  EXPECT_EQ(QvIniInt(ini, QVINI_DOOR3_OPEN_SIGNAL_PORT), 255);
  EXPECT_EQ(QvIniFloat(ini, QVINI_LIMITJERKDOWN), -0.35f);
  EXPECT_EQ(QvIniInt(ini, QVINI_LOADOFFSETUP), -1000);
  EXPECT_EQ(QvIniInt(ini, QVINI_KPISTATSSPAN), -1);
  CIniEx settingsIni, reportIni;
  ASSERT_TRUE(settingsIni.Open(ini.Path()));
  ASSERT_TRUE(reportIni.Open(ini.Path()));
  // Both rows name the same section and key, which this file lacks, so the row chosen by the
  // reader decides between 1 and -1.
  EXPECT_EQ(QvIniFloat(settingsIni, QVINI_RATED_SPEED), 1.0f);
  EXPECT_EQ(QvIniFloat(reportIni, QVINI_RATED_SPEED_REPORT), -1.0f);
}

TEST_F(QvIniTest, EveryRowNamesASectionAndAKeyOnce) {
  for (int i = 0; i < QVINI_COUNT; ++i) {
    const QVINIKEYDEF& row = QvIniKeyDef(static_cast<QVINIKEY>(i));
    EXPECT_STRNE(row.section, "");
    EXPECT_STRNE(row.key, "");
    for (int j = 0; j < i; ++j) {
      const QVINIKEYDEF& other = QvIniKeyDef(static_cast<QVINIKEY>(j));
      // Section and key are compared as a pair; the same key name may appear in different
      // sections.
      const bool same = QString(row.section) == other.section && QString(row.key) == other.key;
      // rated_speed alone has a row per reader.
      EXPECT_TRUE(!same || (i == QVINI_RATED_SPEED_REPORT && j == QVINI_RATED_SPEED)) << row.key;
    }
  }
}

TEST_F(QvIniTest, StatusValuesLoseTheirBlanksAndMissingKeysAreEmpty) {
  const QString iniPath = Write("qv.ini.d/qv.ini", "[general]\n");
  // The directory name also contains "qv.ini", so this fails if the path is made by replacing that
  // text everywhere instead of swapping the file name only.
  EXPECT_EQ(QvStatusPathOf(iniPath), m_dir.filePath("qv.ini.d/_status_.qvh"));
  CIniEx status;
  ASSERT_TRUE(status.Open(Write("qv.ini.d/_status_.qvh", "[sensor_health]\nsens_acc = O K\nsens_aps=N A\nswitch_1=Fault 3\n")));
  // Inner blanks go too, unlike in texts read with QvIniText: "O K" becomes "OK" and "Fault 3"
  // becomes "Fault3".
  EXPECT_EQ(SensorHealthValue(status, "sens_acc"), "OK");
  EXPECT_EQ(SensorHealthValue(status, "sens_aps"), "NA");
  EXPECT_EQ(SensorHealthValue(status, "switch_1"), "Fault3");
  EXPECT_EQ(SensorHealthValue(status, "switch_3"), QString());
  const QStringList keys = SensorHealthKeys();
  // The size and three positions pin the order of the list; inserting or moving a key before
  // sens_ls12 shifts index 16.
  EXPECT_EQ(keys.size(), 25);
  EXPECT_EQ(keys.first(), "sens_acc");
  EXPECT_EQ(keys[16], "sens_ls12");
  EXPECT_EQ(keys.last(), "switch_8");
}
}  // namespace
