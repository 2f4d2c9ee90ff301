// The load-device page's link as the user sees it: a link that drops during a download and
// the connect after it, and a connect that finds no load device.
#include <QPushButton>

#include "TAVPageFixture.h"
#include "NoInstrumentConnect.h"
#include "controls/CLedButton.h"
#include "sim/CSimVR3Device.h"

namespace {

class TAVPageLink : public TAVPageFixture {
protected:
  int Lamp() const { return static_cast<CLedButton*>(m_page.Control(CTAVDlg::IDC_LINK))->GetLedState(); }
  QString ConnectText() const { return static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_CONNECT))->text(); }
};

TEST_F(TAVPageLink, ALinkThatDropsDuringADownloadShowsAsLostAndTheNextConnectWorks) {
  SetUiText(804, "Not downloaded: %s");
  m_sim.Files().AddFile("ADJUST/A1.TML", Fixture("ADJUST.TML"));
  m_sim.Files().AddFile("SINGLE/S1.TML", Fixture("SINGLE.TML"));
  // The link drops after the first bytes of the first chunk.
  m_sim.FailNextCommand("DFr", CSimFault::Disconnect(5));
  ConnectAndDownload();

  EXPECT_EQ(Lamp(), 0);
  EXPECT_EQ(ConnectText(), "#146");
  EXPECT_TRUE(m_page.Control(CTAVDlg::IDC_CONNECT)->isEnabled());
  EXPECT_FALSE(m_page.Control(CTAVDlg::IDC_UPDATE)->isEnabled());
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "");
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "Not downloaded: ADJUST/A1.TML, SINGLE/S1.TML");

  // The instrument comes back as after switching it on: no PC session, no file-system mode.
  // One press of Connect brings both measurements.
  m_sim.Reconnect();
  m_sim.SetSessionOpen(false);
  m_sim.SetFileSystemMode(false);
  ConnectAndDownload();
  EXPECT_EQ(Lamp(), 1);
  EXPECT_EQ(ConnectText(), "#106");
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "001122334455");
  EXPECT_EQ(Column(3), QStringList({"#135", "#136"}));
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "");
  EXPECT_TRUE(m_boxes.empty());
}

// A connect that finds nothing says so and names where it looked; the page stays as it was.
TEST_F(TAVPageLink, AConnectThatFindsNoInstrumentNamesWhereItLooked) {
  CClockSpeedScope faster(50.0);  // the probes of a silent port wait seven seconds each
  m_sim.Disconnect();  // no load device on the bridge
  CSimVR3Device other;
  ExpectNoInstrumentBoxes(m_page, other, m_dir, 6, "TAV12", m_boxes);
}

}  // namespace
