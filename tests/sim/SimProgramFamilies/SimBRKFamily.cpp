// The force converter on the USBXpress bus ("BRK000"), sending a raw reading of 0 or the
// one its value gives (constants 1000, 2000, 1: the signal is raw / 2000 mV/V).
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimBRKConverter.h"
#include "sim/CSimSiBus.h"

namespace {
class CSimBRKFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& raw, SIMPROGRAMCONTEXT& context) override {
    if (!raw.isEmpty()) {
      bool ok = false;
      const int reading = raw.toInt(&ok);
      if (!ok) return QStringLiteral("the force converter's raw reading must be a whole number");
      m_converter.SetRaw(reading);
    }
    context.bus.AddDevice(std::string("BRK000"), &m_converter);
    return std::nullopt;
  }
  // Reply faults, or: bad-sample-end, ignore-constants.
  bool ApplyFault(const QString& spec) override {
    if (spec == "bad-sample-end")
      m_converter.SetBadSampleEnd(true);
    else if (spec == "ignore-constants")
      m_converter.SetIgnoreConstants(true);
    else
      return SimApplyReplyFault(spec, m_converter);
    return true;
  }
  QStringList Reach() const override { return {"usb brk BRK000"}; }

private:
  CSimBRKConverter m_converter;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimBRKFamily() { return std::make_unique<CSimBRKFamily>(); }
