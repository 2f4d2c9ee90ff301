// The load device on a pseudo-terminal, as a Bluetooth serial port: identity 001122334455,
// calibrated 17 May 2024, firmware 3.75. Each subfolder of its folder is one of its
// measurement folders (ADJUST, BALANCE, ...) with its recordings.
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDate>
#include <QDir>

#include "sim/CSimTAVDevice.h"
#include "sim/SimInstrumentBlocks.h"

namespace {
class CSimLoadFamily : public CSimPtyFamily<CSimTAVDevice> {
public:
  CSimLoadFamily() : CSimPtyFamily("load", 21, "Bluetooth/TAV12") {}
  std::optional<QString> Start(const QString& folder, SIMPROGRAMCONTEXT&) override {
    m_device.SetVersion(3, 7, 5);
    m_device.SetBlock(SimLoadDeviceBlock({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, QDate(2024, 5, 17), 2, 1));
    if (!folder.isEmpty()) {
      const QDir root(folder);
      if (!root.exists()) return QStringLiteral("the load device's folder does not exist");
      for (const QString& kind : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        m_device.Files().AddFolder(kind);
      for (const auto& [path, bytes] : SimFilesBelow(folder))
        if (path.contains('/')) m_device.Files().AddFile(path, bytes);
    }
    return OpenLink();
  }
  bool ApplyFault(const QString& spec) override { return SimApplyTavFault(spec, m_device); }
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimLoadFamily() { return std::make_unique<CSimLoadFamily>(); }
