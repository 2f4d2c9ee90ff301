// The force converter on the USBXpress bus ("BRK000").
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimBRKConverter.h"
#include "sim/CSimSiBus.h"

namespace {
class CSimBRKFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString&, SIMPROGRAMCONTEXT& context) override {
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
