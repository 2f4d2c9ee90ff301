// The ride analyser on a pseudo-terminal, option word 0x0000000D, streaming a warming from 20
// to 30 °C when its calibration starts.
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimFenwyn.h"

namespace {
class CSimFenwynFamily : public CSimPtyFamily<CSimFenwyn> {
public:
  CSimFenwynFamily() : CSimPtyFamily("fenwyn", 23, "Fenwyn/Port", 0x0000000Du) {}
  std::optional<QString> Start(const QString&, SIMPROGRAMCONTEXT&) override {
    m_device.SetCalibRun(SIMCALIBRUN::Warming(20, 30, 50, {1.5, -0.5, 2.0}));
    return OpenLink();
  }
  // Reply faults, or: limit-drift (limits kept 0.5 off), name-room:N, round-factors,
  // ignore-writes, garbage (bytes before the next limit or password answer), and the
  // calibration stream's: no-frame-end, split, stream-garbage, stream-stops:N (bytes).
  bool ApplyFault(const QString& spec) override {
    SIMCALIBRUN run = SIMCALIBRUN::Warming(20, 30, 50, {1.5, -0.5, 2.0});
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
