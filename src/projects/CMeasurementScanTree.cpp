/*
 * Turns folder contents into measurement nodes. ScanMeasurementFolder gets the sorted, filtered
 * entries from MatchingFolderEntries and passes each to AddMeasurement, which the derived tree
 * supplies. For an escalator set folder, AddEscalatorSetChildren calls the scan again for the
 * recordings below it; those calls use other kinds, so the nesting ends there.
 */
#include "projects/CMeasurementScanTree.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "core/LanguageStrings.h"
#include "platform/PathNoCase.h"
#include "platform/SaveTemporary.h"
#include "projects/MeasKind.h"

namespace {
constexpr int kTextHandrail = 513;
constexpr int kTextSteps = 514;
}  // namespace

bool NameMatchesPattern(const QString& name, const QString& pattern) {
  if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
  if (pattern == QLatin1String("*")) return true;
  if (pattern == QLatin1String("*.")) return !name.contains(QLatin1Char('.'));
  if (!pattern.startsWith(QLatin1String("*."))) return name.compare(pattern, Qt::CaseInsensitive) == 0;
  const QStringView suffix = QStringView(pattern).mid(1);  // ".tml"
  // The longer-than test demands something before the extension: for "*.tml", "A.TML" matches, but
  // a file named just ".tml" does not.
  return name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive);
}

std::vector<FOLDERENTRY> MatchingFolderEntries(const QString& folder, const QString& pattern, bool* listed) {
  std::vector<FOLDERENTRY> entries;
  const QDir dir(folder);
  const bool ok = !folder.isEmpty() && dir.exists();
  if (listed) *listed = ok;
  if (!ok) return entries;
  const QFileInfoList infos = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  for (const QFileInfo& info : infos) {
    const QString name = info.fileName();
    // What a killed save or copy left here goes as the folder is listed; the temporary of a
    // save still writing is no recording either.
    if (IsSaveTemporaryName(name)) {
      RemoveLeftoverTemporary(info.filePath());
      continue;
    }
    if (NameMatchesPattern(name, pattern)) entries.push_back({name, info.isDir()});
  }
  // Names that differ only in case compare equal at first; the second, case-sensitive comparison
  // gives them a fixed order, "A.tml" before "a.tml".
  std::sort(entries.begin(), entries.end(), [](const FOLDERENTRY& a, const FOLDERENTRY& b) {
    const int order = a.name.compare(b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.name < b.name;
  });
  return entries;
}

bool CMeasurementScanTree::ScanMeasurementFolder(Node parent, const QString& folder, const QString& pattern, int kind) {
  bool listed = false;
  const std::vector<FOLDERENTRY> entries = MatchingFolderEntries(folder, pattern, &listed);
  if (!listed) return false;
  for (const FOLDERENTRY& entry : entries) {
    const QString path = QDir(folder).filePath(entry.name);
    const Node node = AddMeasurement(parent, path, kind);
    // Only a folder that was accepted as a measurement gets children; node 0 means that
    // AddMeasurement refused it, and there is nothing to hang them on.
    if (kind == MEASKIND_ESCALATOR && entry.isDir && node != 0) AddEscalatorSetChildren(node, path);
  }
  return true;
}

// A false result from the scans is ignored, since a set without one of the folders simply keeps an
// empty node.
void CMeasurementScanTree::AddEscalatorSetChildren(Node set, const QString& setFolder) {
  // The two recording nodes come even when the set has no such folder.
  if (const Node handrail = InsertKindFolderNode(set, UiTextOfId(kTextHandrail), MEASKIND_ESC_HANDRAIL)) {
    ScanMeasurementFolder(handrail, JoinPathNoCase(setFolder, QStringLiteral("Handrail")), QStringLiteral("*.tml"),
                          MEASKIND_ESC_HANDRAIL);
  }
  if (const Node steps = InsertKindFolderNode(set, UiTextOfId(kTextSteps), MEASKIND_ESC_STEPS)) {
    ScanMeasurementFolder(steps, JoinPathNoCase(setFolder, QStringLiteral("Steps")), QStringLiteral("*.tml"),
                          MEASKIND_ESC_STEPS);
  }
  const QString sound = JoinPathNoCase(setFolder, QStringLiteral("Sound/sound.tml"));
  // Unlike the two recording nodes, the sound node appears only when its file exists.
  if (QFileInfo(sound).isFile()) AddMeasurement(set, sound, MEASKIND_ESC_SOUND);
}
