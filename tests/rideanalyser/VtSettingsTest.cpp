// The replay's settings: the "VT_Settings" profile section and the device's qv.ini.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "core/Profile.h"
#include "rideanalyser/VtSettings.h"

namespace {

// Checks how the replay's settings move between the defaults in code, the "VT_Settings" profile
// section and an ini file. Each test starts with that section removed, so ReadVtSettings falls
// back to the defaults except where the test has stored something itself. The ini tests work on a
// path in the fixture's temporary folder and load over settings they have altered first, which
// shows what a load replaces and what it keeps.
class VtSettingsTest : public ::testing::Test {
protected:
  void SetUp() override { QSettings().remove("VT_Settings"); }
  // The file is closed when f goes out of scope, so the text is on disk before the caller uses the
  // returned path.
  QString WriteIni(const QByteArray& text) {
    const QString path = dir.filePath("qv.ini");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
  }
  // An unreadable file gives an empty array, which differs from an MD5 result of 16 bytes.
  static QByteArray FileHash(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5) : QByteArray();
  }
  QTemporaryDir dir;
};

TEST_F(VtSettingsTest, FreshProfileGivesTheDefaults) {
  const VTSETTINGS s = ReadVtSettings();
  EXPECT_EQ(s.Int(VTS_SAMPLERATE), 200);
  EXPECT_EQ(s.Float(VTS_MAX_TRAVEL_TIME), 200.0f);
  EXPECT_EQ(s.Float(VTS_RATED_SPEED), 0.0f);
  EXPECT_EQ(s.Float(VTS_INSPECTION_SPEED), 0.0f);
  EXPECT_EQ(s.Float(VTS_GRENZ_RUCK_AB), -0.24f);
  EXPECT_EQ(s.Float(VTS_THRESHOLD_ROLLBACK_MM), 20.0f);
  EXPECT_EQ(s.Int(VTS_DOOR2_OPEN_SIGNAL_PORT), 4);
}

TEST_F(VtSettingsTest, WrittenValuesComeBackAndBinaryOnesAreFourLittleEndianBytes) {
  VTSETTINGS s = DefaultVtSettings();
  s[VTS_SAMPLERATE] = 250;
  s[VTS_MAX_TRAVEL_TIME] = 1.5;
  s[VTS_LOAD_OFFSET_UP] = -2;
  // Already rounded to float, so the number can come back equal from four bytes; 1.5 and -2 are
  // exact anyway.
  s[VTS_GRENZ_RUCK_AUF] = 0.3f;
  WriteVtSettings(s);
  EXPECT_EQ(ReadVtSettings().values, s.values);
  EXPECT_EQ(QSettings().value("VT_Settings/Samplerate").toInt(), 250);
  EXPECT_EQ(GetProfileBinary("VT_Settings", "MaxTravelTime"), QByteArray::fromHex("0000c03f"));  // 1.5f
  EXPECT_EQ(GetProfileBinary("VT_Settings", "LoadOffsetUp"), QByteArray::fromHex("feffffff"));
}

TEST_F(VtSettingsTest, ShortBinaryValueTakesTheDefaultLongerOneItsFirstFourBytes) {
  // Three bytes are one short of a float, so the default 200 applies. Of the six bytes in the next
  // line, 00 00 c0 3f give 1.5 and the ff ff behind them is ignored.
  WriteProfileBinary("VT_Settings", "MaxTravelTime", QByteArray::fromHex("0000c0"));
  WriteProfileBinary("VT_Settings", "DoorOpenTime", QByteArray::fromHex("0000c03fffff"));
  const VTSETTINGS s = ReadVtSettings();
  EXPECT_EQ(s.Float(VTS_MAX_TRAVEL_TIME), 200.0f);
  EXPECT_EQ(s.Float(VTS_DOOR_OPEN_TIME), 1.5f);
}

TEST_F(VtSettingsTest, IniWithoutControlSectionGivesRate200AndStaysUntouched) {
  const QString path = WriteIni("[door]\r\nlast_door_action=0.75\r\ndoor1_close_signal_port=258\r\n"
                                "[external_hardware]\r\naps_distance_calc_factor=2.5\r\n");
  const QByteArray before = FileHash(path);
  VTSETTINGS s = DefaultVtSettings();
  // Both presets differ from what a careless load would leave: the rate must go from 100 to 200,
  // the door sensor must stay 0.
  s[VTS_SAMPLERATE] = 100;
  s[VTS_DOOR_SENSOR_INSTALLED] = 0;
  ASSERT_TRUE(LoadVtSettingsFromIni(path, s));
  EXPECT_EQ(s.Int(VTS_SAMPLERATE), 200);
  EXPECT_EQ(s.Float(VTS_MAN_TRAP_TIME), 0.75f);      // door / last_door_action
  EXPECT_EQ(s.Float(VTS_APS_INC_IN_MM), 2.5f);       // external_hardware / aps_distance_calc_factor
  EXPECT_EQ(s.Int(VTS_DOOR_SIGNAL_PORT), 2);         // a byte takes the low 8 bits of 258
  EXPECT_EQ(s.Int(VTS_DOOR_OPEN_SIGNAL_PORT), 255);  // the file's defaults for missing keys
  EXPECT_EQ(s.Float(VTS_DOOR_CLOSE_TIME), 10.0f);
  EXPECT_EQ(s.Float(VTS_MAX_LEVEL_TIME), 8.0f);
  EXPECT_EQ(s.Float(VTS_GRENZ_RUCK_AB), -0.35f);
  EXPECT_EQ(s.Int(VTS_LOAD_OFFSET_UP), -1000);
  EXPECT_EQ(s.Float(VTS_RATED_SPEED), 1.0f);
  EXPECT_EQ(s.Float(VTS_THRESHOLD_ROLLBACK_MM), 0.0f);
  EXPECT_EQ(s.Int(VTS_DOOR_SENSOR_INSTALLED), 0);  // not in the file: kept
  EXPECT_EQ(FileHash(path), before);
}

TEST_F(VtSettingsTest, MissingIniChangesNothing) {
  VTSETTINGS s = DefaultVtSettings();
  // Not the default of 200, so a load that fell back to the defaults would be noticed.
  s[VTS_SAMPLERATE] = 100;
  EXPECT_FALSE(LoadVtSettingsFromIni(dir.filePath("none/qv.ini"), s));
  EXPECT_EQ(s.Int(VTS_SAMPLERATE), 100);
}

}  // namespace
