// The campaign reports: the tab's print commands and the report callbacks.
#include "escalator/EscalatorCampaignReport.h"

#include "core/SettingDefaults.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/ProgramVersion.h"
#include "core/SensorRegistry.h"
#include "core/UnitSystem.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "escalator/EscalatorReportRows.h"
#include "escalator/EscalatorReportSensors.h"
#include "escalator/EscalatorReportTexts.h"
#include "platform/report/CReportJob.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/TMLRecordFlags.h"

namespace {

using namespace escalatortext;
using namespace escalatorreporttext;

// The number of sensor slots defined for the layout. Sensors after the fifteenth in the list are
// not printed.
constexpr int kEscalatorReportSensorSlots = 15;
// Label ids of the report that no other escalator code uses.
constexpr int kEscalatorReportProject = 139;
constexpr int kEscalatorReportStreet = 141;
constexpr int kEscalatorReportCity = 142;
constexpr int kEscalatorReportCountry = 143;
constexpr int kEscalatorReportInstallation = 768;  // "Installation": the site of the escalator
constexpr int kEscalatorReportCalibExpired = 155;
// Serves two labels, the trigger time of a measurement and the time stamp of the header.
constexpr int kEscalatorReportTimestamp = 162;
constexpr int kEscalatorReportPage = 163;
constexpr int kEscalatorReportEquipment = 164;
constexpr int kEscalatorReportRatedLoad = 187;
constexpr int kEscalatorReportAcceleration = 278;
constexpr int kEscalatorReportRatedSpeed = 348;
constexpr int kEscalatorReportPassed = 423;
constexpr int kEscalatorReportFailed = 424;
constexpr int kEscalatorReportWitness = 447;
constexpr int kEscalatorReportCode = 450;
constexpr int kEscalatorReportInclination = 498;
constexpr int kEscalatorReportWidth = 499;
constexpr int kEscalatorReportLength = 500;

// The cast is unchecked: the context must be the tab that the print commands pass as `this`. Null
// comes through as null, and the callbacks test for it.
CEscalatorCampaignDlg* EscalatorReportTab(void* context) { return static_cast<CEscalatorCampaignDlg*>(context); }

// An invalid date prints as nothing.
QString EscalatorReportDate(const QDateTime& value) {
  return value.isValid() ? UiDateText(value.date()) : QString();
}

// Defines report variables and remembers whether every definition succeeded.
class CEscalatorReportVariables {
public:
  // The job number is only kept here; the caller has already started the variable definitions for
  // that job.
  explicit CEscalatorReportVariables(int job) : m_nJob(job) {}
  void Text(const char* prefix, const QString& name, const QString& value) {
    // The &= keeps an earlier failure and still makes this call, so one refused definition does
    // not stop those after it.
    m_bOk &= ReportDefineTextField(m_nJob, QLatin1String(prefix), name, value);
  }
  // Labels go under "templ" and their values under "data" with the same name: templ
  // "elevator.city" is the caption of data "elevator.city". A renamed label must keep its partner
  // and the layout in step.
  void Label(const char* name, int id) { Text("templ", QLatin1String(name), UiTextOfId(id)); }
  void Number(const QString& prefix, const char* name, int value) {
    m_bOk &= ReportDefineIntField(m_nJob, prefix, QLatin1String(name), value);
  }
  // The counterpart of the other Text: here the prefix is built at run time and the name is a
  // literal. One of the two must be a QString, since a call with two plain literals does not
  // compile.
  void Text(const QString& prefix, const char* name, const QString& value) {
    m_bOk &= ReportDefineTextField(m_nJob, prefix, QLatin1String(name), value);
  }
  bool Ok() const { return m_bOk; }

private:
  int m_nJob;
  bool m_bOk = true;
};

// Defines the captions in the interface language. The mode changes only the title; all other
// labels are the same for both reports, so each layout takes those it needs.
void DefineEscalatorReportLabels(CEscalatorReportVariables& v, int mode) {
  v.Text("templ", QStringLiteral("logofile"), ReportLogoFileSetting());
  v.Text("templ", QStringLiteral("Header"),
         QStringLiteral("%1 %2").arg(UiTextOfId(mode == ESCALATOR_REPORT_ISO ? kIsoReport : kInSituForm),
                                     UiTextOfId(kEscalatorGroup)));
  v.Label("page", kEscalatorReportPage);
  v.Label("CalibExpired", kEscalatorReportCalibExpired);
  v.Label("passed", kEscalatorReportPassed);
  v.Label("failed", kEscalatorReportFailed);
  v.Label("escalator", kEscalatorGroup);
  v.Label("measurement", kEscalatorReportAcceleration);
  v.Label("handrail", kHandrail);
  v.Label("steps", kStepsPallet);
  v.Label("left", kLeft);
  v.Label("right", kRight);
  v.Label("up", kUp);
  v.Label("down", kDown);
  v.Label("upper_landing", kUpperLanding);
  v.Label("lower_landing", kLowerLanding);
  v.Label("ambient", kAmbientMeasurement);
  v.Label("operation", kOperatingLevel);
  v.Label("emission", kEmissionInOperation);
  v.Label("triggertime", kEscalatorReportTimestamp);
  v.Label("position", kPosition);
  v.Label("soundmeasurement", kRideQualitySound);
  const QDir pictures(g_strNADRFolder);
  // Both picture paths are passed with the platform's own separators, as Qt builds them with
  // forward slashes.
  v.Text("templ", QStringLiteral("ThumpUp"), QDir::toNativeSeparators(pictures.filePath(QStringLiteral("Dovedi/thump_up.bmp"))));
  v.Text("templ", QStringLiteral("ThumpDown"),
         QDir::toNativeSeparators(pictures.filePath(QStringLiteral("Dovedi/thump_down.bmp"))));
  v.Label("elevator.elevator", kEscalatorReportInstallation);
  v.Label("elevator.project", kEscalatorReportProject);
  v.Label("elevator.serial", kSerialNo);
  v.Label("elevator.street", kEscalatorReportStreet);
  v.Label("elevator.city", kEscalatorReportCity);
  v.Label("elevator.country", kEscalatorReportCountry);
  v.Label("elevator.speed", kEscalatorReportRatedSpeed);
  v.Label("elevator.load", kEscalatorReportRatedLoad);
  v.Label("escalator.inclination", kEscalatorReportInclination);
  v.Label("escalator.length", kEscalatorReportLength);
  v.Label("escalator.width", kEscalatorReportWidth);
  v.Label("escalator.direction", kRunningDirection);
  v.Label("escalator.manufacturer", kManufacturer);
  v.Label("escalator.model", kModel);
  v.Label("escalator.monthyear", kConstructionDate);
  v.Label("testHeader.version", kVersion);
  v.Label("testHeader.UserID", kMeasurementId);
  v.Label("testHeader.timestamp", kEscalatorReportTimestamp);
  v.Label("testHeader.Company", kCompanyGroup);
  v.Label("testHeader.Conductor", kConductorGroup);
  v.Label("testHeader.Witness", kEscalatorReportWitness);
  v.Label("testHeader.Comments", kCommentGroup);
  v.Label("testHeader.Code", kEscalatorReportCode);
  v.Label("SensorHeader.equipment", kEscalatorReportEquipment);
  // One caption for two facts, joined from two existing texts because the layout has a single
  // manufacturer and model column for sensors.
  v.Text("templ", QStringLiteral("SensorHeader.model"), QStringLiteral("%1/%2").arg(UiTextOfId(kManufacturer), UiTextOfId(kModel)));
  v.Label("SensorHeader.sensserial", kSerialNo);
  v.Label("SensorHeader.lastcalib", kLastCalibration);
}

// Draws on two sources: dimensions, direction, address, speed and project name come from the tab's
// measurement in memory, while manufacturer, model, construction date, company, conductor, comment
// and campaign name come from the header file just loaded. A new field has to be read from the
// source that holds it.
void DefineEscalatorReportData(CEscalatorReportVariables& v, const CEscalatorCampaignDlg& tab,
                               const CTMLFileEscalator& campaign) {
  const PROJECTRECORD& project = tab.Measurement().project;
  const int distanceUnit = ReadSettingInt("Units", "Distance");
  const int speedUnit = ReadSettingInt("Units", "Speed");
  // The same unit name follows both the length and the width.
  const QString distanceName = GetDistanceUnitName(distanceUnit);
  v.Text("data", QStringLiteral("escalator.inclination"),
         QStringLiteral("%1 \u00B0").arg(FormatReportNumber(project.escalator_angle, 1)));
  v.Text("data", QStringLiteral("escalator.length"),
         ReportFigureWithUnit(FormatDistanceValue(project.escalator_length, false, true), distanceName));
  v.Text("data", QStringLiteral("escalator.width"),
         ReportFigureWithUnit(FormatDistanceValue(project.escalator_width, false, true), distanceName));
  const int direction = project.escalator_direction;
  // 0 is up and 1 is down; every other value prints as both directions.
  v.Text("data", QStringLiteral("escalator.direction"), UiTextOfId(direction == 0 ? kUp : direction == 1 ? kDown : kBoth));
  v.Text("data", QStringLiteral("escalator.manufacturer"), campaign.m_Manufacturer.Get());
  v.Text("data", QStringLiteral("escalator.model"), campaign.m_Model.Get());
  v.Text("data", QStringLiteral("escalator.monthyear"), campaign.m_DateOfConstruction.Get());
  v.Text("data", QStringLiteral("elevator.project"), tab.Measurement().projectName);
  v.Text("data", QStringLiteral("elevator.serial"), project.aFabriknummer);
  v.Text("data", QStringLiteral("elevator.street"), project.aStrasse);
  v.Text("data", QStringLiteral("elevator.city"), QStringLiteral("%1 %2").arg(project.aPLZ, project.aOrt));
  v.Text("data", QStringLiteral("elevator.country"), project.aCountry);
  v.Text("data", QStringLiteral("elevator.speed"),
         ReportFigureWithUnit(FormatSpeedValue(project.ratedSpeed, false, true), GetSpeedUnitName(speedUnit)));
  // This is the version of the running program, not one stored with the campaign.
  v.Text("data", QStringLiteral("testHeader.version"), PrintfFixed(static_cast<double>(kProgramVersion), 2));
  v.Text("data", QStringLiteral("testHeader.UserID"), campaign.m_CampaignName.Get());
  const COleDateTime& recorded = campaign.m_DateTime.GetDateTime();
  // Only the day is printed, and a header without a valid date leaves the field empty.
  v.Text("data", QStringLiteral("testHeader.timestamp"),
         recorded.IsValid() ? EscalatorReportDate(recorded.ToQDateTime()) : QString());
  const CTMLItemStringEx* company[] = {&campaign.m_CompanyLine1, &campaign.m_CompanyLine2, &campaign.m_CompanyLine3,
                                       &campaign.m_CompanyLine4};
  // Field numbers start at 1 and the array at 0, so company[0] fills "testHeader.Company1" and
  // company[3] fills "testHeader.Company4".
  for (int i = 0; i < 4; ++i) v.Text("data", QStringLiteral("testHeader.Company%1").arg(i + 1), company[i]->Get());
  const CTMLItemStringEx* conductor[] = {&campaign.m_ConductorLine1, &campaign.m_ConductorLine2,
                                         &campaign.m_ConductorLine3};
  for (int i = 0; i < 3; ++i) v.Text("data", QStringLiteral("testHeader.Conductor%1").arg(i + 1), conductor[i]->Get());
  v.Text("data", QStringLiteral("testHeader.Comments"), campaign.m_Comment.Get());
}

// Defines all fifteen slots whatever the list holds, so each slot's fields exist for the layout.
// With two sensors, slots 1 and 2 get Installed 1 and slots 3 to 15 get Installed 0.
void DefineEscalatorReportSensors(CEscalatorReportVariables& v, const CSensorReportList& sensors) {
  for (int n = 1; n <= kEscalatorReportSensorSlots; ++n) {
    const int i = n - 1;
    const QString prefix = QStringLiteral("data.Sensor%1").arg(n);
    // The getters below are also called for slots past the end of the list, so they have to accept
    // such an index.
    const bool installed = i < sensors.GetSize();
    const bool valid = IsSensorCalibrationValid(sensors, i);
    v.Number(prefix, "Installed", installed ? 1 : 0);
    v.Text(prefix, "Serial", GetSensorShortSerial(sensors, i));
    v.Text(prefix, "Model", GetSensorModelName(sensors, i));
    // A typed calibration date that reads as no date is printed as typed, not left empty.
    const QDateTime calibrated = GetSensorCalibDate(sensors, i);
    v.Text(prefix, "LastCalib", calibrated.isValid() ? EscalatorReportDate(calibrated) : GetSensorCalibText(sensors, i));
    v.Number(prefix, "CalibValid", valid ? 1 : 0);
    v.Text(prefix, "Version", GetSensorVersion(sensors, i));
    // Sections for the layout: an installed slot, and its expired calibration.
    if (installed) v.Text("shown", QStringLiteral("Sensor%1").arg(n), QStringLiteral("1"));
    // The installed test is needed here, because an empty slot must not be announced as expired
    // whatever the validity check answers for it.
    if (installed && !valid) v.Text("shown", QStringLiteral("Sensor%1Expired").arg(n), QStringLiteral("1"));
  }
}

}  // namespace

// ---- the tab's part

void CEscalatorCampaignDlg::PrintIsoReport() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The report reads the header from the file: a header that could not be saved would print
  // something else than the tab shows (SaveCampaign has told the user).
  if (!SaveCampaign()) {
    // Override cursors are stacked in Qt, so each way out needs its own restore; without this one
    // the wait cursor would stay after a failed save.
    QApplication::restoreOverrideCursor();
    return;
  }
  // The tab passes itself as the context that each callback casts back, and the report kind as the
  // `user` value on which they branch.
  CReportPrinter printer(ESCALATOR_REPORT_ISO, IDR_REPORT_ESCALATOR, this, &EscalatorReportDefineFields,
                         &EscalatorReportRecordCount, &EscalatorReportSetVariables, &EscalatorReportBuildRows,
                         &EscalatorReportEnd, nullptr, nullptr, nullptr);
  if (m_reportPreview) printer.SetPreview(m_reportPreview);
  // The preview is a window of its own: it is not shown under the wait cursor.
  QApplication::restoreOverrideCursor();
  printer.Print();
}

// Prints a form instead of a result table: with this report kind no rows are built and the record
// count is 1. The header, project and sensor variables are defined by the same callback as for the
// ISO report.
void CEscalatorCampaignDlg::PrintInSituForm() {
  CReportPrinter printer(ESCALATOR_REPORT_IN_SITU, IDR_REPORT_ESCALATOR_INSITU, this, &EscalatorReportDefineFields,
                         &EscalatorReportRecordCount, &EscalatorReportSetVariables, &EscalatorReportBuildRows,
                         &EscalatorReportEnd, nullptr, nullptr, nullptr);
  if (m_reportPreview) printer.SetPreview(m_reportPreview);
  printer.Print();
}

// Fills m_arrSensors from the campaign's recordings. EscalatorReportSetVariables calls it right
// before it defines the sensor slots, so the list matches the records at the time of printing.
void CEscalatorCampaignDlg::CollectReportSensors() {
  CollectEscalatorReportSensors(m_arrSensors, m_records, m_strCampaignFolder, m_measurement.project.escalator_direction);
}

// ---- the callbacks

bool EscalatorReportBuildRows(int user, void* context) {
  // The rows built here are what the record count and the field callback read, so for the ISO
  // report this has to run before both.
  CEscalatorCampaignDlg* tab = EscalatorReportTab(context);
  if (tab == nullptr) return false;
  // The in-situ form has no table; success is reported and m_arrReportEntries stays as it is.
  if (user != ESCALATOR_REPORT_ISO) return true;
  return BuildEscalatorReportRows(tab->CampaignFolder(), tab->Measurement().project.escalator_direction, tab->Records(),
                                  tab->m_arrReportEntries);
}

// Counts the rows already built; a missing tab gives 0 records.
int EscalatorReportRecordCount(int user, void* context) {
  const CEscalatorCampaignDlg* tab = EscalatorReportTab(context);
  if (tab == nullptr) return 0;
  // One record is enough for the form: record 0 is the one that switches on the header section.
  if (user != ESCALATOR_REPORT_ISO) return 1;
  return static_cast<int>(tab->m_arrReportEntries.size());
}

// Defines everything that stays the same for the whole report: captions, header data and sensors.
// It returns false if the tab is missing, the definitions cannot be started, the header file
// cannot be loaded or a definition was refused.
bool EscalatorReportSetVariables(int job, int user, void* context) {
  CEscalatorCampaignDlg* tab = EscalatorReportTab(context);
  if (tab == nullptr || !ReportJobDefineVariableStart(job)) return false;
  CTMLFileEscalator campaign;
  // Loaded before the first definition, so an unreadable header ends the callback with no caption
  // defined.
  if (!campaign.Load(tab->Measurement().path, kTMLAllRecords)) return false;
  CEscalatorReportVariables variables(job);
  DefineEscalatorReportLabels(variables, user);
  DefineEscalatorReportData(variables, *tab, campaign);
  // Must come before the sensor definitions, which read the list it fills.
  tab->CollectReportSensors();
  DefineEscalatorReportSensors(variables, tab->m_arrSensors);
  return variables.Ok();
}

// Defines the fields of one record, which for the ISO report is one entry of m_arrReportEntries. A
// failed definition does not stop the others; it only turns the result to false.
bool EscalatorReportDefineFields(int job, int record, int user, void* context) {
  const CEscalatorCampaignDlg* tab = EscalatorReportTab(context);
  if (tab == nullptr) return false;
  // Each record starts from no fields, so no section of the row before shows in this one.
  ReportJobDefineFieldStart(job);
  bool ok = ReportDefineTextVariable(job, QStringLiteral("leer"), QStringLiteral("leer"), QStringLiteral("_ "));
  // The layout prints the header data once, above the first record.
  if (record == 0) ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("first"), QStringLiteral("1"));
  // The form is complete here. It must return before the range check, which would refuse its
  // record 0 if no rows had been built.
  if (user != ESCALATOR_REPORT_ISO) return ok;
  if (record < 0 || record >= static_cast<int>(tab->m_arrReportEntries.size())) return false;
  const ESCALATOR_REPORT_ENTRY& row = tab->m_arrReportEntries[static_cast<std::size_t>(record)];
  const QString prefix = QStringLiteral("strings");
  // The row type goes out as a number here and again below as a named section.
  ok &= ReportDefineIntVariable(job, prefix, QStringLiteral("type"), row.type);
  // Pairs each layout field name with a pointer into the row, which avoids copying the texts. A
  // text added to the row structure needs its entry here to reach the layout.
  const std::pair<const char*, const QString*> texts[] = {
      {"header1", &row.header1},       {"header2", &row.header2},       {"subheader1", &row.subheader1},
      {"subheader2", &row.subheader2}, {"subheader3", &row.subheader3}, {"subheader4", &row.subheader4},
      {"subheader5", &row.subheader5}, {"entry0", &row.entry0},         {"entry1", &row.entry1},
      {"entry2", &row.entry2},         {"entry3", &row.entry3},         {"entry4", &row.entry4},
      {"entry5", &row.entry5}};
  // Every text is defined for each row type, also where it is empty, so the layout finds all names
  // in each record.
  for (const auto& [name, text] : texts) ok &= ReportDefineTextVariable(job, prefix, QLatin1String(name), *text);
  // Indexed by the row type, so the order must follow the type values: type 2 defines "strings"
  // "isValues" as 1, and the other three sections stay undefined for that record.
  static const char* const kSections[] = {"isTitle", "isColumns", "isValues", "isBlank"};
  // Guards the table index; a row of another type gets its texts but no section.
  if (row.type >= ESCALATOR_ROW_TITLE && row.type <= ESCALATOR_ROW_BLANK)
    ok &= ReportDefineTextVariable(job, prefix, QLatin1String(kSections[row.type]), QStringLiteral("1"));
  return ok;
}

// Nothing has to be released: the rows and the sensor list are members of the tab, not of the job.
bool EscalatorReportEnd(int, void*) { return true; }
