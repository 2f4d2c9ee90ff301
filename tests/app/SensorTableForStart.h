#pragma once
// The sensors a main window starts with: the project page reads the registry from table
// Sensors of the project database when it is built, so a test that wants sensors at start
// stores them there first.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include <vector>

#include "core/SensorRegistry.h"
#include "projects/CDbUse.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"
#include "projects/CSensorTable.h"

// Replaces the table's rows by `sensors` (their ids are not kept); the registry is left empty.
inline void StoreSensorsForStart(std::vector<SENSORREPORTITEM> sensors) {
  CProjectDatabase db;
  ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  {
    CDbUse use(db);
    ASSERT_TRUE(use.IsOpen());
    ASSERT_TRUE(QSqlQuery(use.Connection()).exec("DELETE FROM Sensors"));
  }
  for (SENSORREPORTITEM& sensor : sensors) sensor.sensorID = -1;
  g_arrSensors.WithEntries([&](std::vector<SENSORREPORTITEM>& entries) { entries = sensors; });
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(db));
  g_arrSensors.RemoveAll();
}
