// The inspection system's three units on the HID bridge: the test-control unit (10C4:8A78,
// "DOV0001"), the sensor unit (10C4:8A79, "KL20001") and the load device (10C4:88C8,
// "TAV0001"). Their folder holds a folder per unit, DOV, KL2 and TAV, each with the unit's
// files ("PR/1/..."); without a folder they hold one project "1" of two tests.
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDate>
#include <QDir>

#include "sim/CSimDOVDevice.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimNadrScenario.h"
#include "sim/CSimVR3Device.h"
#include "sim/SimInstrumentBlocks.h"

namespace {
constexpr uint16_t kNadrVendor = 0x10C4;
struct NADRUNITDEF {
  const char* name;  // in faults and in the folder
  uint16_t productId;
  const char* serial;
};
constexpr NADRUNITDEF kNadrUnits[] = {{"DOV", 0x8A78, "DOV0001"}, {"KL2", 0x8A79, "KL20001"}, {"TAV", 0x88C8, "TAV0001"}};

class CSimNadrFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& folder, SIMPROGRAMCONTEXT& context) override {
    const QDate today = QDate::currentDate();
    m_dov.SetBlock(SimControlUnitBlock(today.addDays(-100), 1, 1));
    m_dov.SetVersion(1, 4, 4);
    m_kl2.SetBlock(SimSensorUnitBlock(today.addDays(-200)));
    m_kl2.SetVersion(2, 4, 2);
    m_tav.SetBlock(SimInspectionLoadBlock(today.addDays(-300)));
    m_tav.SetVersion(3, 7, 4);
    if (folder.isEmpty()) {
      if (!FillScenario()) return QStringLiteral("the inspection units' project could not be made");
    } else {
      if (!QDir(folder).exists()) return QStringLiteral("the inspection units' folder does not exist");
      for (size_t unit = 0; unit < Units().size(); ++unit)
        for (const auto& [path, bytes] : SimFilesBelow(QDir(folder).filePath(kNadrUnits[unit].name)))
          Units()[unit]->Files().AddFile(path, bytes);
    }
    for (size_t unit = 0; unit < Units().size(); ++unit)
      context.bridge.AddDevice(kNadrVendor, kNadrUnits[unit].productId, QString(kNadrUnits[unit].serial), Units()[unit]);
    return std::nullopt;
  }
  // "UNIT:..." with UNIT DOV, KL2 or TAV, then a reply fault or "bad-checksum:N".
  bool ApplyFault(const QString& spec) override {
    const QString unitName = spec.section(':', 0, 0);
    const QString rest = spec.section(':', 1);
    for (size_t unit = 0; unit < Units().size(); ++unit) {
      if (unitName == kNadrUnits[unit].name) return SimApplyTavFault(rest, *Units()[unit]);
    }
    return false;
  }
  QStringList Reach() const override {
    QStringList lines;
    for (const NADRUNITDEF& unit : kNadrUnits)
      lines << QStringLiteral("hid nadr-%1 %2:%3 %4")
                   .arg(QString::fromLatin1(unit.name).toLower())
                   .arg(kNadrVendor, 4, 16, QChar('0'))
                   .arg(unit.productId, 4, 16, QChar('0'))
                   .arg(QLatin1String(unit.serial));
    return lines;
  }

private:
  std::array<CSimTAVDevice*, 3> Units() { return {&m_dov, &m_kl2, &m_tav}; }

  // One project of two tests, with both weighings.
  bool FillScenario() {
    CSimNadrScenario scenario;
    SIMSCENARIOPROJECT& project = scenario.AddProject("1");
    project.tests.push_back(SIMSCENARIOTEST{});
    SIMSCENARIOTEST second;
    second.start = 6.0;
    project.tests.push_back(second);
    return scenario.Fill(m_dov.Files(), m_kl2.Files(), m_tav.Files());
  }

  CSimDOVDevice m_dov;
  CSimVR3Device m_kl2;
  CSimTAVDevice m_tav;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimNadrFamily() { return std::make_unique<CSimNadrFamily>(); }
