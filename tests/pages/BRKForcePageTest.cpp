// The force page: live value and tare, recordings into the project's BRKForce folder, the
// converter coming and going, the edits and their profile values, closing the tab.
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "BRKForcePageFixture.h"
#include "pages/BRKForceStore.h"
#include "tml/CTMLFileBRKForce.h"

namespace {

class BRKForcePage : public BRKForcePageFixture {};

// The tare takes the force shown at the click as its zero: 5000 N becomes 0 N, and later values
// are shown less those 5000 N.
TEST_F(BRKForcePage, ShowsTheLiveForceAndTaresItToZero) {
  OpenPage();
  ASSERT_TRUE(Live());  // 10 kN, 2.0 mV/V and 1.0 mV/V
  EXPECT_TRUE(m_page->TareButton()->isEnabled());
  m_page->TareButton()->click();
  ASSERT_TRUE(ShowsForce(QStringLiteral("0 N")));
  EXPECT_DOUBLE_EQ(m_page->Tare(), 5000.0);
  m_converter.SetRaw(2400);  // 1.2 mV/V: 6000 N before the tare
  EXPECT_TRUE(ShowsForce(QStringLiteral("1000 N")));
}

TEST_F(BRKForcePage, RecordingsAreStoredUnderTheFirstFreeNumbersAndAnnounced) {
  OpenPage();
  ASSERT_TRUE(Live());
  m_page->TareButton()->click();
  // The tare has to be in place before the raw value changes below, because the stored file is
  // checked for the 5000 N that belong to raw 2000.
  ASSERT_TRUE(ShowsForce(QStringLiteral("0 N")));
  m_page->SerialEdit()->setText(QStringLiteral("S-123"));
  m_page->IdEdit()->setText(QStringLiteral("Car A"));
  m_converter.SetRaw(2200);  // 5500 N, 500 N after the tare
  // Second argument: how many files the main window has been told of so far. The helper returns
  // once there is one more.
  ASSERT_TRUE(RecordAndStore(3, 0));
  EXPECT_EQ(m_page->IdEdit()->text(), QString());  // a stop empties the id
  // The fixture fills the UI texts with ids, so the button is checked by its text id and not by
  // any wording.
  EXPECT_EQ(m_page->StartButton()->text(), QStringLiteral("#872"));
  // RecordAndStore calls OnStartStop directly and so passes by the button's disabled state; the
  // test has to wait itself until a new recording may start.
  ASSERT_TRUE(WaitFor([this] { return m_page->StartButton()->isEnabled(); }));
  ASSERT_TRUE(ShowsForce(QStringLiteral("500 N")));
  ASSERT_TRUE(RecordAndStore(2, 1));

  ASSERT_EQ(m_main.m_added.size(), 2u);
  EXPECT_EQ(m_main.m_added[0].DataID, WPARAM(kProject));
  // Comparing QFileInfo objects compares the files meant, so a different spelling of the same path
  // does no harm.
  EXPECT_EQ(QFileInfo(m_main.m_added[0].path), QFileInfo(ForceFile("00000000.TML")));
  EXPECT_EQ(QFileInfo(m_main.m_added[1].path), QFileInfo(ForceFile("00000001.TML")));

  CTMLFileBRKForce file;
  ASSERT_TRUE(file.Load(ForceFile("00000000.TML"))) << file.LastError().toStdString();
  EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 1.0f);
  EXPECT_EQ(file.m_Serial.Get(), "S-123");
  EXPECT_EQ(file.m_ID.GetID().trimmed(), "Car A");
  EXPECT_DOUBLE_EQ(file.m_Factor.Get(), 2.0);
  // The file holds the range in newtons, while the edit shows 10 kN.
  EXPECT_DOUBLE_EQ(file.m_Range.Get(), 10000.0);
  EXPECT_DOUBLE_EQ(file.m_Tare.Get(), 5000.0);
  EXPECT_EQ(file.m_ConverterConstants.GetAt(0), 1000.0);
  EXPECT_EQ(file.m_ConverterConstants.GetAt(1), 2000.0);
  EXPECT_EQ(file.m_ConverterConstants.GetAt(2), 1.0);
  // At least three, not exactly: more samples can arrive between the third drawn point and the
  // stop.
  ASSERT_GE(file.m_Measurement.GetSampleCount(), 3u);
  // Every sample is the force after the tare.
  const QByteArray bytes = [&] {
    QFile raw(ForceFile("00000000.TML"));
    raw.open(QIODevice::ReadOnly);
    return raw.readAll();
  }();
  // Raw 2200 is 1.1 mV/V, or 5500 N, less the tare of 5000 N. The search is for the eight bytes of
  // this double as they lie in memory, so the stored value must match exactly, with no tolerance.
  double expected = 500.0;
  EXPECT_TRUE(bytes.contains(QByteArray(reinterpret_cast<const char*>(&expected), 8)));
  EXPECT_TRUE(m_boxes.isEmpty());
}

// Feeds the handler by hand: WPARAM carries the force in newtons, LPARAM the bytes recorded so far
// at 8 a sample. The time on the axis thus follows from the byte count and not from a clock.
TEST_F(BRKForcePage, TheChartShowsTheLastTenSecondsWhileRecordingAndTheWholeRecordingAfter) {
  OpenPage();
  // The window needs a real size and must be shown, since the legend check at the end works in
  // pixels.
  m_main.resize(1000, 700);
  m_page->resize(1000, 700);
  m_main.show();
  ASSERT_TRUE(Live());
  m_page->OnStartStop();
  // 105 samples at 5.25 a second: 20 s.
  m_page->OnForceRecorded(WPARAM(42), LPARAM(8 * 105));
  // 840 bytes are 105 samples, and 105 / 5.25 is 20 s, so the ten-second window runs from 10 to
  // 20. The test runs no event loop between the call and these checks.
  EXPECT_DOUBLE_EQ(m_page->Chart()->xAxis->range().lower, 10.0);
  EXPECT_DOUBLE_EQ(m_page->Chart()->xAxis->range().upper, 20.0);
  // WPARAM is unsigned, so -300 wraps on the way in; the page must read it back as a signed number
  // for the lower axis limit checked below to hold.
  m_page->OnForceRecorded(WPARAM(-300), LPARAM(8 * 106));
  m_page->OnForceRecorded(WPARAM(900), LPARAM(8 * 107));
  m_page->OnStartStop();
  // While recording, the lower edge was past 10 s; its return to 0 marks the change to the whole
  // recording.
  ASSERT_TRUE(WaitFor([this] { return m_page->Chart()->xAxis->range().lower == 0.0; }));
  // The whole recording lies inside the plot, none of it on an edge or under the legend.
  QCustomPlot& chart = *m_page->Chart();
  // Brings the layout up to date, so that the axis pixels and the legend's rectangle belong to the
  // new ranges.
  chart.replot();
  EXPECT_GT(chart.xAxis->range().upper, 107.0 / 5.25);
  EXPECT_LT(chart.yAxis->range().lower, -300.0);
  EXPECT_GT(chart.yAxis->range().upper, 900.0);
  // Pixel rows grow downwards, so a larger value than the legend's bottom means that the peak is
  // drawn below it.
  if (chart.legend->visible()) EXPECT_GT(chart.yAxis->coordToPixel(900.0), chart.legend->outerRect().bottom());
}

// Only the text is waited for after the unplugging; lamp and buttons are checked straight after
// it, so the page must have changed them by the time "- N" shows. After Reconnect the page has to
// recover without any user action.
TEST_F(BRKForcePage, AnUnpluggedConverterIsSearchedAgain) {
  OpenPage();
  ASSERT_TRUE(Live());
  m_converter.Disconnect();
  ASSERT_TRUE(ShowsForce(QStringLiteral("- N")));
  EXPECT_EQ(m_page->Lamp()->GetLedState(), 0);
  EXPECT_FALSE(m_page->StartButton()->isEnabled());
  EXPECT_FALSE(m_page->TareButton()->isEnabled());
  m_converter.Reconnect();
  EXPECT_TRUE(Live());
}

TEST_F(BRKForcePage, ClosingTheTabStoresARecordingInProgressAndNothingElse) {
  OpenPage();
  ASSERT_TRUE(Live());
  m_page->OnTabClose(WPARAM(3), LPARAM(4));
  EXPECT_TRUE(m_page->IsFinished());
  // The answer to the close request is posted to the main window, so it arrives only when posted
  // events are delivered. It carries the two parameters of the request unchanged.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_main.m_closed, (std::vector<std::pair<WPARAM, LPARAM>>{{3, 4}}));
  // Closing without a recording must not even make the folder.
  EXPECT_FALSE(QFileInfo::exists(ProjectFolder() + "/BRKForce"));

  // The new page is constructed before the old one is destroyed by the assignment, but
  // OnInitDialog runs only after the old one has gone.
  OpenPage();
  ASSERT_TRUE(Live());
  m_page->OnStartStop();
  ASSERT_TRUE(WaitFor([this] { return m_page->Chart()->graph(0)->dataCount() >= 2; }));
  m_page->OnTabClose(WPARAM(5), LPARAM(6));
  // The tab is closed in the middle of a recording, and the file is announced some time later, so
  // the test waits for it.
  ASSERT_TRUE(WaitFor([this] { return m_main.m_added.size() == 1; }));
  EXPECT_EQ(QFileInfo(m_main.m_added[0].path), QFileInfo(ForceFile("00000000.TML")));
  CTMLFileBRKForce file;
  EXPECT_TRUE(file.Load(ForceFile("00000000.TML")));
  EXPECT_GE(file.m_Measurement.GetSampleCount(), 2u);
  EXPECT_FALSE(m_converter.Streaming());
}

TEST_F(BRKForcePage, AFolderThatCannotBeMadeKeepsTheRecordingAndSaysSo) {
  // A file holds the folder's name.
  QFile blocker(ProjectFolder() + "/BRKForce");
  // An empty file is enough: no folder can be made while a file has its name.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  OpenPage();
  ASSERT_TRUE(Live());
  m_page->OnStartStop();
  ASSERT_TRUE(WaitFor([this] { return m_page->Chart()->graph(0)->dataCount() >= 1; }));
  m_page->OnStartStop();
  ASSERT_TRUE(WaitFor([this] { return !m_boxes.isEmpty(); }));
  EXPECT_TRUE(m_main.m_added.empty());
  // The box has two lines: the reason, then the path of the recording that was kept.
  const QStringList lines = m_boxes[0].split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], ForceStoreFailureText(FORCESTORE::NoFolder));
  // The path is shown with the platform's separators; it is turned back before use.
  const QString kept = QDir::fromNativeSeparators(lines[1]);
  EXPECT_TRUE(QFileInfo::exists(kept));
  m_page.reset();
  EXPECT_TRUE(QFileInfo::exists(kept));  // it outlives the page
  // Since the kept file outlives the page, the test removes it, together with the folder it lies
  // in and everything else in there.
  QDir(QFileInfo(kept).path()).removeRecursively();
}

TEST_F(BRKForcePage, ARecordingWithoutOneUsableSampleIsNotStoredAndSaysSo) {
  OpenPage();
  ASSERT_TRUE(Live());
  m_converter.SetBadSampleEnd(true);  // every sample of the stream arrives broken
  // Read before the recording starts, because the worker reads the constants again once it ends.
  // LiveAgain below needs the count from before that.
  const int constantsReads = ConstantsReads();
  m_page->OnStartStop();
  ASSERT_TRUE(WaitFor([this] { return m_converter.Streaming(); }));
  // Progress is taken from the converter's own count; RecordAndStore would wait for points in the
  // chart instead. Three more samples make sure that the stream really delivered something before
  // the stop.
  const int sentBefore = m_converter.SamplesSent();
  ASSERT_TRUE(WaitFor([&] { return m_converter.SamplesSent() >= sentBefore + 3; }));
  m_page->OnStartStop();
  ASSERT_TRUE(WaitFor([this] { return !m_boxes.isEmpty(); }));
  EXPECT_EQ(m_boxes, QStringList{QStringLiteral("#842")});
  EXPECT_TRUE(m_main.m_added.empty());
  EXPECT_FALSE(QFileInfo::exists(ForceFile("00000000.TML")));

  // The next good recording takes the first number.
  m_converter.SetBadSampleEnd(false);
  // Live alone could be satisfied by the lamp and force left from before the recording.
  ASSERT_TRUE(LiveAgain(constantsReads));
  ASSERT_TRUE(RecordAndStore(2, 0));
  EXPECT_EQ(QFileInfo(m_main.m_added[0].path), QFileInfo(ForceFile("00000000.TML")));
  EXPECT_EQ(m_boxes.size(), 1);
}

// Numbers 0, 1 and 3 are taken, so the gap at 2 is used and not 4. The lower-case "00000001.tml"
// must count as taken too, even where file names differ by case.
TEST(BRKForceStore, TakesTheFirstFreeNumberAndNeverReplaces) {
  QTemporaryDir dir;
  g_strDataRoot = dir.path();
  const QString folder = dir.path() + "/Projects/projdt3/BRKForce";
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"00000000.TML", "00000001.tml", "00000003.TML"}) {
    QFile taken(folder + "/" + name);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("taken");
  }
  const QString recording = dir.filePath("rec.tml");
  QFile rec(recording);
  ASSERT_TRUE(rec.open(QIODevice::WriteOnly));
  rec.write("new");
  rec.close();
  const FORCESTORERESULT stored = StoreForceRecording(recording, 3);
  EXPECT_EQ(stored.status, FORCESTORE::Stored);
  EXPECT_EQ(QFileInfo(stored.path), QFileInfo(folder + "/00000002.TML"));
  // Storing moves the recording; the source is gone afterwards.
  EXPECT_FALSE(QFileInfo::exists(recording));
  QFile first(folder + "/00000000.TML");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), "taken");
  // No project folder: nothing is made and the recording stays.
  ASSERT_TRUE(rec.open(QIODevice::WriteOnly));
  rec.close();
  // Project 4 has no folder under the data root. The recording was moved away by the first call
  // and has been made anew just above.
  EXPECT_EQ(StoreForceRecording(recording, 4).status, FORCESTORE::NoFolder);
  EXPECT_TRUE(QFileInfo::exists(recording));
  g_strDataRoot.clear();
}

class BRKForceEdits : public BRKForcePageFixture {
protected:
  // No converter on the bus: the page only searches.
  void SetUp() override {
    // The base puts the converter on the bus, so it can only be taken off afterwards, and before
    // any test opens the page.
    BRKForcePageFixture::SetUp();
    m_converter.Disconnect();
  }
};

TEST_F(BRKForceEdits, RangeAndSensitivityTakeOnlyUsableNumbers) {
  OpenPage();
  QSettings profile;
  EXPECT_EQ(m_page->RangeEdit()->text(), QLocale().toString(10.0, 'f', 1));
  EXPECT_EQ(m_page->SensitivityEdit()->text(), QLocale().toString(2.0, 'f', 4));
  struct Case {
    QLineEdit* edit;
    const char* text;
    float range, sensitivity;
    int messbereich, faktor;
  };
  // The rows run in order on one page, and each expects what the rows before it left behind. The
  // profile holds whole numbers: 12.5 kN is stored as 12500, a sensitivity of 1.5 as 15000, that
  // is times 10000. Text that can't be used changes neither the page nor the profile.
  const Case cases[] = {
      {m_page->RangeEdit(), "12.5", 12500.0f, 2.0f, 12500, 20000},
      {m_page->RangeEdit(), "abc", 12500.0f, 2.0f, 12500, 20000},  // kept
      {m_page->SensitivityEdit(), "1.5", 12500.0f, 1.5f, 12500, 15000},
      {m_page->SensitivityEdit(), "0", 12500.0f, 1.5f, 12500, 15000},  // would divide by 0
      {m_page->SensitivityEdit(), "-2", 12500.0f, 1.5f, 12500, 15000},
      {m_page->SensitivityEdit(), "", 12500.0f, 1.5f, 12500, 15000},
  };
  for (const Case& c : cases) {
    // setText involves no Enter and no loss of focus, so the page has to take the value as the
    // text changes.
    c.edit->setText(QString::fromLatin1(c.text));
    EXPECT_FLOAT_EQ(m_page->Range(), c.range) << c.text;
    EXPECT_FLOAT_EQ(m_page->Sensitivity(), c.sensitivity) << c.text;
    // The defaults stand in for a key not yet written; the first rows see 20000 for the factor
    // that way.
    EXPECT_EQ(profile.value("ForceSensor/Messbereich", 10000).toInt(), c.messbereich) << c.text;
    EXPECT_EQ(profile.value("ForceSensor/Faktor", 20000).toInt(), c.faktor) << c.text;
  }
  m_page->SerialEdit()->setText(QStringLiteral("0215"));
  // The serial is kept as text, or its leading zero would be lost.
  EXPECT_EQ(profile.value("ForceSensor/Serial").toString(), "0215");
  EXPECT_EQ(m_page->ForceText()->text(), "- N");
  EXPECT_FALSE(m_page->TareButton()->isEnabled());
}

TEST_F(BRKForceEdits, AProfileSensitivityOfZeroOrBelowGivesTheDefault) {
  struct Case {
    QVariant faktor;
    float sensitivity;
  };
  // An invalid QVariant stands for a missing key. 15000 / 10000 gives 1.5; zero, a negative number
  // and text that is no number all give 2.0.
  const Case cases[] = {{QVariant(), 2.0f}, {15000, 1.5f}, {0, 2.0f}, {-5, 2.0f}, {QString("x"), 2.0f}};
  for (const Case& c : cases) {
    if (c.faktor.isValid())
      QSettings().setValue("ForceSensor/Faktor", c.faktor);
    else
      QSettings().remove("ForceSensor/Faktor");
    EXPECT_FLOAT_EQ(CBRKForceDlg::SensitivityFromProfile(), c.sensitivity) << c.faktor.toString().toStdString();
  }
  QSettings().setValue("ForceSensor/Faktor", 0);
  QSettings().setValue("ForceSensor/Messbereich", 20000);
  QSettings().setValue("ForceSensor/Serial", "77");
  // The profile must be written before the page opens, as the edits are filled from it: 20000 N
  // shows as 20.0 kN.
  OpenPage();
  EXPECT_FLOAT_EQ(m_page->Sensitivity(), 2.0f);
  EXPECT_EQ(m_page->RangeEdit()->text(), QLocale().toString(20.0, 'f', 1));
  EXPECT_EQ(m_page->SerialEdit()->text(), "77");
}

// Cutting turns -12.7 into -12, where rounding down would give -13. Values beyond int are held at
// its limits, because converting such a double directly is undefined in C++.
TEST(BRKForceNumbers, WholeNewtonsCutTowardsZeroAndStayInRange) {
  EXPECT_EQ(CBRKForceDlg::WholeNewtons(5000.9), 5000);
  EXPECT_EQ(CBRKForceDlg::WholeNewtons(-12.7), -12);
  EXPECT_EQ(CBRKForceDlg::WholeNewtons(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(CBRKForceDlg::WholeNewtons(-1e300), std::numeric_limits<int>::min());
}
}  // namespace
