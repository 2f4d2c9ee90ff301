// The pressure sensor on the USBXpress bus ("381926").
#include "SimProgramFamilies/SimProgramFamily.h"

#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimSiBus.h"

namespace {
class CSimBQ1Family : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString&, SIMPROGRAMCONTEXT& context) override {
    context.bus.AddDevice(std::string("381926"), &m_sensor);
    return std::nullopt;
  }
  // Reply faults, or: bad-frame-end, ignore-start, frames-after-stop:N.
  bool ApplyFault(const QString& spec) override {
    if (spec == "bad-frame-end")
      m_sensor.SetBadFrameEnd(true);
    else if (spec == "ignore-start")
      m_sensor.SetIgnoreStart(true);
    else if (const auto frames = SimFaultNumber(spec, "frames-after-stop"))
      m_sensor.SetFramesAfterStop(*frames);
    else
      return SimApplyReplyFault(spec, m_sensor);
    return true;
  }
  QStringList Reach() const override { return {"usb bq1 381926"}; }

private:
  CSimBQ1Sensor m_sensor;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimBQ1Family() { return std::make_unique<CSimBQ1Family>(); }
