// The serial port against a simulated device on a pseudo-terminal, opened through the
// serial-port map like any port.
#include <gtest/gtest.h>

#include <QSettings>

#include <termios.h>

#include <chrono>
#include <vector>

#include "devices/CSerialPort.h"
#include "platform/CClock.h"
#include "sim/CSimPty.h"
#include "sim/CSimScriptedDevice.h"
#include "support/WaitUntil.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kSerialTestPort = 5;

// Each test builds its own simulated device and pseudo-terminal, but the port map lives in
// QSettings, which outlasts a test, so it is emptied both before and after.
class SerialPort : public ::testing::Test {
protected:
  void SetUp() override {
    // Clearing has to come before the mapping below: stale entries go first, and the new one for
    // port 5 stays.
    QSettings().remove("SerialPorts");
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
    // pseudo-terminal.
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kSerialTestPort);
  }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  // Waits until the port has `count` bytes queued: the simulator's thread may be kept waiting
  // on a loaded machine.
  bool WaitQueued(CSerialPort& port, int count) {
    // The deadline is taken from the steady clock, so it stays in real time although the fixture
    // speeds up the program clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kHangTimeoutMs);
    while (port.QueuedInput() < count && std::chrono::steady_clock::now() < end) port.WaitForInput(5);
    // The queue is counted once more after the loop, so bytes that came in just at the deadline
    // still count.
    return port.QueuedInput() >= count;
  }

  // Members are built in this order and destroyed in reverse: the pseudo-terminal refers to the
  // device, so the device must be declared before it.
  CClockSpeedScope m_speed{20.0};
  CSimScriptedDevice m_device;
  CSimPty m_pty{m_device};
};

TEST_F(SerialPort, OpensTheMappedPathByNumberAndExclusively) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.m_strPort, "COM5");
  EXPECT_TRUE(port.Open(kSerialTestPort + 1));  // already open: succeeds at once, keeps the port
  EXPECT_EQ(port.m_strPort, "COM5");

  CSerialPort second;
  EXPECT_FALSE(second.Open(kSerialTestPort));
  EXPECT_FALSE(second.IsOpen());
  EXPECT_LT(second.m_hPort, 0);

  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(second.Open(kSerialTestPort));  // free again after closing
}

TEST_F(SerialPort, MissingPortFailsAndStaysClosed) {
  // Port 9 has an entry whose path does not exist, while 250, 0 and -3 are given no entry here;
  // all four must fail alike.
  QSettings().setValue("SerialPorts/COM9", "/dev/quillon-no-such-port");
  CSerialPort port;
  for (const int number : {9, 250, 0, -3}) {
    EXPECT_FALSE(port.Open(number)) << number;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_LT(port.m_hPort, 0);
  }
  // On the closed port a read or write answers 0 bytes and a purge succeeds, but Configure fails
  // even when asked to keep the line state.
  EXPECT_EQ(port.Read(nullptr, 0), 0);
  const uint8_t data[] = {1};
  EXPECT_EQ(port.Write(data, 1, false), 0);
  EXPECT_TRUE(port.PurgeInput());
  EXPECT_FALSE(port.Configure(9600, 0, 0, 0, 0, true));
  EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPort, WriteWithSkipNulLeavesOutZeroBytesAndAnswersTheFullLength) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  ASSERT_TRUE(port.Configure(460800, 0, 0, 0, 0, false));
  const uint8_t data[] = {0x31, 0x00, 0x32};
  EXPECT_EQ(port.Write(data, 3, true), 3);
  ASSERT_TRUE(m_device.WaitReceived(2));
  EXPECT_EQ(port.Write(data, 3, false), 3);
  // The count runs on from the first write: 2 bytes without the zero, then 3 with it, makes 5.
  ASSERT_TRUE(m_device.WaitReceived(5));
  EXPECT_EQ(m_device.Received(), (Bytes{0x31, 0x32, 0x31, 0x00, 0x32}));
  EXPECT_EQ(port.Write(data, 0, false), 0);
  EXPECT_EQ(port.Write(data, -1, false), 0);
}

TEST_F(SerialPort, ReadTakesOnlyWhatIsQueued) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  ASSERT_TRUE(port.Configure(460800, 0, 0, 0, 0, false));
  uint8_t buffer[16] = {};
  EXPECT_EQ(port.Read(buffer, 16), 0);  // nothing queued: at once

  m_device.Send({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Read does not wait for more, so all ten bytes must be queued before the counts below are
  // certain.
  ASSERT_TRUE(WaitQueued(port, 10));
  EXPECT_EQ(port.Read(buffer, 2), 2);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 1);
  EXPECT_EQ(port.QueuedInput(), 8);
  // Sixteen are asked for but 8 remain, the values 2 to 9, so the last one lands at index 7.
  EXPECT_EQ(port.Read(buffer, 16), 8);
  EXPECT_EQ(buffer[7], 9);
}

TEST_F(SerialPort, PurgeInputDiscardsQueuedBytes) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  ASSERT_TRUE(port.Configure(115200, 0, 0, 0, 0, false));
  m_device.Send({1, 2, 3});
  // Without this wait the purge could run too early, and bytes arriving after it would still be
  // queued.
  ASSERT_TRUE(WaitQueued(port, 3));
  EXPECT_TRUE(port.PurgeInput());
  EXPECT_EQ(port.QueuedInput(), 0);
  EXPECT_TRUE(port.PurgeInput());  // nothing to discard
}

TEST_F(SerialPort, ConfigureSetsARaw8N1LineAtTheBaudRate) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  ASSERT_TRUE(port.Configure(460800, 7, 2, 2, 1, false));  // the middle values are not used
  termios tio{};
  ASSERT_TRUE(m_pty.LineSettings(&tio));
  EXPECT_EQ(cfgetospeed(&tio), speed_t(B460800));
  // The character size is a field of several bits, so it is masked with CSIZE and compared whole.
  EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
  // Any of these flags would alter binary traffic: ICANON holds input back until a line ends, ECHO
  // sends it back, and ISIG turns certain bytes into signals.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(SerialPort, KeepStateLeavesTheLineSettingsAsTheyWere) {
  // Give the line settings a configuration of their own first.
  {
    // The inner scope destroys this port before the next one opens, which matters because an open
    // port is held exclusively.
    CSerialPort setup;
    ASSERT_TRUE(setup.Open(kSerialTestPort));
    ASSERT_TRUE(setup.Configure(9600, 0, 0, 0, 0, false));
  }
  termios before{};
  ASSERT_TRUE(m_pty.LineSettings(&before));
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  // The rate asked for differs from the 9600 already set, so a Configure that touched the line
  // would show up below.
  ASSERT_TRUE(port.Configure(460800, 0, 0, 0, 0, true));
  EXPECT_TRUE(port.IsOpen());
  termios after{};
  ASSERT_TRUE(m_pty.LineSettings(&after));
  EXPECT_EQ(cfgetospeed(&after), speed_t(B9600));
  EXPECT_EQ(before.c_cflag, after.c_cflag);
  EXPECT_EQ(before.c_iflag, after.c_iflag);
  EXPECT_EQ(before.c_oflag, after.c_oflag);
  EXPECT_EQ(before.c_lflag, after.c_lflag);
}

TEST_F(SerialPort, UnsupportedBaudRateFailsAndClosesThePort) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  EXPECT_FALSE(port.Configure(123456, 0, 0, 0, 0, false));
  EXPECT_FALSE(port.IsOpen());
  EXPECT_LT(port.m_hPort, 0);
  CSerialPort again;
  EXPECT_TRUE(again.Open(kSerialTestPort));  // the failed port let go of the line
}

TEST_F(SerialPort, WriteToAnUnpluggedLineReportsTheShortfall) {
  CSerialPort port;
  ASSERT_TRUE(port.Open(kSerialTestPort));
  ASSERT_TRUE(port.Configure(460800, 0, 0, 0, 0, false));
  m_device.Disconnect();
  // Writes go through until the hang-up has reached the line.
  const uint8_t data[] = {1, 2, 3, 4};
  // The condition itself writes four bytes at each try, and the first count below 4 ends the wait.
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return port.Write(data, 4, false) < 4; }));
}
}  // namespace
