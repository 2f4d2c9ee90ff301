// The load-device page's update button against the simulated instrument with its boot loader:
// what is up to date, what is sent (display images, firmware), the result box, and what a
// busy page, a Bluetooth link or a missing image leave.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "TAVPageFixture.h"
#include "controls/CLedButton.h"
#include "support/AnsweredClock.h"

namespace {
class TAVPageUpdate : public TAVPageFixture {
protected:
  void SetUp() override {
    TAVPageFixture::SetUp();
    m_image = FirmwareHexRecord({0x02, 0x00, 0x00, 0x02, 0x10, 0x00});
    m_image += RampHexRecords(4);
    m_image += FirmwareHexRecord({0x00, 0x00, 0x00, 0x01});
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("firmware"));
    QSettings().setValue("Firmware/Folder", m_dir.filePath("firmware"));
    QSettings().setValue("Firmware/TAVImageFolder", m_dir.filePath("images"));
    m_sim.SetBootLoader(0);
  }
  void TearDown() override {
    for (const char* section : {"Firmware", "SerialPorts", "Bluetooth"}) QSettings().remove(section);
    TAVPageFixture::TearDown();
  }

  void PutFirmwareImage() {
    QFile file(m_dir.filePath("firmware/1660.hex"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(m_image);
  }
  // The source of the display image `name` where the instrument's tables expect it.
  void PutDisplayImage(const QString& name) {
    CTAVDevice tables;
    tables.BuildImageTable();
    for (const IMGUPDATEDEF& image : tables.m_CommonImages) {
      if (image.strDeviceName.compare(name, Qt::CaseInsensitive) != 0) continue;
      ASSERT_TRUE(QDir().mkpath(QFileInfo(image.strLocalPath).path()));
      QFile file(image.strLocalPath);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(QByteArray(40, 'i'));
      return;
    }
    FAIL() << name.toStdString();
  }
  // Connects with firmware `hundredths` (3.7x) and image version `images` on the instrument.
  void Connect(uint8_t hundredths, uint8_t images) {
    m_sim.SetVersion(3, 7, hundredths);
    m_sim.Files().AddFolder("C");  // the display images' folders
    m_sim.Files().AddFolder("B");
    m_sim.Files().AddFile("IMGVER/IMGAGES.VER", QByteArray(1, char(images)) + QByteArray(3, '\0'));
    ConnectAndDownload();
    m_sim.Files().ClearJournal();
    m_boxes.clear();
    m_recorder.Clear();
  }
  // Presses the button and waits for the worker it may start and its messages.
  void PressUpdate() {
    m_page.OnDeviceUpdate();
    WaitIdle();
  }
  int Lamp() const { return static_cast<CLedButton*>(m_page.Control(CTAVDlg::IDC_LINK))->GetLedState(); }

  QByteArray m_image;
};

TEST_F(TAVPageUpdate, AnUpToDateInstrumentGetsItsFoldersAndTheUpToDateBoxOnly) {
  Connect(5, 61);
  m_sim.FailNextCommand("DGS", CSimFault::Silence());  // its image version cannot be read: -1
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#220");
  EXPECT_EQ(m_boxes[0].strCaption, "#116");
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONINFORMATION);
  // The two folders are asked for on every press that passes the link test.
  const QStringList made = m_sim.Files().NameCommands().filter("DMD ");
  EXPECT_EQ(made, (QStringList{"DMD TRACTION", "DMD COMBPLAT"}));
  EXPECT_TRUE(m_sim.Files().Journal().isEmpty());
  EXPECT_EQ(Values(0x8016).size(), 0u);  // no worker, no result
  EXPECT_EQ(Lamp(), 1);
  EXPECT_TRUE(m_sim.SessionOpen());
}

TEST_F(TAVPageUpdate, OldImagesAloneAreSentAndTheConnectionEnds) {
  PutDisplayImage("FNT20_LF.RLE");
  Connect(5, 60);
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strCaption, "#149");
  EXPECT_EQ(m_boxes[0].nType, MB_YESNOCANCEL | MB_ICONWARNING);
  EXPECT_EQ(m_boxes[1].strText, "#215");
  EXPECT_EQ(m_boxes[1].strCaption, "#216");
  EXPECT_EQ(m_sim.Files().Journal(), (QStringList{"W C/FNT20_LF.RLE", "W C/INDEX.RLE", "W IMGVER/IMGAGES.VER"}));
  EXPECT_EQ(m_sim.Files().File("C/FNT20_LF.RLE").value_or("none"), QByteArray(40, 'i'));
  EXPECT_EQ(m_sim.Files().File("IMGVER/IMGAGES.VER").value_or("none").toHex(), "3d000000");
  // No firmware: the instrument was released, never in its boot loader.
  EXPECT_TRUE(m_sim.Released());
  EXPECT_EQ(m_sim.PlusCount(), 0);
  // Busy while it ran; afterwards the page shows the instrument disconnected.
  const std::vector<LPARAM> enables = Values(0x8002);
  EXPECT_EQ(enables, (std::vector<LPARAM>{0, 1}));
  const std::vector<testsupport::RECORDEDMESSAGE>& all = m_recorder.Messages();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back(), (testsupport::RECORDEDMESSAGE{0x8016, 1, 1}));
  EXPECT_EQ(Values(0x8015).size(), 1u);
  EXPECT_EQ(Text(CTAVDlg::IDC_STATUS), "");
  EXPECT_EQ(Lamp(), 0);
  EXPECT_EQ(Text(CTAVDlg::IDC_ID), "");
  EXPECT_FALSE(m_page.Device().IsOpen());
}

TEST_F(TAVPageUpdate, OldFirmwareAloneIsFlashedByteForByte) {
  PutFirmwareImage();
  Connect(4, 61);
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].strText, "#215");
  EXPECT_EQ(m_sim.AcceptedImage(), WithoutLineFeeds(m_image));
  EXPECT_EQ(m_sim.BootCommands(), (std::vector<uint8_t>{'~', '1', '2', '5'}));
  EXPECT_FALSE(m_sim.InBootLoader());
  EXPECT_TRUE(m_sim.Files().Journal().isEmpty());  // no images
  const std::vector<LPARAM> progress = Values(0x8006);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(Lamp(), 0);
}

TEST_F(TAVPageUpdate, AMissingImageIsNamedInTheFailureBoxAndTheInstrumentStaysOutOfItsBootLoader) {
  // Old firmware and old images, neither source there: both parts run and both fail.
  SetUiText(1081, QStringLiteral("The display image %1 is missing."));
  Connect(4, 60);
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 2u);
  const MESSAGEBOXREQUEST& result = m_boxes[1];
  EXPECT_EQ(result.nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(result.strCaption, "#182");
  EXPECT_TRUE(result.strText.startsWith("#217\n\n")) << result.strText.toStdString();
  EXPECT_TRUE(result.strText.contains("FNT20_LF", Qt::CaseInsensitive)) << result.strText.toStdString();
  EXPECT_TRUE(result.strText.contains("1660.hex")) << result.strText.toStdString();
  EXPECT_EQ(m_recorder.Messages().back(), (testsupport::RECORDEDMESSAGE{0x8016, 0, 0}));
  EXPECT_EQ(m_sim.PlusCount(), 0);
  EXPECT_TRUE(m_sim.BootCommands().empty());
  EXPECT_FALSE(m_sim.InBootLoader());
  EXPECT_TRUE(m_sim.Files().Journal().isEmpty());
  // The session the flash never left is ended, as the page shows.
  EXPECT_FALSE(m_sim.SessionOpen());
  EXPECT_EQ(Lamp(), 0);
}

TEST_F(TAVPageUpdate, ANoStartsNothing) {
  PutFirmwareImage();
  Connect(4, 61);
  m_answer = IDNO;
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#221");
  EXPECT_EQ(m_sim.PlusCount(), 0);
  EXPECT_EQ(Lamp(), 1);
}

TEST_F(TAVPageUpdate, ABusyPageRefusesAndABluetoothLinkIsNotUpdated) {
  PutFirmwareImage();
  m_sim.SetVersion(3, 7, 4);
  m_page.OnConnect();  // the download worker runs
  m_page.OnDeviceUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#390\n\n#391");
  EXPECT_EQ(m_boxes[0].strCaption, "#182");
  WaitIdle();
  m_page.OnConnect();  // disconnect
  QCoreApplication::sendPostedEvents();

  // The same instrument on a Bluetooth serial port. It answers every request, so program time
  // runs slower than real time: a status request that timed out on a loaded machine would
  // send the page searching for the device again.
  testsupport::CAnsweredClockScope answered;
  CSimTAVDevice bluetooth;
  bluetooth.SetVersion(3, 7, 4);
  bluetooth.SetBootLoader(0);
  CSimPty pty(bluetooth);
  PutOnSerialPort(pty, m_dir.filePath("rfcomm4"), 4);
  m_page.Device().Close();
  ASSERT_TRUE(m_page.Device().Connect(false, 1));
  m_boxes.clear();
  bluetooth.Files().ClearJournal();
  PressUpdate();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#218");
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(bluetooth.PlusCount(), 0);
  EXPECT_TRUE(bluetooth.Files().NameCommands().filter("DMD ").isEmpty());
  EXPECT_EQ(m_sim.PlusCount(), 0);
  m_page.Device().Close();
}

}  // namespace
