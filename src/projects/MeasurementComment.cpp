#include "projects/MeasurementComment.h"

#include <QFile>

#include <optional>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordSplice.h"
#include "platform/ReadableFile.h"

namespace {
constexpr std::uint32_t kDeviceRecords = 0xFFFF;
// "it holds the record to be changed more than once, and which of them counts is not clear"
constexpr int kTwoRecordsText = 1705;

// Writes the file's bytes with its "Comment" record replaced by `comment`, every other record
// as it was (also those the file class does not know). Nothing when the file's records cannot
// be walked cleanly; false with the reason when writing failed or when the file holds more than
// one comment record (the file stays as it was).
std::optional<bool> SpliceComment(const QString& path, const CTMLItemStringEx& comment, QString& reason) {
  QFile source(path);
  if (!OpenFileForReading(source)) return std::nullopt;
  const QByteArray bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) return std::nullopt;
  source.close();
  QByteArray edited;
  TMLSPLICE why = TMLSPLICE::NotRecords;
  if (!SpliceTMLItem(bytes, comment, edited, &why)) {
    if (why != TMLSPLICE::TwoRecords) return std::nullopt;
    // Saving the whole file by its class would keep one of them and drop what it does not know.
    reason = UiTextOfId(kTwoRecordsText);
    return false;
  }
  return SaveFileBytes(path, edited, &reason);
}

// load(file) reads the file; edit gets its comment and a store that writes a comment into the
// file's bytes, or, when they cannot be walked record by record, saves the whole file by its class.
template <class FILE, class LOAD>
COMMENTEDIT EditComment(const QString& path, LOAD load, const COMMENTEDITOR& edit) {
  FILE file;
  if (!load(file, path)) return COMMENTEDIT::NoFile;
  QString comment = file.m_Comment.Get();
  bool failed = false;
  const COMMENTSTORE store = [&](const QString& text, QString& reason) {
    reason.clear();
    failed = true;
    if (!file.m_Comment.Set(text)) return false;
    if (const std::optional<bool> spliced = SpliceComment(path, file.m_Comment, reason)) {
      failed = !*spliced;
    } else {
      failed = !file.Save(path);
      if (failed) reason = file.LastError();
    }
    return !failed;
  };
  if (edit(comment, store)) return failed ? COMMENTEDIT::SaveFailed : COMMENTEDIT::Saved;
  return failed ? COMMENTEDIT::SaveFailed : COMMENTEDIT::Unchanged;
}

template <class FILE>
COMMENTEDIT EditWithFlags(const QString& path, std::uint32_t flags, const COMMENTEDITOR& edit) {
  return EditComment<FILE>(path, [flags](FILE& file, const QString& p) { return file.Load(p, flags); }, edit);
}

template <class FILE>
COMMENTEDIT EditWholeFile(const QString& path, const COMMENTEDITOR& edit) {
  return EditComment<FILE>(path, [](FILE& file, const QString& p) { return file.Load(p); }, edit);
}
}  // namespace

QString MeasurementCommentFile(const QString& entryPath, int kind) {
  if (kind == MEASKIND_NADR) return JoinPathNoCase(entryPath, QStringLiteral("DOV/PROJDATA.TML"));
  return entryPath;
}

COMMENTEDIT EditMeasurementComment(const QString& entryPath, int kind, const std::function<bool(QString&)>& edit,
                                   QString* reason) {
  if (!edit) return COMMENTEDIT::NoFile;
  return EditMeasurementComment(entryPath, kind, [&](QString& comment, const COMMENTSTORE& store) {
    if (!edit(comment)) return false;
    QString why;
    const bool stored = store(comment, why);
    if (!stored && reason) *reason = why;
    return stored;
  });
}

COMMENTEDIT EditMeasurementComment(const QString& entryPath, int kind, const COMMENTEDITOR& edit) {
  if (entryPath.isEmpty() || !edit) return COMMENTEDIT::NoFile;
  const QString path = MeasurementCommentFile(entryPath, kind);
  switch (kind) {
    case MEASKIND_LOAD_SINGLE: return EditWithFlags<CTMLFileTAVWeight>(path, kDeviceRecords, edit);
    case MEASKIND_LOAD_ADJUST: return EditWithFlags<CTMLFileTAVTensioning>(path, kDeviceRecords, edit);
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_TRACTION: return EditWithFlags<CTMLFileTAVCWBalance>(path, kDeviceRecords, edit);
    case MEASKIND_LOAD_MEAS: return EditWithFlags<CTMLFileTAVContinousData>(path, kDeviceRecords, edit);
    case MEASKIND_RIDE:
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS: return EditWithFlags<CTMLFileVR3>(path, kDeviceRecords, edit);
    case MEASKIND_SOUND: return EditWithFlags<CTMLFileSound>(path, kDeviceRecords, edit);
    case MEASKIND_NADR: return EditWithFlags<CTMLFileDOV>(path, kDeviceRecords, edit);
    case MEASKIND_ESCALATOR: return EditWithFlags<CTMLFileEscalator>(path, kDeviceRecords, edit);
    case MEASKIND_ESC_SOUND: return EditWithFlags<CTMLFileEscalatorSound>(path, kTMLAllRecords, edit);
    case MEASKIND_FORCE: return EditWholeFile<CTMLFileBRKForce>(path, edit);
    case MEASKIND_FENWYN: return EditWithFlags<CTMLFileFenwyn>(path, kTMLAllRecords, edit);
    case MEASKIND_BUFFER: return EditWholeFile<CTMLFileBufferSimulation>(path, edit);
    case MEASKIND_LOAD_COMBPLATE: return EditWithFlags<CTMLFileTAVCombPlate>(path, kDeviceRecords, edit);
    default: return COMMENTEDIT::NoFile;
  }
}
