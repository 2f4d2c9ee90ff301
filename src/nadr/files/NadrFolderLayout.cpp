/*
 * Builds the paths of one inspection measurement from two strings: the folder's place on the PC
 * and d, the project's folder name on the units. The three factories decide only the root and
 * check d where it comes from outside; the accessors then append fixed relative parts to that
 * root, so a temporary, stored or imported set is read by the same code. CreateSkeleton is the one
 * member that makes folders.
 */
#include "nadr/files/NadrFolderLayout.h"

#include <QDir>

#include <utility>

#include "core/FileHelpers.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/PathNoCase.h"

namespace {

// Cleans the joined path, so that doubled or trailing separators in the folder do not matter;
// Temporary relies on this when it compares two paths as plain strings.
QString LayoutJoin(const QString& folder, const char* name) {
  return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(name));
}

}  // namespace

// The removal is case-sensitive and takes out every occurrence: "LIFT.TML" gives "LIFT", while
// "lift.tml" stays as it is.
QString NadrProjectFileStem(const QString& d) {
  QString p = d;
  return p.remove(QStringLiteral(".TML"));
}

CNadrMeasurementFolder::CNadrMeasurementFolder(QString path, QString d)
    : m_strPath(std::move(path)), m_strName(std::move(d)) {}

std::optional<CNadrMeasurementFolder> CNadrMeasurementFolder::Temporary(const QString& nadrFolder, const QString& d) {
  if (!IsPlainFileName(d)) return std::nullopt;
  const QString temp = LayoutJoin(nadrFolder, kNadrTempFolder);
  const QString path = QDir::cleanPath(temp + QLatin1Char('/') + d);
  // The plain name already keeps the path in Temp; the parent is checked all the same,
  // since the folder's contents are deleted before a read.
  if (QDir::cleanPath(path + QStringLiteral("/..")) != temp) return std::nullopt;
  return CNadrMeasurementFolder(path, d);
}

std::optional<CNadrMeasurementFolder> CNadrMeasurementFolder::Stored(const QString& projectFolder, const QString& d,
                                                                     int suffix) {
  if (!IsPlainFileName(d) || suffix < 0) return std::nullopt;
  const QString folder = suffix == 0 ? d : d + QString::asprintf("_%02d", suffix);
  // The suffix goes into the path alone and the second argument stays d, since the sync files
  // inside the folder are looked up by that name.
  return CNadrMeasurementFolder(LayoutJoin(projectFolder, kNadrStoredFolder) + QLatin1Char('/') + folder, d);
}

CNadrMeasurementFolder CNadrMeasurementFolder::Imported(const QString& projectFolder) {
  return CNadrMeasurementFolder(LayoutJoin(projectFolder, kNadrStoredFolder) + QLatin1Char('/') +
                                    QLatin1String(kNadrImportedName),
                                QLatin1String(kNadrImportedName));
}

QString CNadrMeasurementFolder::Below(const QString& relative) const { return JoinPathNoCase(m_strPath, relative); }

QString CNadrMeasurementFolder::ControlFolder() const { return Below(QStringLiteral("DOV")); }
QString CNadrMeasurementFolder::ProjectFile() const { return NadrProjectFilePath(m_strPath); }
// The stem is used here, but the sensor and load files take the whole name: for d "LIFT.TML" this
// is "DOV/LIFT.SNC", the sensor's is "ACC/KL2/LIFT.TML.SNC".
QString CNadrMeasurementFolder::ControlSyncFile() const {
  return Below(QStringLiteral("DOV/") + NadrProjectFileStem(m_strName) + QStringLiteral(".SNC"));
}
QString CNadrMeasurementFolder::SensorSyncFolder() const { return Below(QStringLiteral("ACC/KL2")); }
QString CNadrMeasurementFolder::SensorSyncFile() const {
  return Below(QStringLiteral("ACC/KL2/") + m_strName + QStringLiteral(".SNC"));
}
QString CNadrMeasurementFolder::LoadFolder() const { return Below(QStringLiteral("Load/MEAS")); }
QString CNadrMeasurementFolder::LoadSyncFile() const {
  return Below(QStringLiteral("Load/MEAS/") + m_strName + QStringLiteral(".SNC"));
}
QString CNadrMeasurementFolder::WeighingFile(NADRWEIGHING weighing) const {
  // The enumerator is the index into kNadrWeighingFiles, so the two must keep the same order.
  return Below(QStringLiteral("Load/MEAS/") + QLatin1String(kNadrWeighingFiles[static_cast<std::size_t>(weighing)]));
}
QString CNadrMeasurementFolder::TestFolder(std::uint8_t code) const { return NadrTestFolderPath(m_strPath, code); }

bool CNadrMeasurementFolder::CreateSkeleton() const {
  QDir dir;
  bool all = dir.mkpath(m_strPath);
  // mkpath stands before "&& all", so one failure does not keep the remaining folders from being
  // tried. A folder that already exists counts as success.
  for (const char* folder : kNadrTestFolders) all = dir.mkpath(LayoutJoin(m_strPath, folder)) && all;
  return dir.mkpath(LayoutJoin(m_strPath, "DOV")) && all;
}
