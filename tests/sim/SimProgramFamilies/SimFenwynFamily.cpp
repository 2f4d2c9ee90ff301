// The ride analyser on a pseudo-terminal, option word 0x0000000D, streaming a warming from 20
// to 26 °C when its calibration starts, 2100 frames a degree, so that the program's five bins
// above 20 °C fill (about ten seconds) and its factors come out as the drift of 1.5, -0.5 and
// 2.0 digits per °C. It holds the password "ride 42", the start-up screen
// of customer 2 and a limit matrix whose columns are named "C1".."C6" and whose limit in row r,
// column c (from 0) is c + 1 + (r + 1) / 100 m/s², so that a walk can check every cell.
#include "SimProgramFamilies/SimProgramFamily.h"

#include <array>
#include <string>

#include "sim/CSimFenwyn.h"

namespace {
constexpr const char* kSimFenwynPassword = "ride 42";

SIMCALIBRUN SimFenwynWarming() { return SIMCALIBRUN::Warming(20, 26, 2100, {1.5, -0.5, 2.0}); }

class CSimFenwynFamily : public CSimPtyFamily<CSimFenwyn> {
public:
  CSimFenwynFamily() : CSimPtyFamily("fenwyn", 23, "Fenwyn/Port", 0x0000000Du) {}
  std::optional<QString> Start(const QString&, SIMPROGRAMCONTEXT&) override {
    m_device.SetCalibRun(SimFenwynWarming());
    std::array<std::string, 6> names;
    std::array<float, 96> rows{};
    for (size_t c = 0; c < names.size(); ++c) names[c] = "C" + std::to_string(c + 1);
    for (size_t r = 0; r < 16; ++r)
      for (size_t c = 0; c < 6; ++c) rows[r * 6 + c] = static_cast<float>(c + 1) + static_cast<float>(r + 1) / 100.0f;
    m_device.SetLimitMatrix(names, rows);
    m_device.SetPassword(kSimFenwynPassword);
    m_device.SetCustomerIndex(2);
    return OpenLink();
  }
  QStringList Reach() const override {
    return CSimPtyFamily::Reach() << QStringLiteral("fenwyn-login password \"%1\" customer 2").arg(kSimFenwynPassword);
  }
  // Reply faults, or: limit-drift (limits kept 0.5 off), name-room:N, round-factors,
  // ignore-writes, garbage (bytes before the next limit or password answer), and the
  // calibration stream's: no-frame-end, split, stream-garbage, stream-stops:N (bytes).
  bool ApplyFault(const QString& spec) override {
    SIMCALIBRUN run = SimFenwynWarming();
    if (spec == "limit-drift")
      m_device.SetLimitDrift(0.5f);
    else if (const auto room = SimFaultNumber(spec, "name-room"))
      m_device.SetNameRoom(static_cast<size_t>(*room));
    else if (spec == "round-factors")
      m_device.SetRoundFactors(true);
    else if (spec == "ignore-writes")
      m_device.SetIgnoreWrites(true);
    else if (spec == "garbage")
      m_device.SetGarbageBeforeAnswer({0x55, 0x02, 0x03, 0xAA});
    else if (spec == "no-frame-end" || spec == "split" || spec == "stream-garbage") {
      run.form = spec == "split"            ? SIMCALIBRUN::FORM::Split
                 : spec == "stream-garbage" ? SIMCALIBRUN::FORM::Garbage
                                            : SIMCALIBRUN::FORM::NoFrameEnd;
      m_device.SetCalibRun(run);
    } else if (const auto bytes = SimFaultNumber(spec, "stream-stops")) {
      run.stopAfterBytes = *bytes;
      m_device.SetCalibRun(run);
    } else {
      return SimApplyReplyFault(spec, m_device);
    }
    return true;
  }
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimFenwynFamily() { return std::make_unique<CSimFenwynFamily>(); }
