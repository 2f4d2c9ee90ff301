// Fuzz target for the conversion of the older inspection program's database: every column of
// a project's "Projekte" and "ProjekteExt" rows and of its measurement's "Diagnose" row takes a
// value from the input (null, a whole number, a real or a text, as the older database's loose
// typing allows), and the rest of the input is the measurement's graph file. The project is
// listed, read and its measurement converted, as the import does.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "OldNadrProjectsFixture.h"
#include "nadr/olddb/NadrOldMeasurements.h"
#include "nadr/olddb/NadrOldProjects.h"

namespace {
// Reads one value per call: a kind byte, then 8 bytes of number or a length byte and text.
class COldValueReader {
public:
  COldValueReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
  QVariant Next() {
    switch (Byte() % 5) {
      case 0: return QVariant();
      case 1: return QVariant(static_cast<qint64>(Eight()));
      case 2: {
        const std::uint64_t bits = Eight();
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return QVariant(value);
      }
      case 3: return QVariant(static_cast<int>(Byte()) - 8);  // small ids and indices
      default: {
        const std::size_t asked = Byte() % 24;
        const std::size_t length = std::min<std::size_t>(asked, m_size - m_at);
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(m_data + m_at), static_cast<qsizetype>(length));
        m_at += length;
        return QVariant(text);
      }
    }
  }
  QByteArray Rest() const {
    return QByteArray(reinterpret_cast<const char*>(m_data + m_at), static_cast<qsizetype>(m_size - m_at));
  }

private:
  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::uint64_t Eight() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{Byte()} << (8 * i);
    return v;
  }
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// Inserts one row of `table` whose every column comes from the reader; DataID is fixed.
void InsertOldRow(const QSqlDatabase& db, const QString& table, int dataId, COldValueReader& values) {
  const QSqlRecord columns = db.record(table);
  QStringList marks;
  for (int i = 0; i < columns.count(); ++i) marks << QStringLiteral("?");
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(','))));
  for (int i = 0; i < columns.count(); ++i)
    insert.addBindValue(columns.fieldName(i) == QLatin1String("DataID") ? QVariant(dataId) : values.Next());
  insert.exec();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static COldNadrProjectsFixture fixture;
  const QSqlDatabase db = fixture.Database();
  for (const char* table : {"Projekte", "ProjekteExt", "Diagnose"})
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
  COldValueReader values(data, size);
  InsertOldRow(db, QStringLiteral("Projekte"), 1, values);
  InsertOldRow(db, QStringLiteral("ProjekteExt"), 1, values);
  InsertOldRow(db, QStringLiteral("Diagnose"), 2, values);
  QSqlQuery(db).exec(QStringLiteral("UPDATE Diagnose SET Datei = 'graphs.dat'"));

  (void)ListOldProjects(db);
  PROJECTRECORD record = NewImportedProjectValues();
  OLDNADRPROJECT old;
  if (!ReadOldProject(db, 1, fixture.DataFolder(), record, old)) return 0;

  // The graph file of the measurement: the rest of the input, in the project's folder.
  const QString folder = QDir(fixture.DataFolder()).filePath(QStringLiteral("graphs"));
  QDir().mkpath(folder);
  QFile graphs(QDir(folder).filePath(QStringLiteral("graphs.dat")));
  if (graphs.open(QIODevice::WriteOnly | QIODevice::Truncate)) graphs.write(values.Rest());
  graphs.close();
  const QString tests = fixture.Path(QStringLiteral("tests"));
  QDir(tests).removeRecursively();
  for (std::size_t t = 0; t < kOldNadrTests.size(); ++t) {
    NADROLDMEASUREMENT m;
    m.measurementId = 2;
    m.oldDataFolder = fixture.DataFolder();
    m.oldFolder = QStringLiteral("graphs");
    m.testFolder = QDir(tests).filePath(QString::number(t));
    m.start = old.starts[t];
    m.end = old.ends[t];
    m.accelerationWanted = kOldNadrTests[t].accel;
    m.loadWanted = kOldNadrTests[t].load;
    m.ropeSensorType = old.ropeSensorType;
    m.suspensionRatio = old.suspensionRatio;
    m.projectCreated = COleDateTime::FromQDateTime(old.created);
    (void)ConvertOldMeasurements(db, m);
  }
  return 0;
}
