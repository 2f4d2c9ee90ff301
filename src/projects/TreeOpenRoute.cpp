#include "projects/TreeOpenRoute.h"

#include <QFileInfo>

#include "core/LanguageStrings.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"

namespace {

// "Buffer Simulation %1": the tab title of a buffer simulation's recording.
constexpr int kTextBufferSimulation = 533;

TREEOPENROUTE OpenView(unsigned message, bool itemInWParam, int kind, const QString& measName,
                       const QString& projectName) {
  TREEOPENROUTE route;
  route.action = TREEOPENACTION::OpenView;
  route.message = message;
  route.itemInWParam = itemInWParam;
  route.requestKind = kind;
  route.measName = measName;
  route.projectName = projectName;
  return route;
}

// A recording of the lift inspection measuring device opens in the ride view when the file
// itself is a ".cal" file; a folder or project whose name merely contains ".cal" does not count.
bool IsCalFile(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("cal"), Qt::CaseInsensitive) == 0;
}

}  // namespace

int LoadReportTemplateOfKind(int kind) {
  switch (kind) {
    case MEASKIND_LOAD_SINGLE: return 166;
    case MEASKIND_LOAD_ADJUST: return 165;
    case MEASKIND_LOAD_BALANCE: return 164;
    case MEASKIND_LOAD_TRACTION: return 318;
    case MEASKIND_LOAD_COMBPLATE: return 352;
    default: return 0;
  }
}

TREEOPENROUTE RouteTreeOpen(const TREEOPENNODE& node) {
  if (node.path.isEmpty()) return {};
  const int kind = node.kind;
  const QString& text = node.text;
  const QString& project = node.topText;
  if (kind == MEASKIND_OSTREL_REMOTE) {
    TREEOPENROUTE route;
    route.action = TREEOPENACTION::QueueCloud;
    return route;
  }
  if (const int report = LoadReportTemplateOfKind(kind)) {
    TREEOPENROUTE route;
    route.action = TREEOPENACTION::PrintReport;
    route.reportId = report;
    return route;
  }
  switch (kind) {
    case MEASKIND_LOAD_MEAS:
    case MEASKIND_SOUND:
    case MEASKIND_FORCE: return OpenView(WM_OPEN_CHART_VIEW, false, kind, text, project);
    case MEASKIND_RIDE: return OpenView(WM_OPEN_RIDE_VIEW, false, kind, text, project);
    case MEASKIND_OSTREL: return OpenView(WM_OPEN_RIDE_VIEW, false, kind, QStringLiteral("Ostrel ") + text, project);
    case MEASKIND_FENWYN: return OpenView(WM_OPEN_RIDE_VIEW, false, kind, QStringLiteral("Fenwyn ") + text, project);
    case MEASKIND_BUFFER:
      return OpenView(WM_OPEN_RIDE_VIEW, false, kind, UiTextOfId(kTextBufferSimulation).arg(text), project);
    case MEASKIND_NADR: return OpenView(WM_OPEN_NADR_VIEW, true, kind, text, project);
    case MEASKIND_CALDRIX:
      return OpenView(IsCalFile(node.path) ? WM_OPEN_RIDE_VIEW : WM_OPEN_YX_VIEW, false, kind, text, project);
    case MEASKIND_ESCALATOR: return OpenView(WM_OPEN_ESCALATOR_CAMPAIGN, true, kind, text, project);
    // A handrail or steps recording opens the escalator ride view as a ride; its tab is named
    // after the set (the grandparent) and the recording.
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS:
      return OpenView(WM_OPEN_ESCALATOR_VIEW, false, MEASKIND_RIDE, node.grandparentText, text);
    case MEASKIND_ESC_SOUND: return OpenView(WM_OPEN_ESCALATOR_SOUND, true, kind, node.parentText, project);
    default: return {};
  }
}
