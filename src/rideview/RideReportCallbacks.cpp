// The callbacks of the ride reports: the chart pictures (Begin, End), the record count, the
// report-wide variables and the fields of each record, for every family of recordings.
#include "rideview/RideReportCallbacks.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include "charts/CChartCtrl.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/ProgramVersion.h"
#include "core/SettingDefaults.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideReportAddOns.h"
#include "rideview/RideReportRows.h"
#include "rideview/RideReportValues.h"

namespace {

// Three decimals are milliseconds: a frame start of 12.3456 s prints as 12.346.
constexpr int kRideReportTimeDecimals = 3;

// The context must have been handed over as a QWidget pointer, since a void pointer can only be
// cast back to the type it came from. The dynamic cast then gives null for a null context or a
// widget that is no ride view, and the callbacks test for that.
CMorvaskViewDlg* RideReportView(void* context) {
  return dynamic_cast<CMorvaskViewDlg*>(static_cast<QWidget*>(context));
}

// Saving, naming and deleting the pictures all build the path here, which keeps the three
// callbacks on the same files. Numbers start at 1, so the first picture is temp1.png.
QString RidePicturePath(const QString& folder, int number) {
  return QDir(folder).filePath(QStringLiteral("temp%1.png").arg(number));
}

// A chart that does not exist or a height of zero or less gives false without an attempt to write.
bool SaveRideChart(CChartCtrl* chart, const QString& path, int height) {
  return chart != nullptr && height > 0 && chart->SaveImage(path, kRidePictureWidth, height);
}

// The visible time charts (only the maximised one while a chart is maximised) to one picture.
void SaveRideMaximisedCharts(CMorvaskViewDlg& view, const QString& path, int height) {
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    const MORVASKCHARTDEF& def = view.ChartDef(d);
    if (def.bVisible) SaveRideChart(def.pChart, path, height);
  }
}

// The definitions of one callback; ok turns false at the first refused one, the rest are made.
struct RIDEVARIABLES {
  int job;
  bool ok = true;
  void Text(const char* prefix, const char* name, const QString& text) {
    // Calling before testing ok keeps the later definitions going after a refusal.
    ok = ReportDefineTextField(job, QLatin1String(prefix), QLatin1String(name), text) && ok;
  }
  void Label(const char* prefix, const char* name, int textId) { Text(prefix, name, UiTextOfId(textId)); }
  void Double(const char* prefix, const char* name, double value) {
    ok = ReportDefineDoubleField(job, QLatin1String(prefix), QLatin1String(name), value) && ok;
  }
};

// The header every ride report defines, in its order.
void DefineRideReportHeader(RIDEVARIABLES& v, CMorvaskViewDlg& view, const RIDEREPORTRECORDING& recording) {
  // The view supplies the project and the evaluation frame, while the user, the time and the
  // comment come from the recording. A caption under templ and its value under data share their
  // name, as templ.serial and data.serial do.
  const PROJECTRECORD& p = view.Measurement().project;
  const CRideEvaluator& e = view.Engine();
  v.Text("templ", "logofile", RideReportLogoFile());
  v.Text("templ", "elevator", RideReportInstallationText(view.EscalatorPosition()));
  const struct {
    const char* name;
    int textId;
  } header[] = {{"project", 139}, {"serial", 140},    {"street", 141},
                {"city", 142},    {"country", 143}, {"limitset", 355}, {"version", 356}};
  for (const auto& label : header) v.Label("templ", label.name, label.textId);
  v.Text("data", "project", p.Name);
  v.Text("data", "serial", p.aFabriknummer);
  v.Text("data", "street", p.aStrasse);
  // The space between postal code and town stays even when one of them is empty.
  v.Text("data", "city", p.aPLZ + QLatin1Char(' ') + p.aOrt);
  v.Text("data", "country", p.aCountry);
  v.Text("data", "version", PrintfFixed(static_cast<double>(kProgramVersion), 2));
  const struct {
    const char* name;
    int textId;
  } labels[] = {{"results", 183},    {"userid", 160},    {"suspension", 161}, {"timestamp", 162},
                {"page", 163},       {"equipment", 164}, {"channel", 165},    {"model", 166},
                {"sensserial", 158}, {"lastcalib", 167}, {"total", 168},      {"load", 172},
                {"Comment", 448},    {"evaluation_frame", 306}};
  for (const auto& label : labels) v.Label("templ", label.name, label.textId);
  // The frame is defined twice: here as numbers at full precision, then under shown as rounded
  // text for printing.
  v.Double("data", "evaluation_start", e.m_dStart);
  v.Double("data", "evaluation_end", e.m_dEnd);
  // The frame as printed: seconds to the millisecond, as the recordings' time stamps run.
  v.Text("shown", "evaluation_start", RideReportNumber(kRideReportTimeDecimals, e.m_dStart));
  v.Text("shown", "evaluation_end", RideReportNumber(kRideReportTimeDecimals, e.m_dEnd));
  v.Text("data", "userid", recording.userId);
  const COleDateTime& recorded = recording.recorded;
  // A COleDateTime of 0.0 is valid but means 30 December 1899, the value of a date never set, so
  // it prints as empty just like an invalid one.
  v.Text("data", "timestamp",
         recorded.IsValid() && recorded.m_dt != 0.0
             ? UiDateTimeText(recorded.ToQDateTime())
             : QString());
  v.Text("data", "comment", recording.comment);
}

// Shared body of the variables callbacks. It defines the header for every kind first, then adds
// what the kind needs: picture paths, emergency stop values, ISO limits and headings, or vibration
// results. False means that a precondition failed, the kind is unknown or a definition was
// refused.
bool DefineRideReportVariables(int job, int kind, void* context, RIDEREPORTFAMILY family) {
  CMorvaskViewDlg* view = RideReportView(context);
  if (view == nullptr) return false;
  const RIDEREPORTRECORDING* recording = view->ReportRecording(family);
  // The recording is tested before the variable list is started, so a recording that cannot be
  // read leaves the job's variables as they were.
  if (recording == nullptr || !ReportJobDefineVariableStart(job)) return false;
  RIDEVARIABLES v{job};
  DefineRideReportHeader(v, *view, *recording);
  // DefineRideSensorValues makes lastcalib only when the sensor carries one; this empty definition
  // gives the buffer simulation's reports the name in either case.
  if (family == RIDEREPORTFAMILY::BufferSimulation) v.Text("sensor", "lastcalib", QString());
  const QString folder = view->ReportFolder();
  switch (kind) {
    case RIDEREPORT_STANDARD:
    case RIDEREPORT_CHART:
    case RIDEREPORT_FFT:
    case RIDEREPORT_ESTOP: {
      // Without a folder there are no pictures to name.
      static const char* const kNames[] = {"Chart1", "Chart2", "Chart3", "Chart4"};
      // RidePictureCount must not exceed the four names in kNames. Picture 2 becomes Chart2 and
      // points to temp2.png, the path SaveRideReportCharts writes to.
      if (!folder.isEmpty())
        for (int number = 1; number <= RidePictureCount(kind); ++number)
          v.Text("Bilder", kNames[number - 1], RidePicturePath(folder, number));
      // The add-on variables are defined before v.ok is looked at, so a refused header variable
      // does not suppress them; the ISO and vibration kinds below keep the same order.
      if (kind == RIDEREPORT_ESTOP) return DefineRideEStopVariables(job, view->EStopResult()) && v.ok;
      return v.ok;
    }
    case RIDEREPORT_ISO:
      return DefineRideIsoVariables(job, view->Engine(), view->Measurement().project, recording->sensor) && v.ok;
    case RIDEREPORT_VIBRATION: return DefineRideVibrationVariables(job, view->Engine(), recording->sensor) && v.ok;
    default: return false;
  }
}

// Shared body of the fields callbacks, run for one record. A missing recording or an unknown kind
// gives false, even for the kinds that define no fields.
bool DefineRideReportFields(int job, int record, int kind, void* context, RIDEREPORTFAMILY family) {
  CMorvaskViewDlg* view = RideReportView(context);
  if (view == nullptr) return false;
  const RIDEREPORTRECORDING* recording = view->ReportRecording(family);
  if (recording == nullptr || !IsRideReportKind(kind)) return false;
  switch (kind) {
    case RIDEREPORT_ISO:
      // An ISO report of a buffer simulation gets its records without any fields; true lets the
      // report go on.
      if (family == RIDEREPORTFAMILY::BufferSimulation) return true;
      return DefineRideIsoRecord(job, record, view->Engine(), view->Measurement().project);
    // The vibration report has its figures as report-wide variables already, so its single record
    // adds nothing.
    case RIDEREPORT_VIBRATION: return true;
    // The chart reports take the sensor as fields of the record. A refused sensor field does not
    // fail the record, since the result is not passed on.
    default: DefineRideSensorValues(job, recording->sensor, false); return true;
  }
}

}  // namespace

bool SaveRideReportCharts(int kind, void* context) {
  CMorvaskViewDlg* view = RideReportView(context);
  if (view == nullptr) return false;
  view->ReleaseReportRecording();  // a new job reads the recording anew
  // The release above comes before this test, so even an unknown kind drops what an earlier job
  // had read.
  if (!IsRideReportKind(kind)) return false;
  const QString folder = view->ReportFolder();
  // No folder counts as success: the report is printed without pictures, and the variables
  // callback then names none.
  if (folder.isEmpty()) return true;
  switch (kind) {
    case RIDEREPORT_STANDARD:
    case RIDEREPORT_ESTOP: {
      // Both heights are needed to divide the page, so if the first or the fourth chart is
      // missing, none of the four pictures is saved.
      CChartCtrl* top = view->ChartDef(0).pChart;
      CChartCtrl* lowest = view->ChartDef(3).pChart;
      if (top == nullptr || lowest == nullptr) break;
      const RIDEALLCHARTSHEIGHTS h = RideAllChartsPictureHeights(top->height(), lowest->height());
      // The upper three charts share one height so that they line up; only the fourth has its own.
      // Chart 0 goes to temp1.png, chart 3 to temp4.png.
      for (int d = 0; d < 3; ++d) SaveRideChart(view->ChartDef(d).pChart, RidePicturePath(folder, d + 1), h.nUpper);
      SaveRideChart(lowest, RidePicturePath(folder, 4), h.nLowest);
      break;
    }
    case RIDEREPORT_CHART: SaveRideMaximisedCharts(*view, RidePicturePath(folder, 1), kRideChartHeight); break;
    // The time chart gets a lower height than in the chart report's own constant, and the spectrum
    // follows as picture 2.
    case RIDEREPORT_FFT:
      SaveRideMaximisedCharts(*view, RidePicturePath(folder, 1), kRideChartOverSpectrumHeight);
      SaveRideChart(view->SpectrumChart(), RidePicturePath(folder, 2), kRideSpectrumHeight);
      break;
    default: break;
  }
  // A picture that could not be saved does not stop the report, because the results of
  // SaveRideChart are not collected.
  return true;
}

bool DeleteRideReportCharts(int kind, void* context) {
  CMorvaskViewDlg* view = RideReportView(context);
  // Released before the kind is tested, so the recording is let go at the end of a job of any
  // kind.
  if (view != nullptr) view->ReleaseReportRecording();
  if (!IsRideReportKind(kind)) return false;
  if (view == nullptr || view->ReportFolder().isEmpty()) return true;
  // Goes by the kind's picture count and not by what was saved; removing a file that does not
  // exist only returns false, which is ignored here.
  for (int number = 1; number <= RidePictureCount(kind); ++number)
    QFile::remove(RidePicturePath(view->ReportFolder(), number));
  return true;
}

int GetRideReportRecordCount(int kind, void* context) {
  CMorvaskViewDlg* view = RideReportView(context);
  if (view == nullptr || !IsRideReportKind(kind)) return 0;
  // Every kind but ISO prints a single record; the ISO report has one for each travel and, if set,
  // the averages.
  if (kind != RIDEREPORT_ISO) return 1;
  const CRideEvaluator& e = view->Engine();
  // The setting acts only through this count: DefineRideIsoRecord finds its row from the same
  // three travel counts without it.
  const bool averages = ReadSettingInt("Report", "PrintISO18738Averages") != 0;
  return RideReportRowCount(e.m_nTravels, e.CountUpTravels(), e.CountDownTravels(), averages);
}

// The callback signature has no place for the family, so each family needs a function of its own
// that adds it as a constant.
bool DefineRideReportVariablesVR3(int job, int kind, void* view) {
  return DefineRideReportVariables(job, kind, view, RIDEREPORTFAMILY::VR3);
}
bool DefineRideReportVariablesOstrel(int job, int kind, void* view) {
  return DefineRideReportVariables(job, kind, view, RIDEREPORTFAMILY::Ostrel);
}
bool DefineRideReportVariablesFenwyn(int job, int kind, void* view) {
  return DefineRideReportVariables(job, kind, view, RIDEREPORTFAMILY::Fenwyn);
}
bool DefineRideReportVariablesLumora(int job, int kind, void* view) {
  return DefineRideReportVariables(job, kind, view, RIDEREPORTFAMILY::Lumora);
}
bool DefineRideReportVariablesBufferSimulation(int job, int kind, void* view) {
  return DefineRideReportVariables(job, kind, view, RIDEREPORTFAMILY::BufferSimulation);
}

// The same binding for the fields; a new family needs a pair of functions here and above, and a
// case in RideReportCallbacksOf.
bool DefineRideReportFieldsVR3(int job, int record, int kind, void* view) {
  return DefineRideReportFields(job, record, kind, view, RIDEREPORTFAMILY::VR3);
}
bool DefineRideReportFieldsOstrel(int job, int record, int kind, void* view) {
  return DefineRideReportFields(job, record, kind, view, RIDEREPORTFAMILY::Ostrel);
}
bool DefineRideReportFieldsFenwyn(int job, int record, int kind, void* view) {
  return DefineRideReportFields(job, record, kind, view, RIDEREPORTFAMILY::Fenwyn);
}
bool DefineRideReportFieldsLumora(int job, int record, int kind, void* view) {
  return DefineRideReportFields(job, record, kind, view, RIDEREPORTFAMILY::Lumora);
}
bool DefineRideReportFieldsBufferSimulation(int job, int record, int kind, void* view) {
  return DefineRideReportFields(job, record, kind, view, RIDEREPORTFAMILY::BufferSimulation);
}

RIDEREPORTCALLBACKS RideReportCallbacksOf(RIDEREPORTFAMILY family) {
  // Count, Begin and End are common to every family. The two null entries are filled by the
  // switch, so a family without a case would leave them null.
  RIDEREPORTCALLBACKS set{nullptr, nullptr, &GetRideReportRecordCount, &SaveRideReportCharts, &DeleteRideReportCharts};
  switch (family) {
    case RIDEREPORTFAMILY::VR3:
      set.pfnDefineVariables = &DefineRideReportVariablesVR3;
      set.pfnDefineFields = &DefineRideReportFieldsVR3;
      break;
    case RIDEREPORTFAMILY::Ostrel:
      set.pfnDefineVariables = &DefineRideReportVariablesOstrel;
      set.pfnDefineFields = &DefineRideReportFieldsOstrel;
      break;
    case RIDEREPORTFAMILY::Fenwyn:
      set.pfnDefineVariables = &DefineRideReportVariablesFenwyn;
      set.pfnDefineFields = &DefineRideReportFieldsFenwyn;
      break;
    case RIDEREPORTFAMILY::Lumora:
      set.pfnDefineVariables = &DefineRideReportVariablesLumora;
      set.pfnDefineFields = &DefineRideReportFieldsLumora;
      break;
    case RIDEREPORTFAMILY::BufferSimulation:
      set.pfnDefineVariables = &DefineRideReportVariablesBufferSimulation;
      set.pfnDefineFields = &DefineRideReportFieldsBufferSimulation;
      break;
  }
  return set;
}

void RegisterRideReportCallbacks() {
  // The VR3 set is registered for all other file types, so a code without a set of its own prints
  // as VR3.
  SetRideReportCallbacks(kRideReportOtherFileTypes, RideReportCallbacksOf(RIDEREPORTFAMILY::VR3));
  for (int code : {17, 21, 22, 23})
    SetRideReportCallbacks(code, RideReportCallbacksOf(RideReportFamilyOf(code, false)));
}
