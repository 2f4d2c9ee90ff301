/*
 * Reads and renames an inspection test set through its data file; both functions get the path from
 * TestSetDataFile and so work on the same file.
 */
#include "projects/TreeCommands.h"

#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "tml/CTMLFileDOV.h"

namespace {

QString TestSetDataFile(const QString& setFolder) {
  return JoinPathNoCase(setFolder, QStringLiteral("DOV/PROJDATA.TML"));
}

}  // namespace

std::optional<QString> TestSetUserId(const QString& setFolder) {
  CTMLFileDOV file;
  if (!file.Load(TestSetDataFile(setFolder), 0xFFFF)) return std::nullopt;
  return file.m_ProjectData.GetProjectName();
}

std::optional<QString> RenameTestSet(const QString& setFolder, const QString& name) {
  const QString dataFile = TestSetDataFile(setFolder);
  CTMLFileDOV file;
  if (!file.Load(dataFile, 0xFFFF)) return std::nullopt;
  // A name the campaign field refuses ends the rename before anything is saved.
  if (!file.m_CampaignName.Set(name)) return std::nullopt;
  file.m_ProjectData.SetProjectNameText(name);
  if (!file.Save(dataFile)) return std::nullopt;
  const std::optional<MEASITEMREAD> read = ReadMeasurementItem(setFolder, MEASKIND_NADR);
  // The file already holds the new name at this point, so nothing returned here does not mean that
  // the rename was undone.
  if (!read) return std::nullopt;
  return read->caption;
}
