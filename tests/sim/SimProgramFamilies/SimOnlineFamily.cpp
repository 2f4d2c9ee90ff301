// The acceleration device (10C4:8982, "VR30001") and the load device (10C4:88C8, "TAV0001")
// on the HID bridge, both with their record streams, as the online measurement page finds
// them. The acceleration device: identity 0A362C3D4E5F, four axes with offset 32768 and 16384
// counts for 2 g, the default rates (1000 records a second). The load device: identity
// 001122334455, firmware 3.14, ready, channels 1-4 in use, suspension code 3 (100 frames a
// second). Both calibrated 100 days ago.
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDate>

#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"
#include "sim/SimInstrumentBlocks.h"

namespace {
constexpr uint16_t kOnlineVendor = 0x10C4;
constexpr uint16_t kOnlineAccelProduct = 0x8982;
constexpr uint16_t kOnlineLoadProduct = 0x88C8;

class CSimOnlineFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString&, SIMPROGRAMCONTEXT& context) override {
    const QDate calibrated = QDate::currentDate().addDays(-100);
    std::vector<uint8_t> block = SimAccelFourAxesBlock(m_accel.Block());
    for (size_t k = 0; k < 4; ++k) {
      block[2 * k] = 0x00, block[2 * k + 1] = 0x80;       // offset 32768
      block[8 + 2 * k] = 0x00, block[9 + 2 * k] = 0x40;  // gain 16384
    }
    block[73] = static_cast<uint8_t>(calibrated.day());
    block[74] = static_cast<uint8_t>(calibrated.month());
    block[75] = static_cast<uint8_t>(calibrated.year() - 2000);
    m_accel.SetBlock(block);

    m_load.SetBlock(SimLoadDeviceBlock({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, calibrated, 2, 1));
    std::vector<uint8_t> table(CSimTAVDevice::kChannelTableSize, 0);
    for (size_t k = 0; k < 4; ++k) table[16 * k + 11] = 1;  // channel in use
    m_load.SetChannelTable(table);
    m_load.SetVersion(3, 1, 4);
    m_load.SetStatus(1);
    m_load.SetSuspensionCode(3);

    context.bridge.AddDevice(kOnlineVendor, kOnlineAccelProduct, QString("VR30001"), &m_accel);
    context.bridge.AddDevice(kOnlineVendor, kOnlineLoadProduct, QString("TAV0001"), &m_load);
    return std::nullopt;
  }
  // accel-unplug:N or load-unplug:N (the device drops its link after N records of its next
  // stream), or "accel:" / "load:" and a fault of the device's commands.
  bool ApplyFault(const QString& spec) override {
    if (const auto n = SimFaultNumber(spec, "accel-unplug")) return Unplug(m_accel.AccelStream(), *n);
    if (const auto n = SimFaultNumber(spec, "load-unplug")) return Unplug(*m_load.LoadStream(), *n);
    const QString device = spec.section(':', 0, 0);
    if (device == "accel") return SimApplyTavFault(spec.section(':', 1), m_accel);
    if (device == "load") return SimApplyTavFault(spec.section(':', 1), m_load);
    return false;
  }
  QStringList Reach() const override {
    return {QStringLiteral("hid online-accel %1:%2 VR30001").arg(kOnlineVendor, 4, 16, QChar('0')).arg(kOnlineAccelProduct, 4, 16, QChar('0')),
            QStringLiteral("hid online-load %1:%2 TAV0001").arg(kOnlineVendor, 4, 16, QChar('0')).arg(kOnlineLoadProduct, 4, 16, QChar('0'))};
  }

private:
  static bool Unplug(CSimRecordStream& stream, int records) {
    SIMSTREAMFAULTS faults;
    faults.unplugAfter = static_cast<uint64_t>(records);
    stream.SetFaults(faults);
    return true;
  }

  CSimVR3Device m_accel;
  CSimTAVDevice m_load;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimOnlineFamily() { return std::make_unique<CSimOnlineFamily>(); }
