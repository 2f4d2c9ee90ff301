/*
 * Builds the context menu of a project tree node as a list of command entries, ordered top to
 * bottom. TreeNodeMenu looks at what the node is and hands over to one of three builders, which
 * return copies of the constant entries below, or an empty list when the node offers nothing. The
 * builders keep no state, so a menu depends on the arguments alone. An entry's text is looked up
 * only when Text() is called.
 */
#include "projects/TreeMenu.h"

#include "core/LanguageStrings.h"
#include "projects/MeasKind.h"

namespace {

// Several entries share a text id: 280 stands on kDeleteProject, kDelete and kDeleteDayGroup, and
// 1293 on both cancel entries. Only cmd tells them apart, and operator== compares nothing else, so
// a choice must be matched by cmd and not by its text.
constexpr TREEMENUENTRY kNewMeasurement{TREECMD::NewMeasurement, 374, "New measurement"};
constexpr TREEMENUENTRY kForceMeasurement{TREECMD::ForceMeasurement, 882, "Force measurement"};
constexpr TREEMENUENTRY kExportProject{TREECMD::ExportProject, 282, "Export"};
constexpr TREEMENUENTRY kBatch{TREECMD::BatchProcessing, 553, "Batch Processing"};
constexpr TREEMENUENTRY kDeleteProject{TREECMD::DeleteProject, 280, "Delete"};
constexpr TREEMENUENTRY kOpen{TREECMD::Open, 1291, "Open"};
constexpr TREEMENUENTRY kDelete{TREECMD::Delete, 280, "Delete"};
constexpr TREEMENUENTRY kExport{TREECMD::Export, 282, "Export"};
constexpr TREEMENUENTRY kComment{TREECMD::EditComment, 448, "Comments / Special explanatory notes"};
constexpr TREEMENUENTRY kRename{TREECMD::Rename, 769, "Rename"};
constexpr TREEMENUENTRY kDownloadFile{TREECMD::DownloadFile, 1292, "Download file"};
constexpr TREEMENUENTRY kCancelDownload{TREECMD::CancelDownload, 1293, "Cancel current download"};
constexpr TREEMENUENTRY kImport{TREECMD::Import, 283, "Import"};
constexpr TREEMENUENTRY kExportAll{TREECMD::ExportAll, 282, "Export"};
constexpr TREEMENUENTRY kHydraulic{TREECMD::CreateHydraulicTest, 571, "Create new hydraulic elevator test"};
constexpr TREEMENUENTRY kOnlineSettings{TREECMD::OnlineSettings, 1146, "Online settings"};
constexpr TREEMENUENTRY kReadFileList{TREECMD::ReadFileList, 1294, "Read file list"};
constexpr TREEMENUENTRY kDownloadAll{TREECMD::DownloadAll, 1295, "Download all files"};
constexpr TREEMENUENTRY kCancelAll{TREECMD::CancelAll, 1293, "Cancel current download"};
constexpr TREEMENUENTRY kReport{TREECMD::GenerateReport, 675, "Generate report"};
constexpr TREEMENUENTRY kSensorStatus{TREECMD::SensorStatus, 1161, "Sensor status"};
constexpr TREEMENUENTRY kDeleteDayGroup{TREECMD::DeleteDayGroup, 280, "Delete"};

}  // namespace

QString TREEMENUENTRY::Text() const {
  if (textId != 0) {
    const QString loaded = UiTextOfId(textId);
    // An empty lookup result falls through to the built-in text, so the entry still has a label.
    if (!loaded.isEmpty()) return loaded;
  }
  return QString::fromUtf8(text);
}

std::vector<TREEMENUENTRY> ProjectNodeMenu(std::uint32_t itemData) {
  // Both tests must pass before any entry is offered, because all five commands act on a project.
  if ((itemData & PROJECT_ITEM_FLAG) == 0 || DataIDOfItemData(itemData) == -1) return {};
  return {kNewMeasurement, kForceMeasurement, kExportProject, kBatch, kDeleteProject};
}

std::vector<TREEMENUENTRY> MeasurementNodeMenu(int kind) {
  switch (kind) {
    // A cloud-listed file offers only the queue commands; RouteTreeOpen likewise queues such a
    // node instead of opening a view.
    case MEASKIND_OSTREL_REMOTE:
      return {kDownloadFile, kCancelDownload};
    case MEASKIND_NADR:
      return {kOpen, kDelete, kComment, kRename};
    case MEASKIND_CALDRIX:
      return {kOpen, kDelete};
    case MEASKIND_ESCALATOR:
      return {kOpen, kDelete, kComment};
    case MEASKIND_ESC_SOUND:
      return {kOpen, kComment};
    case MEASKIND_OSTREL:
      return {kOpen, kDelete, kExport};
    case MEASKIND_LOAD_SINGLE:
    case MEASKIND_LOAD_ADJUST:
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_MEAS:
    case MEASKIND_RIDE:
    case MEASKIND_SOUND:
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS:
    case MEASKIND_LOAD_TRACTION:
    case MEASKIND_FENWYN:
    case MEASKIND_BUFFER:
    case MEASKIND_LOAD_COMBPLATE:
      return {kOpen, kDelete, kExport, kComment};
    default:
      return {};
  }
}

std::vector<TREEMENUENTRY> FolderNodeMenu(int kind) {
  switch (kind) {
    case MEASKIND_LOAD_SINGLE:
    case MEASKIND_LOAD_ADJUST:
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_MEAS:
    case MEASKIND_SOUND:
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS:
    case MEASKIND_LOAD_TRACTION:
    case MEASKIND_FENWYN:
    case MEASKIND_LOAD_COMBPLATE:
    case MEASKIND_CALDRIX:
    case MEASKIND_BUFFER:
      return {kImport};
    // Ride folders alone add kExportAll to the import, matching a command that exports the
    // project's ride recordings.
    case MEASKIND_RIDE:
      return {kImport, kExportAll};
    case MEASKIND_NADR:
      return {kHydraulic};
    case MEASKIND_OSTREL:
      return {kOnlineSettings, kReadFileList, kDownloadAll, kCancelAll, kReport, kSensorStatus, kImport};
    case MEASKIND_OSTREL_DAY:
      return {kDownloadAll, kCancelAll, kDeleteDayGroup};
    default:
      return {};
  }
}

// The order of the tests matters because itemData has two meanings: flag and DataID on a project
// node, a plain kind on a folder. With isRoot false, measKind 0 and itemData equal to
// MEASKIND_RIDE, the result is Import and Export.
std::vector<TREEMENUENTRY> TreeNodeMenu(bool isRoot, std::uint32_t itemData, int measKind) {
  if (isRoot) return ProjectNodeMenu(itemData);
  if (measKind != 0) return MeasurementNodeMenu(measKind);
  return FolderNodeMenu(static_cast<int>(itemData));
}
