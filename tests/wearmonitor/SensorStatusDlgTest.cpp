// The "Sensor status" dialog shows the lines of the device's files with their LEDs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "controls/CLedButton.h"
#include "core/UiTextsForTest.h"
#include "wearmonitor/CQVSensorStatusDlg.h"

namespace {
// The file is closed when it goes out of scope, so the text is on disk before the dialog reads it.
// A failed ASSERT ends only this helper, not the calling test.
void WriteSensorDlgFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(SensorStatusDlg, ShowsTheLinesOfTheFilesBesideTheIniFile) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("qv.ini.d");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Door 2's open signal is wired to input 2, which is where the "(Door 2, open)" behind CH02
  // comes from.
  WriteSensorDlgFile(folder + "/qv.ini", "[general]\nqv_serial=0146 1234 5678\n[door]\nnumber_of_doors=2\n"
                                         "door1_current_sensor_port=3\ndoor2_current_sensor_port=4\n"
                                         "door1_open_signal_port=1\ndoor2_open_signal_port=2\n");
  WriteSensorDlgFile(folder + "/_status_.qvh", "[sensor_health]\nsens_acc=O K\nsens_cur_door1=OK\nsens_cur_door2=Fault\n"
                                               "sens_ls1=OK\nswitch_1=OK\nswitch_2=Short\n");
  // The expected strings are those of the English catalogue, so it is loaded before the dialog is
  // built.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CQVSensorStatusDlg dlg;
  dlg.SetIniPath(folder + "/qv.ini");
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Sensor status");
  EXPECT_EQ(dlg.StatusPath(), folder + "/_status_.qvh");
  // The blanks that group the digits in qv.ini are dropped from the shown serial.
  EXPECT_EQ(dlg.SerialLine(), "Ostrel S/N: 014612345678");
  EXPECT_EQ(dlg.LedLine(1625)->text(), "Acc. Sensor: OK");
  // State 1 means lit, whatever the colour: the OK here and the Fault of door 2 below both give 1.
  EXPECT_EQ(dlg.LedLine(1625)->GetLedState(), 1);
  EXPECT_EQ(dlg.LedLine(1630)->text(), "Door 2: Fault");
  EXPECT_EQ(dlg.LedLine(1630)->GetLedState(), 1);
  // The status file has no value for the position system, so its LED stays off.
  EXPECT_EQ(dlg.LedLine(1627)->GetLedState(), 0);
  EXPECT_EQ(dlg.LedLine(1647)->text(), "CH02: Short (Door 2, open)");
  EXPECT_EQ(dlg.LedLine(1648)->GetLedState(), 0);
  // Every line lies inside the dialog.
  for (int id = 1625; id <= 1653; ++id) {
    // Not every id in the range has a line; LedLine gives null for the others, and they are
    // skipped.
    if (const CLedButton* line = dlg.LedLine(id)) {
      EXPECT_TRUE(dlg.rect().contains(line->geometry())) << id;
    }
  }
  // The picture is saved only when the variable names a folder; the checks do not depend on it.
  if (const QByteArray shots = qgetenv("QUILLON_SCREENSHOT_DIR"); !shots.isEmpty())
    dlg.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath("sensor-status.png"));
}

TEST(SensorStatusDlg, FilesThatDoNotOpenShowNoValues) {
  QTemporaryDir dir;
  CQVSensorStatusDlg dlg;
  dlg.SetIniPath(dir.filePath("qv.ini"));
  dlg.show();
  EXPECT_EQ(dlg.SerialLine(), QString());
  // Without files the caption stays but has no colon and no value, while the line of the first
  // load sensor is empty altogether.
  EXPECT_EQ(dlg.LedLine(1625)->text(), "Acc. Sensor");
  EXPECT_EQ(dlg.LedLine(1633)->text(), QString());
  EXPECT_EQ(dlg.LedLine(1625)->GetLedState(), 0);
}
}  // namespace
