// The sound level meters on the USBXpress bus: the text model ("527164") and the BCD model
// ("pcemsm4"); the folder value "text" or "bcd" plugs in only that one.
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimSiBus.h"
#include "sim/CSimSoundMeter.h"

namespace {
class CSimSoundFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& which, SIMPROGRAMCONTEXT& context) override {
    if (!which.isEmpty() && which != "text" && which != "bcd")
      return QStringLiteral("--sound takes nothing, \"text\" or \"bcd\"");
    if (which != "bcd") m_text = std::make_unique<CSimSoundMeter>(0);
    if (which != "text") m_bcd = std::make_unique<CSimSoundMeter>(1);
    if (m_text) context.bus.AddDevice(std::string("527164"), m_text.get());
    if (m_bcd) context.bus.AddDevice(std::string("pcemsm4"), m_bcd.get());
    return std::nullopt;
  }
  // Reply faults (every meter), or: quiet (the meters send nothing), bad-bcd:N (the BCD
  // meter's frame N carries FF FF), reply-after:STEP:N (the BCD meter answers opening step
  // STEP only at its Nth command).
  bool ApplyFault(const QString& spec) override {
    const QStringList parts = spec.split(':');
    if (spec == "quiet") {
      // The frames a meter made since it was plugged in go too.
      for (CSimSoundMeter* meter : {m_text.get(), m_bcd.get()})
        if (meter) {
          meter->SetQuiet(true);
          meter->DiscardDue();
        }
      return true;
    }
    if (const auto frame = SimFaultNumber(spec, "bad-bcd")) {
      if (m_bcd) m_bcd->SetBadBcdAt(static_cast<uint32_t>(*frame), 0xFF, 0xFF);
      return m_bcd != nullptr;
    }
    if (parts.size() == 3 && parts[0] == "reply-after" && m_bcd) {
      bool stepOk = false, countOk = false;
      const int step = parts[1].toInt(&stepOk);
      const int count = parts[2].toInt(&countOk);
      if (!stepOk || !countOk || step < 1 || step > 4 || count < 1) return false;
      m_bcd->SetReplyAfter(step, count);
      return true;
    }
    bool applied = false;
    for (CSimSoundMeter* meter : {m_text.get(), m_bcd.get()})
      if (meter) applied = SimApplyReplyFault(spec, *meter);
    return applied;
  }
  QStringList Reach() const override {
    QStringList lines;
    if (m_text) lines << "usb sound-text 527164";
    if (m_bcd) lines << "usb sound-bcd pcemsm4";
    return lines;
  }

private:
  std::unique_ptr<CSimSoundMeter> m_text;
  std::unique_ptr<CSimSoundMeter> m_bcd;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimSoundFamily() { return std::make_unique<CSimSoundFamily>(); }
