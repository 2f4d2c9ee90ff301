// The optical input box on a pseudo-terminal that the profile maps to port 24 ("Ombr4/Port").
// A pseudo-terminal carries the box's clock bytes ('x') but no modem lines: those come over
// the socket from the stand-in ioctl of quillon-e2e (CSimSerialLines). Every line request
// first takes the bytes the host wrote before it, so CTS shows the input the host has clocked
// to, whatever the pace of the two processes. The inputs are one word, or words that follow
// each other a second (real time) apart, over and over.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "SimProgramFamilies/SimProgramFamily.h"
#include "sim/CSimOmbr4Box.h"
#include "sim/CSimPty.h"
#include "sim/CSimSerialLines.h"

namespace {
constexpr int kSimOmbr4Port = 24;
constexpr int kSimOmbr4WordMs = 1000;

class CSimOmbr4Family : public CSimProgramFamily, public ISimModemLineDevice {
public:
  // The registry of lines goes first (quillon-sim keeps its devices longest).
  ~CSimOmbr4Family() override {
    if (m_ends.master >= 0) ::close(m_ends.master);
    if (m_ends.slave >= 0) ::close(m_ends.slave);
  }

  std::optional<QString> Start(const QString& value, SIMPROGRAMCONTEXT& context) override {
    for (const QString& part : value.isEmpty() ? QStringList{"0"} : value.split(',')) {
      bool ok = false;
      const int word = part.toInt(&ok);
      if (!ok || word < 0 || word > 15) return QStringLiteral("the optical input box's inputs are words from 0 to 15");
      m_words.push_back(word);
    }
    m_ends = SimOpenRawPty();
    if (m_ends.master < 0) return QStringLiteral("no pseudo-terminal could be opened");
    fcntl(m_ends.master, F_SETFL, fcntl(m_ends.master, F_GETFL) | O_NONBLOCK);
    context.lines.Attach(m_ends.path.toStdString(), this);
    return std::nullopt;
  }
  bool ApplyFault(const QString&) override { return false; }
  QStringList Reach() const override {
    QStringList inputs;
    for (int word : m_words) inputs << QString::number(word);
    return {"ombr " + m_ends.path, QStringLiteral("port ombr %1").arg(kSimOmbr4Port),
            "ombr-inputs " + inputs.join(',')};
  }
  void WriteProfile(QSettings& profile) const override {
    profile.setValue(QStringLiteral("SerialPorts/COM%1").arg(kSimOmbr4Port), m_ends.path);
    profile.setValue(QStringLiteral("Ombr4/Port"), kSimOmbr4Port);
  }

  std::optional<uint32_t> Lines(simwire::LINEACTION action, uint32_t bits) override {
    TakeClockBytes();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
    m_box.SetInputs(m_words[static_cast<size_t>(elapsed.count() / kSimOmbr4WordMs) % m_words.size()]);
    uint32_t wanted = m_lines;
    if (action == simwire::LINES_RAISE) wanted |= bits;
    if (action == simwire::LINES_DROP) wanted &= ~bits;
    if (action == simwire::LINES_SET) wanted = bits;
    if (action == simwire::LINES_BREAK_ON || action == simwire::LINES_BREAK_OFF) m_box.SetBreak(action == simwire::LINES_BREAK_ON);
    if ((wanted ^ m_lines) & TIOCM_RTS) m_box.SetRts((wanted & TIOCM_RTS) != 0);
    if ((wanted ^ m_lines) & TIOCM_DTR) m_box.SetDtr((wanted & TIOCM_DTR) != 0);
    m_lines = wanted & (TIOCM_DTR | TIOCM_RTS);
    if (action != simwire::LINES_GET) return m_lines;
    return m_lines | (m_box.Cts() ? TIOCM_CTS : 0u);
  }

private:
  // The bytes the host has written so far; read at once, since the terminal has them once
  // the host's write returned.
  void TakeClockBytes() {
    uint8_t buffer[256];
    for (;;) {
      const ssize_t n = ::read(m_ends.master, buffer, sizeof buffer);
      if (n <= 0) return;
      for (ssize_t i = 0; i < n; ++i) m_box.Receive(buffer[i]);
    }
  }

  SIMPTYENDS m_ends;
  CSimOmbr4Box m_box;
  std::vector<int> m_words;
  uint32_t m_lines = 0;  // DTR and RTS as the host set them
  const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimOmbr4Family() { return std::make_unique<CSimOmbr4Family>(); }
