// The optical input box: its line dialogue against the fake box, and the real serial port on a
// pseudo-terminal, which carries the data line but no modem lines.
#include <gtest/gtest.h>

#include <QSettings>

#include <string>

#include "devices/Ombr4/COmbr4.h"
#include "platform/CClock.h"
#include "sim/CSimOmbr4Port.h"
#include "sim/CSimPty.h"
#include "sim/CSimScriptedDevice.h"

namespace {
// Raise and drop DTR around a 1 ms pause, then once more: the box latches its inputs.
const std::string kOmbr4Latch = "R-D+D-R-D+D-";

std::string RepeatText(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

class Ombr4 : public ::testing::Test {
protected:
  Ombr4() {
    auto port = std::make_unique<CSimOmbr4Port>();
    m_pPort = port.get();
    m_box = std::make_unique<COmbr4>(std::move(port));
  }

  CClockSpeedScope m_speed{50.0};
  CSimOmbr4Port* m_pPort = nullptr;
  std::unique_ptr<COmbr4> m_box;
};

TEST_F(Ombr4, EachInputIsReadFromCtsAfterTheLatchWithFourClockCharacters) {
  ASSERT_TRUE(m_box->Open(3));
  for (const int inputs : {0x0, 0x1, 0x5, 0xA, 0x8, 0xF}) {
    m_pPort->SetInputs(inputs);
    m_pPort->ClearLog();
    EXPECT_EQ(m_box->ReadInputs(), inputs) << inputs;
    EXPECT_EQ(m_pPort->LineLog(), kOmbr4Latch + "CCCC") << inputs;
    EXPECT_EQ(m_pPort->Written(), std::vector<uint8_t>({'x', 'x', 'x', 'x'})) << inputs;
  }
}

TEST_F(Ombr4, AClosedPortReadsAsNoPortWithoutTouchingAnyLine) {
  m_pPort->SetInputs(0x5);
  EXPECT_EQ(m_box->ReadInputs(), COmbr4::kNoPort);
  EXPECT_EQ(m_pPort->LineLog(), "");
  EXPECT_TRUE(m_pPort->Written().empty());

  ASSERT_TRUE(m_box->Open(1));
  m_box->Close();
  EXPECT_EQ(m_pPort->LineLog(), "D-R-");  // closing drops both outputs
  EXPECT_FALSE(m_box->IsOpen());
  m_pPort->ClearLog();
  EXPECT_EQ(m_box->ReadInputs(), COmbr4::kNoPort);
  EXPECT_EQ(m_pPort->LineLog(), "");
}

TEST_F(Ombr4, OpensTheProfilePortKeepingItsLineSettingsAndWakesTheBox) {
  QSettings().setValue("Ombr4/Port", 7);
  ASSERT_TRUE(m_box->Open(COmbr4::ProfilePort()));
  QSettings().remove("Ombr4");
  EXPECT_EQ(COmbr4::ProfilePort(), 1);
  EXPECT_EQ(m_pPort->Opened(), std::vector<int>({7}));
  EXPECT_EQ(m_pPort->ConfiguredBaud(), 115200);
  EXPECT_TRUE(m_pPort->ConfiguredKeepState());

  m_box->Wake();
  EXPECT_EQ(m_pPort->LineLog(), "B-D-R-" + RepeatText("D-R+D-R-", 7));
  EXPECT_TRUE(m_pPort->Written().empty());
}

TEST_F(Ombr4, APortThatCannotBeOpenedLeavesTheBoxClosed) {
  m_pPort->SetOpenFails(true);
  EXPECT_FALSE(m_box->Open(1));
  EXPECT_FALSE(m_box->IsOpen());
  m_box->Wake();
  EXPECT_EQ(m_box->ReadInputs(), COmbr4::kNoPort);
  EXPECT_EQ(m_pPort->LineLog(), "");
}

// A pseudo-terminal has no modem lines: the port says so, the inputs read as off, and the
// four clock characters still reach the line.
TEST(Ombr4OnSerialPort, WithoutModemLinesTheInputsReadOffAndTheClockStillGoesOut) {
  CClockSpeedScope speed(50.0);
  QSettings().remove("SerialPorts");
  CSimScriptedDevice device;
  CSimPty pty(device);
  ASSERT_TRUE(pty.IsValid());
  pty.MapToPort(9);
  {
    CSerialPort port;
    EXPECT_FALSE(port.SetDtr(true));  // closed
    EXPECT_EQ(port.Cts(), std::nullopt);
    ASSERT_TRUE(port.Open(9));
    EXPECT_EQ(port.Cts(), std::nullopt);
  }
  COmbr4 box;
  ASSERT_TRUE(box.Open(9));
  EXPECT_EQ(box.ReadInputs(), 0);
  ASSERT_TRUE(device.WaitReceived(4));
  EXPECT_EQ(device.Received(), std::vector<uint8_t>({'x', 'x', 'x', 'x'}));
  box.Close();
  EXPECT_FALSE(box.IsOpen());
  QSettings().remove("SerialPorts");
}
}  // namespace
