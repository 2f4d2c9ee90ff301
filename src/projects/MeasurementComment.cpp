#include "projects/MeasurementComment.h"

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

namespace {
constexpr std::uint32_t kDeviceRecords = 0xFFFF;

// load(file) reads the file; its Comment record is edited and the whole file saved.
template <class FILE, class LOAD>
COMMENTEDIT EditComment(const QString& path, LOAD load, const std::function<bool(QString&)>& edit) {
  FILE file;
  if (!load(file, path)) return COMMENTEDIT::NoFile;
  QString comment = file.m_Comment.Get();
  if (!edit(comment)) return COMMENTEDIT::Unchanged;
  file.m_Comment.Set(comment);
  return file.Save(path) ? COMMENTEDIT::Saved : COMMENTEDIT::SaveFailed;
}

template <class FILE>
COMMENTEDIT EditWithFlags(const QString& path, std::uint32_t flags, const std::function<bool(QString&)>& edit) {
  return EditComment<FILE>(path, [flags](FILE& file, const QString& p) { return file.Load(p, flags); }, edit);
}

template <class FILE>
COMMENTEDIT EditWholeFile(const QString& path, const std::function<bool(QString&)>& edit) {
  return EditComment<FILE>(path, [](FILE& file, const QString& p) { return file.Load(p); }, edit);
}
}  // namespace

QString MeasurementCommentFile(const QString& entryPath, int kind) {
  if (kind == MEASKIND_NADR) return JoinPathNoCase(entryPath, QStringLiteral("DOV/PROJDATA.TML"));
  return entryPath;
}

COMMENTEDIT EditMeasurementComment(const QString& entryPath, int kind, const std::function<bool(QString&)>& edit) {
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
