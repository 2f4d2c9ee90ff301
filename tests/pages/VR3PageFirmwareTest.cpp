// The acceleration-device page's update button against the simulated device with its boot
// loader: an old firmware flashed byte for byte, a current one left alone, the question's No,
// a busy page and a Bluetooth link.
#include <QSettings>

#include "VR3PageFixture.h"
#include "controls/CLedButton.h"
#include "support/AnsweredClock.h"

namespace {
// The wire values, written out.
constexpr unsigned kFirmwareProgress = 0x801A;
constexpr unsigned kFirmwareWriting = 0x8022;
constexpr unsigned kFirmwareResult = 0x8023;

class VR3PageFirmware : public VR3PageFixture {
protected:
  void SetUp() override {
    VR3PageFixture::SetUp();
    // A synthetic image: three data records of a ramp and the end record.
    m_image = RampHexRecords(3);
    m_image += FirmwareHexRecord({0x00, 0x00, 0x00, 0x01});
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("firmware"));
    QSettings().setValue("Firmware/Folder", m_dir.filePath("firmware"));
    QFile file(m_dir.filePath("firmware/354.hex"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(m_image);
    m_sim.SetBootLoader(0);
  }
  void TearDown() override {
    for (const char* section : {"Firmware", "SerialPorts", "Bluetooth"}) QSettings().remove(section);
    VR3PageFixture::TearDown();
  }
  // Connects with firmware 2.4x and one recording on the device.
  void Connect(uint8_t hundredths) {
    m_sim.SetVersion(2, 4, hundredths);
    m_sim.Files().AddFile("TML/A.TML", Recording("A"));
    ConnectAndDownload();
    ASSERT_EQ(List().GetItemCount(), 1);
    m_boxes.clear();
    m_recorder.Clear();
  }
  // Presses the button and waits for the worker it may start and its messages.
  void PressUpdate() {
    m_page->OnFirmwareUpdate();
    WaitForPageWorker([this] { return m_page->IsFirmwareThreadRunning(); });
  }
  int Lamp() const { return static_cast<CLedButton*>(m_page->Control(CVR3Dlg::IDC_LINK))->GetLedState(); }
  std::vector<uint8_t> ImageBytes() const { return WithoutLineFeeds(m_image); }

  QByteArray m_image;
};

TEST_F(VR3PageFirmware, Version241IsFlashedByteForByteAndThePageEndsDisconnected) {
  Connect(1);
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strText, "#221");
  EXPECT_EQ(m_boxes[0].strCaption, "#149");
  EXPECT_EQ(m_boxes[0].nType, MB_YESNOCANCEL | MB_ICONWARNING);
  EXPECT_EQ(m_boxes[1].strText, "#215");
  EXPECT_EQ(m_boxes[1].strCaption, "#216");
  EXPECT_EQ(m_sim.AcceptedImage(), ImageBytes());
  EXPECT_EQ(m_sim.BootCommands(), (std::vector<uint8_t>{'~', '1', '2', '5'}));
  EXPECT_FALSE(m_sim.InBootLoader());
  EXPECT_EQ(Values(kFirmwareWriting).size(), 1u);
  EXPECT_EQ(Values(kFirmwareResult), std::vector<LPARAM>{1});
  const std::vector<LPARAM> progress = Values(kFirmwareProgress);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(Lamp(), 0);
  // The recording downloaded before the update stays listed, to be moved into a project.
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(Text(CVR3Dlg::IDC_STATUS), "");
}

TEST_F(VR3PageFirmware, Version242IsUpToDateAndANoStartsNothing) {
  struct CASE {
    uint8_t hundredths;
    int answer;
    QStringList boxes;
  } cases[] = {{2, IDYES, {"#220"}}, {1, IDNO, {"#221"}}, {1, IDCANCEL, {"#221"}}};
  for (const CASE& c : cases) {
    m_sim.SetVersion(2, 4, c.hundredths);
    ASSERT_TRUE(m_page->Device().Connect(false, 2));
    m_boxes.clear();
    m_answer = c.answer;
    PressUpdate();
    QStringList texts;
    for (const MESSAGEBOXREQUEST& box : m_boxes) texts << box.strText;
    EXPECT_EQ(texts, c.boxes) << int(c.hundredths);
    EXPECT_EQ(m_sim.PlusCount(), 0);
    EXPECT_TRUE(m_sim.BootCommands().empty());
  }
  EXPECT_EQ(m_boxes[0].strCaption, "#149");
}

TEST_F(VR3PageFirmware, AnUnreadableVersionIsReportedAndTheUpdateIsOfferedAndCarriedOut) {
  m_sim.SetVersion(2, 4, 2);
  ASSERT_TRUE(m_page->Device().Connect(false, 2));
  // The version the connect read is forgotten, and the device does not tell it again.
  m_page->Device().m_fVersion = -1.0f;
  m_sim.FailNext('V', CSimFault::Silence(), 2);
  m_boxes.clear();
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 3u);
  EXPECT_EQ(m_boxes[0].strText, "#219");
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(m_boxes[1].strText, "#221");
  EXPECT_EQ(m_boxes[2].strText, "#215");
  EXPECT_EQ(m_sim.AcceptedImage(), ImageBytes());
}

TEST_F(VR3PageFirmware, ABusyPageRefusesAndABluetoothLinkIsNotUpdated) {
  m_sim.SetVersion(2, 4, 1);
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  m_page->OnConnect();  // the download worker runs
  m_page->OnFirmwareUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#390\n\n#391");
  EXPECT_EQ(m_boxes[0].strCaption, "#182");
  WaitIdle();
  m_page->OnConnect();  // disconnect
  QCoreApplication::sendPostedEvents();

  // The same device on a Bluetooth serial port. It answers every request, so program time
  // runs slower than real time: a status request that timed out on a loaded machine would
  // send the page searching for the device again, and find the one on the bridge.
  testsupport::CAnsweredClockScope answered;
  CSimVR3Device bluetooth;
  bluetooth.SetVersion(2, 4, 1);
  bluetooth.SetBootLoader(0);
  CSimPty pty(bluetooth);
  PutOnSerialPort(pty, m_dir.filePath("rfcomm4"), 4);
  m_page->Device().Close();
  ASSERT_TRUE(m_page->Device().Connect(false, 1));
  m_boxes.clear();
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#218");
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(bluetooth.PlusCount(), 0);
  EXPECT_EQ(m_sim.PlusCount(), 0);
  m_page->Device().Close();
}

}  // namespace
