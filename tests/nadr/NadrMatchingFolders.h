#pragma once
// The units' files of a three-unit scenario copied into the temporary measurement folders
// of a temporary inspection data folder, as the listing and the sync steps leave them, for
// the matching step's tests and benchmark.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "nadr/files/NadrFolderLayout.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"

namespace nadrtest {

class NadrMatchingFolders {
public:
  // Drifting clocks (±200 ppm), offsets of minutes and dropped sync events.
  NadrMatchingFolders() {
    auto& sensor = m_scenario.Clock(SIMUNIT_SENSOR);
    sensor = SIMUNITCLOCK{1000, 20000.0 + 180000.0, 200.0, {3, 7}};
    auto& load = m_scenario.Clock(SIMUNIT_LOAD);
    load = SIMUNITCLOCK{100, 700.0 + 12000.0, -200.0, {2, 9}};
  }

  CSimNadrScenario& Scenario() { return m_scenario; }
  const QString& Path() const { return m_path; }
  const QString& Error() const { return m_error; }

  // The measurement folder of project `d`; `sensorSync` / `loadSync` false leave that
  // unit's sync table out. The scenario is written to the units on the first call. What
  // failed is kept in Error().
  CNadrMeasurementFolder Put(const QString& d, bool sensorSync = true, bool loadSync = true) {
    if (!m_filled) {
      QString error;
      if (!m_scenario.Fill(m_units[0], m_units[1], m_units[2], &error)) m_error += error + '\n';
      m_filled = true;
    }
    const CNadrMeasurementFolder folder = *CNadrMeasurementFolder::Temporary(m_path, d);
    if (!folder.CreateSkeleton()) m_error += QStringLiteral("no skeleton for ") + d + '\n';
    QDir().mkpath(QFileInfo(folder.SensorSyncFile()).path());
    QDir().mkpath(QFileInfo(folder.LoadSyncFile()).path());
    const QString unitFolder = QStringLiteral("PR/") + d + '/';
    for (int unit = 0; unit < 3; ++unit) {
      for (const auto& [path, bytes] : m_units[unit].Files()) {
        if (!path.startsWith(unitFolder)) continue;
        const bool sync = path.endsWith(QStringLiteral("SYNCTABL.TML"));
        QString target;
        if (unit == 0) target = sync ? folder.ControlSyncFile() : folder.ProjectFile();
        if (unit == 1 && sync && sensorSync) target = folder.SensorSyncFile();
        if (unit == 2 && sync && loadSync) target = folder.LoadSyncFile();
        if (target.isEmpty()) continue;
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) m_error += target + '\n';
      }
    }
    return folder;
  }

private:
  CSimNadrScenario m_scenario;
  CSimFileSystem m_units[3];
  bool m_filled = false;
  QTemporaryDir m_dir;
  QString m_path = m_dir.path();
  QString m_error;
};

}  // namespace nadrtest
