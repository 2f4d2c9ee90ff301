// The acceleration-device page's link as the user sees it: an unplug during a download and
// the replug after it, and a connect that finds no acceleration device.
#include <QPushButton>
#include <QSettings>

#include <memory>
#include <vector>

#include "VR3PageFixture.h"
#include "NoInstrumentConnect.h"
#include "controls/CLedButton.h"

namespace {

class VR3PageLink : public VR3PageFixture {
protected:
  int Lamp() const { return static_cast<CLedButton*>(m_page->Control(CVR3Dlg::IDC_LINK))->GetLedState(); }
  QString ConnectText() const { return static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_CONNECT))->text(); }
};

TEST_F(VR3PageLink, AnUnplugDuringADownloadShowsTheLinkLostAndAReplugListsTheRecordingsAgain) {
  SetUiText(804, "Not downloaded: %s");
  const QByteArray big = Recording("BIG", 3000);
  const QByteArray small = Recording("SMALL");
  m_sim.Files().AddFile("TML/A.TML", big);
  m_sim.Files().AddFile("TML/B.TML", small);
  // The cable is pulled when the download of A (its second open; the first read its header)
  // asks for its first chunk.
  auto opens = std::make_shared<int>(0);
  m_sim.SetFileCommandHook([this, opens](const std::string& command, const QByteArray& name) {
    if (command == "DOR" && name == "A.TML") ++*opens;
    if (command == "DFr" && *opens == 2) m_sim.Disconnect();
  });
  ConnectAndDownload();
  m_sim.SetFileCommandHook({});

  EXPECT_EQ(Lamp(), 0);
  EXPECT_EQ(ConnectText(), "#146");
  EXPECT_FALSE(m_page->Control(CVR3Dlg::IDC_UPDATE)->isEnabled());
  EXPECT_TRUE(m_page->Control(CVR3Dlg::IDC_CONNECT)->isEnabled());
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "Not downloaded: A.TML, B.TML");
  EXPECT_EQ(m_bridge.OpenNow(m_path), 0);
  // Neither came whole: no row, and no date heading without rows.
  EXPECT_EQ(List().GetItemCount(), 0);
  EXPECT_EQ(List().topLevelItemCount(), 0);

  // Plugged in again: a fresh instrument, outside file-system mode. One press of Connect
  // lists and downloads both recordings.
  m_sim.Reconnect();
  m_sim.SetFileSystemMode(false);
  ConnectAndDownload();
  EXPECT_EQ(Lamp(), 1);
  EXPECT_EQ(ConnectText(), "#106");
  ASSERT_EQ(m_page->Items().Count(), 2u);
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(Local("A.TML"), big);
  EXPECT_EQ(Local("B.TML"), small);
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");
  EXPECT_TRUE(m_boxes.empty());
}

// Disconnect after a download: the recordings that came whole stay listed under their date,
// to be moved into a project; the next connect lists the device afresh, each once.
TEST_F(VR3PageLink, DisconnectKeepsTheDownloadedRecordingsListedUntilTheNextConnect) {
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  m_sim.Files().AddFile("TML/B.TML", Recording("B"));
  ConnectAndDownload();
  ASSERT_EQ(Column(0), (QStringList{"OK", "OK"}));
  Disconnect();

  EXPECT_EQ(Lamp(), 0);
  EXPECT_EQ(Column(0), (QStringList{"OK", "OK"}));
  EXPECT_EQ(List().topLevelItemCount(), 1);  // one date
  EXPECT_EQ(List().GetGroupRows(0).size(), 2u);
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");

  ConnectAndDownload();
  EXPECT_EQ(m_page->Items().Count(), 2u);
  EXPECT_EQ(Column(0), (QStringList{"OK", "OK"}));
}

// A connect that finds nothing says so and names where it looked; the page stays as it was.
TEST_F(VR3PageLink, AConnectThatFindsNoInstrumentNamesWhereItLooked) {
  CClockSpeedScope faster(50.0);  // a probe waits four seconds for a reply that does not fit
  m_sim.Disconnect();  // no acceleration device on the bridge
  CSimTAVDevice other;
  ExpectNoInstrumentBoxes(*m_page, other, m_dir, 7, "VR3", m_boxes);
}

// A device of the protocol that is no acceleration device (family byte '5', as the inspection
// system's sensor unit) is named with its port, and nothing is read from it.
TEST_F(VR3PageLink, ADeviceOfAnotherFamilyIsNamedWithItsPortAndNothingIsRead) {
  SetUiText(867, "USB");
  SetUiText(870, "Not ours on %s.");
  CClockSpeedScope realTime(1.0);  // the replies over the serial port keep their whole time-outs
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  std::vector<uint8_t> unit = m_block;
  unit[68] = '5';
  CSimVR3Device bluetooth;
  bluetooth.SetBlock(unit);
  CSimPty pty(bluetooth);
  PutOnSerialPort(pty, m_dir.filePath("rfcomm8"), 8);
  struct CASE {
    const char* name;
    bool onBridge;
    QString text;
  };
  const CASE cases[] = {
      {"on the bridge", true, "Not ours on USB."},
      {"behind the remembered Bluetooth port", false, "Not ours on COM8."},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.onBridge) {
      m_sim.SetBlock(unit);
    } else {
      m_sim.Disconnect();
      QSettings().setValue("Bluetooth/VR3", 8);
    }
    m_boxes.clear();
    ConnectAndDownload();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, c.text);
    EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(m_page->Items().Count(), 0u);
    EXPECT_EQ(m_sim.CommandCount("DGS") + bluetooth.CommandCount("DGS"), 0);
    Disconnect();
  }
  QSettings().remove("Bluetooth/VR3");
}

}  // namespace

