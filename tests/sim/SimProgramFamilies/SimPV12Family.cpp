// The 12-channel load-weighing unit on the USBXpress bus ("PV12_2816"; with the folder
// value "variant", the variant layout "PV12_2816_RQV").
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimPV12Unit.h"
#include "sim/CSimSiBus.h"

namespace {
class CSimPV12Family : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& variant, SIMPROGRAMCONTEXT& context) override {
    if (!variant.isEmpty() && variant != "variant") return QStringLiteral("--pv12 takes nothing or \"variant\"");
    m_strSerial = variant.isEmpty() ? "PV12_2816" : "PV12_2816_RQV";
    context.bus.AddDevice(m_strSerial.toStdString(), &m_unit);
    return std::nullopt;
  }
  // Reply faults, or: bad-frame (one bad load frame), silent-after:N (the stream stops after
  // N frames), ignores-stop, prog-answer:XY (its two-byte answer to an image write).
  bool ApplyFault(const QString& spec) override {
    if (spec == "bad-frame") {
      m_unit.SendOneBadFrame();
    } else if (const auto frames = SimFaultNumber(spec, "silent-after")) {
      m_unit.SetFramesLeft(*frames);
    } else if (spec == "ignores-stop") {
      m_unit.SetIgnoresStop(true);
    } else if (spec.startsWith("prog-answer:") && spec.size() == 14) {
      m_unit.SetProgAnswer(spec.mid(12).toStdString());
    } else {
      return SimApplyReplyFault(spec, m_unit);
    }
    return true;
  }
  QStringList Reach() const override { return {"usb pv12 " + m_strSerial}; }

private:
  CSimPV12Unit m_unit;
  QString m_strSerial;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimPV12Family() { return std::make_unique<CSimPV12Family>(); }
