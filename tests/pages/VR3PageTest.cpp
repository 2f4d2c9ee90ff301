// The acceleration-device page against the simulated device behind the simulated HID
// bridge: the connection worker's listing and download, the deletions asked for while it
// runs, closing the page during a download, the device information and the sample rates.
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <atomic>

#include "VR3PageFixture.h"
#include "platform/CFileSaver.h"
#include "support/FileSizeQuota.h"
#include "controls/CLedButton.h"
#include "core/LanguageStrings.h"
#include "platform/Messaging.h"
#include "tml/CTMLFileVR3.h"
#include "support/WaitUntil.h"
#include "support/FiguresForUser.h"
#include "core/PrintfNumber.h"

namespace {
using testsupport::RECORDEDMESSAGE;

// The wire values, written out.
constexpr unsigned kProgress = 0x801A;
constexpr unsigned kLinkState = 0x801B;
constexpr unsigned kEnableControls = 0x801D;
constexpr unsigned kDeviceInfo = 0x801E;
constexpr unsigned kReadingConfig = 0x801F;
constexpr unsigned kTransferEnd = 0x8020;
constexpr unsigned kFileDownloaded = 0x8021;
constexpr unsigned kFirmwareVersion = 0x8039;
constexpr unsigned kRowProgress = 0x805E;
const QColor kDarkRed(127, 0, 0);

class VR3Page : public VR3PageFixture {};

// ---- connection, listing and download

TEST_F(VR3Page, ConnectListsEveryRecordingFromItsHeaderThenDownloadsEachInFull) {
  const QByteArray lift = Recording("LIFT 7");
  const QByteArray unnamed = Recording(QString(), 300);
  m_sim.Files().AddFile("TML/ACC00001.TML", lift);
  m_sim.Files().AddFile("TML/ACC00002.TML", unnamed);
  m_sim.Files().AddFolder("TML/OLD");
  ConnectAndDownload();

  EXPECT_EQ(static_cast<CLedButton*>(m_page->Control(CVR3Dlg::IDC_LINK))->GetLedState(), 1);
  EXPECT_EQ(static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_CONNECT))->text(), "#106");
  EXPECT_EQ(Local("ACC00001.TML"), lift);
  EXPECT_EQ(Local("ACC00002.TML"), unnamed);
  ASSERT_EQ(m_page->Items().Count(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const VR3MEASLISTITEM item = *m_page->Items().At(i);
    EXPECT_TRUE(item.Downloaded && !item.Downloading && !item.DeleteMarked) << i;
    EXPECT_EQ(item.Folder, "TML");
    EXPECT_EQ(item.LocalName, item.FileName);
  }
  EXPECT_EQ(m_page->Items().At(1)->Size, static_cast<uint32_t>(unnamed.size()));

  // Rows under their date, the unnamed one under its file name.
  EXPECT_EQ(Column(0), QStringList({"OK", "OK"}));
  const QString date = UiDateText(QDate(2025, 6, 11));
  EXPECT_EQ(Column(1), QStringList({date, date}));
  EXPECT_EQ(Column(2).first(), UiTimeText(QTime(9, 30, 15)));
  EXPECT_EQ(Column(3), QStringList({"LIFT 7", "ACC00002"}));
  EXPECT_EQ(Column(4), QStringList({"#278", "#278"}));
  // The serial's last seven digits ("0A36 2C3D4E5F") and the calibration date.
  const QString calibrated = UiDateText(QDate(2025, 3, 15));
  EXPECT_EQ(Column(5).first(), "#270 S/N C3D4E5F, #111 " + calibrated);
  EXPECT_EQ(List().GetGroupCount(), 1);

  // The header rows come before any download; the bar: 2, 4, then the shares of 96.
  std::vector<unsigned> order;
  for (const RECORDEDMESSAGE& m : m_recorder.Messages()) {
    if (m.message == kFileDownloaded || m.message == kRowProgress) order.push_back(m.message);
  }
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order[0], kFileDownloaded);
  EXPECT_EQ(order[1], kFileDownloaded);
  const std::vector<LPARAM> progress = Values(kProgress);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress[0], 2);
  EXPECT_EQ(progress[1], 4);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_GE(progress.back(), 98);  // 4 + two shares cut to whole numbers
  EXPECT_LE(progress.back(), 100);
  const auto& all = m_recorder.Messages();
  EXPECT_EQ(all[all.size() - 2].message, kTransferEnd);
  EXPECT_EQ(all.back(), (RECORDEDMESSAGE{kEnableControls, 0, 1}));
  EXPECT_EQ(static_cast<QProgressBar*>(m_page->Control(CVR3Dlg::IDC_PROGRESS))->value(), 0);
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");
  // The device keeps its recordings; the sensor joins the registry.
  EXPECT_TRUE(m_sim.Files().Exists("TML/ACC00001.TML"));
  EXPECT_EQ(g_arrSensors.GetSize(), 1);
}

TEST_F(VR3Page, TheStatusLineLeavesTheConfigurationOnceItIsRead) {
  PostMessage(m_page.get(), kReadingConfig, 0, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), UiTextOfId(273));
  PostMessage(m_page.get(), kDeviceInfo, 0, 1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), UiTextOfId(107));
}

TEST_F(VR3Page, OnlyTheAccelerationFamiliesAreRead) {
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  const struct {
    char family;
    bool read;
  } cases[] = {{'6', true}, {'7', true}, {'5', false}, {'\0', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const int sizeQueries = m_sim.CommandCount("DGS");
    m_block[68] = static_cast<uint8_t>(c.family);
    m_sim.SetBlock(m_block);
    ConnectAndDownload();
    EXPECT_EQ(Values(kReadingConfig).size(), 1u);
    EXPECT_EQ(Values(kDeviceInfo).size(), c.read ? 1u : 0u);
    EXPECT_EQ(Values(kFirmwareVersion).size(), c.read ? 1u : 0u);
    EXPECT_EQ(m_page->Items().Count(), c.read ? 1u : 0u);
    EXPECT_EQ(m_sim.CommandCount("DGS") > sizeQueries, c.read);
    EXPECT_FALSE(m_page->IsJobRunning());
    EXPECT_TRUE(m_page->Control(CVR3Dlg::IDC_CONNECT)->isEnabled());
    EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");
    Disconnect();
    // A recording that came stays listed until the next connect lists the device again.
    EXPECT_EQ(m_page->Items().Count(), c.read ? 1u : 0u);
    EXPECT_EQ(List().GetItemCount(), c.read ? 1 : 0);
  }
}

TEST_F(VR3Page, AnEmptyFileIsDeletedButAFailedSizeQueryNeverDeletes) {
  SetUiText(804, "Not downloaded: %s");
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  m_sim.Files().AddFile("TML/B.TML", QByteArray());
  m_sim.Files().AddFile("TML/C.TML", Recording("C"));
  m_sim.Files().AddListedName("TML", "../x.TML");
  m_sim.FailNextCommand("DGS", CSimFault::Corrupt(3));  // A's size: "DGSO" garbled
  ConnectAndDownload();

  EXPECT_TRUE(m_sim.Files().Exists("TML/A.TML"));
  EXPECT_FALSE(m_sim.Files().Exists("TML/B.TML"));
  EXPECT_EQ(m_sim.Files().Journal(), QStringList({"DF TML/B.TML"}));
  EXPECT_EQ(Column(3), QStringList({"C"}));
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "Not downloaded: A.TML, ../x.TML");
  for (const QString& command : m_sim.Files().NameCommands()) EXPECT_FALSE(command.contains("../x")) << command.toStdString();
  EXPECT_EQ(QDir(g_strAccFolder + "/Temp").entryList(QDir::Files), QStringList({"C.TML"}));
}

// A disk that refuses the local file, when the header is converted (new firmware) or the
// whole file comes (old firmware, no header read): the status names the file with the disk's
// reason, the device keeps the recording and no partial file is left.
TEST_F(VR3Page, AFileTheDiskRefusesIsNamedWithTheDisksReason) {
  SetUiText(804, "Not downloaded: %s");
  const std::vector<uint8_t> oldFirmware{'V', 'R', '3', ' ', 'V', 1, '.', 0, 0};
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    if (streamed) m_sim.SetVersionBytes(oldFirmware);
    m_sim.Files().AddFile("TML/A.TML", Recording("A"));
    {
      CFileSizeQuota quota(64);
      ConnectAndDownload();
    }
    EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "Not downloaded: " + FileNotWrittenText("A.TML", SaveFailureReason(EFBIG)));
    EXPECT_TRUE(Text(CVR3Dlg::IDC_STATUS).contains(SaveFailureReason(EFBIG))) << Text(CVR3Dlg::IDC_STATUS).toStdString();
    EXPECT_TRUE(m_sim.Files().Exists("TML/A.TML"));
    EXPECT_TRUE(QDir(g_strAccFolder + "/Temp").entryList(QDir::Files | QDir::Hidden).isEmpty());
    Disconnect();
  }
}

TEST_F(VR3Page, OldFirmwareListsRowsWithoutHeadersAndFillsThemFromTheWholeFile) {
  m_sim.SetVersionBytes({'V', 'R', '3', ' ', 'V', 1, '.', 0, 0});
  const QByteArray data = Recording("OLD LIFT");
  m_sim.Files().AddFile("TML/A.TML", data);
  // An older download of the same name must not stand in for the header.
  {
    QFile stale(CVR3Dlg::TempPath("A.TML"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(Recording("OTHER"));
  }
  m_page->OnConnect();
  // Listed at once, as not readable yet.
  ASSERT_TRUE(testsupport::WaitUntil([this] { return List().GetItemCount() > 0; }));
  ASSERT_EQ(List().GetItemCount(), 1);
  WaitIdle();
  EXPECT_EQ(Local("A.TML"), data);
  EXPECT_EQ(Column(0), QStringList({"OK"}));
  EXPECT_EQ(Column(3), QStringList({"OLD LIFT"}));
  EXPECT_TRUE(Column(5).first().startsWith("#270 S/N "));
  EXPECT_EQ(m_sim.CommandCount("DFr"), 0);  // the streamed read only
}

// ---- deletions asked for while the worker runs

TEST_F(VR3Page, AFileMarkedBeforeItsTurnIsDeletedWithoutADownload) {
  const QByteArray a = Recording("A");
  const QByteArray b = Recording("B");
  m_sim.Files().AddFile("TML/A.TML", a);
  m_sim.Files().AddFile("TML/B.TML", b);
  m_sim.Files().AddFile("TML/C.TML", Recording("C"));
  MarkWhenOpened("A.TML", 2, 1);  // B, while A downloads
  ConnectAndDownload();

  EXPECT_FALSE(m_sim.Files().Exists("TML/B.TML"));
  EXPECT_TRUE(m_page->Items().At(1)->Deleted);
  EXPECT_FALSE(m_page->Items().At(1)->Downloaded);
  EXPECT_NE(Local("B.TML"), b);  // the header only
  EXPECT_FALSE(Local("B.TML").isEmpty());
  EXPECT_TRUE(m_page->Items().At(2)->Downloaded);
  EXPECT_EQ(Local("A.TML"), a);
  EXPECT_EQ(Column(0), QStringList({"OK", "", "OK"}));
  // Its share still counts: the bar reaches the end.
  EXPECT_GE(Values(kProgress).back(), 98);
}

TEST_F(VR3Page, AFileMarkedWhileItDownloadsIsAbandonedDeletedAndTheNextOneComes) {
  // Two chunks of 32 KiB at least, so that the request falls between them.
  const QByteArray big = Recording("BIG", 2000);
  const QByteArray next = Recording("NEXT");
  m_sim.Files().AddFile("TML/A.TML", big);
  m_sim.Files().AddFile("TML/B.TML", next);
  MarkWhenOpened("A.TML", 2, 0);
  ConnectAndDownload();

  EXPECT_FALSE(m_sim.Files().Exists("TML/A.TML"));
  const VR3MEASLISTITEM a = *m_page->Items().At(0);
  EXPECT_TRUE(a.Deleted && !a.Downloaded && !a.Downloading);
  // The local copy is still the converted header, never a part of the file.
  const QByteArray local = Local("A.TML");
  EXPECT_FALSE(local.isEmpty());
  EXPECT_NE(local, big);
  CTMLFileVR3 header;
  EXPECT_TRUE(header.Load(CVR3Dlg::TempPath("A.TML"), 0x2FD));
  EXPECT_EQ(QDir(g_strAccFolder + "/Temp").entryList(QDir::Files), QStringList({"A.TML", "B.TML"}));
  // The abort was cleared: the next file came whole.
  EXPECT_EQ(Local("B.TML"), next);
  EXPECT_TRUE(m_page->Items().At(1)->Downloaded);
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");
}

TEST_F(VR3Page, AFileMarkedAfterItsTurnIsDeletedAtTheEnd) {
  const QByteArray a = Recording("A");
  m_sim.Files().AddFile("TML/A.TML", a);
  m_sim.Files().AddFile("TML/B.TML", Recording("B"));
  MarkWhenOpened("B.TML", 2, 0);  // A, downloaded already, while B downloads
  ConnectAndDownload();

  EXPECT_FALSE(m_sim.Files().Exists("TML/A.TML"));
  const VR3MEASLISTITEM item = *m_page->Items().At(0);
  EXPECT_TRUE(item.Downloaded && item.Deleted);
  EXPECT_EQ(Local("A.TML"), a);
  EXPECT_TRUE(m_page->Items().At(1)->Downloaded);
  EXPECT_EQ(m_sim.Files().Journal(), QStringList({"DF TML/A.TML"}));
}

// ---- closing

TEST_F(VR3Page, ClosingThePageDuringADownloadStopsTheWorkerAndClosesTheLink) {
  const QByteArray big = Recording("BIG", 3000);
  m_sim.Files().AddFile("TML/A.TML", big);
  m_sim.Files().AddFile("TML/B.TML", Recording("B"));
  // The first chunk of A's download waits until the page has asked its worker to stop.
  std::atomic<bool> downloading{false};
  auto opens = std::make_shared<int>(0);
  CVR3Dlg* page = m_page.get();
  m_sim.SetFileCommandHook([&, page, opens](const std::string& command, const QByteArray& name) {
    if (command == "DOR" && name == "A.TML") ++*opens;
    if (command != "DFr" || *opens != 2 || downloading.exchange(true)) return;
    testsupport::WaitUntilWithoutEvents([page] { return page->IsStopRequested(); });
  });
  m_page->OnConnect();
  ASSERT_TRUE(testsupport::WaitUntil([&downloading] { return downloading.load(); }));
  EXPECT_TRUE(m_page->IsBusy(0));
  m_page.reset();

  EXPECT_EQ(m_bridge.OpenNow(m_path), 0);
  EXPECT_NE(Local("A.TML"), big);  // the header, not a part of the file
  EXPECT_EQ(QDir(g_strAccFolder + "/Temp").entryList(QDir::Files), QStringList({"A.TML", "B.TML"}));
  EXPECT_NE(Local("B.TML"), *m_sim.Files().File("TML/B.TML"));  // B's turn never came
  EXPECT_TRUE(m_sim.Files().Exists("TML/A.TML"));
}

TEST_F(VR3Page, TheCloseCheckRefusesWhileTheWorkerRunsAndClosesTheLinkOtherwise) {
  m_page->OnConnect();
  EXPECT_TRUE(m_page->IsBusy(0));
  m_page->CloseConnection(0);
  WaitIdle();
  EXPECT_EQ(m_bridge.OpenNow(m_path), 1);

  m_page->CloseConnection(0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_bridge.OpenNow(m_path), 0);
  EXPECT_EQ(Values(kLinkState).back(), 0);
  EXPECT_EQ(static_cast<CLedButton*>(m_page->Control(CVR3Dlg::IDC_LINK))->GetLedState(), 0);
  EXPECT_EQ(Text(CVR3Dlg::IDC_ID), "");
  EXPECT_FALSE(m_page->Control(CVR3Dlg::IDC_RATE_GROUP)->isVisibleTo(m_page.get()));
  EXPECT_EQ(static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_CONNECT))->text(), "#146");
}

// ---- device information and sample rates

TEST_F(VR3Page, DeviceInformationShowsAxesRangesRatesMemoryAndTheFixedBattery) {
  const struct {
    uint8_t day, month, year;
    uint8_t memory;
    bool overdue;
    const char* memoryText;
  } cases[] = {
      {15, 3, 25, 1, false, "4.00 GB"},  // 639 days: within the two years the limit is raised to
      {1, 12, 24, 2, true, "8.00 GB"},   // 743 days
      {1, 1, 26, 3, false, "0.00 GB"},   // an unknown memory code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memoryText);
    m_block[73] = c.day;
    m_block[74] = c.month;
    m_block[75] = c.year;
    m_block[65] = c.memory;
    m_sim.SetBlock(m_block);
    ConnectAndDownload();
    EXPECT_EQ(Text(CVR3Dlg::IDC_ID), "0A362C3D4E5F");
    EXPECT_EQ(Text(CVR3Dlg::IDC_CALIB),
              UiDateText(QDate(2000 + c.year, c.month, c.day)));
    EXPECT_EQ(Colored(CVR3Dlg::IDC_CALIB)->BackgroundColor() == kDarkRed, c.overdue);
    EXPECT_EQ(Text(CVR3Dlg::IDC_MEMORY), testsupport::FiguresForUser(QString::fromUtf8(c.memoryText)));
    EXPECT_EQ(Text(CVR3Dlg::IDC_BATTERY), testsupport::FiguresForUser(QStringLiteral("4.50 Ah")));
    EXPECT_EQ(Text(CVR3Dlg::IDC_VERSION), "V 2.42");
    EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_X_VALUE), QString::fromUtf8("\u00B12 g, 1000 Hz"));
    EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Z2_VALUE), QString::fromUtf8("\u00B18 g, 6000 Hz"));
    for (int id : {CVR3Dlg::IDC_AXIS_X, CVR3Dlg::IDC_AXIS_Y, CVR3Dlg::IDC_AXIS_Z, CVR3Dlg::IDC_AXIS_Z2})
      EXPECT_EQ(static_cast<CLedButton*>(m_page->Control(id))->GetLedState(), 1) << id;
    for (int id = CVR3Dlg::IDC_RATE_GROUP; id <= CVR3Dlg::IDC_SAVE_RATES; ++id)
      EXPECT_TRUE(m_page->Control(id)->isVisibleTo(m_page.get())) << id;
    Disconnect();
    EXPECT_EQ(Text(CVR3Dlg::IDC_MEMORY), "");
    EXPECT_NE(Colored(CVR3Dlg::IDC_CALIB)->BackgroundColor(), kDarkRed);
  }
}

TEST_F(VR3Page, FirmwareBelow242AfterRoundingIsHighlighted) {
  const struct {
    WPARAM version;
    const char* text;
    bool highlighted;
  } cases[] = {{2419, "V 2.42", false}, {2410, "V 2.41", true}, {2420, "V 2.42", false}, {0x10000 + 2500, "V 2.50", false}};
  for (const auto& c : cases) {
    SendMessage(m_page.get(), kFirmwareVersion, c.version, 0);
    EXPECT_EQ(Text(CVR3Dlg::IDC_VERSION), c.text);
    EXPECT_EQ(Colored(CVR3Dlg::IDC_VERSION)->BackgroundColor() == kDarkRed, c.highlighted) << c.text;
  }
}

TEST_F(VR3Page, SavedRatesAreReadBackAndCarriedByTheNextRecording) {
  ConnectAndDownload();
  Combo(CVR3Dlg::IDC_RATE)->setCurrentIndex(2);   // 250 Hz
  Combo(CVR3Dlg::IDC_RATE2)->setCurrentIndex(3);  // 750 Hz
  m_page->OnSaveRates();
  EXPECT_EQ(Rates(m_sim.Block()), (std::vector<int>{250, 250, 250, 750}));
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Y_VALUE), QString::fromUtf8("\u00B12 g, 250 Hz"));
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Z2_VALUE), QString::fromUtf8("\u00B18 g, 750 Hz"));

  // The device records with its new rates; the next connect reads them back.
  m_sim.Files().AddFile("TML/R.TML", Recording("RATES"));
  Disconnect();
  ConnectAndDownload();
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE)->currentIndex(), 2);
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE2)->currentIndex(), 3);
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(CVR3Dlg::TempPath("R.TML"), 0xFFFF));
  EXPECT_EQ(file.m_Parameters.m_Block.wRate, (std::array<uint16_t, 4>{250, 250, 250, 750}));
}

TEST_F(VR3Page, AFailedWriteRestoresTheRatesShown) {
  // A Z rate the list does not offer and a default second Z rate both select the first entry.
  m_block[83] = m_block[85] = m_block[87] = 0xEE;  // 750 Hz
  m_block[84] = m_block[86] = m_block[88] = 0x02;
  m_sim.SetBlock(m_block);
  ConnectAndDownload();
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE)->currentIndex(), 0);
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE2)->currentIndex(), 0);
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Z_VALUE), QString::fromUtf8("\u00B12 g, 750 Hz"));

  Combo(CVR3Dlg::IDC_RATE)->setCurrentIndex(3);
  Combo(CVR3Dlg::IDC_RATE2)->setCurrentIndex(4);
  m_sim.FailNext('W', CSimFault::Corrupt(1));  // "WX"
  m_page->OnSaveRates();
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE)->currentIndex(), 0);
  EXPECT_EQ(Combo(CVR3Dlg::IDC_RATE2)->currentIndex(), 0);
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Z_VALUE), QString::fromUtf8("\u00B12 g, 750 Hz"));
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_Z2_VALUE), QString::fromUtf8("\u00B18 g, 6000 Hz"));
  EXPECT_EQ(Rates(std::vector<uint8_t>(m_page->Device().m_Params.begin(), m_page->Device().m_Params.end())),
            (std::vector<int>{750, 750, 750, 0}));
}

TEST_F(VR3Page, ADeviceWithOnlyTheSecondZAxisWritesTheDefaultRateForTheOthers) {
  m_block[64] = 0x08;
  m_sim.SetBlock(m_block);
  ConnectAndDownload();
  EXPECT_FALSE(m_page->Control(CVR3Dlg::IDC_RATE_LABEL)->isVisibleTo(m_page.get()));
  EXPECT_FALSE(m_page->Control(CVR3Dlg::IDC_RATE)->isVisibleTo(m_page.get()));
  EXPECT_TRUE(m_page->Control(CVR3Dlg::IDC_RATE2)->isVisibleTo(m_page.get()));
  EXPECT_EQ(Text(CVR3Dlg::IDC_AXIS_X_VALUE), "");
  Combo(CVR3Dlg::IDC_RATE)->setCurrentIndex(3);  // hidden: not taken
  Combo(CVR3Dlg::IDC_RATE2)->setCurrentIndex(2);
  m_page->OnSaveRates();
  EXPECT_EQ(Rates(m_sim.Block()), (std::vector<int>{1000, 1000, 1000, 1500}));
}
}  // namespace
