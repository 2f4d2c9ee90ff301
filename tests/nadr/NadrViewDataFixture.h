#pragma once
// A generated inspection measurement inside a project folder of a temporary data root, as
// the views find it: <root>/Projects/projdt<DataID>/NADR/<name>.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include "core/AppGlobals.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"
#include "tml/TMLRecordFlags.h"

namespace nadrviewtest {

// A quick script: a short run, so that the files stay small.
inline SIMKINEMATICS ShortRun() {
  SIMKINEMATICS script;
  script.restBefore = 0.3;
  script.runTime = 0.2;
  script.restAfter = 0.3;
  return script;
}

// The generated set of the view's tests: EB, EB, UIM, safeties, traction, buffer, MB.
inline CSimNadrTestSet FullTractionSet() {
  CSimNadrTestSet set;
  for (std::uint8_t code : {NADRTEST_EMERGENCY_BRAKE, NADRTEST_EMERGENCY_BRAKE, NADRTEST_UIM, NADRTEST_SAFETIES,
                            NADRTEST_TRACTION, NADRTEST_BUFFER, NADRTEST_MACHINE_BRAKE})
    set.AddTest(code, ShortRun());
  return set;
}

// Loads the measurement's PROJDATA.TML, lets `change` edit it and saves it again.
template <class F>
bool EditProjectFile(const QString& measurementFolder, F&& change) {
  CTMLFileDOV file;
  const QString path = QDir(measurementFolder).filePath(QStringLiteral("DOV/PROJDATA.TML"));
  if (!file.Load(path, kTMLAllRecords)) return false;
  change(file);
  return file.Save(path);
}

// Sets the safety gear type of the measurement's PROJDATA.TML and its option to show it.
inline bool SetProjectSafetyGear(const QString& measurementFolder, int gearType) {
  return EditProjectFile(measurementFolder, [gearType](CTMLFileDOV& file) {
    DOVPROJECTDATA project = file.m_ProjectData.m_ProjectData;
    project.byTypeSafeties = static_cast<std::uint8_t>(gearType);
    project.byFlags = 4;
    file.m_ProjectData.SetProjectData(project);
  });
}

// A number as the panels show it: `text` written with '.', in the user's locale.
inline QString UiNumberText(QString text) {
  return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CNadrMeasurementFolder {
public:
  explicit CNadrMeasurementFolder(int DataID = 7, const QString& name = QStringLiteral("4A3B2C1D"))
      : m_DataID(DataID) {
    m_oldRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    m_folder = QDir(m_root.path()).filePath(QStringLiteral("Projects/projdt%1/NADR/%2").arg(DataID).arg(name));
  }
  ~CNadrMeasurementFolder() { g_strDataRoot = m_oldRoot; }

  bool Write(const CSimNadrTestSet& set) const { return set.Write(m_folder, m_root.filePath("truth.txt")); }
  // Replaces the sync files by ones under `name` whose units start late: the sensor unit's
  // and the load device's clocks run 5 % slow and log the first event at 0.497 s and 0.797 s
  // where the test-control unit logs it at 1 s.
  bool WriteSkewedSyncFiles(const QString& name) const {
    const QDir root(m_folder);
    for (const char* sub : {"DOV", "ACC/KL2", "Load/MEAS"})
      for (const QString& old : QDir(root.filePath(sub)).entryList({"*.SNC"}, QDir::Files))
        QFile::remove(QDir(root.filePath(sub)).filePath(old));
    return SimWriteSyncFile(root.filePath("DOV/" + name + ".SNC"), 1, 1000, 1000) &&
           SimWriteSyncFile(root.filePath("ACC/KL2/" + name + ".SNC"), 2, 497, 1050) &&
           SimWriteSyncFile(root.filePath("Load/MEAS/" + name + ".SNC"), 3, 797, 1050);
  }
  QString File(const QString& relative) const { return QDir(m_folder).filePath(relative); }

  QTemporaryDir m_root;
  QString m_folder;
  QString m_oldRoot;
  int m_DataID;
};

}  // namespace nadrviewtest
