// The load-device page against the simulated instrument behind the simulated HID bridge:
// connecting, the download into the temporary folders with its progress, the measurement
// list, deleting on the instrument, and the page's texts and highlights.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <vector>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "pages/CTAVDlg.h"
#include "platform/CClock.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "support/MessageRecorder.h"
#include "support/FiguresForUser.h"
#include "support/FullDisk.h"
#include "support/TimeZoneScope.h"
#include "TAVPageFixture.h"
#include "core/PrintfNumber.h"

namespace {
using testsupport::RECORDEDMESSAGE;

// The wire values, written out.
constexpr unsigned kLinkState = 0x8001;
constexpr unsigned kEnableControls = 0x8002;
constexpr unsigned kDeviceInfo = 0x8003;
constexpr unsigned kTransferStart = 0x8004;
constexpr unsigned kTimeLeft = 0x8005;
constexpr unsigned kProgress = 0x8006;
constexpr unsigned kTransferEnd = 0x8007;
constexpr unsigned kFileMeas = 0x8008;
constexpr unsigned kFirmwareVersion = 0x803A;
constexpr unsigned kDeleteSelected = 0x8010;
const QColor kDarkRed(127, 0, 0);

using TAVPage = TAVPageFixture;

// ---- connection and download

TEST_F(TAVPage, ConnectToAnEmptyInstrumentShowsItsInformationAndEndsTheListingAtTwelve) {
  ConnectAndDownload();
  EXPECT_EQ(static_cast<CLedButton*>(m_page.Control(CTAVDlg::IDC_LINK))->GetLedState(), 1);
  EXPECT_EQ(static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_CONNECT))->text(), "#106");
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "001122334455");
  EXPECT_EQ(Text(CTAVDlg::IDC_CALIB), UiDateText(QDate(2024, 5, 17)));
  EXPECT_EQ(Colored(CTAVDlg::IDC_CALIB)->BackgroundColor(), kDarkRed);  // 941 days > 730
  EXPECT_EQ(Text(CTAVDlg::IDC_VERSION), "V 3.75");
  EXPECT_NE(Colored(CTAVDlg::IDC_VERSION)->BackgroundColor(), kDarkRed);
  EXPECT_EQ(Text(CTAVDlg::IDC_MEMORY), testsupport::FiguresForUser(QStringLiteral("4.00 GB")));
  EXPECT_EQ(Text(CTAVDlg::IDC_BATTERY), testsupport::FiguresForUser(QStringLiteral("9.00 Ah")));

  EXPECT_EQ(Values(kProgress), (std::vector<LPARAM>{2, 4, 6, 8, 10, 12}));
  // Nothing to download: no estimate, and no caption without one.
  EXPECT_TRUE(Values(kTimeLeft).empty());
  EXPECT_EQ(Values(kFirmwareVersion).size(), 1u);
  const auto& all = m_recorder.Messages();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[all.size() - 2].message, kTransferEnd);
  EXPECT_EQ(all.back(), (RECORDEDMESSAGE{kEnableControls, 0, 1}));
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_TRUE(m_page.Control(CTAVDlg::IDC_LIST)->isEnabled());
  EXPECT_TRUE(m_page.Control(CTAVDlg::IDC_CONNECT)->isEnabled());
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "");
  EXPECT_EQ(static_cast<QProgressBar*>(m_page.Control(CTAVDlg::IDC_PROGRESS))->value(), 0);
}

TEST_F(TAVPage, ThreeEqualFilesAreDownloadedAndTheProgressEndsAt99) {
  const QByteArray data = Fixture("MEAS313.TML");
  ASSERT_FALSE(data.isEmpty());
  for (const char* name : {"A.TML", "B.TML", "C.TML"}) m_sim.Files().AddFile(QString("MEAS/") + name, data);
  ConnectAndDownload();

  const std::vector<LPARAM> progress = Values(kProgress);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 99);  // 12 + 3 x 29
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(Values(kFileMeas).size(), 3u);
  for (const char* name : {"A.TML", "B.TML", "C.TML"}) {
    QFile local(g_strTAVFolder + "/Temp/MEAS/" + name);
    ASSERT_TRUE(local.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(local.readAll(), data) << name;
  }
  EXPECT_EQ(Column(2), QStringList({"LIFT 12", "LIFT 12", "LIFT 12"}));
  EXPECT_EQ(Column(3), QStringList({"#138", "#138", "#138"}));
  EXPECT_EQ(m_page.Measurements().size(), 3u);
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "");  // nothing to report
  // The instrument keeps its measurements.
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/B.TML"));
}

// The time left is estimated from the first file's own chunks on, for everything still to
// come; no bare caption without a time stands in the status line before that.
TEST_F(TAVPage, TheFirstFileAlreadyShowsTheTimeLeftForTheWholeDownload) {
  SetUiText(108, "Time:");
  SetUiText(120, "left");
  const QByteArray small = Fixture("MEAS313.TML");
  QByteArray big = small;
  big.append(QByteArray(150000, '\0'));
  m_sim.Files().AddFile("MEAS/A.TML", big);
  m_sim.Files().AddFile("MEAS/B.TML", big);
  // A chunk of 32 KB takes about a third of a second of program time.
  m_sim.SetLineRate(1000000);
  ConnectAndDownload();

  std::vector<LPARAM> firstFile;
  for (const RECORDEDMESSAGE& m : m_recorder.Messages()) {
    if (m.message == kFileMeas) break;
    if (m.message == kTimeLeft) firstFile.push_back(m.lParam);
  }
  ASSERT_FALSE(firstFile.empty());
  for (LPARAM seconds : firstFile) EXPECT_GT(seconds, 0);
  // After the first of the first file's five chunks, about a third of a second, the whole
  // download has 8.4 chunks left, 2.7 s: three seconds, where the rest of the first file
  // alone would read two.
  EXPECT_GE(firstFile.front(), 3);
  EXPECT_EQ(Values(kFileMeas).size(), 2u);
}

TEST_F(TAVPage, BothParameterReadsFailingEnableTheControlsAgainWithoutInformation) {
  m_sim.SetBadChecksum(2);
  ConnectAndDownload();
  EXPECT_EQ(Values(kDeviceInfo).size(), 0u);
  EXPECT_EQ(Values(kProgress).size(), 0u);
  std::vector<unsigned> order;
  for (const RECORDEDMESSAGE& m : m_recorder.Messages()) {
    if (m.message != kLinkState) order.push_back(m.message);
  }
  EXPECT_EQ(order, (std::vector<unsigned>{kEnableControls, kTransferStart, kTransferEnd, kEnableControls}));
  EXPECT_FALSE(m_page.IsJobRunning());
  for (int id : {CTAVDlg::IDC_LIST, CTAVDlg::IDC_UPDATE, CTAVDlg::IDC_CONNECT})
    EXPECT_TRUE(m_page.Control(id)->isEnabled()) << id;
  EXPECT_EQ(static_cast<CLedButton*>(m_page.Control(CTAVDlg::IDC_LINK))->GetLedState(), 1);
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "");

  // A parameter read that fails once is tried again and the connect goes on.
  m_page.OnConnect();  // disconnect
  QCoreApplication::sendPostedEvents();
  m_recorder.Clear();
  m_sim.SetBadChecksum(1);
  ConnectAndDownload();
  EXPECT_EQ(Values(kDeviceInfo).size(), 1u);
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "001122334455");
}

TEST_F(TAVPage, CloseCheckRefusesWhileTheWorkerRunsAndDisconnectsOtherwise) {
  m_page.OnConnect();
  // Busy from the moment the worker is started: the close leaves the link alone.
  EXPECT_TRUE(m_page.IsBusy(0));
  m_page.CloseConnection(0);
  WaitIdle();
  EXPECT_TRUE(m_sim.SessionOpen());
  EXPECT_FALSE(m_page.IsBusy(0));

  m_page.CloseConnection(0);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(m_sim.SessionOpen());
  EXPECT_EQ(static_cast<CLedButton*>(m_page.Control(CTAVDlg::IDC_LINK))->GetLedState(), 0);
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "");
  EXPECT_EQ(static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_CONNECT))->text(), "#146");
  m_page.CloseConnection(0);  // closed already: nothing
}

TEST_F(TAVPage, UnsafeNamesAndFailedDownloadsAreNamedAndNothingIsWrittenForThem) {
  SetUiText(804, "Not downloaded: %s");
  SetUiText(805, "Not readable: %s");
  m_sim.Files().AddListedName("MEAS", "../x");
  m_sim.Files().AddFile("MEAS/BROKEN.TML", Fixture("MEAS313.TML"));
  // Over the bridge seven bad chunks halve the size down to 256, ten more end the read.
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(0), 17);
  m_sim.Files().AddListedName("SINGLE", "GHOST.TML");       // listed, but no file behind it
  m_sim.Files().AddFile("SINGLE/JUNK.TML", QByteArray(300, 'j'));
  // An earlier download of the same name stays as it was.
  const QString earlier = g_strTAVFolder + "/Temp/MEAS/BROKEN.TML";
  {
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
  }
  ConnectAndDownload();

  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS),
            "Not downloaded: MEAS/../x, MEAS/BROKEN.TML, SINGLE/GHOST.TML; Not readable: SINGLE/JUNK.TML");
  for (const QString& command : m_sim.Files().NameCommands()) EXPECT_FALSE(command.contains("../x")) << command.toStdString();
  EXPECT_FALSE(QFile::exists(g_strTAVFolder + "/Temp/x"));
  EXPECT_FALSE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/../x"));
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "earlier");
  EXPECT_EQ(QDir(g_strTAVFolder + "/Temp/MEAS").entryList(QDir::Files), QStringList({"BROKEN.TML"}));
  // Every measurement stays on the instrument; the unreadable one has an entry but no row.
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/BROKEN.TML"));
  EXPECT_EQ(m_page.Measurements().size(), 1u);
  EXPECT_EQ(List().GetItemCount(), 0);

  // The next transfer starts with a clean status line.
  m_page.OnConnect();
  QCoreApplication::sendPostedEvents();
  ConnectAndDownload();
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "Not downloaded: MEAS/../x, SINGLE/GHOST.TML; Not readable: SINGLE/JUNK.TML");
}

// A download onto a full disk is named with the disk's reason; an earlier download of the same
// name stays byte for byte and nothing else is written. With space again it comes.
TEST_F(TAVPage, AFullDiskNamesWhyAndKeepsTheEarlierDownload) {
  SetUiText(804, "Not downloaded: %s");
  const QByteArray measurement = Fixture("SINGLE.TML");
  m_sim.Files().AddFile("SINGLE/S1.TML", measurement);
  CFullDisk disk(g_strTAVFolder + "/Temp");
  if (!disk.IsMounted()) GTEST_SKIP() << "no tmpfs can be mounted here: the page's other files would meet the file-size limit too";
  const QString earlier = disk.Folder() + "/SINGLE/S1.TML";
  ASSERT_TRUE(QDir().mkpath(disk.Folder() + "/SINGLE"));
  {
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("earlier");
  }
  disk.Fill();
  ConnectAndDownload();
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS),
            "Not downloaded: " + FileNotWrittenText("SINGLE/S1.TML", SaveFailureReason(ENOSPC)));
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "earlier");
  file.close();
  EXPECT_EQ(disk.Entries("SINGLE"), QStringList({"S1.TML"}));
  EXPECT_TRUE(m_sim.Files().Exists("SINGLE/S1.TML"));

  disk.Free();
  m_page.OnConnect();
  QCoreApplication::sendPostedEvents();
  ConnectAndDownload();
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), measurement);
}

// ---- the measurement list

TEST_F(TAVPage, EachKindIsListedUnderItsCaptionAndItsSensorsAreRegistered) {
  const std::pair<const char*, const char*> files[] = {
      {"SINGLE/S1.TML", "SINGLE.TML"},     {"ADJUST/A1.TML", "ADJUST.TML"},   {"BALANCE/B1.TML", "BALANCE.TML"},
      {"TRACTION/T1.TML", "BALANCE.TML"}, {"COMBPLAT/C1.TML", "COMBPLAT.TML"}, {"MEAS/M1.TML", "MEAS313.TML"},
      {"BALANCE/B2.TML", "BALANCE.TML"}};
  for (const auto& [path, fixture] : files) m_sim.Files().AddFile(path, Fixture(fixture));
  ConnectAndDownload();

  // Download order ADJUST, BALANCE, TRACTION, COMBPLAT, MEAS, SINGLE; one group per kind.
  EXPECT_EQ(Column(3), QStringList({"#135", "#137", "#137", "#396", "#763", "#138", "#136"}));
  EXPECT_EQ(Column(2), QStringList(7, "LIFT 12"));
  const QString recorded = UiDateTimeText(QDateTime(QDate(2025, 11, 30), QTime(8, 15, 42)));
  EXPECT_EQ(Column(1), QStringList(7, recorded));
  EXPECT_EQ(Column(0), QStringList(7, ""));
  ASSERT_TRUE(List().IsGroupViewEnabled());
  QStringList headers;
  for (int group : List().GetGroupIds()) headers << List().GetGroupHeader(group);
  EXPECT_EQ(headers, QStringList({"#135", "#137", "#396", "#763", "#138", "#136"}));
  for (int row = 0; row < List().GetItemCount(); ++row) EXPECT_GE(List().GetRowGroup(row), 0) << row;
  // Rows find their entries by item data.
  const auto& entries = m_page.Measurements();
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[static_cast<size_t>(List().GetItemData(3))].strFileName, "T1.TML");
  EXPECT_EQ(entries[static_cast<size_t>(List().GetItemData(3))].nKind, 4);

  // The files' sensors, with the two-year period of a file with a valid parameter block.
  const std::vector<SENSORREPORTITEM> sensors = g_arrSensors.Snapshot();
  QStringList serials;
  for (const SENSORREPORTITEM& sensor : sensors) {
    serials << sensor.serial;
    EXPECT_EQ(sensor.calibPeriod, 730) << sensor.serial.toStdString();
  }
  EXPECT_EQ(serials, QStringList({"001122334455", "0102A0102000", "0102A1102001", "0102AB10200B"}));
}

// Weighings made the night the private zone's clock springs from 02:00 to 03:00, one inside
// the skipped hour: each row shows the instrument's clock reading.
TEST_F(TAVPage, AWeighingInTheSkippedHourIsListedWithItsClockReading) {
  const TimeZoneScope zone(GaplandZone());
  const auto stamped = [](const char* stamp) {
    QByteArray file = Fixture("SINGLE.TML");
    const qsizetype at = file.indexOf("DateTime>");
    EXPECT_GE(at, 0);
    for (int i = 0; i < 12; ++i) file[at + 9 + i] = static_cast<char>(stamp[i] - '0');  // one digit a byte
    return file;
  };
  m_sim.Files().AddFile("SINGLE/S1.TML", stamped("260329015930"));
  m_sim.Files().AddFile("SINGLE/S2.TML", stamped("260329023000"));
  ConnectAndDownload();
  const QDate day(2026, 3, 29);
  EXPECT_EQ(Column(1), QStringList({UiDateText(day) + " " + UiTimeText(QTime(1, 59, 30)),
                                    UiDateText(day) + " " + UiTimeText(QTime(2, 30))}));
}

TEST_F(TAVPage, DeleteKeyDeletesSelectedThenCheckedRowsOnTheInstrument) {
  for (const char* name : {"A.TML", "B.TML", "C.TML", "D.TML"}) m_sim.Files().AddFile(QString("MEAS/") + name, Fixture("MEAS313.TML"));
  ConnectAndDownload();
  ASSERT_EQ(List().GetItemCount(), 4);

  // No and Cancel change nothing.
  for (int answer : {IDNO, IDCANCEL}) {
    m_answer = answer;
    List().SetItemSelected(0, true);
    PostMessage(&m_page, kDeleteSelected);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(List().GetItemCount(), 4);
  }
  EXPECT_EQ(m_questions, std::vector<QString>(2, "#150"));

  // The selected row A (its delete fails: the row stays), then the checked rows B and D.
  m_answer = IDYES;
  List().SetItemSelected(0, true);
  List().SetCheck(1, true);
  List().SetCheck(3, true);
  m_sim.Files().SetUndeletable("MEAS/A.TML");
  PostMessage(&m_page, kDeleteSelected);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_sim.Files().Files("MEAS").size(), 2u);
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/A.TML"));
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/C.TML"));
  ASSERT_EQ(List().GetItemCount(), 2);

  // A checked row whose delete fails is unchecked and stays.
  List().SetItemSelected(0, false);
  List().SetCheck(0, true);
  PostMessage(&m_page, kDeleteSelected);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_FALSE(List().GetCheck(0));
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/A.TML"));

  // After rows went, a later row still deletes the file of its own entry.
  List().SetItemSelected(1, true);
  PostMessage(&m_page, kDeleteSelected);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(m_sim.Files().Exists("MEAS/C.TML"));
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/A.TML"));
  EXPECT_EQ(Column(0).size(), 1);
  // The local copies stay; the instrument is back in its top folder.
  EXPECT_TRUE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/C.TML"));
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "");
}

// ---- texts and highlights

TEST_F(TAVPage, TimeLeftTexts) {
  SetUiText(108, "Time:");
  SetUiText(120, "left");
  const std::pair<LPARAM, const char*> cases[] = {
      {0, "Time:"},
      {45, "Time: 45 s left"},
      {60, "Time: 60 s left"},
      {61, "Time: 1 min 1 s left"},
      {3600, "Time: 60 min 0 s left"},
      {3601, "Time: 1 h 1 s left"},
      {7325, "Time: 2 h 2 min 5 s left"},
  };
  for (const auto& [seconds, text] : cases) {
    PostMessage(&m_page, kTimeLeft, 0, seconds);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), text) << seconds;
  }
}

TEST_F(TAVPage, ALongStatusWrapsAndTheListGivesWay) {
  m_page.resize(900, 600);
  QWidget* status = m_page.Control(CTAVDlg::IDC_STATUS);
  QWidget* list = m_page.Control(CTAVDlg::IDC_LIST);
  PostMessage(&m_page, kTimeLeft, 0, 0);
  QCoreApplication::sendPostedEvents();
  const QRect oneLine = status->geometry();
  const int listBottom = list->geometry().bottom();

  QStringList names;
  for (int n = 101; n <= 140; ++n) names << QStringLiteral("RIDE%1.TML").arg(n);
  SetUiText(108, QStringLiteral("Not downloaded, still on the device: ") + names.join(QStringLiteral(", ")));
  PostMessage(&m_page, kTimeLeft, 0, 0);
  QCoreApplication::sendPostedEvents();
  auto* label = qobject_cast<QLabel*>(status);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(status->geometry().bottom(), oneLine.bottom());
  EXPECT_GT(status->height(), oneLine.height());
  EXPECT_GE(status->height(), label->heightForWidth(status->width()));  // every word shows
  EXPECT_LT(list->geometry().bottom(), status->geometry().top());
  EXPECT_LT(list->geometry().bottom(), listBottom);

  // A short text again: one line, and the list back down.
  SetUiText(108, QStringLiteral("Time:"));
  PostMessage(&m_page, kTimeLeft, 0, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(status->geometry(), oneLine);
  EXPECT_EQ(list->geometry().bottom(), listBottom);
}

TEST_F(TAVPage, OldFirmwareIsHighlightedAfterRoundingToTwoDecimals) {
  const std::tuple<WPARAM, const char*, bool> cases[] = {
      {3750, "V 3.75", false}, {3749, "V 3.75", false}, {3740, "V 3.74", true}, {0x10000 | 3810, "V 3.81", false}};
  for (const auto& [wParam, text, highlighted] : cases) {
    PostMessage(&m_page, kFirmwareVersion, wParam, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Text(CTAVDlg::IDC_VERSION), text) << wParam;
    EXPECT_EQ(Colored(CTAVDlg::IDC_VERSION)->BackgroundColor() == kDarkRed, highlighted) << wParam;
  }
}

TEST_F(TAVPage, LinkStateZeroClearsTheInformationAlsoWhenTheLampIsOffAlready) {
  PostMessage(&m_page, kFirmwareVersion, 3740, 0);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(Colored(CTAVDlg::IDC_VERSION)->BackgroundColor(), kDarkRed);
  PostMessage(&m_page, kLinkState, 0, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Text(CTAVDlg::IDC_VERSION), "");
  EXPECT_NE(Colored(CTAVDlg::IDC_VERSION)->BackgroundColor(), kDarkRed);
  EXPECT_EQ(static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_CONNECT))->text(), "#146");
  EXPECT_FALSE(m_page.Control(CTAVDlg::IDC_LIST)->isEnabled());
}

TEST_F(TAVPage, CalibrationIsOverdueAfterTwoYearsAtLeast) {
  struct CASE {
    int defaultDays;
    int age;
    bool overdue;
  };
  const CASE cases[] = {{365, 731, true}, {365, 730, false}, {365, 400, false}, {1000, 1001, true}, {1000, 999, false}};
  for (const CASE& c : cases) {
    g_nDefaultCalibDays = c.defaultDays;
    const QDate calibrated(2024, 5, 17);
    SetWallClock([&c, calibrated] { return QDateTime(calibrated.addDays(c.age), QTime(9, 30)); });
    m_page.Device().m_Params[261] = 17;
    m_page.Device().m_Params[262] = 5;
    m_page.Device().m_Params[263] = 24;
    PostMessage(&m_page, kDeviceInfo, 0, 1);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Colored(CTAVDlg::IDC_CALIB)->BackgroundColor() == kDarkRed, c.overdue) << c.defaultDays << " " << c.age;
  }
}

}  // namespace
