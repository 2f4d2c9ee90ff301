// Every page, view and dialog of the program on a 1366x768 laptop screen, in English and in
// German: no text is cut, no widget lies outside its window, and every text a user reads is
// an entry of the catalogue of the UI language (or a name or unit of the allow list).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QPushButton>
#include <QHBoxLayout>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>

#include "ScreenTextCheck.h"
#include "SensorTableForStart.h"
#include "app/CAboutDlg.h"
#include "app/CQuillonDlg.h"
#include "app/CTODLinkDlg.h"
#include "app/ProgramViews.h"
#include "core/LanguageStrings.h"
#include "core/UiTextsForTest.h"
#include "escalator/CMeasInfoEscalatorDlg.h"
#include "evaluation/CISO8041CalcDlg.h"
#include "platform/CMailSettingsDlg.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportTemplate.h"
#include "platform/report/ReportPreview.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementRef.h"
#include "rideanalyser/CGKLimitDlg.h"
#include "rideanalyser/CGKSplashScreenDlg.h"
#include "rideanalyser/CGKTempCalibDlg.h"
#include "rideanalyser/CPassDlg.h"
#include "rideanalyser/CVTSettingDlg.h"
#include "wearmonitor/COstrelConnDlg.h"
#include "wearmonitor/CQVSensorStatusDlg.h"

namespace {
const QSize kScreenTextsLaptop(1366, 768);

// The faults of a window, or none.
std::string FaultLines(const QStringList& faults) { return faults.join(QLatin1Char('\n')).toStdString(); }

// Runs `modal` and, once its modal window is up, checks that window and closes it.
QStringList FaultsOfModal(const SCREENTEXTS& texts, const std::function<void()>& modal) {
  QStringList faults;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* shown = QApplication::activeModalWidget();
    if (shown == nullptr) return;
    watch.stop();
    shown->resize(shown->size().boundedTo(kScreenTextsLaptop));
    QApplication::processEvents();
    faults << ScreenFaults(shown, texts);
    shown->close();
  });
  watch.start(0);
  modal();
  return faults;
}

MEASUREMENTREF ScreenTextsMeasurement(int kind, const char* path) {
  MEASUREMENTREF ref;
  ref.kind = kind;
  ref.path = QLatin1String(path);
  ref.measName = QStringLiteral("0001");
  ref.projectName = QStringLiteral("0815");
  return ref;
}

class ScreenTexts : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    QSettings().clear();
    // The newsletter tip would open its modal box a second after the main window.
    QSettings().setValue("TipOfDay/Newsletter", 0);
    const QString language = QString::fromLatin1(GetParam());
    ASSERT_TRUE(LoadScreenLanguage(language, m_texts));
    ASSERT_FALSE(m_texts.entries.isEmpty());
    // Qt's own buttons and dialogs speak the UI language, as in the program.
    if (language != QLatin1String("en") &&
        m_qtTexts.load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(&m_qtTexts);
    // Qt's own standard buttons, in Qt's translation of the UI language.
    QDialogButtonBox standard;
    for (unsigned b = QDialogButtonBox::FirstButton; b <= QDialogButtonBox::LastButton; b <<= 1)
      standard.addButton(static_cast<QDialogButtonBox::StandardButton>(b));
    for (QAbstractButton* button : standard.buttons()) m_texts.allowed.insert(button->text().remove(QLatin1Char('&')));
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
    RegisterProgramViews();
  }
  void TearDown() override {
    QCoreApplication::removeTranslator(&m_qtTexts);
    SetMessageBoxHandler({});
    QSettings().clear();
  }

  // A dialog as its user first sees it, at most as large as the screen.
  QStringList FaultsOfDialog(QWidget& dialog) {
    QStringList faults;
    const QSize minimum = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    if (minimum.width() > kScreenTextsLaptop.width() || minimum.height() > kScreenTextsLaptop.height())
      faults << QStringLiteral("too large: %1 needs %2x%3").arg(dialog.windowTitle()).arg(minimum.width()).arg(minimum.height());
    dialog.resize(dialog.sizeHint().expandedTo(minimum).boundedTo(kScreenTextsLaptop));
    dialog.show();
    QApplication::processEvents();
    faults << ScreenFaults(&dialog, m_texts);
    dialog.hide();
    return faults;
  }

  SCREENTEXTS m_texts;
  QTranslator m_qtTexts;
};

// The main window with every view open in turn; each check with `pagesScroll` as given.
QStringList ScreenFaultsOfMainWindow(const SCREENTEXTS& texts, bool pagesScroll) {
  CQuillonDlg dlg;
  dlg.setWindowState(Qt::WindowNoState);
  dlg.resize(kScreenTextsLaptop);
  dlg.show();
  QApplication::processEvents();
  QStringList faults = ScreenFaults(&dlg, texts, pagesScroll);

  // Views of a project, then views of measurements whose files the check does not need: each
  // builds its whole layout before it reads its file.
  const struct {
    unsigned message;
    int kind;  // 0: a project-name request
    const char* path;
  } views[] = {{WM_OPEN_FORCE, 0, ""},
               {WM_OPEN_ONLINE_MEAS, 0, ""},
               {WM_OPEN_MY_SENSORS, 0, ""},
               {WM_OPEN_NADR_IMPORT, 0, ""},
               {WM_OPEN_FREQ_TOOL, 0, ""},
               {WM_OPEN_LIMIT_SETS, 0, ""},
               {WM_OPEN_CHART_VIEW, MEASKIND_SOUND, "/nonexistent/sound.TML"},
               {WM_OPEN_RIDE_VIEW, MEASKIND_RIDE, "/nonexistent/ride.TML"},
               {WM_OPEN_YX_VIEW, MEASKIND_CALDRIX, "/nonexistent/ride.yxr"},
               {WM_OPEN_ESCALATOR_VIEW, MEASKIND_ESC_STEPS, "/nonexistent/Steps/00000001.TML"},
               {WM_OPEN_ESCALATOR_CAMPAIGN, MEASKIND_ESCALATOR, "/nonexistent/Escalator"},
               {WM_OPEN_ESCALATOR_SOUND, MEASKIND_ESC_SOUND, "/nonexistent/Sound/sound.TML"},
               {WM_OPEN_NADR_VIEW, MEASKIND_NADR, "/nonexistent/NADR"},
               {WM_OPEN_NADR_HYD_VIEW, MEASKIND_NADR, "/nonexistent/NADRHYD"},
               {WM_OPEN_BATCH, MEASKIND_RIDE, "/nonexistent/ride.TML"},
               {WM_OPEN_OSTREL_REPORT, MEASKIND_OSTREL, "/nonexistent/qv.tar.gz"}};
  for (const auto& view : views) {
    if (view.kind == 0)
      PostMessage(&dlg, view.message, 0, 1, MakeMessagePayload(QStringLiteral("0815")));
    else
      PostMessage(&dlg, view.message, 0, 0, MakeMessagePayload(ScreenTextsMeasurement(view.kind, view.path)));
    QApplication::processEvents();
    QApplication::processEvents();
    faults << ScreenFaults(&dlg, texts, pagesScroll);
  }
  const QSize minimum = dlg.minimumSizeHint().expandedTo(dlg.minimumSize());
  if (minimum.width() > kScreenTextsLaptop.width() || minimum.height() > kScreenTextsLaptop.height())
    faults << QStringLiteral("too large: the main window needs %1x%2").arg(minimum.width()).arg(minimum.height());
  faults.removeDuplicates();
  return faults;
}

TEST_P(ScreenTexts, MainWindowPagesAndViewsShowWholeTextsOfTheirLanguage) {
  const QStringList faults = ScreenFaultsOfMainWindow(m_texts, true);
  EXPECT_TRUE(faults.isEmpty()) << FaultLines(faults);
}

// Every page and view fits its tab at 1366x768, so that none scrolls sideways below its tab
// row.
TEST_P(ScreenTexts, MainWindowPagesAndViewsFitTheirTabs) {
  const QStringList faults = ScreenFaultsOfMainWindow(m_texts, false);
  EXPECT_TRUE(faults.isEmpty()) << FaultLines(faults);
}

// The sensor list as it opens by itself at start when a sensor is overdue: every column, the
// last one ("Next calibration", "-78 weeks") too, is whole or brought in by the scroll bar.
TEST_P(ScreenTexts, MySensorsShowsEveryColumnWhole) {
  std::vector<SENSORREPORTITEM> sensors;
  for (const auto& [serial, type, years] : {std::tuple{"003600000001", 1, 1.5}, std::tuple{"003600000002", 5, 0.2},
                                            std::tuple{"003600000003", 11, 0.9}}) {
    SENSORREPORTITEM sensor;
    sensor.serial = QString::fromLatin1(serial);
    sensor.type = type;
    sensor.version = QStringLiteral("V2");
    sensor.bWarn = true;
    sensor.calibDate = QDateTime::currentDateTime().addDays(static_cast<qint64>(-years * 365 - 365));
    sensors.push_back(sensor);
  }
  StoreSensorsForStart(sensors);
  CQuillonDlg dlg;
  dlg.setWindowState(Qt::WindowNoState);
  dlg.resize(kScreenTextsLaptop);
  dlg.show();
  QApplication::processEvents();
  PostMessage(&dlg, WM_OPEN_MY_SENSORS, 0, 0);
  QApplication::processEvents();
  QApplication::processEvents();
  QStringList faults = ScreenFaults(&dlg, m_texts);
  if (const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR"); !folder.isEmpty())
    dlg.grab().save(QStringLiteral("%1/my-sensors-%2.png").arg(folder, QString::fromLatin1(GetParam())));
  faults.removeDuplicates();
  StoreSensorsForStart({});
  EXPECT_TRUE(faults.isEmpty()) << FaultLines(faults);
}

TEST_P(ScreenTexts, DialogsShowWholeTextsOfTheirLanguage) {
  QStringList faults;
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> dialogs[] = {
      {"about", [] { return std::make_unique<CAboutDlg>(); }},
      {"link", [] { return std::make_unique<CTODLinkDlg>(); }},
      {"mail settings", [] { return std::make_unique<CMailSettingsDlg>(); }},
      {"vibration calculator", [] { return std::make_unique<CISO8041CalcDlg>(); }},
      {"online settings", [] { return std::make_unique<COstrelConnDlg>(); }},
      {"sensor status", [] { return std::make_unique<CQVSensorStatusDlg>(); }},
      {"password", [] { return std::make_unique<CPassDlg>(); }},
      {"start-up screen", [] { return std::make_unique<CGKSplashScreenDlg>(99); }},
      {"temperature calibration", [] { return std::make_unique<CGKTempCalibDlg>(99); }},
      {"replay settings", [] { return std::make_unique<CVTSettingDlg>(); }},
      {"limit matrix offline",
       [] {
         // No device on the port: the dialog offers to edit an offline file.
         SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDYES; });
         auto dlg = std::make_unique<CGKLimitDlg>();
         dlg->OnInitDialog();
         SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
         return dlg;
       }},
  };
  for (const auto& [name, make] : dialogs) {
    std::unique_ptr<QWidget> dialog = make();
    for (const QString& fault : FaultsOfDialog(*dialog)) faults << QStringLiteral("%1: %2").arg(QLatin1String(name), fault);
  }

  // The dialogs the program runs modally: the escalator question, the print preview and a
  // message box with the longest message texts.
  faults << FaultsOfModal(m_texts, [] { CMeasInfoEscalatorDlg().DoModal(); });
  faults << FaultsOfModal(m_texts, [] {
    const auto parsed = CReportTemplate::Parse(QByteArrayLiteral("<!--part record--><p>1</p>"), QString());
    CReportDocument document(std::make_shared<const CReportTemplate>(*parsed));
    ShowReportPreview(document, nullptr, UiTextOfId(675), QStringLiteral("ScreenTexts"));
  });
  SetMessageBoxHandler({});
  faults << FaultsOfModal(m_texts, [] { ShowMessageBox(nullptr, UiTextOfId(931), UiTextOfId(182), MB_YESNOCANCEL | MB_ICONERROR); });
  faults.removeDuplicates();
  EXPECT_TRUE(faults.isEmpty()) << FaultLines(faults);
}

// The check itself: one label too narrow for its text, one label beyond the window, one
// button of a tab's page that lies beyond the window although the page scrolls, one list cell
// too narrow for its text, and one text of the other language are each found.
TEST_P(ScreenTexts, PlantedFaultsAreFound) {
  QWidget window;
  window.setWindowTitle(QStringLiteral("planted"));
  window.resize(300, 200);
  auto* layout = new QVBoxLayout(&window);
  auto* cut = new QLabel(UiTextOfId(1158), &window);
  cut->setFixedWidth(80);
  layout->addWidget(cut);
  auto* whole = new QLabel(UiTextOfId(1148), &window);
  layout->addWidget(whole);
  // The other catalogue's text of id 374.
  auto* foreign = new QGroupBox(QString::fromLatin1(GetParam()) == QLatin1String("en") ? QStringLiteral("Neue Messung")
                                                                                     : QStringLiteral("New measurement"),
                                &window);
  layout->addWidget(foreign);
  auto* stray = new QLabel(UiTextOfId(1149), &window);
  // A page wider than its tab, in the scroll area that holds it: its far button lies outside.
  auto* tabs = new QTabWidget(&window);
  auto* scroller = new QScrollArea;
  scroller->setWidgetResizable(true);
  auto* page = new QWidget;
  page->setMinimumWidth(700);
  auto* row = new QHBoxLayout(page);
  row->addStretch(1);
  row->addWidget(new QPushButton(UiTextOfId(1148)));
  scroller->setWidget(page);
  tabs->addTab(scroller, UiTextOfId(1149));
  layout->addWidget(tabs);
  // A list whose first column is too narrow for its cell's text.
  auto* list = new QTreeWidget(&window);
  list->setHeaderHidden(true);
  list->setColumnCount(2);
  list->addTopLevelItem(new QTreeWidgetItem(QStringList{UiTextOfId(1158), QStringLiteral("1")}));
  list->setColumnWidth(0, 40);
  layout->addWidget(list);
  window.show();
  stray->setGeometry(280, 10, 100, 20);
  QApplication::processEvents();

  const QStringList faults = ScreenFaults(&window, m_texts, false);
  const QString cutName = UiTextOfId(1158);
  auto has = [&faults](const QString& start) {
    return std::any_of(faults.begin(), faults.end(), [&start](const QString& f) { return f.startsWith(start); });
  };
  EXPECT_TRUE(has(QStringLiteral("cut: QLabel '%1' [QWidget] needs ").arg(cutName))) << FaultLines(faults);
  EXPECT_TRUE(has(QStringLiteral("outside: QLabel"))) << FaultLines(faults);
  EXPECT_TRUE(has(QStringLiteral("outside: QPushButton"))) << FaultLines(faults);
  EXPECT_TRUE(has(QStringLiteral("not in the catalogue: QGroupBox '%1' [QWidget]").arg(foreign->title()))) << FaultLines(faults);
  EXPECT_FALSE(has(QStringLiteral("cut: QLabel '%1'").arg(whole->text()))) << FaultLines(faults);
  EXPECT_TRUE(has(QStringLiteral("cut: QTreeWidget '%1'").arg(cutName))) << FaultLines(faults);
  // The wide page itself lies outside too.
  EXPECT_EQ(faults.size(), 6) << FaultLines(faults);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTexts, ::testing::Values("en", "de"));
}  // namespace
