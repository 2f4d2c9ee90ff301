// The inspection-system page: its unit sections' displays and the connection of the three
// simulated units.
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "NadrPageFixture.h"
#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "platform/Messaging.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "support/FiguresForUser.h"

namespace {
using namespace nadrtest;
using Page = NadrPage;

// Numbers counted up from WM_APP (0x8000), so 0x803A is WM_APP + 58. They must equal those the
// page handles: with a differing one the message passes unnoticed and the field keeps its old
// content. As the tests below post them, a version or a status code travels in wParam, while the
// link state (1 connected, 0 not) and the seconds left travel in lParam.
constexpr unsigned kTAVLinkState = 0x8001;
constexpr unsigned kDOVStatusText = 0x803C;
constexpr unsigned kTAVVersion = 0x803A;
constexpr unsigned kKL2Version = 0x8040;
constexpr unsigned kDOVVersion = 0x8046;
constexpr unsigned kDOVTimeLeft = 0x804A;

// True only for exactly this dark red; another shade used for the highlight would make every check
// for an alert fail and every check for no alert pass.
bool Alert(CColorStatic* field) { return field->BackgroundColor() == QColor(0x7F, 0, 0); }

// PostMessage only queues the message. Sending the posted events at once makes the page handle it
// before this returns, so a test may check the fields on its next line without waiting.
void Deliver(QObject* page, unsigned message, WPARAM wParam, LPARAM lParam) {
  PostMessage(page, message, wParam, lParam);
  QCoreApplication::sendPostedEvents();
}

// A version comes in thousandths and is shown with two decimals, so 3749 reads "V 3.75". That case
// must not be highlighted although it is below 3750, while 3740 must be: a version that rounds up
// to the shown threshold passes.
TEST_F(Page, VersionsAreHighlightedBelowEachUnitsThreshold) {
  MakePage();
  struct CASE {
    unsigned message;
    WPARAM word;
    int field;
    const char* text;
    bool alert;
  } cases[] = {
      {kTAVVersion, 3750, CNadrDOVDlg::IDC_TAV_VERSION, "V 3.75", false},
      {kTAVVersion, 3740, CNadrDOVDlg::IDC_TAV_VERSION, "V 3.74", true},
      {kKL2Version, 2420, CNadrDOVDlg::IDC_KL2_VERSION, "V 2.42", false},
      {kKL2Version, 2410, CNadrDOVDlg::IDC_KL2_VERSION, "V 2.41", true},
      {kDOVVersion, 1440, CNadrDOVDlg::IDC_DOV_VERSION, "V 1.44", false},
      {kDOVVersion, 1430, CNadrDOVDlg::IDC_DOV_VERSION, "V 1.43", true},
      {kTAVVersion, 3749, CNadrDOVDlg::IDC_TAV_VERSION, "V 3.75", false},
      // A version not read comes as 64536: shown as not known, not as "V 64.54".
      {kDOVVersion, 64536, CNadrDOVDlg::IDC_DOV_VERSION, "-", true},
  };
  // All cases run on one page, so each field still holds what its previous case left. That makes
  // the order count: the load device's field turns red at 3740 and has to lose the highlight again
  // at 3749.
  for (const CASE& c : cases) {
    Deliver(m_page.get(), c.message, c.word, 0);
    EXPECT_EQ(m_page->ColorField(c.field)->text(), c.text) << c.word;
    EXPECT_EQ(Alert(m_page->ColorField(c.field)), c.alert) << c.word;
  }
}

TEST_F(Page, RepeatedLinkStateStillSetsTheCaptionAndClearsTheFields) {
  MakePage();
  Deliver(m_page.get(), kTAVLinkState, 0, 1);
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 1);
  EXPECT_EQ(m_page->Button(CNadrDOVDlg::IDC_TAV_CONNECT)->text(), UiTextOfId(106));
  EXPECT_TRUE(m_page->Button(CNadrDOVDlg::IDC_TAV_UPDATE)->isEnabled());
  // An outdated version gives the field both a text and a red background, so the disconnect that
  // follows has to take back the two of them.
  Deliver(m_page.get(), kTAVVersion, 3740, 0);

  Deliver(m_page.get(), kTAVLinkState, 0, 0);
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 0);
  EXPECT_EQ(m_page->ColorField(CNadrDOVDlg::IDC_TAV_VERSION)->text(), "");
  EXPECT_FALSE(Alert(m_page->ColorField(CNadrDOVDlg::IDC_TAV_VERSION)));

  // The same state again: the caption is set and the fields are cleared once more.
  m_page->Button(CNadrDOVDlg::IDC_TAV_CONNECT)->setText("x");
  // The link state is already 0 here, yet the field, the bar and the caption are filled again by
  // hand. A page that skipped an unchanged state would leave "x", the version and 40 standing.
  Deliver(m_page.get(), kTAVVersion, 3740, 0);
  m_page->Progress(CNadrDOVDlg::IDC_TAV_PROGRESS)->setValue(40);
  Deliver(m_page.get(), kTAVLinkState, 0, 0);
  EXPECT_EQ(m_page->Button(CNadrDOVDlg::IDC_TAV_CONNECT)->text(), UiTextOfId(146));
  EXPECT_EQ(m_page->ColorField(CNadrDOVDlg::IDC_TAV_VERSION)->text(), "");
  EXPECT_EQ(m_page->Progress(CNadrDOVDlg::IDC_TAV_PROGRESS)->value(), 0);
}

TEST_F(Page, StatusLineFollowsTheCodesAndIgnoresOthers) {
  MakePage();
  Deliver(m_page.get(), kDOVStatusText, 6, 0);
  EXPECT_EQ(m_page->StatusText(), UiTextOfId(444) + " (TAV12)");
  // Code 9 has no text of its own: the line must keep what code 6 wrote, neither cleared nor
  // replaced.
  Deliver(m_page.get(), kDOVStatusText, 9, 0);
  EXPECT_EQ(m_page->StatusText(), UiTextOfId(444) + " (TAV12)");
  // 75 seconds are split into 60 + 15 and shown as "1 min 15 s", after the text of id 108.
  Deliver(m_page.get(), kDOVTimeLeft, 0, 75);
  EXPECT_TRUE(m_page->StatusText().startsWith(UiTextOfId(108))) << m_page->StatusText().toStdString();
  EXPECT_TRUE(m_page->StatusText().contains(QLatin1String(" 1 min 15 s "))) << m_page->StatusText().toStdString();
  Deliver(m_page.get(), kDOVStatusText, 0, 0);
  EXPECT_EQ(m_page->StatusText(), "");
}

// All three units are connected before anything is checked, so a value that landed in another
// unit's section, or was wiped by a later connection, would show.
TEST_F(Page, ConnectsAndIdentifiesTheThreeUnits) {
  MakePage();
  Connect(NADRUNIT_DOV);
  Connect(NADRUNIT_KL2);
  Connect(NADRUNIT_TAV);

  for (NADRUNIT unit : {NADRUNIT_TAV, NADRUNIT_KL2, NADRUNIT_DOV}) {
    EXPECT_EQ(m_page->Led(unit)->GetLedState(), 1) << unit;
    // The lamp tells only that the link is up; the cleared busy flag tells that the unit's work
    // has ended as well.
    EXPECT_FALSE(m_page->Units().IsBusy(unit)) << unit;
  }
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_DOV_ID), "0A1B2C3D4E5F");
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_DOV_MEMORY), testsupport::FiguresForUser(QStringLiteral("4.00 GB")));
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_DOV_BATTERY), testsupport::FiguresForUser(QStringLiteral("6.75 Ah")));
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_DOV_VERSION), "V 1.44");
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_KL2_ID), "202600000742");
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_KL2_VERSION), "V 2.42");
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_TAV_ID), "120000000099");
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_TAV_VERSION), "V 3.74");
  // The simulated load device reports 3.74, just below its threshold of 3.75, so red is the
  // expected outcome here.
  EXPECT_TRUE(Alert(m_page->ColorField(CNadrDOVDlg::IDC_TAV_VERSION)));
  // Calibrated 366 days ago (sensor unit) is past the period, 365 (load device) is not.
  EXPECT_TRUE(Alert(m_page->ColorField(CNadrDOVDlg::IDC_KL2_CALIBRATION)));
  EXPECT_FALSE(Alert(m_page->ColorField(CNadrDOVDlg::IDC_TAV_CALIBRATION)));
  EXPECT_FALSE(Text(CNadrDOVDlg::IDC_TAV_CALIBRATION).isEmpty());
  EXPECT_EQ(m_page->StatusText(), "");
  EXPECT_TRUE(m_boxes.empty());
  // The units' project folder exists.
  EXPECT_TRUE(m_dov.Files().Journal().contains("MD PR"));
}

TEST_F(Page, ConnectButtonTogglesAndReconnectsWithAFullIdentification) {
  MakePage();
  Connect(NADRUNIT_TAV);
  ASSERT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 1);
  // Counts the parameter requests so far. The number must stay the same over the disconnect and
  // grow with the next connection, which proves that the unit is read again and its old values are
  // not reused.
  const int reads = m_tav.CommandCount('P');

  m_page->Button(CNadrDOVDlg::IDC_TAV_CONNECT)->click();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 0);
  EXPECT_FALSE(m_page->Units().IsThreadRunning(NADRUNIT_TAV));
  // The empty field also matters for the end of the test: the ID found there can only come from
  // the second connection.
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_TAV_ID), "");
  EXPECT_EQ(m_tav.CommandCount('P'), reads);

  Connect(NADRUNIT_TAV);
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 1);
  EXPECT_GT(m_tav.CommandCount('P'), reads);
  EXPECT_EQ(Text(CNadrDOVDlg::IDC_TAV_ID), "120000000099");
}

TEST_F(Page, UnitThatStopsAnsweringIsConnectedAfresh) {
  MakePage();
  Connect(NADRUNIT_DOV);
  // Opens are counted by device path, so the path is looked up first; front() needs the simulated
  // unit to be enumerated.
  const int opens = m_bridge.OpenCount(m_bridge.Enumerate(kVid, kDOVPid)->front().path);
  m_dov.FailNext('B', CSimFault::Silence());
  // The unit is already connected. Its status request goes unanswered, so the call must open the
  // device once more and still succeed, instead of trusting the old link.
  EXPECT_TRUE(m_page->Units().OpenDOV(TAV_FIND_HID));
  EXPECT_EQ(m_bridge.OpenCount(m_bridge.Enumerate(kVid, kDOVPid)->front().path), opens + 1);

  // The sensor unit answers its status with 0: closed and connected afresh as well.
  Connect(NADRUNIT_KL2);
  const std::string kl2 = m_bridge.Enumerate(kVid, kKL2Pid)->front().path;
  const int kl2Opens = m_bridge.OpenCount(kl2);
  m_kl2.FailNext('B', CSimFault::Silence());
  EXPECT_TRUE(m_page->Units().OpenKL2(TAV_FIND_HID));
  EXPECT_GT(m_bridge.OpenCount(kl2), kl2Opens);
}

// A unit that does not identify itself (its parameter request unanswered, or a bad block)
// is named in a box and in the status line, its lamp goes out and its section is the user's
// again.
TEST_F(Page, ParametersNotReadNameTheUnitAndPutOutItsLamp) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  struct CASE {
    NADRUNIT unit;
    const char* name;
    int connect;
  } cases[] = {
      {NADRUNIT_KL2, "KL2", CNadrDOVDlg::IDC_KL2_CONNECT},
      {NADRUNIT_TAV, "TAV", CNadrDOVDlg::IDC_TAV_CONNECT},
      {NADRUNIT_DOV, "DOV", CNadrDOVDlg::IDC_DOV_CONNECT},
  };
  MakePage();
  // The faults are set before the first connection, one for each unit: the sensor unit leaves its
  // parameter request unanswered, the other two send a block with a bad checksum. Both kinds must
  // end in the same box, status line and lamp.
  m_kl2.FailNext('P', CSimFault::Silence());
  m_tav.SetBadChecksum(40);
  m_dov.SetBadChecksum(40);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous unit's box, so that the wait below cannot end early and m_boxes[0]
    // belongs to this unit.
    m_boxes.clear();
    Connect(c.unit);
    ASSERT_TRUE(WaitUntil([&] { return !m_boxes.empty(); }));
    const QString named = QStringLiteral("No %1 unit answered on USB.").arg(c.name);
    EXPECT_EQ(m_boxes[0].strText, named + "\nCheck that it is switched on and connected, and that the port leads to it.");
    EXPECT_EQ(m_boxes[0].nType, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(m_page->StatusText(), named);
    EXPECT_EQ(m_page->Led(c.unit)->GetLedState(), 0);
    EXPECT_EQ(m_page->Button(c.connect)->text(), "Connect");
    EXPECT_TRUE(m_page->Button(c.connect)->isEnabled());
    EXPECT_FALSE(m_page->Units().IsBusy(c.unit));
  }
  // Checked after three failures in a row: none of them may leave the list locked.
  EXPECT_TRUE(m_page->List()->isEnabled());
}

// A connect that finds no unit names the unit and where it looked; nothing starts.
TEST_F(Page, UnitNotFoundIsNamedWithWhereTheSearchLooked) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  // The search itself fails here, so unlike in the test above no device is ever opened and no
  // thread may be left running for the unit.
  m_bridge.SetEnumerationFails(true);
  MakePage();
  m_page->Button(CNadrDOVDlg::IDC_DOV_CONNECT)->click();
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(m_boxes.size(), 1u);
  // Only the first line is compared; the rest of the text depends on where the search looked.
  EXPECT_TRUE(m_boxes[0].strText.startsWith("No DOV unit answered on USB.\n")) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(m_page->Led(NADRUNIT_DOV)->GetLedState(), 0);
  EXPECT_TRUE(m_page->Button(CNadrDOVDlg::IDC_DOV_CONNECT)->isEnabled());
  EXPECT_TRUE(m_page->List()->isEnabled());
  EXPECT_FALSE(m_page->Units().IsThreadRunning(NADRUNIT_DOV));
}

TEST_F(Page, EnlargingStretchesTheListAndTheStatusRowOnly) {
  MakePage();
  m_page->show();
  // The layout has to be settled before the rectangles are taken, or the differences below would
  // include the first layout as well as the resize.
  QCoreApplication::sendPostedEvents();
  const QRect list = m_page->Control(CNadrDOVDlg::IDC_LIST)->geometry();
  const QRect bar = m_page->Control(CNadrDOVDlg::IDC_BOTTOM_PROGRESS)->geometry();
  const QRect button = m_page->Control(CNadrDOVDlg::IDC_TAV_UPDATE)->geometry();
  const QRect connect = m_page->Control(CNadrDOVDlg::IDC_TAV_CONNECT)->geometry();
  m_page->resize(m_page->width() + 100, m_page->height() + 50);
  QCoreApplication::sendPostedEvents();
  // Adjusting only the right and bottom edges means the top left corner stays and the list takes
  // up the whole growth of 100 by 50.
  EXPECT_EQ(m_page->Control(CNadrDOVDlg::IDC_LIST)->geometry(), list.adjusted(0, 0, 100, 50));
  // The status row moves down with the bottom edge and its bar keeps to the right edge.
  const QRect barNow = m_page->Control(CNadrDOVDlg::IDC_BOTTOM_PROGRESS)->geometry();
  EXPECT_EQ(barNow.top(), bar.top() + 50);
  EXPECT_EQ(barNow.right(), bar.right() + 100);
  // The units' rows keep their height; the update buttons keep to the right edge.
  EXPECT_EQ(m_page->Control(CNadrDOVDlg::IDC_TAV_UPDATE)->geometry(), button.translated(100, 0));
  EXPECT_EQ(m_page->Control(CNadrDOVDlg::IDC_TAV_CONNECT)->geometry(), connect);
}

TEST_F(Page, EachUnitsLampNamesItsUnit) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  MakePage();
  const struct {
    NADRUNIT unit;
    const char* name;
  } units[] = {{NADRUNIT_DOV, "DOV"}, {NADRUNIT_KL2, "KL2"}, {NADRUNIT_TAV, "TAV12"}};
  QStringList captions;
  for (const auto& u : units) {
    captions << m_page->Led(u.unit)->text();
    EXPECT_TRUE(captions.last().contains(QLatin1String(u.name))) << captions.last().toStdString();
  }
  // Containing the right name is not enough, since one caption listing all the units would pass
  // for each lamp. Three different texts must remain.
  captions.removeDuplicates();
  EXPECT_EQ(captions.size(), 3);
}

}  // namespace
