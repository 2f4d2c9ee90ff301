// Switching off the ride analyser's Bluetooth, against its simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QSettings>

#include <deque>
#include <vector>

#include "rideanalyser/FenwynBluetooth.h"
#include "core/UiTextsForTest.h"
#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/ClockFasterWhen.h"

namespace {
using Bytes = std::vector<uint8_t>;
constexpr int kPort = 6;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
const Bytes kGet = {'g', 'e', 't', '_', 'h', 'w', 'o', 'p', 't', 'i', 'o', 'n', 0x0D};
Bytes Set(Bytes word) {
  Bytes command = {'s', 'e', 't', '_', 'h', 'w', 'o', 'p', 't', 'i', 'o', 'n', '='};
  command.insert(command.end(), word.begin(), word.end());
  command.push_back(0x0D);
  return command;
}

class FenwynBluetooth : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kPort);
  }
  void TearDown() override { QSettings().remove("SerialPorts"); }

  FENWYNBLUETOOTH Run() {
    CGKDevice device;
    return DisableFenwynBluetooth(device, kPort);
  }

  // The answers are awaited on the slow clock, so that only a hang lets a reply's wait run
  // out; a test whose wait is meant to run out speeds the clock up for it.
  const testsupport::CAnsweredClockScope m_answered;
  CSimFenwyn m_sim{12};
  CSimPty m_pty{m_sim};
};

TEST_F(FenwynBluetooth, ClearsTheBluetoothBitAndKeepsTheOthers) {
  EXPECT_EQ(Run(), FENWYNBLUETOOTH::Disabled);
  EXPECT_EQ(m_sim.Option(), 4u);
  // Read, write the word with its zero bytes, read again.
  EXPECT_EQ(m_sim.Received(), Concat({kGet, Set({0x04, 0x00, 0x00, 0x00}), kGet}));
}

TEST_F(FenwynBluetooth, WordWithoutTheBitIsWrittenBackUnchanged) {
  m_sim.SetOption(0x80000104);
  EXPECT_EQ(Run(), FENWYNBLUETOOTH::Disabled);
  EXPECT_EQ(m_sim.Received(), Concat({kGet, Set({0x04, 0x01, 0x00, 0x80}), kGet}));
  EXPECT_EQ(m_sim.Option(), 0x80000104u);
}

TEST_F(FenwynBluetooth, StaleBytesAreReadAwayBeforeTheWrite) {
  // A second copy of the answer still waits on the port when the word is written.
  m_sim.InjectFault(CSimFault::Extra({0x0C, 0x00, 0x00, 0x00, 0x0D}));
  EXPECT_EQ(Run(), FENWYNBLUETOOTH::Disabled);
  EXPECT_EQ(m_sim.Option(), 4u);
}

TEST_F(FenwynBluetooth, FailuresStopAtTheFirstStep) {
  struct CASE {
    const char* name;
    std::vector<std::pair<CSimFault, int>> faults;  // fault, reply it hits
    bool ignoreWrites;
    FENWYNBLUETOOTH result;
    Bytes wire;
    uint32_t option;  // what the device holds afterwards
  } cases[] = {
      {"mute device", {{CSimFault::Silence(), 0}}, false, FENWYNBLUETOOTH::ReadFailed, kGet, 12},
      {"short first answer", {{CSimFault::Short(3), 0}}, false, FENWYNBLUETOOTH::ReadFailed, kGet, 12},
      {"echo differs", {{CSimFault::Corrupt(0, 0x01), 1}}, false, FENWYNBLUETOOTH::WriteFailed,
       Concat({kGet, Set({0x04, 0x00, 0x00, 0x00})}), 4},
      {"echo without CR", {{CSimFault::Corrupt(4, 0x20), 1}}, false, FENWYNBLUETOOTH::WriteFailed,
       Concat({kGet, Set({0x04, 0x00, 0x00, 0x00})}), 4},
      {"no echo", {{CSimFault::Silence(), 1}}, false, FENWYNBLUETOOTH::WriteFailed,
       Concat({kGet, Set({0x04, 0x00, 0x00, 0x00})}), 4},
      {"second read unanswered", {{CSimFault::Silence(), 2}}, false, FENWYNBLUETOOTH::ReadFailed,
       Concat({kGet, Set({0x04, 0x00, 0x00, 0x00}), kGet}), 4},
      {"device echoes but keeps its word", {}, true, FENWYNBLUETOOTH::WriteFailed,
       Concat({kGet, Set({0x04, 0x00, 0x00, 0x00}), kGet}), 12},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CSimFenwyn sim(12);
    CSimPty pty(sim);
    ASSERT_TRUE(pty.IsValid());
    pty.MapToPort(kPort);
    sim.SetIgnoreWrites(c.ignoreWrites);
    for (const auto& [fault, reply] : c.faults) sim.InjectFault(fault, reply);
    // The replies before the fault come on real time, so that a loaded machine does not let
    // their waits pass; from the faulty reply on time runs fast, as its wait is meant to run out.
    const CClockSpeedScope answered(1.0);
    const uint64_t faulty = c.faults.empty() ? UINT64_MAX : uint64_t(c.faults.front().second);
    const testsupport::CClockFasterWhen fast(30.0, [&sim, faulty] { return sim.ReplyCount() >= faulty; });
    EXPECT_EQ(Run(), c.result);
    // A wait meant to run out may end before the device took the request.
    sim.WaitReceived(c.wire.size());
    EXPECT_EQ(sim.Received(), c.wire);
    EXPECT_EQ(sim.Option(), c.option);
  }
}

TEST_F(FenwynBluetooth, PortThatCannotBeOpenedSendsNothing) {
  QSettings().setValue("SerialPorts/COM9", "/dev/quillon-no-such-port");
  CGKDevice device;
  EXPECT_EQ(DisableFenwynBluetooth(device, 9), FENWYNBLUETOOTH::ConnectFailed);
  EXPECT_EQ(DisableFenwynBluetooth(device, 250), FENWYNBLUETOOTH::ConnectFailed);
  EXPECT_TRUE(m_sim.Received().empty());
}

// A line that keeps delivering input once the option word is read: faster than it can be
// read away, which a pseudo-terminal cannot produce on demand, so the port is stood in for.
class CNoisyGKDevice : public CGKDevice {
public:
  CNoisyGKDevice() { m_bOpen = 1; }
  bool Configure(int, int, int, int, int, bool) override { return true; }
  bool PurgeInput() override {
    m_queue.clear();
    return true;
  }
  int QueuedInput() const override { return m_bNoisy ? 1000 : static_cast<int>(m_queue.size()); }
  int Read(uint8_t* buffer, int max) override {
    int n = 0;
    for (; n < max && (m_bNoisy || !m_queue.empty()); ++n) {
      if (m_queue.empty()) {
        buffer[n] = 'z';
        continue;
      }
      buffer[n] = m_queue.front();
      m_queue.pop_front();
    }
    // Once the answer has been taken, the line starts talking.
    if (m_queue.empty()) m_bNoisy = true;
    return n;
  }
  int Write(const uint8_t* data, int length, bool) override {
    m_written.insert(m_written.end(), data, data + length);
    if (Bytes(data, data + length) == kGet) m_queue = {0x0C, 0x00, 0x00, 0x00, 0x0D};
    return length;
  }
  Bytes m_written;

private:
  std::deque<uint8_t> m_queue;
  bool m_bNoisy = false;
};

TEST(FenwynBluetoothNoisyLine, IsAWriteFailureWithNothingSent) {
  CNoisyGKDevice device;
  EXPECT_EQ(DisableFenwynBluetooth(device, 1), FENWYNBLUETOOTH::WriteFailed);
  EXPECT_EQ(device.m_written, kGet);
}

TEST(FenwynBluetoothTexts, EachOutcomeHasItsMessage) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  EXPECT_EQ(FenwynBluetoothText(FENWYNBLUETOOTH::Disabled), "Bluetooth successfully disabled on the Fenwyn device!");
  EXPECT_EQ(FenwynBluetoothText(FENWYNBLUETOOTH::ConnectFailed), "Unable to connect to Fenwyn!");
  EXPECT_EQ(FenwynBluetoothText(FENWYNBLUETOOTH::ReadFailed), "Unable to read current options from Fenwyn!");
  EXPECT_EQ(FenwynBluetoothText(FENWYNBLUETOOTH::WriteFailed), "Unable to write options to Fenwyn!");
}
}  // namespace
