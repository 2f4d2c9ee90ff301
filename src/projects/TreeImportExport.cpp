/*
 * Brings measurement files into project folders and out of them by copying. Both imports end in
 * ImportMeasurementFile, which copies first, tests the copy and removes it again when it does not
 * read; a buffer text is first converted to a file in a temporary folder. Sync files follow their
 * measurement under its base name, and failing to copy one does not fail the import or export.
 */
#include "projects/TreeImportExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/FileMove.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "tml/CTMLFileBufferSimulation.h"

namespace {

// Kinds whose files are recorded with a sync file beside them.
bool HasSyncFile(int kind) {
  return kind != MEASKIND_CALDRIX && kind != MEASKIND_OSTREL && kind != MEASKIND_BUFFER;
}

QString SyncNameFor(const QString& measurementPath, const QString& syncPath) {
  const QFileInfo meas(measurementPath);
  const QString name = meas.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "RIDE1.TML" with the sync file "X.SNC" gives "RIDE1.SNC" in the measurement's folder. A dot at
  // position 0 begins the name and not a suffix, so such a name is kept whole.
  return meas.dir().filePath((dot > 0 ? name.left(dot) : name) + QLatin1Char('.') + QFileInfo(syncPath).suffix());
}

// Copies `from` onto `to`; an existing `to` is replaced in one rename only when `replace`.
FILEPLACERESULT CopyOnto(const QString& from, const QString& to, bool replace) {
  return replace ? CopyFileReplacing(from, to) : CopyFileNoReplace(from, to);
}

}  // namespace

QString InvalidFileFormatText() {
  const QString loaded = UiTextOfId(284);
  return loaded.isEmpty() ? UiTextOfId(284) : loaded;
}

QString RideImportFailureText(RIDEIMPORTFAILURE failure, const QString& file) {
  const QString shown = QDir::toNativeSeparators(file);
  switch (failure) {
    case RIDEIMPORTFAILURE::Unreadable: return UiTextOfId(899).arg(shown);
    case RIDEIMPORTFAILURE::TooShort: return UiTextOfId(900).arg(shown);
    case RIDEIMPORTFAILURE::WrongLayout: return UiTextOfId(901).arg(shown);
    case RIDEIMPORTFAILURE::NotWritten: return UiTextOfId(902).arg(shown);
    default: return QStringLiteral("%1\n%2").arg(InvalidFileFormatText(), shown);
  }
}

MEASFILERESULT ImportMeasurementFile(const QString& source, int kind, const QString& targetFolder) {
  MEASFILERESULT result;
  // Only a file that reads is copied (opening a pipe or a device would wait for a writer).
  result.error = FileReadRefusal(source);
  if (!result.error.isEmpty()) return result;
  result = CopyIntoFolder(source, targetFolder);
  if (!result.ok) return result;
  QString syncCopy;
  if (HasSyncFile(kind)) {
    const QString sync = FindImportSyncFile(source);
    if (!sync.isEmpty()) {
      // Named after the copy and not the source, because the copy may have received a numbered
      // name and the pair would no longer match.
      const QString target = SyncNameFor(result.path, sync);
      // syncCopy is set only when this call made the file, so the removal below cannot hit a sync
      // file that was there before.
      if (CopyFileNoReplace(sync, target).ok()) syncCopy = target;
    }
  }
  // Tested on the copy, so a refusal has to take back the measurement and the sync file made for
  // it.
  if (!ReadMeasurementItem(result.path, kind)) {
    QFile::remove(result.path);
    if (!syncCopy.isEmpty()) QFile::remove(syncCopy);
    return {false, {}, InvalidFileFormatText()};
  }
  return result;
}

MEASFILERESULT ImportBufferText(const QString& textFile, const QString& bufferFolder) {
  CTMLFileBufferSimulation simulation;
  if (!simulation.ImportText(textFile)) return {false, {}, InvalidFileFormatText()};
  // The temporary folder and its content are deleted when this function returns, by which time the
  // import has made its own copy.
  QTemporaryDir work;
  if (!work.isValid()) return {false, {}, UiTextOfId(905)};
  // The full file name is kept: "calc.txt" becomes "calc.txt.tml", which is also the name the
  // import starts from in the buffer folder.
  const QString saved = work.filePath(QFileInfo(textFile).fileName() + QStringLiteral(".tml"));
  if (!simulation.Save(saved)) return {false, {}, FileNotWrittenText(saved, simulation.LastError())};
  return ImportMeasurementFile(saved, MEASKIND_BUFFER, bufferFolder);
}

MEASFILERESULT ExportMeasurementCopy(const QString& path, const QString& chosen, bool replace) {
  if (path.isEmpty() || chosen.isEmpty()) return {false, {}, UiTextOfId(1250)};
  // Without `replace` an existing file at the chosen path makes the copy fail, and its error text
  // goes back to the caller.
  const FILEPLACERESULT copied = CopyOnto(path, chosen, replace);
  if (!copied.ok()) return {false, {}, copied.error};
  const QString sync = FindSyncFile(path);
  // The result is not looked at: the measurement is already in place and the export counts as
  // done. Without `replace` a sync file already there stays as it is.
  if (!sync.isEmpty()) CopyOnto(sync, SyncNameFor(chosen, sync), replace);
  return {true, chosen, {}};
}
