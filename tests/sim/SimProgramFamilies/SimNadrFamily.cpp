// The inspection system's three units on the HID bridge: the test-control unit (10C4:8A78,
// "DOV0001"), the sensor unit (10C4:8A79, "KL20001") and the load device (10C4:88C8,
// "TAV0001"). Their folder holds a folder per unit, DOV, KL2 and TAV, each with the unit's
// files ("PR/1/..."); without a folder they hold one project "1" of two tests, and with
// "every-kind" one project "1" of a test of every traction-lift kind made from kinematic
// scripts (their known values are printed as "truth ..." lines).
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDate>
#include <QDir>

#include <algorithm>

#include "sim/CSimDOVDevice.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimNadrScenario.h"
#include "sim/CSimNadrTestSet.h"
#include "sim/SimNadrKindScripts.h"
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
    if (folder.isEmpty() || folder == QLatin1String("every-kind")) {
      if (!FillScenario(!folder.isEmpty())) return QStringLiteral("the inspection units' project could not be made");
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
    QStringList lines = m_truth;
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

  // One project of two tests, or of every kind, with both weighings.
  bool FillScenario(bool everyKind) {
    CSimNadrScenario scenario;
    SIMSCENARIOPROJECT& project = scenario.AddProject("1");
    if (everyKind) {
      // The counterweight balances half the rated load, as on a usual lift; balancing all of
      // it would leave the car with rated load at rest, with no movement to extrapolate.
      project.ratedLoad = 1260;
      AddEveryKind(project);
    } else {
      project.tests.push_back(SIMSCENARIOTEST{});
      SIMSCENARIOTEST second;
      second.start = 6.0;
      project.tests.push_back(second);
    }
    return scenario.Fill(m_dov.Files(), m_kl2.Files(), m_tav.Files());
  }

  // Safeties (downwards at 1 m/s, caught at 6 m/s²), an emergency brake and a machine brake
  // (upwards at 1 m/s, braked at 2 m/s²), an unintended movement, a traction pull and a run
  // onto the buffer, one after the other with a second between them.
  void AddEveryKind(SIMSCENARIOPROJECT& project) {
    const auto script = [](double speed, double runTime, double deceleration) {
      SIMKINEMATICS s;
      s.restBefore = 1.0;
      s.speed = speed;
      s.runTime = runTime;
      s.deceleration = deceleration;
      s.restAfter = 2.0;
      s.noise = 0.01;
      return s;
    };
    double start = 1.0;
    const auto add = [&](std::uint8_t code, std::vector<double> vertical, std::vector<double> load) {
      SIMSCENARIOTEST test;
      test.code = code;
      test.start = start;
      test.duration = std::max(static_cast<double>(vertical.size()) / 6000.0, static_cast<double>(load.size()) / 1000.0);
      test.vertical = vertical.empty() ? std::vector<double>{0.0} : std::move(vertical);
      test.load = std::move(load);
      project.tests.push_back(std::move(test));
      start += project.tests.back().duration + 1.0;
    };
    const auto kinematic = [&](std::uint8_t code, const SIMKINEMATICS& s, unsigned seed) {
      const SIMGROUNDTRUTH truth = SimGroundTruth(code, s);
      m_truth << QStringLiteral("truth test %1 code %2 speed %3 deceleration %4 stop-distance %5 travel %6")
                     .arg(project.tests.size() + 1)
                     .arg(code)
                     .arg(truth.tripSpeed)
                     .arg(truth.deceleration)
                     .arg(truth.stopDistance)
                     .arg(truth.travel);
      add(code, SimVerticalAcceleration(s, 6000.0, seed), SimRopeLoad(s, 1000.0));
    };
    kinematic(4, script(-1.0, 0.5, 6.0), 1);
    kinematic(2, script(1.0, 1.0, 2.0), 2);
    kinematic(32, script(1.0, 1.0, 2.0), 3);
    kinematic(64, script(0.5, 0.0, 2.0), 4);
    const SIMTRACTIONPULL pull;
    m_truth << QStringLiteral("truth test %1 code 8 minimum-load %2").arg(project.tests.size() + 1).arg(pull.minimumLoad);
    add(8, {}, SimTractionLoad(pull, 1000.0, 5));
    SIMBUFFERRUN run;
    run.retardation = {{30.0, 0.002, 0.028872}, {0.1, 0.002, 0.0853}, {0.8 * 9.80665, 0.002, 1.0}};
    SIMBUFFERTRUTH buffer;
    std::vector<double> vertical = SimBufferAcceleration(run, 6000.0, 6, &buffer);
    m_truth << QStringLiteral("truth test %1 code 16 impact-speed %2 mean-retardation %3")
                   .arg(project.tests.size() + 1)
                   .arg(buffer.impactSpeed)
                   .arg(buffer.meanRetardation);
    add(16, std::move(vertical), {});
  }

  QStringList m_truth;
  CSimDOVDevice m_dov;
  CSimVR3Device m_kl2;
  CSimTAVDevice m_tav;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimNadrFamily() { return std::make_unique<CSimNadrFamily>(); }
