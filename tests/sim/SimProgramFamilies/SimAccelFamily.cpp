// The acceleration device on a pseudo-terminal, as a Bluetooth serial port: X, Y, Z and the
// second Z, 4 GB, 2 g ranges (8 g on the second Z), made on 2 January 2021. The files of its
// folder are its recordings (folder "TML").
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDir>

#include "sim/CSimVR3Device.h"
#include "sim/SimInstrumentBlocks.h"

namespace {
class CSimAccelFamily : public CSimPtyFamily<CSimVR3Device> {
public:
  CSimAccelFamily() : CSimPtyFamily("accel", 22, "Bluetooth/VR3") {}
  std::optional<QString> Start(const QString& folder, SIMPROGRAMCONTEXT&) override {
    m_device.SetBlock(SimAccelFourAxesBlock(m_device.Block()));
    m_device.Files().AddFolder("TML");
    if (!folder.isEmpty()) {
      const QDir files(folder);
      if (!files.exists()) return QStringLiteral("the acceleration device's folder does not exist");
      for (const QString& name : files.entryList(QDir::Files, QDir::Name))
        m_device.Files().AddFile("TML/" + name, SimReadWholeFile(files.filePath(name)));
    }
    return OpenLink();
  }
  bool ApplyFault(const QString& spec) override { return SimApplyTavFault(spec, m_device); }
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimAccelFamily() { return std::make_unique<CSimAccelFamily>(); }
