// The 12-channel unit's page against the simulated unit on a simulated USBXpress bus:
// connecting, showing and writing the configuration in both layouts, the load unit, the
// close check, the tensioning aid and the recordings filed into the project.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "charts/CChartCtrl.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "pages/CPV12Dlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "sim/CSimPV12Unit.h"
#include "sim/CSimSiBus.h"
#include "support/MessageRecorder.h"
#include "support/KilledRunTmpDir.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"
#include "DevicePageTestSupport.h"
#include "PV12TestConfigs.h"
#include "support/ClockFasterWhen.h"
#include "support/WaitUntil.h"

namespace {
// Makes the project folder projdt7 and, through SelectProject, the name "Lift 7" that the record
// caption is compared with.
constexpr int kPV12TestProject = 7;
}  // namespace

// Holds one simulated unit on one simulated bus, and a page that Connect builds on demand. Message
// boxes are recorded instead of shown, and what the page sends to its main window lands in
// m_recorder. Tests that need several units in turn leave Plug and Connect aside and build their
// own unit, bus and page.
class PV12Page : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Gives each text its id as content, such as "#603", so the tests can tell which text was
    // shown without depending on its wording. A text with a real pattern has to be set after this
    // call, or the fill would overwrite it.
    FillUiTextsWithIds();
    SetUiText(1561, QStringLiteral("#1561 \"%1\""));  // the record caption with the project's name
    g_strDataRoot = m_dir.path();
    ASSERT_TRUE(QDir().mkpath(ProjectPath()));
    // The load unit is a stored setting, so it is pinned here before a page exists; a test that
    // wants another unit changes it before Connect.
    QSettings().setValue(QStringLiteral("Units/Load"), LOAD_KG);
    // m_answer is read when a box comes up, not when the handler is installed, so a test can
    // change the answer between two steps.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes.push_back(request);
      return m_answer;
    });
  }
  void TearDown() override {
    // The page goes first, while the handler and m_boxes still exist for any box it may raise. The
    // handler captures this fixture and is therefore taken out before the fixture is destroyed.
    m_page.reset();
    SetMessageBoxHandler({});
    QSettings().remove(QStringLiteral("Units/Load"));
  }

  QString ProjectPath(const QString& sub = {}) const {
    // The number is filled in before sub is appended, so a percent sign in sub would stay as it
    // is. With an empty sub the path ends in a slash.
    return QDir(m_dir.path()).filePath(QStringLiteral("Projects/projdt%1/").arg(kPV12TestProject) + sub);
  }
  void Plug(bool variant) {
    // The path the bus hands out is kept because OpenNow counts the open handles by it.
    m_path = m_bus.AddDevice(std::string(variant ? CPV12Device::kVariantSerial : CPV12Device::kStandardSerial), &m_unit);
    m_unit.SetImage(variant ? PackPV12VariantConfig(VariantConfig()) : PackPV12Config(StandardConfig()));
  }
  // The page, connected to the unit and showing its configuration.
  void Connect(bool variant = false) {
    Plug(variant);
    m_page = std::make_unique<CPV12Dlg>();
    // Has to come before any message is expected: m_main is the object the recorder listens on.
    m_page->SetMainWindow(&m_main);
    m_page->OnConnect();
    // The unit is read by a worker, so nothing on the page can be checked until it is idle. The
    // enabled sensors field below then shows that the configuration has arrived, not just the
    // connection. A failed ASSERT in here ends this helper only; the calling test goes on.
    WaitForPageWorker([this] { return m_page->IsBusy(0); });
    ASSERT_TRUE(m_page->IsConnected());
    ASSERT_TRUE(Edit(CPV12Dlg::IDC_SENSORS)->isEnabled());
  }
  void SelectProject(int dataId) {
    PROJECTRECORD record;
    record.DataID = dataId;
    record.Name = QStringLiteral("Lift %1").arg(dataId);
    PostMessage(m_page.get(), WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(record));
    // Delivers the posted message now, so the page knows the project when the helper returns.
    QCoreApplication::sendPostedEvents();
  }
  // The cast is unchecked: the id must belong to a line edit.
  QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(m_page->Control(id)); }
  // Whatever is not a line edit is taken for a label, so combo boxes, buttons and lists have to be
  // fetched and cast by the test itself.
  QString Text(int id) const {
    QWidget* control = m_page->Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return static_cast<QLabel*>(control)->text();
  }
  // Types into a field as the user does.
  void Type(int id, const QString& text) {
    // Selecting everything first makes the keys replace the old text instead of adding to it. Key
    // clicks also raise Qt's textEdited signal, which setText does not.
    Edit(id)->selectAll();
    QTest::keyClicks(Edit(id), text);
  }
  // Writes and waits for the image to be read back.
  bool Write() {
    // The result is taken before the wait: it tells whether the page accepted the entries, while
    // the wait covers the worker's writing and reading back.
    const bool written = m_page->WriteSettings();
    WaitForPageWorker([this] { return m_page->IsBusy(0); });
    return written;
  }
  // Lets the page run until `done` holds.
  bool RunUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done); }
  // The texts of the message boxes the page showed, for a failure's report.
  std::string BoxTexts() const {
    QStringList texts;
    for (const MESSAGEBOXREQUEST& box : m_boxes) texts << box.strText;
    return texts.join(QLatin1Char('\n')).toStdString();
  }

  // The clock runs ten times as fast for the whole test, which shortens the waits. Most tests that
  // stream put a scope with kSimPV12StreamClockSpeed on top of it.
  CClockSpeedScope m_speed{10.0};
  QTemporaryDir m_dir;
  // Declared before the bus, which keeps a pointer to it, so the bus is destroyed first.
  CSimPV12Unit m_unit;
  CSimSiBus m_bus;
  std::string m_path;
  // Stands in for the main window and must be constructed before the recorder that is attached to
  // it.
  QObject m_main;
  testsupport::CMessageRecorder m_recorder{&m_main};
  std::unique_ptr<CPV12Dlg> m_page;
  // Declared after m_page and so destroyed before it, which is one more reason for TearDown to
  // reset the page itself.
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_answer = IDOK;
};

TEST_F(PV12Page, ShowsTheStandardConfigurationAndWritesTheCanCodeBackUnchanged) {
  Connect();
  EXPECT_EQ(Text(CPV12Dlg::IDC_ID), QStringLiteral("A1A2A3A4A5A6"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_VERSION), QStringLiteral("1.05"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_CAN_ID), QStringLiteral("125"));
  // The same id in hexadecimal: 125 is 7 x 16 + 13, hence 07D.
  EXPECT_EQ(Text(CPV12Dlg::IDC_CAN_ID_HEX), QStringLiteral("0x07Dh"));
  EXPECT_EQ(static_cast<QComboBox*>(m_page->Control(CPV12Dlg::IDC_RATE))->currentText(), QStringLiteral("50"));
  // The expected text is formatted with the locale too, so the check holds where the decimal
  // separator is a comma.
  EXPECT_EQ(Text(CPV12Dlg::IDC_INHIBIT), QLocale().toString(1.5, 'f', 1));
  EXPECT_EQ(Text(CPV12Dlg::IDC_TARE), QStringLiteral("980"));
  EXPECT_TRUE(static_cast<QAbstractButton*>(m_page->Control(CPV12Dlg::IDC_TYPE_V500))->isChecked());
  EXPECT_TRUE(static_cast<QAbstractButton*>(m_page->Control(CPV12Dlg::IDC_OPENER_E + 3))->isChecked());  // AL-F closer
  // Writing is only offered once something has been edited.
  EXPECT_FALSE(m_page->Control(CPV12Dlg::IDC_WRITE)->isEnabled());

  Type(CPV12Dlg::IDC_SENSORS, QStringLiteral("5"));
  EXPECT_TRUE(m_page->IsEdited());
  ASSERT_TRUE(Write());
  ASSERT_TRUE(m_unit.WrittenImage().has_value());
  const PV12CONFIG written = UnpackPV12Config(*m_unit.WrittenImage());
  PV12CONFIG expected = StandardConfig();
  expected.bySensors = 5;
  // Packing both sides lets one comparison of the images cover all fields, not just the edited
  // one.
  EXPECT_EQ(PackPV12Config(written), PackPV12Config(expected));  // CAN 3125, reserved bytes and all
  EXPECT_FALSE(m_page->IsEdited());
  // The edit mark is gone and the page's own copy holds the new value, so a further edit starts
  // from what the unit now stores.
  EXPECT_EQ(m_page->Device().m_Config.bySensors, 5);
  EXPECT_EQ(Text(CPV12Dlg::IDC_SENSORS), QStringLiteral("5"));  // read back and shown
}

TEST_F(PV12Page, UntouchedLoadsKeepTheirKilogramsAndEditedOnesAreRounded) {
  // In kN the tare of 980 kg shows as 10; written back as 10 kN it would become 1019 kg.
  QSettings().setValue(QStringLiteral("Units/Load"), LOAD_KN);
  // The page is built here, after the unit was switched to kN, so it shows kN from the start.
  Connect();
  EXPECT_EQ(Text(CPV12Dlg::IDC_TARE), QStringLiteral("10"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_TARE_UNIT), GetLoadUnitName(LOAD_KN));
  Type(CPV12Dlg::IDC_LIMIT_E, QStringLiteral("1"));  // 101.94 kg
  ASSERT_TRUE(Write());
  const PV12CONFIG written = UnpackPV12Config(*m_unit.WrittenImage());
  EXPECT_EQ(written.nTare, 980);
  // Rounded to the nearest kilogram; cutting off the fraction would give 101.
  EXPECT_EQ(written.nLimit[PV12CONFIG::AL_E], 102);
  EXPECT_EQ(written.nLimit[PV12CONFIG::AL_F], 2000);
  EXPECT_EQ(written.nFullScale, 5000);
}

TEST_F(PV12Page, ALoadUnitChangeConvertsTheShownLoads) {
  Connect();
  Type(CPV12Dlg::IDC_LIMIT_S, QStringLiteral("970"));  // edited: converted as typed
  QSettings().setValue(QStringLiteral("Units/Load"), LOAD_LBS);
  // The new unit travels in wParam and the old one in lParam; the setting itself was changed just
  // before.
  PostMessage(m_page.get(), WM_UNIT_LOAD_CHANGED, LOAD_LBS, LOAD_KG);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Text(CPV12Dlg::IDC_TARE), QString::number(980 * GetLoadUnitFactor(LOAD_KG, LOAD_LBS), 'f', 0));
  // The typed 970 is converted from the field, not from the stored limit: at about 2.2046 lbs per
  // kg it shows as 2138.
  EXPECT_EQ(Text(CPV12Dlg::IDC_LIMIT_S), QString::number(970 * GetLoadUnitFactor(LOAD_KG, LOAD_LBS), 'f', 0));
  EXPECT_EQ(Text(CPV12Dlg::IDC_FULL_SCALE_UNIT), GetLoadUnitName(LOAD_LBS));
  ASSERT_TRUE(Write());
  // The tare was converted for display only and never typed into, so its 980 kg go back unchanged.
  EXPECT_EQ(UnpackPV12Config(*m_unit.WrittenImage()).nTare, 980);
}

TEST_F(PV12Page, EntriesOutsideTheirFieldsAreRefusedAndNothingIsWritten) {
  struct Case {
    bool variant;
    int id;
    const char* text;
  };
  // Each entry misses in its own way: 13 and 0 for a unit of twelve channels, 40000 and -40000
  // beyond a signed 16-bit number, 70000 beyond an unsigned one, and "abc" as no number at all.
  // The variant has its own bounds, such as refusing a ratio of 3.
  const Case cases[] = {
      {false, CPV12Dlg::IDC_SENSORS, "13"},      {false, CPV12Dlg::IDC_SENSORS, "0"},
      {false, CPV12Dlg::IDC_CAN_ID, "1000"},     {false, CPV12Dlg::IDC_TARE, "40000"},
      {false, CPV12Dlg::IDC_LIMIT_O, "-40000"},  {false, CPV12Dlg::IDC_LIMIT_E, "abc"},
      {false, CPV12Dlg::IDC_OFFSET, "30"},       {false, CPV12Dlg::IDC_HEARTBEAT, "70000"},
      {false, CPV12Dlg::IDC_RATIO_FIRST, "200"}, {true, CPV12Dlg::IDC_SENSORS, "13"},
      {true, CPV12Dlg::IDC_CAN_ID, "0"},         {true, CPV12Dlg::IDC_RATIO_FIRST, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.id));
    // A fresh unit for each case keeps the write count at zero and lets the layout change from
    // case to case.
    CSimPV12Unit unit;
    CSimSiBus bus;
    bus.AddDevice(std::string(c.variant ? CPV12Device::kVariantSerial : CPV12Device::kStandardSerial), &unit);
    unit.SetImage(c.variant ? PackPV12VariantConfig(VariantConfig()) : PackPV12Config(StandardConfig()));
    m_page = std::make_unique<CPV12Dlg>();
    m_page->OnConnect();
    WaitForPageWorker([this] { return m_page->IsBusy(0); });
    ASSERT_TRUE(Edit(CPV12Dlg::IDC_SENSORS)->isEnabled());
    // Cleared after connecting, so that the single box counted below can only come from the write.
    m_boxes.clear();
    Type(c.id, QString::fromLatin1(c.text));
    m_page->OnWriteSettings();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, QStringLiteral("#603"));
    EXPECT_EQ(m_boxes[0].strCaption, QStringLiteral("#182"));
    EXPECT_EQ(unit.WriteCount(), 0);
    // The refused text stays in the field as an unsaved edit, ready to be corrected.
    EXPECT_TRUE(m_page->IsEdited());
    m_page.reset();  // before its unit goes
  }
}

TEST_F(PV12Page, TheVariantShowsItsCountersAndFixedUnitAndRate) {
  // Real patterns instead of ids, so that the numbers the page fills in and their padding can be
  // checked. They are set before Connect, which builds the page and fills its fields.
  SetUiText(933, QStringLiteral("%1. floor: %2 trips   (raw: %3)"));
  SetUiText(937, QStringLiteral("WD Count: %1"));
  SetUiText(1212, QStringLiteral("-Channel %1\t"));
  Connect(true);
  // Each deformed channel adds its own piece with a tab at the end, so the text ends in a tab as
  // well.
  EXPECT_EQ(Text(CPV12Dlg::IDC_DEFORMED), QStringLiteral("-Channel 01\t-Channel 03\t"));
  auto* floors = static_cast<QListWidget*>(m_page->Control(CPV12Dlg::IDC_FLOOR_TRIPS));
  ASSERT_EQ(floors->count(), 40);
  // Row 0 is floor 1. The trips are 32 times the raw count: 1234 x 32 = 39488, padded to seven
  // digits, the raw count to five.
  EXPECT_EQ(floors->item(0)->text(), QStringLiteral("01. floor: 0039488 trips   (raw: 01234)"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_WD_COUNT), QStringLiteral("WD Count: 3"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_INHIBIT), QStringLiteral("70000"));
  EXPECT_EQ(Text(CPV12Dlg::IDC_CAN_ID_LABEL), QStringLiteral("#934"));
  // The variant stays with lbs although SetUp stored kg as the load unit.
  EXPECT_EQ(static_cast<QComboBox*>(m_page->Control(CPV12Dlg::IDC_UNIT))->currentText(), QStringLiteral("lbs"));
  EXPECT_FALSE(m_page->Control(CPV12Dlg::IDC_UNIT)->isEnabled());
  // The page is never shown in this test, so isVisible would be false for every control.
  // isVisibleTo tells whether the field would appear if the page did.
  EXPECT_FALSE(m_page->Control(CPV12Dlg::IDC_TARE)->isVisibleTo(m_page.get()));
  Type(CPV12Dlg::IDC_CAN_ID, QStringLiteral("16"));
  ASSERT_TRUE(Write());
  PV12VARIANTCONFIG expected = VariantConfig();
  expected.byCarId = 16;
  // The whole image is compared, so a write that disturbed any byte besides the car id would show.
  EXPECT_EQ(*m_unit.WrittenImage(), PackPV12VariantConfig(expected));
}

TEST_F(PV12Page, DisconnectingAsksAboutEditsAndTheCloseCheckClosesTheUnit) {
  Connect();
  Type(CPV12Dlg::IDC_SENSORS, QStringLiteral("3"));
  m_answer = IDCANCEL;
  // The same call connects and disconnects. With an unsaved edit it asks first, and Cancel keeps
  // the connection, so the bus still counts one open handle.
  m_page->OnConnect();
  EXPECT_TRUE(m_page->IsConnected());
  EXPECT_EQ(m_bus.OpenNow(m_path), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("#346"));
  // No lets the edit go and disconnects; the write count below confirms that nothing reached the
  // unit.
  m_answer = IDNO;
  m_page->OnConnect();
  EXPECT_FALSE(m_page->IsConnected());
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  EXPECT_EQ(m_unit.WriteCount(), 0);
  EXPECT_TRUE(Text(CPV12Dlg::IDC_ID).isEmpty());

  m_page->OnConnect();
  WaitForPageWorker([this] { return m_page->IsBusy(0); });
  ASSERT_EQ(m_bus.OpenNow(m_path), 1);
  // The close check is called through the interface, as a caller that knows only
  // IDevicePageConnections would do it.
  IDevicePageConnections& connections = *m_page;
  connections.CloseConnection(0);
  EXPECT_EQ(m_bus.OpenNow(m_path), 0);
  EXPECT_FALSE(m_page->IsConnected());
}

// A connect that no unit answers says so and leaves the lamp off: no unit on the bus, a
// unit that answers nothing, and one whose configuration does not come after its version.
TEST_F(PV12Page, AConnectThatNoUnitAnswersSaysSoAndLeavesTheLampOff) {
  // The %s takes text 867, which is how "Nothing answered on USB." comes about in the cases below.
  SetUiText(866, "Nothing answered on %s.");
  SetUiText(867, "USB");
  SetUiText(1091, "No parameters.");
  struct CASE {
    const char* name;
    bool plugged;
    bool silent;
    bool configSilent;
    QString text;
  } cases[] = {
      {"no unit on the bus", false, false, false, "Nothing answered on USB."},
      {"a unit that answers nothing", true, true, false, "Nothing answered on USB."},
      {"a unit that gives its version only", true, false, true, "No parameters."},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CSimPV12Unit unit;
    CSimSiBus bus;
    if (c.plugged) {
      bus.AddDevice(std::string(CPV12Device::kStandardSerial), &unit);
      unit.SetImage(PackPV12Config(StandardConfig()));
    }
    unit.SetSilent(c.silent);
    // The 1 places the silence after the first answer, so the version still comes and only the
    // configuration is missing.
    if (c.configSilent) unit.InjectFault(CSimFault::Silence(), 1);
    m_boxes.clear();
    m_page = std::make_unique<CPV12Dlg>();
    m_page->OnConnect();
    WaitForPageWorker([this] { return m_page->IsBusy(0); });
    // Delivers what is still queued for the page before the boxes are counted.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(m_boxes.size(), 1u) << BoxTexts();
    EXPECT_EQ(m_boxes[0].strText, c.text);
    EXPECT_EQ(m_boxes[0].nType, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_FALSE(m_page->IsConnected());
    EXPECT_EQ(static_cast<QPushButton*>(m_page->Control(CPV12Dlg::IDC_CONNECT))->text(), "#146");
    // The unit and the bus are locals of this round, so the page has to be gone before they are.
    m_page.reset();
  }
}

TEST_F(PV12Page, TensioningShowsEachRopesDeviationFromTheReferenceAndFilesTheRecording) {
  m_unit.SetLoads({1000, 1010, 990, 1050});
  m_unit.SetFramePeriod(2);
  Connect();
  SelectProject(kPV12TestProject);
  // In tensioning mode the limit is the deviation in percent up to which a rope counts as level;
  // it decides the colours below.
  Edit(CPV12Dlg::IDC_LIMIT_VALUE)->setText(QStringLiteral("3"));
  const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
  m_page->OnRecord();
  ASSERT_TRUE(m_page->IsRecording());
  EXPECT_TRUE(m_page->IsBusy(0));
  EXPECT_FALSE(m_page->Control(CPV12Dlg::IDC_MODE)->isEnabled());
  // The button's text tells the state: #298 while recording, #494 when idle in tensioning mode.
  EXPECT_EQ(static_cast<QPushButton*>(m_page->Control(CPV12Dlg::IDC_RECORD))->text(), QStringLiteral("#298"));
  m_page->CloseConnection(0);  // refused while recording
  EXPECT_EQ(m_bus.OpenNow(m_path), 1);
  // A bar's label is its bare channel number until a load arrives, so a fourth label other than
  // "4" means that all four ropes have been drawn.
  ASSERT_TRUE(RunUntil([this] { return m_page->ReferenceChannel() != -1 && !m_page->BarLabel(3).isEmpty() &&
                                       m_page->BarLabel(3) != QStringLiteral("4"); }))
      << "recording " << m_page->IsRecording() << ", messages: " << BoxTexts();
  EXPECT_EQ(m_page->ReferenceChannel(), 1);
  // Percent of the reference load of 1010 kg: (1000 - 1010) / 1010 is -0.990099 %, and (1050 -
  // 1010) / 1010 is 3.960396 %.
  const double expected[] = {-0.990099, 0.0, -1.980198, 3.960396};
  // Green within the limit of 3 %, blue for the reference rope itself, red for the fourth rope,
  // whose 3.96 % exceeds the limit.
  const QColor colours[] = {QColor(30, 155, 67), QColor(0, 0, 255), QColor(30, 155, 67), QColor(255, 0, 0)};
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(m_page->Bar(k)->data()->size(), 1);
    EXPECT_NEAR(m_page->Bar(k)->data()->begin()->value, expected[k], 1e-4) << k;
    EXPECT_EQ(m_page->Bar(k)->brush().color(), colours[k]) << k;
  }
  EXPECT_EQ(m_page->BarLabel(1), QStringLiteral("2 (2020 kg)"));  // 1010 kg on a 2:1 suspension
  // The unit has four sensors, so the fifth bar never gets a load and keeps its number.
  EXPECT_EQ(m_page->BarLabel(4), QStringLiteral("5"));

  // The second call stops the recording; the file is complete and filed only once the worker is
  // idle.
  m_page->OnRecord();
  WaitForPageWorker([this] { return m_page->IsBusy(0); });
  EXPECT_TRUE(m_boxes.empty());
  const QString stored = ProjectPath(QStringLiteral("Load/MEAS/00000001.TML"));
  ASSERT_TRUE(QFile::exists(stored));
  EXPECT_FALSE(QFile::exists(m_page->TemporaryPath()));
  CTMLFileTAVContinousData file;
  ASSERT_TRUE(file.Load(stored, kTMLAllRecords));
  // How many frames arrive depends on timing, so only a lower bound is checked.
  EXPECT_GE(file.m_Measurement.GetSampleCount(), 50u);
  // The file holds the load as the sensor gave it, without the factor of the suspension that the
  // bar label applies.
  EXPECT_EQ(file.m_Measurement.GetValue(0, 3), 1050.0);
  const std::vector<LPARAM> added = RecordedValues(m_recorder, WM_ADD_LOAD_FILE);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(m_recorder.Messages().back().wParam, WPARAM(kPV12TestProject));
  EXPECT_EQ(static_cast<QPushButton*>(m_page->Control(CPV12Dlg::IDC_RECORD))->text(), QStringLiteral("#494"));
  EXPECT_FALSE(m_unit.Streaming());
}

TEST_F(PV12Page, ALostStreamStoresWhatCameAndSaysSo) {
  // The unit sends 60 frames and then falls silent without being told to stop.
  m_unit.SetFramesLeft(60);
  m_unit.SetFramePeriod(2);
  ASSERT_TRUE(QDir().mkpath(ProjectPath(QStringLiteral("Load/SINGLE"))));
  // File numbers are hexadecimal and run on across the load folders: after 1F in SINGLE the next
  // recording is 20, although it goes to MEAS.
  QFile older(ProjectPath(QStringLiteral("Load/SINGLE/0000001F.TML")));
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.close();
  Connect();
  SelectProject(kPV12TestProject);
  {
    // The frames come on the real clock, where no delay of a loaded machine reaches the
    // device's waits; once the unit is silent, the ten seconds of the wait between frames
    // pass forty times faster.
    const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
    const testsupport::CClockFasterWhen silent(40.0, [this] { return m_unit.FellSilent(); });
    m_page->OnRecord();
    // Nobody stops this recording; the worker ends by itself when its wait for the next frame runs
    // out.
    WaitForPageWorker([this] { return m_page->IsBusy(0); });
  }
  const QString stored = ProjectPath(QStringLiteral("Load/MEAS/00000020.TML"));
  ASSERT_TRUE(QFile::exists(stored));
  CTMLFileTAVContinousData file;
  ASSERT_TRUE(file.Load(stored, kTMLAllRecords));
  EXPECT_EQ(file.m_Measurement.GetSampleCount(), 59u);  // the first frame went to the alignment
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("#1214"));  // the unit stopped sending
  EXPECT_FALSE(m_page->IsRecording());
  // The shortened recording is still announced to the main window, just like a complete one.
  EXPECT_EQ(RecordedValues(m_recorder, WM_ADD_LOAD_FILE).size(), 1u);
}

TEST_F(PV12Page, WithoutAProjectTheRecordingStaysInItsTemporaryFile) {
  m_unit.SetFramePeriod(2);
  Connect();
  const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
  m_page->OnRecord();
  // Some frames have to be in before the stop, so that there is a recording to keep.
  ASSERT_TRUE(RunUntil([this] { return m_unit.FramesSent() > 5; }));
  m_page->OnRecord();
  WaitForPageWorker([this] { return m_page->IsBusy(0); });
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("#1215"));
  // With no project to file it into, the temporary file is the only copy and must survive the
  // stop.
  EXPECT_TRUE(QFile::exists(m_page->TemporaryPath()));
  EXPECT_TRUE(RecordedValues(m_recorder, WM_ADD_LOAD_FILE).empty());
}

// The page's work folder in TMPDIR carries the id of its process and goes with the page. A
// program killed before it could remove it (kill -9, a crash) leaves it: the page's start
// clean-up removes such folders whose process is gone, and leaves those of running programs
// and every folder of another name.
TEST_F(PV12Page, TheNextStartRemovesTheWorkFoldersThatKilledProgramsLeft) {
  const testsupport::CKilledRunTmpDir tmp;
  ASSERT_TRUE(tmp.IsValid());
  const qint64 dead = tmp.DeadPid();
  const QString killed = QStringLiteral("quillon-pv12-%1-AbC123").arg(dead);
  // The parent process is certain to be running and is not this one, so its folder stands for
  // another live program.
  const QString running = QStringLiteral("quillon-pv12-%1-XyZ789").arg(::getppid());
  // Each name misses the pattern in one point: a live process, no process id, no suffix after the
  // id, or another prefix with the dead id.
  const QStringList kept = {running, "quillon-pv12-notes", QStringLiteral("quillon-pv12-%1").arg(dead),
                            QStringLiteral("quillon-force-%1-AbC123").arg(dead)};
  // The inner folders make the work folders non-empty, so the clean-up has to remove contents as
  // well, and a kept folder that had been emptied would be noticed at the end.
  for (const QString& name : kept + QStringList{killed}) ASSERT_TRUE(QDir(tmp.Path()).mkpath(name + "/inner"));
  QFile left(tmp.FilePath(killed + "/actpv12meas.tml"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();

  CPV12Dlg::RemoveKilledWorkFolders();
  m_page = std::make_unique<CPV12Dlg>();
  const QString own = QFileInfo(m_page->TemporaryPath()).absolutePath();
  // Only the part up to the process id can be predicted, so the rest of the name is left out of
  // the comparison.
  EXPECT_EQ(QFileInfo(own).fileName().left(QStringLiteral("quillon-pv12-%1-").arg(::getpid()).size()),
            QStringLiteral("quillon-pv12-%1-").arg(::getpid()));
  QStringList expected = kept + QStringList{QFileInfo(own).fileName()};
  // entryList returns the names sorted, so the expected list has to be sorted too.
  expected.sort();
  EXPECT_EQ(QDir(tmp.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), expected);
  m_page.reset();
  EXPECT_FALSE(QFileInfo::exists(own));
  for (const QString& name : kept) EXPECT_TRUE(QFileInfo::exists(tmp.FilePath(name + "/inner"))) << qPrintable(name);
}

TEST_F(PV12Page, MeasurementModeNamesTheProjectAndDrawsTheLoads) {
  m_unit.SetLoads({500, 600});
  m_unit.SetFramePeriod(2);
  Connect();
  static_cast<QCheckBox*>(m_page->Control(CPV12Dlg::IDC_MODE))->click();
  ASSERT_TRUE(m_page->IsMeasurementMode());
  auto* record = static_cast<QPushButton*>(m_page->Control(CPV12Dlg::IDC_RECORD));
  EXPECT_EQ(record->text(), QStringLiteral("#776"));
  // Without a project a measurement cannot be started, unlike a recording in tensioning mode.
  EXPECT_FALSE(record->isEnabled());
  EXPECT_EQ(Text(CPV12Dlg::IDC_LIMIT_UNIT), QStringLiteral("min"));
  SelectProject(kPV12TestProject);
  // The pattern from SetUp, filled with the name that SelectProject gives project 7.
  EXPECT_EQ(record->text(), QStringLiteral("#1561 \"Lift 7\""));
  EXPECT_TRUE(record->isEnabled());
  const CClockSpeedScope steady(kSimPV12StreamClockSpeed);
  m_page->OnRecord();
  // Should the loads never come, the failure names what the recording ended with.
  ASSERT_TRUE(RunUntil([this] { return m_page->Line(1)->dataCount() > 0; }))
      << "frames sent " << m_unit.FramesSent() << ", recording " << m_page->IsRecording() << ", messages: "
      << BoxTexts();
  EXPECT_EQ(m_page->Line(1)->data()->begin()->value, 600.0);
  // Lines of connected channels grow together, even for channels that SetLoads was given no load
  // for.
  EXPECT_EQ(m_page->Line(3)->dataCount(), m_page->Line(0)->dataCount());
  EXPECT_EQ(m_page->Line(4)->dataCount(), 0);  // four sensors
  m_page->OnRecord();
  WaitForPageWorker([this] { return m_page->IsBusy(0); });
  EXPECT_TRUE(QFile::exists(ProjectPath(QStringLiteral("Load/MEAS/00000001.TML"))));
}

// Assistive tools check the box without clicking it: the page follows the box either way,
// and back again.
TEST_F(PV12Page, TheModeFollowsTheBoxAlsoWhenItIsCheckedWithoutAClick) {
  Connect();
  auto* mode = static_cast<QCheckBox*>(m_page->Control(CPV12Dlg::IDC_MODE));
  auto* record = static_cast<QPushButton*>(m_page->Control(CPV12Dlg::IDC_RECORD));
  // toggle changes the box and emits toggled but not clicked, so a page listening for clicks alone
  // would miss it.
  mode->toggle();
  EXPECT_TRUE(m_page->IsMeasurementMode());
  EXPECT_EQ(record->text(), QStringLiteral("#776"));
  // The twelve channels' legend stands in columns of four rows, within the chart's height.
  EXPECT_EQ(m_page->Chart()->legend->itemCount(), 12);
  EXPECT_LE(m_page->Chart()->legend->rowCount(), 4);
  mode->toggle();
  EXPECT_FALSE(m_page->IsMeasurementMode());
  EXPECT_EQ(record->text(), QStringLiteral("#494"));
}

TEST_F(PV12Page, AMeasurementBelowOneMinuteStopsAtTheFirstLiveRecord) {
  m_unit.SetFramePeriod(2);
  Connect();
  SelectProject(kPV12TestProject);
  static_cast<QCheckBox*>(m_page->Control(CPV12Dlg::IDC_MODE))->click();
  Edit(CPV12Dlg::IDC_LIMIT_VALUE)->setText(QStringLiteral("0.9"));
  m_page->OnRecord();
  // Nobody calls OnRecord a second time: the page ends the recording itself when the limit is
  // found to have passed.
  ASSERT_TRUE(RunUntil([this] { return !m_page->IsRecording(); }));
  EXPECT_EQ(m_page->Line(0)->dataCount(), 0);  // the limit had passed: no point drawn
  EXPECT_TRUE(m_page->Control(CPV12Dlg::IDC_LIMIT_VALUE)->isEnabled());
  // IsRecording turns false before the worker has finished, so the stored file can only be looked
  // for after this wait.
  WaitForPageWorker([this] { return m_page->IsBusy(0); });
  EXPECT_TRUE(QFile::exists(ProjectPath(QStringLiteral("Load/MEAS/00000001.TML"))));
}
