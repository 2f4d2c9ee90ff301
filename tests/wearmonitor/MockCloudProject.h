#pragma once
// Setting up the program's profile and data root for the mock cloud: the first endpoint points
// at it (its certificate trusted), the others name hosts that never answer; a lift project
// whose wear-monitor folder holds connection settings for it.
#include <QDir>
#include <QSettings>
#include <QSqlQuery>

#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"
#include "projects/ProjectFolders.h"
#include "sim/CSimWearCloud.h"
#include "wearmonitor/OstrelSettings.h"

inline constexpr const char* kMockCloudSerial = "0114 1234 5678";

inline void PointProfileAtMockCloud(const QString& host) {
  QSettings settings;
  settings.remove("WearMonitor");
  for (int i = 1; i < 5; ++i)
    settings.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(i), QStringLiteral("e%1.example.invalid").arg(i));
  settings.setValue("WearMonitor/Endpoint0Host", host);
  settings.setValue("WearMonitor/Endpoint0ClientSecret", "test-client-secret");
  settings.setValue("WearMonitor/CaCertificates", CSimWearCloud::CertificateFile());
}

// The connection settings of project DataID for the mock cloud at host, in its wear-monitor
// folder (made when missing).
inline bool WriteMockCloudSettings(int DataID, const QString& host) {
  const QString folder = ProjectsFolder() + QStringLiteral("/projdt%1/OSTREL").arg(DataID);
  if (!QDir().mkpath(folder)) return false;
  const OSTRELSETTINGS s{host, kMockCloudSerial, "tech", "pass word", kOstrelModePassword};
  return WriteOstrelSettingsFile(folder + "/qvset.dat", s);
}

// A lift project row in the project database of the data root (made up to date first), with
// its settings for the mock cloud.
inline bool AddMockCloudProject(int DataID, const QString& name, const QString& host) {
  CProjectDatabase db;
  if (!CProjectSchema::BringUpToDate(db) || !db.Open()) return false;
  QSqlQuery insert(db.Connection());
  insert.prepare("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht, SuspIn, "
                 "SuspOut) VALUES (?, ?, ?, 0, 0, 0, 1, 1)");
  insert.addBindValue(DataID);
  insert.addBindValue(name);
  insert.addBindValue(QStringLiteral("projdt%1").arg(DataID));
  const bool ok = insert.exec();
  db.Close();
  return ok && WriteMockCloudSettings(DataID, host);
}
