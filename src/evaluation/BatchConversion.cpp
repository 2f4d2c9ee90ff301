/*
 * Turns one added file into a TML file in the batch folder. After a test that the source can be
 * opened, each format's loader or importer is tried in turn, and its success is what identifies
 * the format. A free target name is looked up just before each write, because the lookup reserves
 * nothing.
 */
#include "evaluation/BatchConversion.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include "core/LanguageStrings.h"
#include "evaluation/DldImport.h"
#include "evaluation/PmtImport.h"
#include "platform/FileMove.h"
#include "platform/ReadableFile.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

QString BatchFileTypeText(std::int32_t nFileType) {
  switch (nFileType) {
    case BFT_VR3_TML: return UiTextOfId(1093);
    case BFT_HANDTERMINAL_DLD: return UiTextOfId(1094);
    case BFT_PMT: return UiTextOfId(1289);
    case BFT_RIDE_ANALYSIS: return UiTextOfId(1290);
    default: return QString();
  }
}

QString FreeBatchTarget(const QString& folder, const QString& name) {
  const QString base = QDir(folder).filePath(name);
  for (int counter = 0;; ++counter) {
    const QString path = NumberedPath(base, counter);
    bool taken = false;
    // The empty suffix tests the file itself; the others are appended to the full name, as in
    // "00000012.TML.SND".
    for (const char* companion : {"", ".SND", ".SNC", ".SND.SNC"}) {
      taken = taken || QFileInfo::exists(path + QLatin1String(companion));
    }
    if (!taken) return path;
  }
}

namespace {

BATCHCONVERSION BatchConverted(std::int32_t type, const QString& path) {
  BATCHCONVERSION result;
  result.bOk = true;
  result.nFileType = type;
  result.strConvertedPath = path;
  return result;
}

// Pads the row to eight digits: row 12 gives "00000012.TML".
QString RowFileName(int row) { return QStringLiteral("%1.TML").arg(row, 8, 10, QLatin1Char('0')); }

}  // namespace

BATCHCONVERSION ConvertBatchFile(const QString& source, const QString& folder, int row) {
  // Opened only to learn whether and why reading fails, then closed at once, as the loaders open
  // the file by its path.
  if (int error = 0, fd = OpenFileForReading(source, &error); fd >= 0) {
    ::close(fd);
  } else {
    BATCHCONVERSION refused;
    refused.strNotReadReason = FileReadFailureReason(error);
    return refused;
  }
  {
    CTMLFileVR3 vr3;
    if (vr3.Load(source, 0xFFFF)) {
      const QString target = FreeBatchTarget(folder, RowFileName(row));
      if (CopyFileNoReplace(source, target).ok()) return BatchConverted(BFT_VR3_TML, target);
      // The format is already settled here, so a failed copy ends the conversion instead of trying
      // the next format.
      return {};
    }
  }
  {
    const QString target = FreeBatchTarget(folder, RowFileName(row));
    if (ImportDldFile(source, target)) return BatchConverted(BFT_HANDTERMINAL_DLD, target);
  }
  {
    CTMLFileFenwyn fenwyn;
    if (fenwyn.Load(source, kTMLAllRecords)) {
      const QString name = QFileInfo(source).fileName();
      QString id = name;
      // Removal is case-sensitive and works on the source name, so the ID never carries the "_01"
      // that the target may get.
      id.remove(QStringLiteral(".TML")).remove(QStringLiteral(".tml"));
      const QString target = FreeBatchTarget(folder, name);
      if (fenwyn.m_ID.Set(id) && fenwyn.Save(target)) return BatchConverted(BFT_RIDE_ANALYSIS, target);
      return {};
    }
  }
  const QString target = FreeBatchTarget(folder, RowFileName(row));
  if (ImportPmtFile(source, target)) return BatchConverted(BFT_PMT, target);
  // Failure without a reason text: the file could be read, but no format took it.
  return {};
}
