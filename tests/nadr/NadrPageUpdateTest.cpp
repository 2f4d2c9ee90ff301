// Firmware updates from the inspection-system page: which update is offered, the refusals,
// the update threads against the simulated boot loaders, and closing the page while jobs run.
#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>

#include "../devices/DeviceTestSupport.h"
#include "NadrPageFixture.h"
#include "controls/CLedButton.h"
#include "core/LanguageStrings.h"

namespace {
using namespace nadrtest;
using Page = NadrPage;

// Puts the image version file on a simulated unit.
void SetImageVersion(CSimTAVDevice& sim, int32_t version) {
  QByteArray bytes(4, 0);
  for (int i = 0; i < 4; ++i) bytes[i] = char((version >> (8 * i)) & 0xFF);
  sim.Files().AddFile("IMGVER/IMGAGES.VER", bytes);
}

QStringList Texts(const std::vector<MESSAGEBOXREQUEST>& boxes) {
  QStringList texts;
  for (const MESSAGEBOXREQUEST& box : boxes) texts << box.strText;
  return texts;
}

TEST_F(Page, UpdateIsOfferedByFirmwareAndImageVersion) {
  struct CASE {
    NADRUNIT unit;
    uint8_t major, tenths, hundredths;
    int imageVersion;  // -2: none put on the unit
    bool offered;
  } cases[] = {
      {NADRUNIT_TAV, 3, 7, 5, 61, false}, {NADRUNIT_TAV, 3, 7, 5, 60, true}, {NADRUNIT_TAV, 3, 7, 4, 61, true},
      {NADRUNIT_DOV, 1, 4, 4, 44, true},  {NADRUNIT_DOV, 1, 4, 4, 45, false}, {NADRUNIT_DOV, 1, 4, 3, 45, true},
      {NADRUNIT_KL2, 2, 4, 2, -2, false}, {NADRUNIT_KL2, 2, 4, 1, -2, true},
  };
  MakePage();
  const int updates[] = {CNadrDOVDlg::IDC_TAV_UPDATE, CNadrDOVDlg::IDC_KL2_UPDATE, CNadrDOVDlg::IDC_DOV_UPDATE};
  const int connects[] = {CNadrDOVDlg::IDC_TAV_CONNECT, CNadrDOVDlg::IDC_KL2_CONNECT, CNadrDOVDlg::IDC_DOV_CONNECT};
  for (const CASE& c : cases) {
    CSimTAVDevice& sim = c.unit == NADRUNIT_TAV ? m_tav : c.unit == NADRUNIT_DOV ? static_cast<CSimTAVDevice&>(m_dov)
                                                                                 : static_cast<CSimTAVDevice&>(m_kl2);
    sim.SetVersion(c.major, c.tenths, c.hundredths);
    if (c.imageVersion != -2) SetImageVersion(sim, c.imageVersion);
    // Connected afresh, so that the unit's new version is read.
    if (m_page->Led(c.unit)->GetLedState() != 0) m_page->Button(connects[c.unit])->click();
    QCoreApplication::sendPostedEvents();
    Connect(c.unit);
    m_boxes.clear();
    m_answers = {IDNO};
    m_page->Button(updates[c.unit])->click();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, UiTextOfId(c.offered ? 221 : 220)) << c.unit << " " << c.imageVersion;
    // Declined or not needed: the unit is free again.
    EXPECT_FALSE(m_page->Units().IsBusy(c.unit));
    EXPECT_FALSE(m_page->Units().IsThreadRunning(c.unit));
  }
}

TEST_F(Page, SensorUnitWithoutVersionWarnsThenAsks) {
  MakePage();
  ASSERT_TRUE(m_page->Units().m_KL2.Connect(true, TAV_FIND_HID));
  m_kl2.FailNext('V', CSimFault::Silence(), 10);
  m_answers = {IDOK, IDNO};
  m_page->Button(CNadrDOVDlg::IDC_KL2_UPDATE)->setEnabled(true);
  m_page->Button(CNadrDOVDlg::IDC_KL2_UPDATE)->click();
  EXPECT_EQ(Texts(m_boxes), QStringList({UiTextOfId(219), UiTextOfId(221)}));
}

TEST_F(Page, UpdateOverBluetoothIsRefusedWithTheUsbBox) {
  devtest::CSerialInstrument<CSimTAVDevice> bluetooth(m_dir, 7);
  bluetooth.sim.SetVersion(3, 0, 0);
  MakePage();
  ASSERT_TRUE(m_page->Units().m_TAV.Connect(false, TAV_FIND_BLUETOOTH));
  m_page->OnUpdateTAV();
  EXPECT_EQ(Texts(m_boxes), QStringList({UiTextOfId(218)}));
  EXPECT_FALSE(m_page->Units().IsBusy(NADRUNIT_TAV));
  EXPECT_FALSE(m_page->Units().IsThreadRunning(NADRUNIT_TAV));
}

TEST_F(Page, BusyUnitRefusesTheUpdate) {
  MakePage();
  m_page->Units().SetBusy(NADRUNIT_DOV, true);
  m_page->OnUpdateDOV();
  EXPECT_EQ(Texts(m_boxes), QStringList({UiTextOfId(390) + "\n\n" + UiTextOfId(391)}));
  EXPECT_EQ(m_dov.CommandCount('V'), 0);
}

TEST_F(Page, LoadDeviceWithCurrentFirmwareGetsOnlyItsImagesAndIsReleased) {
  MakePage();
  m_tav.SetVersion(3, 7, 5);
  SetImageVersion(m_tav, 60);
  Connect(NADRUNIT_TAV);
  m_answers = {IDYES, IDOK};
  m_page->OnUpdateTAV();
  ASSERT_TRUE(WaitIdle(NADRUNIT_TAV));
  // No image sources are kept here, so the images fail; the firmware is left alone.
  EXPECT_EQ(Texts(m_boxes), QStringList({UiTextOfId(221), UiTextOfId(217)}));
  EXPECT_EQ(m_tav.PlusCount(), 0);
  EXPECT_TRUE(m_tav.Released());
  EXPECT_EQ(m_page->Led(NADRUNIT_TAV)->GetLedState(), 0);
}

TEST_F(Page, FlashingSensorUnitRefusesConnectsUntilItsResult) {
  const QByteArray image = devtest::MakeHexImage(40);
  devtest::PutFirmwareImage(m_dir, 355, image);
  m_kl2.SetVersion(2, 4, 1);
  m_kl2.SetBootLoader(3000);
  MakePage();
  Connect(NADRUNIT_KL2);
  m_answers = {IDYES, IDOK};
  m_page->OnUpdateKL2();
  ASSERT_TRUE(m_page->Units().IsThreadRunning(NADRUNIT_KL2));
  // A connect (as the read-all sequence makes) does not reach the unit being flashed, and
  // leaves its section disabled.
  EXPECT_FALSE(m_page->Units().ConnectKL2(TAV_FIND_HID));
  ASSERT_TRUE(WaitIdle(NADRUNIT_KL2));
  EXPECT_EQ(Texts(m_boxes), QStringList({UiTextOfId(221), UiTextOfId(215)}));
  EXPECT_EQ(m_kl2.AcceptedImage(), devtest::WithoutLineFeeds(image));
  EXPECT_EQ(m_page->Led(NADRUNIT_KL2)->GetLedState(), 0);
}

TEST_F(Page, ClosingWhileJobsRunNeitherCrashesNorHangs) {
  // A flash, and a connect of each other unit whose parameter request is never answered, all
  // cut short by the page's end.
  const QByteArray image = devtest::MakeHexImage(20);
  devtest::PutFirmwareImage(m_dir, 1660, image);
  m_tav.SetVersion(3, 0, 0);
  m_tav.SetBootLoader(0);
  SetImageVersion(m_tav, 61);
  MakePage();
  Connect(NADRUNIT_TAV);
  m_answers = {IDYES};
  m_page->OnUpdateTAV();
  m_dov.FailNext('P', CSimFault::Silence(), 2);
  m_kl2.FailNext('P', CSimFault::Silence(), 1);
  // The sensor unit's connect first: its command waits for the unit's answers on this thread,
  // while the test-control unit's returns once the link is open. Each job then waits for its
  // parameters through the whole reply time-out (both of the test-control unit's tries), and
  // the page closes as soon as both have asked. A job's flag is set by its command and cleared
  // only after the request, so a sensor-unit connect that found no answer has no job to wait for.
  m_page->OnConnectKL2();
  const bool sensorJob = m_page->Units().IsThreadRunning(NADRUNIT_KL2);
  m_page->OnConnectDOV();
  ASSERT_TRUE(WaitUntil([&] { return (!sensorJob || m_kl2.CommandCount('P') >= 1) && m_dov.CommandCount('P') >= 1; }));
  m_page.reset();
  SUCCEED();
}

}  // namespace
