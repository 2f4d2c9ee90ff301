// A technician's day walked whole through the program's main window, with the instruments
// in a separate simulator process (quillon-sim) on pseudo-terminals that the serial-port map
// points at: a new project; the load device connected, its six kinds of recordings
// downloaded and moved into the project; the acceleration device connected, a ride
// downloaded and filed into the project, opened in the ride view, evaluated and printed as
// the ISO report to a PDF. The same walk meets a fault each: an instrument unplugged and a
// corrupted block during the download, the program killed after it. A screenshot is saved
// at each step (QUILLON_E2E_SHOTS names the folder; by default one in the private home).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <csignal>
#include <vector>

#include "RideTestFiles.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "pages/CDevicePage.h"
#include "pages/CTAVDlg.h"
#include "pages/CVR3Dlg.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "projects/CProjectDlg.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "reports/ReportTemplates.h"
#include "rideview/CMorvaskViewDlg.h"
#include "support/PdfText.h"
#include "support/TempHome.h"
#include "platform/CPaneContainer.h"

namespace {

// The load device's six kinds: its folder, the reference recording filed there and the caption
// of the project tree's folder node that receives it.
struct LOADKIND {
  const char* folder;
  const char* fixture;
};
constexpr LOADKIND kWalkLoadKinds[] = {{"ADJUST", "ADJUST.TML"},     {"BALANCE", "BALANCE.TML"},
                                      {"TRACTION", "BALANCE.TML"},  {"COMBPLAT", "COMBPLAT.TML"},
                                      {"MEAS", "MEAS313.TML"},       {"SINGLE", "SINGLE.TML"}};
// The project tree's folder node that shows each downloaded load recording.
constexpr std::pair<const char*, const char*> kWalkFolderCaptions[] = {
    {"A1.TML", "Rope tensioning"}, {"B1.TML", "Counterweight Balancing"}, {"T1.TML", "Traction"},
    {"C1.TML", "Comb plate"},       {"M1.TML", "Continuously sampled load data"}, {"S1.TML", "Weight Measurement"}};
// The device pages' connect and move-to-project buttons.
constexpr int kWalkConnectButton = CTAVDlg::IDC_CONNECT;
constexpr int kWalkMoveButton = CTAVDlg::IDC_MOVE_TO_PROJECT;
static_assert(CVR3Dlg::IDC_CONNECT == kWalkConnectButton && CVR3Dlg::IDC_MOVE_TO_PROJECT == kWalkMoveButton);
// The home folder a killed walk's child runs in (the walk's own).
constexpr const char* kWalkChildHome = "QUILLON_E2E_CHILD_HOME";
constexpr int kWalkLoadPort = 21;
constexpr int kWalkAccelPort = 22;
// Waits for a state of the program; generous for a loaded machine, never reached when it works,
// and short enough that a wait that runs out still ends inside the test's time-out (180 s).
constexpr int kWalkStateMs = 60000;

QByteArray ReadWalkFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A number as the program shows it, with a decimal point or a decimal comma.
double WalkNumber(QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

// Every file below `folder` by file name.
std::map<QString, QString> FilesBelow(const QString& folder) {
  std::map<QString, QString> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[QFileInfo(path).fileName()] = path;
  }
  return files;
}

class TechniciansDay : public ::testing::Test {
protected:
  void SetUp() override {
    // Each walk starts on a fresh profile and an empty data root.
    QSettings().clear();
    ASSERT_TRUE(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillon").removeRecursively());
    PrepareProgram();
    MakeRecordings();
  }
  // What the program's start-up would do, and the test's answers to its message boxes.
  void PrepareProgram() {
    QSettings().setValue("TipOfDay/Newsletter", 0);
    // A walk that outlasts the update check's delay asks a closed local port, never the network.
    QSettings().setValue("Update/Address", "https://127.0.0.1:9/update");
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE)));
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDYES;
    });
    for (const char* key : {"Acceleration", "Speed", "Jerk", "Distance"}) WriteProfileInt("Units", key, 0);
    m_shots = qEnvironmentVariable("QUILLON_E2E_SHOTS", testsupport::TempHome() + "/shots");
    ASSERT_TRUE(QDir().mkpath(m_shots));
    RegisterProgramViews();
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
    if (m_sim.state() != QProcess::NotRunning) {
      m_sim.closeWriteChannel();  // the simulator ends when its input closes
      if (!m_sim.waitForFinished(5000)) m_sim.kill();
      m_sim.waitForFinished(2000);
    }
  }

  // The instruments' recordings: one of each kind on the load device, one ride on the
  // acceleration device.
  void MakeRecordings() {
    m_recordings = testsupport::TempHome() + "/recordings";
    for (const LOADKIND& kind : kWalkLoadKinds) {
      const QString folder = m_recordings + "/load/" + kind.folder;
      ASSERT_TRUE(QDir().mkpath(folder));
      const QByteArray bytes = ReadWalkFile(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + kind.fixture);
      ASSERT_FALSE(bytes.isEmpty()) << kind.fixture;
      const QString name = QStringLiteral("%1.TML").arg(QLatin1String(kind.folder).left(1) + "1");
      QFile file(folder + '/' + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
      m_loadSources[name] = bytes;
    }
    ASSERT_TRUE(QDir().mkpath(m_recordings + "/accel"));
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
    std::vector<double> z(ride.z.size());
    for (size_t i = 0; i < z.size(); ++i) z[i] = ride.z[i] + ridetest::kGravity;
    const std::vector<double> fast(6 * z.size(), ridetest::kGravity);
    m_ridePath = m_recordings + "/accel/RIDE0001.TML";
    ASSERT_TRUE(ridetest::WriteVR3Samples(m_ridePath, 0x7, ride.x, ride.y, z, fast));
  }

  // Starts quillon-sim with `faults` and points the two port numbers, and the instruments'
  // remembered Bluetooth ports, at its terminals.
  void StartSimulators(const QStringList& faults = {}) {
    m_sim.setProgram(QStringLiteral(QUILLON_SIM_PROGRAM));
    QStringList arguments{"--load", m_recordings + "/load", "--accel", m_recordings + "/accel", "--timeout", "170"};
    for (const QString& fault : faults) arguments << "--fault" << fault;
    m_sim.setArguments(arguments);
    m_sim.start();
    ASSERT_TRUE(m_sim.waitForStarted(kWalkStateMs));
    QByteArray out;
    while (!out.contains("ready\n")) {
      ASSERT_TRUE(m_sim.waitForReadyRead(kWalkStateMs)) << out.constData() << m_sim.readAllStandardError().constData();
      out += m_sim.readAllStandardOutput();
    }
    MapPorts(out);
    QSettings profile;
    ASSERT_TRUE(profile.contains(QStringLiteral("SerialPorts/COM%1").arg(kWalkLoadPort)));
    ASSERT_TRUE(profile.contains(QStringLiteral("SerialPorts/COM%1").arg(kWalkAccelPort)));
  }
  // Maps each "load PATH" / "accel PATH" line of the simulator's output; the number of lines.
  static int MapPorts(const QByteArray& out) {
    const QRegularExpression line(QStringLiteral("^(load|accel) (\\S+)$"), QRegularExpression::MultilineOption);
    QSettings profile;
    int mapped = 0;
    for (auto it = line.globalMatch(QString::fromLatin1(out)); it.hasNext(); ++mapped) {
      const QRegularExpressionMatch m = it.next();
      const bool load = m.captured(1) == "load";
      const int port = load ? kWalkLoadPort : kWalkAccelPort;
      profile.setValue(QStringLiteral("SerialPorts/COM%1").arg(port), m.captured(2));
      profile.setValue(load ? "Bluetooth/TAV12" : "Bluetooth/VR3", port);
    }
    return mapped;
  }
  // Waits until the simulator has plugged a dropped device in again, and maps its new terminal.
  bool AwaitReplug() {
    // The event loops of the walk may have read the line into the process's buffer already.
    QByteArray out = m_sim.readAllStandardOutput();
    while (!out.endsWith('\n') || MapPorts(out) == 0) {
      if (!m_sim.waitForReadyRead(kWalkStateMs)) return false;
      out += m_sim.readAllStandardOutput();
    }
    return true;
  }

  // Saves the whole screen as the picture of a step.
  void Shot(const QString& step) {
    QCoreApplication::processEvents();
    if (QScreen* screen = QGuiApplication::primaryScreen())
      screen->grabWindow(0).save(QStringLiteral("%1/%2.png").arg(m_shots, step));
  }

  static void Click(QWidget* control) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, kWalkStateMs));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  // The six load recordings in the project's folders, byte-equal to the instrument's, each
  // shown in the tree under its kind's folder node once the page's messages reached it.
  void ExpectLoadRecordingsFiled(CCustomTreeChildCtrl& tree, HTREEITEM projectNode, const QString& projectFolder) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return FilesBelow(projectFolder + "/Load").size() == 6; }, kWalkStateMs))
        << m_boxes.join('\n').toStdString();
    const std::map<QString, QString> filed = FilesBelow(projectFolder + "/Load");
    for (const auto& [name, bytes] : m_loadSources) {
      ASSERT_EQ(filed.count(name), 1u) << name.toStdString();
      EXPECT_EQ(ReadWalkFile(filed.at(name)), bytes) << name.toStdString();
    }
    std::map<QString, QString> captions;  // file name -> caption of the folder node holding it
    ASSERT_TRUE(QTest::qWaitFor([&] {
      captions = FiledNodes(tree, projectNode, QString());
      return captions.size() >= m_loadSources.size();
    }, kWalkStateMs)) << captions.size() << " nodes; " << m_boxes.join('\n').toStdString();
    EXPECT_EQ(captions.size(), m_loadSources.size());
    for (const auto& [name, folder] : kWalkFolderCaptions)
      EXPECT_EQ(captions[QString::fromLatin1(name)], QString::fromLatin1(folder)) << name;
  }

  // The main window on the screen, its project page done loading.
  static bool OpenWindow(CQuillonDlg& dlg) {
    dlg.resize(1400, 900);
    dlg.show();
    auto* projects = qobject_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
    return QTest::qWaitForWindowExposed(&dlg, 10000) && projects &&
           QTest::qWaitFor([projects] { return !projects->IsLoading(); }, kWalkStateMs);
  }
  // A new project, selected on the project page: the device pages offer to move into it.
  PROJECTRECORD NewProject(CQuillonDlg& dlg) {
    auto* projects = qobject_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
    auto* load = qobject_cast<CDevicePage*>(dlg.Page(CQuillonDlg::PAGE_TAV));
    EXPECT_TRUE(projects && load);
    if (!projects || !load) return {};
    EXPECT_TRUE(QTest::qWaitFor([projects] { return !projects->IsLoading(); }, kWalkStateMs));
    Click(projects->Control(CProjectDlg::IDC_NEW_PROJECT));
    EXPECT_TRUE(QTest::qWaitFor([&] { return load->Project().DataID > 0; }, kWalkStateMs));
    return load->Project();
  }
  // The device page in front; a click on its connect button, then the worker's end.
  void ConnectAndDownload(CQuillonDlg& dlg, CDevicePage& page) {
    dlg.RightPane()->setCurrentIndex(CPaneContainer::PositionOf(dlg.RightPane(), &page));
    Click(page.Control(kWalkConnectButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.IsConnectThreadRunning(); }, kWalkStateMs));
    QCoreApplication::processEvents();
  }
  // Every row checked, then the move button.
  static void MoveAllIntoProject(CDevicePage& page) {
    CListCtrl_Category_Groups& list = *page.List();
    for (int row = 0; row < list.GetItemCount(); ++row) list.SetCheck(row, true);
    Click(page.Control(kWalkMoveButton));
  }
  // The `index`th number on the report's first line that begins with `caption`.
  static QString ReportValue(const QString& text, const QString& caption, int index) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
      if (!line.trimmed().startsWith(caption)) continue;
      const QStringList words = line.mid(line.indexOf(')') + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      return words.value(index);
    }
    return QString();
  }
  // The measurement nodes below `node`: the file name of each with the caption of its parent.
  static std::map<QString, QString> FiledNodes(CCustomTreeChildCtrl& tree, HTREEITEM node, const QString& caption) {
    std::map<QString, QString> files;
    for (HTREEITEM child = tree.GetChildItem(node); child != 0; child = tree.GetNextSiblingItem(child)) {
      const QString path = tree.GetMeasListItem(child).path;
      if (QFileInfo(path).isFile()) files[QFileInfo(path).fileName()] = caption;
      files.merge(FiledNodes(tree, child, tree.GetItemText(child)));
    }
    return files;
  }
  // The node below `node` that stands for the file at `path`; 0 for none.
  static HTREEITEM NodeOfFile(CCustomTreeChildCtrl& tree, HTREEITEM node, const QString& path) {
    for (HTREEITEM child = tree.GetChildItem(node); child != 0; child = tree.GetNextSiblingItem(child)) {
      if (tree.GetMeasListItem(child).path == path) return child;
      if (HTREEITEM below = NodeOfFile(tree, child, path)) return below;
    }
    return 0;
  }

  QProcess m_sim;
  QString m_recordings;
  QString m_ridePath;
  QString m_shots;
  std::map<QString, QByteArray> m_loadSources;
  QStringList m_boxes;
};

TEST_F(TechniciansDay, ProjectLoadRecordingsRideEvaluationAndIsoReport) {
  StartSimulators();
  CQuillonDlg dlg;
  ASSERT_TRUE(OpenWindow(dlg));
  auto* projects = qobject_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
  auto* load = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  auto* accel = qobject_cast<CVR3Dlg*>(dlg.Page(CQuillonDlg::PAGE_VR3));
  ASSERT_TRUE(projects && load && accel);
  Shot("01-started");

  const PROJECTRECORD project = NewProject(dlg);
  CCustomTreeChildCtrl& tree = projects->Tree();
  const HTREEITEM projectNode = tree.FindProjectItem(project.DataID);
  ASSERT_NE(projectNode, 0);
  const QString projectName = tree.GetItemText(projectNode);
  EXPECT_FALSE(projectName.isEmpty());
  Shot("02-new-project");

  // The load device: connect, download every kind, move all into the project.
  ConnectAndDownload(dlg, *load);
  ASSERT_EQ(load->List()->GetItemCount(), 6) << m_boxes.join('\n').toStdString();
  Shot("03-load-device-downloaded");
  MoveAllIntoProject(*load);
  const QString projectFolder = QDir(g_strDataRoot).filePath("Projects/" + project.DataDir);
  ExpectLoadRecordingsFiled(tree, projectNode, projectFolder);
  Shot("04-load-recordings-in-project");

  // The acceleration device: connect, download the ride, file it into the project.
  ConnectAndDownload(dlg, *accel);
  ASSERT_EQ(accel->List()->GetItemCount(), 1) << m_boxes.join('\n').toStdString();
  Shot("05-acceleration-device-downloaded");
  MoveAllIntoProject(*accel);
  QString filedRide;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto& [name, path] : FilesBelow(projectFolder))
      if (!path.contains("/Load/") && ReadWalkFile(path) == ReadWalkFile(m_ridePath)) filedRide = path;
    return !filedRide.isEmpty();
  }, kWalkStateMs)) << m_boxes.join('\n').toStdString();

  // The ride's node opens the ride view, which evaluates the ride.
  HTREEITEM rideNode = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (rideNode = NodeOfFile(tree, projectNode, filedRide)) != 0; }, kWalkStateMs));
  Shot("06-ride-in-project");
  for (HTREEITEM up = tree.GetParentItem(rideNode); up; up = tree.GetParentItem(up)) tree.Expand(up, true);
  tree.EnsureVisible(rideNode);
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.GetLabelRect(rideNode).center());
  CMorvaskViewDlg* view = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    view = nullptr;
    for (int tab = 0; tab < dlg.RightPane()->count() && !view; ++tab)
      view = dynamic_cast<CMorvaskViewDlg*>(CPaneContainer::WindowAt(dlg.RightPane(), tab));
    return view != nullptr && view->IsDataLoaded();
  }, kWalkStateMs)) << m_boxes.join('\n').toStdString();
  const CRideEvaluator& engine = view->Engine();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QWidget* icon = view->Control(CMorvaskViewDlg::IDC_STATUS_ICON);
    return engine.m_bValid && !engine.m_bBusy && !engine.m_bPeaksBusy && icon &&
           icon->property("statusIcon").toInt() != CMorvaskViewDlg::kIconBusy;
  }, kWalkStateMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(engine.m_nTravels, 2);  // the synthetic ride goes up and down once
  Shot("07-ride-evaluated");

  // The ISO report, written silently to a PDF: the project's name and the A95 values the view shows.
  const QString pdf = m_shots + "/iso-report.pdf";
  QFile::remove(pdf);
  view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  Click(view->Control(CMorvaskViewDlg::IDC_ISO_REPORT));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pdf); }, kWalkStateMs)) << m_boxes.join('\n').toStdString();
  const QString text = testsupport::PdfText(pdf);
  EXPECT_TRUE(text.contains(projectName)) << text.toStdString();
  // The A95 of acceleration and deceleration the view's chart shows for the first travel
  // (deceleration negative, two decimals) are those the report prints for it (magnitudes, three
  // decimals).
  const QString shown = engine.FormatTravelResult(0, RIDEQ_VERTICAL, false);
  const QRegularExpression a95(QStringLiteral("A95: (\\S+)"));
  std::vector<double> viewA95;
  for (auto it = a95.globalMatch(shown); it.hasNext();) viewA95.push_back(WalkNumber(it.next().captured(1)));
  ASSERT_EQ(viewA95.size(), 2u) << shown.toStdString();
  const QString printed[] = {ReportValue(text, "Acceleration (", 1), ReportValue(text, "Deceleration (", 1)};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_FALSE(printed[i].isEmpty()) << text.toStdString();
    EXPECT_EQ(QString::number(std::abs(viewA95[i]), 'f', 2), QString::number(WalkNumber(printed[i]), 'f', 2))
        << shown.toStdString() << " | " << printed[i].toStdString();
  }
  Shot("08-iso-report-printed");
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

}  // namespace

namespace {

// A fault in the middle of the load device's download: what the page keeps is whole, a file
// it could not fetch is named in its status line and nothing reaches the project; the next
// connect (after the instrument is plugged in again where its link dropped) downloads every
// recording whole, and all of them are filed.
struct DOWNLOADFAULT {
  const char* name;
  const char* fault;  // quillon-sim's --fault
  bool unplugs;       // the link drops: the instrument comes back on a new terminal
};

class TechniciansDayWithFault : public TechniciansDay, public ::testing::WithParamInterface<DOWNLOADFAULT> {};

TEST_P(TechniciansDayWithFault, NothingIsLostOrHalfFiledAndTheNextConnectGetsEverything) {
  const DOWNLOADFAULT& fault = GetParam();
  StartSimulators({fault.fault});
  CQuillonDlg dlg;
  ASSERT_TRUE(OpenWindow(dlg));
  auto* projects = qobject_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
  auto* load = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  ASSERT_TRUE(projects && load);
  const PROJECTRECORD project = NewProject(dlg);
  const QString projectFolder = QDir(g_strDataRoot).filePath("Projects/" + project.DataDir);

  ConnectAndDownload(dlg, *load);
  Shot(QStringLiteral("11-%1-first-download").arg(QLatin1String(fault.name)));
  // What the page kept of the download is whole; the files it could not fetch are named.
  const std::map<QString, QString> kept = FilesBelow(g_strTAVFolder + "/Temp");
  for (const auto& [name, path] : kept) {
    ASSERT_EQ(m_loadSources.count(name), 1u) << path.toStdString();
    EXPECT_EQ(ReadWalkFile(path), m_loadSources.at(name)) << path.toStdString();
  }
  const QString status = load->Control(CTAVDlg::IDC_STATUS)->property("text").toString();
  if (kept.size() < m_loadSources.size()) {
    const QString notDownloaded = UiTextOfId(804).section(QLatin1Char(':'), 0, 0);
    ASSERT_FALSE(notDownloaded.isEmpty());
    EXPECT_TRUE(status.startsWith(notDownloaded)) << status.toStdString();
  }
  EXPECT_EQ(load->List()->GetItemCount(), static_cast<int>(kept.size()));
  EXPECT_TRUE(FilesBelow(projectFolder + "/Load").empty());
  if (fault.unplugs) {
    EXPECT_LT(kept.size(), m_loadSources.size());
    ASSERT_TRUE(AwaitReplug());
  }

  // The next attempt gets every recording, and all of them are filed.
  m_boxes.clear();
  if (load->Control(kWalkConnectButton)->property("text").toString() != UiTextOfId(146)) {
    Click(load->Control(kWalkConnectButton));  // still connected (or holding the dropped link): disconnect first
    QCoreApplication::processEvents();
  }
  ConnectAndDownload(dlg, *load);
  ASSERT_EQ(load->List()->GetItemCount(), 6) << m_boxes.join('\n').toStdString();
  MoveAllIntoProject(*load);
  ExpectLoadRecordingsFiled(projects->Tree(), projects->Tree().FindProjectItem(project.DataID), projectFolder);
  Shot(QStringLiteral("12-%1-downloaded-again-and-filed").arg(QLatin1String(fault.name)));
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, TechniciansDayWithFault,
                         ::testing::Values(DOWNLOADFAULT{"unplugged", "load:DFr:disconnect:100", true},
                                           DOWNLOADFAULT{"corrupt-block", "load:DFr:corrupt:20", false}),
                         [](const ::testing::TestParamInfo<DOWNLOADFAULT>& info) {
                           return std::string(info.param.name == std::string("unplugged") ? "Unplugged" : "CorruptBlock");
                         });

// The program is killed once its download has ended (a crash, a power cut): started again
// on the same data root, its project holds nothing half-filed (database and folders agree),
// and the next download is filed whole.
class TechniciansDayKilledChild : public TechniciansDay {
protected:
  // Runs only as the child that the killed walk starts, in the walk's home.
  void SetUp() override {
    const QByteArray home = qgetenv(kWalkChildHome);
    if (home.isEmpty()) GTEST_SKIP() << "runs only as the killed walk's child";
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    PrepareProgram();
  }
};

TEST_F(TechniciansDayKilledChild, DownloadsThenDies) {
  CQuillonDlg dlg;
  ASSERT_TRUE(OpenWindow(dlg));
  auto* load = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  ASSERT_TRUE(load);
  NewProject(dlg);
  ConnectAndDownload(dlg, *load);
  ASSERT_EQ(load->List()->GetItemCount(), 6) << m_boxes.join('\n').toStdString();
  Shot("21-killed-walk-downloaded");
  std::raise(SIGKILL);
}

TEST_F(TechniciansDay, KilledAfterTheDownloadLeavesTheProjectConsistentAndTheNextRunFilesEverything) {
  StartSimulators();
  QProcess child;
  child.setProgram(QCoreApplication::applicationFilePath());
  child.setArguments({"--gtest_filter=TechniciansDayKilledChild.DownloadsThenDies"});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kWalkChildHome), testsupport::TempHome());
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start();
  ASSERT_TRUE(child.waitForFinished(kWalkStateMs * 3));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child was not killed: exit code " << child.exitCode();

  CQuillonDlg dlg;
  ASSERT_TRUE(OpenWindow(dlg));
  auto* projects = qobject_cast<CProjectDlg*>(dlg.Page(CQuillonDlg::PAGE_PROJECT));
  auto* load = qobject_cast<CTAVDlg*>(dlg.Page(CQuillonDlg::PAGE_TAV));
  ASSERT_TRUE(projects && load);
  // The killed run's project is there, with its folder and nothing filed in it.
  CCustomTreeChildCtrl& tree = projects->Tree();
  const HTREEITEM projectNode = tree.GetChildItem(0);
  ASSERT_NE(projectNode, 0);
  EXPECT_EQ(tree.GetNextSiblingItem(projectNode), 0);
  tree.SelectItem(projectNode);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.GetLabelRect(projectNode).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return load->Project().DataID > 0; }, kWalkStateMs));
  const PROJECTRECORD project = load->Project();
  const QString projectFolder = QDir(g_strDataRoot).filePath("Projects/" + project.DataDir);
  ASSERT_TRUE(QFileInfo(projectFolder).isDir()) << projectFolder.toStdString();
  EXPECT_TRUE(FilesBelow(projectFolder + "/Load").empty());
  EXPECT_TRUE(FiledNodes(tree, projectNode, QString()).empty());

  // The next run downloads everything again and files it whole.
  ConnectAndDownload(dlg, *load);
  ASSERT_EQ(load->List()->GetItemCount(), 6) << m_boxes.join('\n').toStdString();
  MoveAllIntoProject(*load);
  ExpectLoadRecordingsFiled(tree, tree.FindProjectItem(project.DataID), projectFolder);
  Shot("22-killed-walk-next-run-filed");
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

}  // namespace
