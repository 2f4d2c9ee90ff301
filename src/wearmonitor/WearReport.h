#pragma once
// The wear report (REPORT 345) printed from the wear report tab: the report printer's
// callbacks, whose context is the tab (CQVReportDlg), and the print step the tab runs when
// its data is complete.
#include <QList>
#include <QMap>
#include <QString>

#include "wearmonitor/CQVReportDlg.h"

// The callbacks' context is the tab as the report printer holds it: its parent window.
inline void* WearReportContext(CQVReportDlg& tab) { return static_cast<QWidget*>(&tab); }
inline CQVReportDlg* WearReportTab(void* context) {
  return context ? static_cast<CQVReportDlg*>(static_cast<QWidget*>(context)) : nullptr;
}

// The display units of the report, read from the profile section "Units" (keys "Load",
// "Distance", "Speed", "Diameter"), with the factors from kg, m, m/s and mm.
struct WEARREPORTUNITS {
  int nLoad = 0, nDistance = 0, nSpeed = 0, nDiameter = 0;
  double dLoad = 1.0, dDistance = 1.0, dSpeed = 1.0, dDiameter = 1.0;
  static WEARREPORTUNITS FromProfile();
};

// Variables: formats, icons, switches, labels, lift and header data, both periods' results,
// limits, then the display texts of WearReportShownTexts under "shown.". False without a tab.
bool WearReportDefineVariables(int job, int user, void* context);

// Tables and relations in their order; false at the first the engine refuses.
bool WearReportDefineTables(int job, int user, void* context);
int WearReportTableCount(int user, void* context, const QString& table);
bool WearReportDefineTableFields(int job, int parentRow, int row, int user, void* context, const QString& table);
bool WearReportDefineFields(int job, int record, int user, void* context);
int WearReportRecordCount(int user, void* context);

// Fills `selection` with the indices of the safety-related alerts; their number.
int SelectSafetyAlerts(void* context, const QList<QVR_ALERTS>& alerts, QList<int>& selection);
// The catalogue text of an alert; empty unless group and id are both 0..255.
QString GetWearReportMessage(int group, int id);

// What the template shows but cannot compute: the 19 results of both periods as texts ("-"
// for a missing value) with their difference bars, and the advice lines that apply. Names
// below "shown."; an advice line is present only when it applies.
QMap<QString, QString> WearReportShownTexts(const CQVReportDlg& tab, const WEARREPORTUNITS& units);

class CReportPrinter;
// The print step of the tab: the report printer in table mode over the callbacks above.
void PrintWearReport(CQVReportDlg& tab);
// Installs PrintWearReport as the tab's print step; `configure` (may be empty) is called with
// each printer before it prints.
void RegisterWearReportPrinter(void (*configure)(CReportPrinter&) = nullptr);
