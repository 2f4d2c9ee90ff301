#pragma once
// Test fixture of the older inspection program: its database (SQLite, made by the test
// with the program's tables) and graph files written through the archive classes.
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <vector>

// One graph record: its kind (130 load, 131 acceleration), sample interval and values.
struct OLDTESTGRAPH {
  int kind = 130;
  double step = 0.001;
  std::vector<float> values;
  float factor = 1.0f;
  float offset = 0.0f;
};

// The record version the fixture writes (time step as a double, a counted value list).
inline constexpr int kOldTestGraphVersion = 2028;

// Writes the graphs as a packed archive (the older program's extended form) at `path`.
bool WriteOldGraphFile(const QString& path, const std::vector<OLDTESTGRAPH>& graphs);

// One row of "Diagnose".
struct OLDTESTDIAGNOSE {
  int dataId = 1;
  QString file = QStringLiteral("graphs.dat");
  QString loadCalibration = QStringLiteral("12.03.07");
  QString sensorNumber = QStringLiteral("1A2B");
  QString accelCalibration = QStringLiteral("1/2/05");
  int graphCount = 0;
  int version = kOldTestGraphVersion;
  QString title = QStringLiteral("Messung 12.03.2007 10:15:00");
};

// A temporary folder with an SQLite database holding the older program's tables
// "Diagnose" and "ProjekteExt" (open under a connection name of its own) and a data folder
// "Data" for graph files.
class COldNadrFixture {
public:
  COldNadrFixture();
  ~COldNadrFixture();

  bool AddDiagnose(const OLDTESTDIAGNOSE& row);
  // A "ProjekteExt" row whose thirteen texts are "<column>-<dataId>".
  bool AddProjectExt(int dataId);
  QSqlDatabase Database() const;
  QString DataFolder() const { return m_dir.filePath(QStringLiteral("Data")); }
  QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
  QTemporaryDir m_dir;
  QString m_connection;
};
