// The stand-in hidapi and libusb libraries in front of simulated devices served over the
// socket: the program's own backends (CHidapiBackend, CLibusbSiBackend) see the devices, their
// serial strings, their line settings and their failures as the simulators state them; the
// stand-in ioctl carries the program's serial port's modem lines to a simulated device.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

#include "platform/CHidapiBackend.h"
#include "devices/CSerialPort.h"
#include "platform/CLibusbSiBackend.h"
#include "platform/CSerialPortMap.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "sim/CSimSerialLines.h"
#include "sim/CSimScriptedDevice.h"
#include "sim/CSimSiBus.h"
#include "sim/CSimUsbSocketServer.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kStandInReadMs = 2000;  // a read that waits this long has failed

// Reads from `port` until `count` bytes came or a read brings none.
template <class PORT>
Bytes ReadStandIn(PORT& port, size_t count) {
  Bytes got;
  std::array<uint8_t, 64> buffer{};
  while (got.size() < count) {
    const int n = port.Read(buffer, kStandInReadMs);
    if (n <= 0) break;
    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
  }
  return got;
}

class StandIn : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    const QString path = m_dir.filePath("usb.sock");
    ASSERT_TRUE(m_server.Listen(path.toStdString()));
    qputenv("QUILLON_SIM_SOCKET", path.toLocal8Bit());
    m_device.OnRequest({'V'}, {'O', 'K'});
  }

  QTemporaryDir m_dir;
  CSimScriptedDevice m_device;  // outlives the bus, the bridge and the server
  CSimSiBus m_bus;
  CSimHidBridge m_bridge;
  CSimSerialLines m_lines;
  CSimUsbSocketServer m_server{&m_bridge, &m_bus, &m_lines};
};

TEST_F(StandIn, UsbDevicesAreListedWithTheirStringsAndCarryBytesAndLineSettings) {
  const std::string path = m_bus.AddDevice(std::string("BRK000"), &m_device, "Force converter");
  m_bus.AddDevice(std::nullopt, nullptr);
  CLibusbSiBackend backend;
  const auto list = backend.Enumerate();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].serial, "BRK000");
  EXPECT_EQ((*list)[0].description, "Force converter");
  EXPECT_EQ((*list)[0].vendorId, 0x10C4);
  EXPECT_EQ((*list)[1].serial, std::nullopt);  // its string cannot be read
  EXPECT_NE((*list)[0].path, (*list)[1].path);

  auto port = backend.Open((*list)[0].path);
  ASSERT_TRUE(port);
  EXPECT_EQ(m_bus.OpenNow(path), 1);
  const Bytes request{'V'};
  EXPECT_EQ(port->Write(request, kStandInReadMs), 1);
  EXPECT_EQ(ReadStandIn(*port, 2), (Bytes{'O', 'K'}));

  ASSERT_TRUE(port->SetBaudRate(9600));
  ASSERT_TRUE(port->SetLineControl(0x0800));
  SI_FLOW_CONTROL flow;
  flow.cts = 1;
  flow.rts = 2;
  flow.dtr = 1;
  flow.dsr = 1;
  ASSERT_TRUE(port->SetFlowControl(flow));
  ASSERT_TRUE(port->Purge(true, true));
  const CSimSiBus::LINE line = m_bus.Line(path);
  EXPECT_EQ(line.baud, 9600u);
  EXPECT_EQ(line.lineControl, 0x0800);
  ASSERT_TRUE(line.flow);
  EXPECT_EQ(line.flow->cts, 1);
  EXPECT_EQ(line.flow->rts, 2);
  EXPECT_EQ(line.flow->dtr, 1);
  EXPECT_EQ(line.flow->dsr, 1);
  EXPECT_EQ(line.flow->dcd, 0);
  EXPECT_FALSE(line.flow->xonXoff);

  port.reset();
  EXPECT_EQ(m_bus.OpenNow(path), 0);
}

TEST_F(StandIn, UsbFailuresReachTheBackend) {
  const std::string path = m_bus.AddDevice(std::string("BRK000"), &m_device);
  CLibusbSiBackend backend;
  const std::string program = backend.Enumerate().value().at(0).path;

  m_bus.SetOpenFails(path, true);  // another program holds it
  EXPECT_EQ(backend.Open(program), nullptr);
  m_bus.SetOpenFails(path, false);

  auto port = backend.Open(program);
  ASSERT_TRUE(port);
  m_device.Disconnect();  // unplugged while open
  std::array<uint8_t, 8> buffer{};
  EXPECT_EQ(port->Read(buffer, kStandInReadMs), -1);
  EXPECT_TRUE(backend.Enumerate().value().empty());

  m_bus.SetEnumerationFails(true);
  EXPECT_EQ(backend.Enumerate(), std::nullopt);
  qputenv("QUILLON_SIM_SOCKET", m_dir.filePath("nobody.sock").toLocal8Bit());  // no simulator
  EXPECT_EQ(backend.Enumerate(), std::nullopt);
}

TEST_F(StandIn, HidBridgesAreListedAndAnswerTheirReports) {
  const std::string path = m_bridge.AddDevice(0x10C4, 0x8A78, QString("DOV0001"), &m_device);
  m_bridge.AddDevice(0x10C4, 0x8A78, std::nullopt, nullptr);
  m_bridge.AddDevice(0x10C4, 0x8A79, QString("KL20001"), nullptr);
  CHidapiBackend backend;
  const auto list = backend.Enumerate(0x10C4, 0x8A78);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].serial, QString("DOV0001"));
  EXPECT_EQ((*list)[1].serial, std::nullopt);

  auto port = backend.Open((*list)[0].path);
  ASSERT_TRUE(port);
  EXPECT_EQ(m_bridge.OpenNow(path), 1);
  const Bytes enable{0x41, 0x01};
  EXPECT_GE(port->SetFeature(enable), 0);
  EXPECT_TRUE(m_bridge.UartEnabled(path));
  // 9600 Bd, no parity, no flow control, 8 data bits, 1 stop bit; read back.
  const Bytes config{0x50, 0x00, 0x00, 0x25, 0x80, 0x00, 0x00, 0x03, 0x00};
  EXPECT_GE(port->SetFeature(config), 0);
  std::array<uint8_t, 64> report{0x50};
  ASSERT_GE(port->GetFeature(report), 9);
  EXPECT_EQ(Bytes(report.begin(), report.begin() + 9), config);

  std::array<uint8_t, 64> data{1, 'V'};  // one byte of data
  EXPECT_GE(port->Write(data), 0);
  Bytes got;
  while (got.size() < 2) {
    std::array<uint8_t, 64> input{};
    const int n = port->Read(input, kStandInReadMs);
    if (n <= 0) break;
    got.insert(got.end(), input.begin() + 1, input.begin() + 1 + input[0]);
  }
  EXPECT_EQ(got, (Bytes{'O', 'K'}));
  port.reset();
  EXPECT_EQ(m_bridge.OpenNow(path), 0);
}

}  // namespace

namespace {
// A device behind a terminal's modem lines: keeps the requests, shows CTS when DTR is up.
class CStandInLineDevice : public ISimModemLineDevice {
public:
  std::optional<uint32_t> Lines(simwire::LINEACTION action, uint32_t bits) override {
    requests.emplace_back(action, bits);
    if (unplugged) return std::nullopt;
    if (action == simwire::LINES_RAISE) lines |= bits;
    if (action == simwire::LINES_DROP) lines &= ~bits;
    return lines | ((lines & TIOCM_DTR) ? TIOCM_CTS : 0u);
  }
  std::vector<std::pair<simwire::LINEACTION, uint32_t>> requests;
  uint32_t lines = 0;
  bool unplugged = false;
};

// A pseudo-terminal mapped to port 41 for the test's life.
class CStandInTerminal {
public:
  CStandInTerminal() : m_ends(SimOpenRawPty()) { CSerialPortMap::SetPath(41, m_ends.path); }
  ~CStandInTerminal() {
    CSerialPortMap::Remove(41);
    if (m_ends.master >= 0) close(m_ends.master);
    if (m_ends.slave >= 0) close(m_ends.slave);
  }
  std::string Path() const { return m_ends.path.toStdString(); }

private:
  SIMPTYENDS m_ends;
};
}  // namespace

TEST_F(StandIn, ModemLinesOfTheProgramsSerialPortReachTheDeviceOnTheTerminal) {
  CStandInTerminal terminal;
  CStandInLineDevice device;
  m_lines.Attach(terminal.Path(), &device);
  CSerialPort port;
  ASSERT_TRUE(port.Open(41));
  EXPECT_EQ(port.Cts(), false);
  ASSERT_TRUE(port.SetDtr(true));
  EXPECT_EQ(port.Cts(), true);
  ASSERT_TRUE(port.SetRts(true));
  ASSERT_TRUE(port.SetDtr(false));
  EXPECT_EQ(port.Cts(), false);
  ASSERT_TRUE(port.SetBreak(true));
  const std::vector<std::pair<simwire::LINEACTION, uint32_t>> expected = {
      {simwire::LINES_GET, 0},
      {simwire::LINES_RAISE, TIOCM_DTR},
      {simwire::LINES_GET, 0},
      {simwire::LINES_RAISE, TIOCM_RTS},
      {simwire::LINES_DROP, TIOCM_DTR},
      {simwire::LINES_GET, 0},
      {simwire::LINES_BREAK_ON, 0},
  };
  EXPECT_EQ(device.requests, expected);

  // Pulled out: the lines fail as on a port that is gone.
  device.unplugged = true;
  EXPECT_FALSE(port.SetDtr(true));
  EXPECT_EQ(port.Cts(), std::nullopt);
  m_lines.Detach(terminal.Path());
}

TEST_F(StandIn, ATerminalWithoutASimulatedDeviceKeepsTheRealModemLineCalls) {
  CStandInTerminal terminal;
  CStandInLineDevice device;
  m_lines.Attach("/dev/no-such-terminal", &device);
  CSerialPort port;
  ASSERT_TRUE(port.Open(41));
  // A pseudo-terminal has no modem lines: the real ioctl refuses them.
  EXPECT_FALSE(port.SetDtr(true));
  EXPECT_EQ(port.Cts(), std::nullopt);
  EXPECT_TRUE(device.requests.empty());
}
