// The sensor status lines worked out from the device's qv.ini and status file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/UiTextsForTest.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/SensorStatus.h"

namespace {
// Every test gets a fresh fixture and so its own empty folder. Build writes both device files
// there and works out the lines from them; a second Build in the same test replaces both files,
// while other files in the folder stay.
class SensorStatusTest : public ::testing::Test {
protected:
  // Loaded before each test because one test switches to German; without it the expected English
  // strings would depend on the order of the tests.
  void SetUp() override { ASSERT_TRUE(LoadEnglishUiTexts()); }
  SENSORSTATUS Build(const QByteArray& ini, const QByteArray& status) {
    Write("qv.ini", ini);
    // The section header is added here, so callers pass only the "name=value" lines of the status
    // file.
    Write("_status_.qvh", "[sensor_health]\n" + status);
    return BuildSensorStatus(m_dir.filePath("qv.ini"), m_dir.filePath("_status_.qvh"));
  }
  void Write(const QString& name, const QByteArray& text) {
    QFile file(m_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // Finds a line by its id, not by its position. The result refers into s, so s has to outlive it.
  // An unknown id throws, since there is no line to return.
  static const SENSORSTATUSLINE& Line(const SENSORSTATUS& s, int id) {
    for (const SENSORSTATUSLINE& line : s.lines)
      if (line.id == id) return line;
    throw std::runtime_error("no line");
  }
  QTemporaryDir m_dir;
};

TEST_F(SensorStatusTest, SensorLinesShowTheValueAndTheirLook) {
  // Both doors have a current sensor port, but the lift has one door. That separates "has a value"
  // from "is in use": door 2 reports OK and still stays unlit.
  const SENSORSTATUS s = Build("[general]\nqv_serial = 0146 1234 5678\n[door]\nnumber_of_doors=1\n"
                               "door1_current_sensor_port=3\ndoor2_current_sensor_port=4\n",
                               "sens_acc = O K\nsens_aps=OK\nsens_cur_door1=Err 2\nsens_cur_door2=OK\nsens_cur_motor=NA\n"
                               "sens_ls1=OK\nsens_ls2=\n");
  ASSERT_TRUE(s.bRead);
  EXPECT_EQ(s.strSerialLine, "Ostrel S/N: 014612345678");
  struct Case {
    int id;
    const char* text;
    LEDLOOK look;
  };
  // The look follows from the value and from the configuration. OK is green and an error red where
  // the sensor is in use; NA, empty and missing values are unlit. Blanks inside a value are
  // dropped, so "O K" shows as "OK" and "Err 2" as "Err2". An input that no port names keeps the
  // blank after its value, with no label behind it.
  const Case cases[] = {
      {1625, "Acc. Sensor: OK", LEDLOOK::Green},
      {1627, "Position system (APS): OK", LEDLOOK::Unlit},  // factor 0: no positioning system
      {1629, "Door 1: Err2", LEDLOOK::Red},
      {1630, "Door 2: OK", LEDLOOK::Unlit},  // one door only
      {1631, "Drive: NA", LEDLOOK::Unlit},
      {1633, "CH01: OK", LEDLOOK::Green},
      {1634, "CH02: -", LEDLOOK::Unlit},  // empty: unknown, not a fault
      {1644, "CH12: -", LEDLOOK::Unlit},  // missing: unknown
      {1646, "CH01: - ", LEDLOOK::Unlit},  // no port names input 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Line(s, c.id).text, c.text) << c.id;
    EXPECT_EQ(Line(s, c.id).look, c.look) << c.id;
  }
}

TEST_F(SensorStatusTest, InputLabelsFollowTheWiringInTableOrder) {
  // With panel monitoring, the settings of doors 3 and 4 label the left and right panels of door
  // 2. Two inputs are named twice: input 1 by door 1 and the intrusion signal, input 3 by doors 2
  // and 3. For input 3 the entry of door 2 comes last in this text and door 3 still wins, so the
  // order in the file does not decide.
  const SENSORSTATUS s = Build("[door]\nnumber_of_doors=2\npanelmonitoring=1\ndoor1_close_signal_port=1\n"
                               "door4_open_signal_port=2\ndoor3_close_signal_port=3\ndoor2_open_signal_port=3\n"
                               "[external_hardware]\nreference_signal_port=4\nreference_signal_active=1\n"
                               "levelling_signal_port=5\nlevelling_signal_active=0\nexternal_signal_port=6\n"
                               "external_signal_active=1\nintrusion_signal_port=1\nintrusion_signal_active=1\n"
                               "aps_distance_calc_factor=0.5\n",
                               "switch_1=OK\nswitch_2=OK\nswitch_3=Short\nswitch_4=NA\nswitch_5=OK\nswitch_6=OK\n"
                               "sens_aps=OK\n");
  const std::pair<int, const char*> texts[] = {
      {1646, "CH01: OK (Intrusion signal)"},     // the later row wins input 1
      {1647, "CH02: OK (Door 2, right panel, open)"},
      {1648, "CH03: Short (Door 2, left panel, close)"},
      {1649, "CH04: NA (Reference signal)"},
      {1650, "CH05: OK "},                       // levelling signal not active
      {1651, "CH06: OK (External signal)"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(Line(s, id).text, text) << id;
  EXPECT_EQ(Line(s, 1646).look, LEDLOOK::Green);
  EXPECT_EQ(Line(s, 1648).look, LEDLOOK::Red);
  // A wired input with the value NA keeps its label but is not lit.
  EXPECT_EQ(Line(s, 1649).look, LEDLOOK::Unlit);
  // The value is OK, but the signal is switched off in qv.ini, so the input has neither a label
  // nor a light.
  EXPECT_EQ(Line(s, 1650).look, LEDLOOK::Unlit);
  // The factor 0.5 puts the positioning system in use. The same value OK is unlit in the test
  // above, where the factor is not set.
  EXPECT_EQ(Line(s, 1627).look, LEDLOOK::Green);

  // Without panel monitoring, one door: doors 2-4 label nothing.
  const SENSORSTATUS plain = Build("[door]\ndoor1_open_signal_port=1\ndoor2_open_signal_port=2\n", "switch_2=OK\n");
  // A label needs only the wiring: input 1 has no value in the status file and is still named.
  EXPECT_EQ(Line(plain, 1646).text, "CH01: - (Door 1, open)");
  // The reverse case: number_of_doors is not set and counts as one door, so the port of door 2
  // gives no label and no light, although the value itself is shown.
  EXPECT_EQ(Line(plain, 1647).text, "CH02: OK ");
  EXPECT_EQ(Line(plain, 1647).look, LEDLOOK::Unlit);
}

// In the German UI the sensors, the doors and the signals of the inputs are named in German.
TEST_F(SensorStatusTest, TheLinesAndInputLabelsAreInTheUiLanguage) {
  // Replaces the English texts that SetUp loaded; the SetUp of the next test brings them back.
  ASSERT_TRUE(LoadUiTextsOfLanguage(QStringLiteral("de")));
  const SENSORSTATUS s = Build("[door]\nnumber_of_doors=2\npanelmonitoring=1\ndoor4_open_signal_port=2\n"
                               "door3_close_signal_port=3\n[external_hardware]\nexternal_signal_port=6\n"
                               "external_signal_active=1\nintrusion_signal_port=1\nintrusion_signal_active=1\n",
                               "sens_acc=OK\nsens_cur_door1=ERR\nswitch_1=OK\nswitch_2=OK\n");
  // Only the names are translated. The channel numbers and the values from the device, such as
  // ERR, stay as they are.
  const std::pair<int, const char*> texts[] = {
      {1625, "Beschl.-Sensor: OK"},
      {1627, "Positionssystem (APS): -"},
      {1629, "Tür 1: ERR"},
      {1631, "Antrieb: -"},
      {1646, "CH01: OK (Einbruchsignal)"},
      {1647, "CH02: OK (Tür 2, rechter Flügel, öffnen)"},
      {1648, "CH03: - (Tür 2, linker Flügel, schließen)"},
      {1651, "CH06: - (Externes Signal)"},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(Line(s, id).text, QString::fromUtf8(text)) << id;
  const SENSORSTATUS plain = Build("[door]\ndoor1_open_signal_port=1\n", "");
  // Without panel monitoring the label names the door alone, with no panel between door and
  // signal.
  EXPECT_EQ(Line(plain, 1646).text, QStringLiteral("CH01: - (Tür 1, öffnen)"));
}

// A status file that names only some sensors (as the device's does): the others are unknown,
// shown as "-" with an unlit LED, never as a fault; a reported fault stays red.
TEST_F(SensorStatusTest, ValuesTheStatusFileDoesNotHoldAreUnknownNotFaults) {
  const SENSORSTATUS s = Build("[door]\ndoor1_current_sensor_port=3\n", "sens_acc=OK\nsens_aps=NA\nsens_cur_door1=ERR\n");
  // A status file with only a few values still counts as read.
  ASSERT_TRUE(s.bRead);
  EXPECT_EQ(Line(s, 1629).look, LEDLOOK::Red);
  EXPECT_EQ(Line(s, 1631).text, "Drive: -");
  // 1631 is the drive, and 1633 to 1644 are CH01 to CH12. The status file above names none of
  // them, so each must show "-" and none may be red.
  for (int id = 1631; id <= 1644; ++id) {
    if (id == 1632) continue;  // the load sensors' group box
    EXPECT_NE(Line(s, id).look, LEDLOOK::Red) << id;
    EXPECT_TRUE(Line(s, id).text.endsWith(": -")) << id << " " << Line(s, id).text.toStdString();
  }
}

// A qv.ini without the device's serial: the line names the serial of the project's connection
// settings in the same folder; qv.ini's own serial wins when it has one.
TEST_F(SensorStatusTest, TheSerialComesFromTheConnectionSettingsWhenQvIniLacksIt) {
  OSTRELSETTINGS settings;
  settings.strServer = "cloud.example";
  settings.strSerial = "011412345678";
  settings.strUser = "tech";
  settings.strPassword = "secret";
  // Written once for both builds below: Build rewrites only qv.ini and the status file, so these
  // settings stay in the folder.
  ASSERT_TRUE(WriteOstrelSettingsFile(m_dir.filePath(OstrelSettingsFileName()), settings));
  EXPECT_EQ(Build("[general]\n", "sens_acc=OK\n").strSerialLine, "Ostrel S/N: 011412345678");
  // The settings still hold the other serial here, which shows that qv.ini takes precedence.
  EXPECT_EQ(Build("[general]\nqv_serial=0146 0000 0001\n", "sens_acc=OK\n").strSerialLine, "Ostrel S/N: 014600000001");
}

TEST_F(SensorStatusTest, FilesThatDoNotOpenShowNoValues) {
  Write("qv.ini", "[general]\nqv_serial=1\n");
  // Each pair has exactly one missing file. In the second, qv.ini stands in as the status file, so
  // that only the ini file fails to open. Either failure empties everything, even the serial that
  // the existing qv.ini holds.
  for (const auto& [ini, status] : {std::pair{"qv.ini", "missing.qvh"}, std::pair{"missing.ini", "qv.ini"}}) {
    const SENSORSTATUS s = BuildSensorStatus(m_dir.filePath(ini), m_dir.filePath(status));
    EXPECT_FALSE(s.bRead);
    EXPECT_TRUE(s.strSerialLine.isEmpty());
    for (const SENSORSTATUSLINE& line : s.lines) EXPECT_TRUE(line.text.isEmpty());
  }
}
}  // namespace
