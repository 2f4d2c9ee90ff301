// The pressure sensor on the USBXpress bus ("381926"), the last sample of every frame at the
// counts given (none: 4950, 0 bar), which quillon-sim prints with the pressure in bar, and the
// mean of a frame's samples in bar (they fall by 37 counts each towards the last).
// The fault unplug:N:MS pulls the sensor out once it has streamed N frames of a recording
// and plugs it in again MS milliseconds (real time) later; unplug:N keeps it out until asked
// (AskPlugIn), so that a walk can look at the program while the sensor is surely out; a
// walk may also pull it out at a moment of its choosing (AskPullOut).
// Like a sensor from the factory it carries a serial (0116 00214711), a production date
// (2 March 2025) and a calibration date (14 September 2026) that the program reads and prints.
#include <array>
#include <chrono>
#include <utility>

#include "SimProgramFamilies/SimProgramFamily.h"
#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimSiBus.h"

namespace {
// The sensor's scale: 4950 counts are 0 bar, 52624 counts more are 250 bar.
double SimBQ1Bar(double counts) { return (counts - 4950.0) * 250.0 / 52624.0; }

class CSimBQ1Family : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& value, SIMPROGRAMCONTEXT& context) override {
    if (!value.isEmpty()) {
      bool ok = false;
      const uint counts = value.toUInt(&ok);
      if (!ok || counts > 0xFFFF - 37 * 19) return QStringLiteral("the pressure sensor's counts must be a whole number up to 64832");
      m_nCounts = static_cast<uint16_t>(counts);
    }
    m_sensor.SetPressureCounts(m_nCounts);
    // Registers 2..5 hold the serial's bytes pairwise swapped, 122..124 the production date.
    for (const auto& [reg, value] : {std::pair<uint8_t, uint8_t>{2, 0x21}, {3, 0x00}, {4, 0x11}, {5, 0x47},
                                     {122, 2}, {123, 3}, {124, 25}})
      m_sensor.SetRegister(reg, value);
    m_sensor.SetInfoDate(std::array<uint8_t, 3>{14, 9, 26});
    context.bus.AddDevice(std::string("381926"), &m_sensor);
    return std::nullopt;
  }
  // Reply faults, or: bad-frame-end, ignore-start, frames-after-stop:N, sending-after-stop:MS,
  // sends-on-after-stop, unplug:N[:MS].
  bool ApplyFault(const QString& spec) override {
    const QStringList parts = spec.split(':');
    if (spec == "bad-frame-end")
      m_sensor.SetBadFrameEnd(true);
    else if (spec == "ignore-start")
      m_sensor.SetIgnoreStart(true);
    else if (const auto frames = SimFaultNumber(spec, "frames-after-stop"))
      m_sensor.SetFramesAfterStop(*frames);
    else if (const auto ms = SimFaultNumber(spec, "sending-after-stop"))
      m_sensor.SetSendingAfterStop(*ms);
    else if (spec == "sends-on-after-stop")
      m_sensor.SetSendingAfterStop(CSimBQ1Sensor::kSendsOn);
    else if ((parts.size() == 2 || parts.size() == 3) && SimFaultNumber(parts[0] + ':' + parts[1], "unplug") &&
             (parts.size() == 2 || SimFaultNumber(parts[0] + ':' + parts[2], "unplug"))) {
      m_nUnplugAfterFrames = parts[1].toInt();
      if (parts.size() == 3) m_unplugFor = std::chrono::milliseconds(parts[2].toInt());
    } else
      return SimApplyReplyFault(spec, m_sensor);
    return true;
  }
  QStringList Reach() const override {
    return {"usb bq1 381926",
            QStringLiteral("truth bq1 counts %1 bar %2 mean-bar %3")
                .arg(m_nCounts)
                .arg(SimBQ1Bar(m_nCounts), 0, 'f', 4)
                .arg(SimBQ1Bar(m_nCounts + 37 * 19 / 2.0), 0, 'f', 4)};
  }
  // Pulls the sensor out once it has streamed the frames the fault names (in the program's
  // loop, so a few frames more may go out), and plugs it in again when its time is up.
  bool Replug() override {
    const auto now = std::chrono::steady_clock::now();
    if (m_unplugged) {
      if (m_unplugFor ? now < *m_unplugged + *m_unplugFor : !m_bPlugInAsked) return false;
      m_unplugged.reset();
      m_bPlugInAsked = false;
      m_sensor.Reconnect();
      return true;
    }
    if (m_nUnplugAfterFrames >= 0 && m_sensor.Streaming() && m_sensor.FramesSent() - m_nFramesBefore >= m_nUnplugAfterFrames) {
      m_nUnplugAfterFrames = -1;
      m_sensor.Unplug();
      m_unplugged = now;
    }
    // Frames of the idle readings before the recording do not count.
    if (!m_sensor.Streaming()) m_nFramesBefore = m_sensor.FramesSent();
    return false;
  }

  bool AskPlugIn() override {
    if (!m_unplugged || m_unplugFor) return false;
    m_bPlugInAsked = true;
    return true;
  }

  bool AskPullOut() override {
    if (m_unplugged) return false;
    m_sensor.Unplug();
    m_unplugged = std::chrono::steady_clock::now();
    m_unplugFor.reset();
    return true;
  }

private:
  CSimBQ1Sensor m_sensor;
  uint16_t m_nCounts = 4950;
  int m_nUnplugAfterFrames = -1;
  int m_nFramesBefore = 0;
  // How long the sensor stays out; none: until asked.
  std::optional<std::chrono::milliseconds> m_unplugFor;
  bool m_bPlugInAsked = false;
  std::optional<std::chrono::steady_clock::time_point> m_unplugged;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimBQ1Family() { return std::make_unique<CSimBQ1Family>(); }
