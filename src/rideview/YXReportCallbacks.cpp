// The five report callbacks of the inspection device's ride view, the common variables of its
// reports and the chart pictures.
#include "rideview/YXReportCallbacks.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <cmath>

#include "charts/CChartCtrl.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/ProgramVersion.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "rideview/CYXViewDlg.h"
#include "rideview/YXReportRows.h"
#include "rideview/YXReportValues.h"
#include "tml/CTMLFileCaldrix.h"

namespace {

// The context must have been converted to void* from a QWidget*, since the static_cast is valid
// for that pointer type alone. The dynamic_cast then gives null for another kind of widget or a
// null context, which the callbacks test for.
CYXViewDlg* YXView(void* context) { return dynamic_cast<CYXViewDlg*>(static_cast<QWidget*>(context)); }

bool IsYXReportKind(int kind) { return kind >= kYXReportAllCharts && kind <= kYXReportIso; }

QString YXPicturePath(const QString& folder, int number) {
  return QDir(folder).filePath(QStringLiteral("temp%1.bmp").arg(number));
}

// The pictures a kind writes: temp1 .. temp<count>.bmp.
int YXPictureCount(int kind) {
  // The end callback and the variable definitions take their file names from this count, while
  // YXReportSaveCharts writes by its own switch. The two must agree, or a picture would stay
  // behind or be named without existing.
  switch (kind) {
    case kYXReportAllCharts: return 4;
    case kYXReportChart: return 1;
    case kYXReportChartSpectrum: return 2;
    default: return 0;
  }
}

// Takes a null chart or a height of 0 as nothing to save and leaves the path untouched.
bool SaveYXChart(CChartCtrl* chart, const QString& path, int height) {
  return chart != nullptr && height > 0 && chart->SaveImage(path, kYXPictureWidth, height);
}

// The visible time charts (only the maximised one while a chart is maximised) to one picture.
void SaveYXVisibleCharts(CYXViewDlg& view, const QString& path, int height) {
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    const MORVASKCHARTDEF& def = view.ChartDef(d);
    if (def.bVisible) SaveYXChart(def.pChart, path, height);
  }
}

// The definitions of one callback; ok turns false at the first refused one, the rest are made.
struct YXVARIABLES {
  int job;
  bool ok = true;
  void Text(const char* prefix, const char* name, const QString& text) {
    // The call stands before "&& ok" on purpose: the other way round, one refused definition would
    // stop all later ones from being made.
    ok = ReportDefineTextField(job, QLatin1String(prefix), QLatin1String(name), text) && ok;
  }
  void Label(const char* prefix, const char* name, int textId) { Text(prefix, name, UiTextOfId(textId)); }
  void Double(const char* prefix, const char* name, double value) {
    ok = ReportDefineDoubleField(job, QLatin1String(prefix), QLatin1String(name), value) && ok;
  }
};

// Gives the templates their labels and the project, evaluation and recording data shared by the
// four report kinds. It must run after ReportJobDefineVariableStart. Labels go under "templ" and
// values under "data", often with the same name, as in templ.project and data.project.
void DefineYXCommonVariables(YXVARIABLES& v, CYXViewDlg& view, const CTMLFileCaldrix& file) {
  const MEASUREMENTREF& m = view.Measurement();
  const PROJECTRECORD& p = m.project;
  const CRideEvaluator& e = view.Engine();
  v.Text("templ", "logofile", YXReportLogoFile());
  const struct {
    const char* name;
    int textId;
  } header[] = {{"elevator", 154}, {"project", 139}, {"serial", 140},    {"street", 141},
                {"city", 142},     {"country", 143}, {"limitset", 355}, {"version", 356}};
  for (const auto& label : header) v.Label("templ", label.name, label.textId);
  v.Text("data", "project", p.Name);
  v.Text("data", "serial", p.aFabriknummer);
  v.Text("data", "street", p.aStrasse);
  v.Text("data", "country", p.aCountry);
  // The blank is added even when one of the two parts is empty.
  v.Text("data", "city", p.aPLZ + QLatin1Char(' ') + p.aOrt);
  v.Label("templ", "evaluation_frame", 306);
  v.Double("data", "evaluation_start", e.m_dStart);
  v.Double("data", "evaluation_end", e.m_dEnd);
  v.Text("data", "version", QString::asprintf("%.2f", static_cast<double>(kProgramVersion)));
  const struct {
    const char* name;
    int textId;
  } labels[] = {{"results", 183},   {"userid", 160},     {"suspension", 161}, {"timestamp", 162},
                {"page", 163},      {"equipment", 164},  {"channel", 165},    {"model", 166},
                {"sensserial", 158}, {"lastcalib", 167}, {"total", 168},      {"load", 172}};
  for (const auto& label : labels) v.Label("templ", label.name, label.textId);
  v.Label("Head", "InstallationAngle", 630);
  v.Double("data", "InstallationAngle", e.m_dInclination);
  v.Text("data", "userid", YXReportUserId(file.GetName(), m.path));
  const COleDateTime recorded = file.GetDateTime();
  // An invalid recording time becomes an empty text, so the variable is defined either way.
  v.Text("data", "timestamp",
         recorded.IsValid() ? QLocale::system().toString(recorded.ToQDateTime(), QLocale::ShortFormat) : QString());
  v.Text("data", "comment", QString());
}

}  // namespace

YXALLCHARTSHEIGHTS YXAllChartsPictureHeights(int h0, int h3) {
  // h0 counts three times because the upper three charts share one height. With h0 = 200 and h3 =
  // 300 the total is 900 and the scale about 0.898, giving 179 and 269 pixels. Rounding down keeps
  // the sum, here 806, within the height to share.
  const int total = 3 * h0 + h3;
  // Charts without a height on screen share the pictures' height equally.
  if (total <= 0 || h0 < 0 || h3 < 0) {
    // A quarter of 807.8 rounded down, so 201 pixels for each chart.
    const int each = static_cast<int>(kYXAllChartsHeight / 4);
    return {each, each};
  }
  const double s = kYXAllChartsHeight / total;
  return {static_cast<int>(s * h0), static_cast<int>(s * h3)};
}

// Begin callback of a job. It returns false for a wrong context or kind; a missing folder or chart
// still returns true, so the report can go on without pictures.
bool YXReportSaveCharts(int kind, void* context) {
  CYXViewDlg* view = YXView(context);
  if (view == nullptr) return false;
  view->ReleaseReportFile();  // a new job reads the recording anew
  if (!IsYXReportKind(kind)) return false;
  const QString folder = view->ReportFolder();
  if (folder.isEmpty()) return true;
  switch (kind) {
    case kYXReportAllCharts: {
      CChartCtrl* top = view->ChartDef(0).pChart;
      CChartCtrl* lowest = view->ChartDef(3).pChart;
      // Both heights are needed for the proportions, so without either chart none of the four
      // pictures is written.
      if (top == nullptr || lowest == nullptr) break;
      const YXALLCHARTSHEIGHTS h = YXAllChartsPictureHeights(top->height(), lowest->height());
      for (int d = 0; d < 3; ++d) SaveYXChart(view->ChartDef(d).pChart, YXPicturePath(folder, d + 1), h.nUpper);
      SaveYXChart(lowest, YXPicturePath(folder, 4), h.nLowest);
      break;
    }
    case kYXReportChart: SaveYXVisibleCharts(*view, YXPicturePath(folder, 1), kYXChartHeight); break;
    case kYXReportChartSpectrum:
      // The two heights, 485 and 323, add up to the 808 pixels that a chart printed alone gets.
      SaveYXVisibleCharts(*view, YXPicturePath(folder, 1), kYXChartOverSpectrumHeight);
      SaveYXChart(view->SpectrumChart(), YXPicturePath(folder, 2), kYXSpectrumHeight);
      break;
    default: break;
  }
  return true;
}

bool YXReportDeleteCharts(int kind, void* context) {
  CYXViewDlg* view = YXView(context);
  // Released before the kind is tested, so even an unknown kind does not leave the recording
  // loaded in the view.
  if (view != nullptr) view->ReleaseReportFile();
  if (!IsYXReportKind(kind)) return false;
  if (view == nullptr || view->ReportFolder().isEmpty()) return true;
  // The result of remove is ignored, so a picture that was not written does not make the end
  // callback fail.
  for (int number = 1; number <= YXPictureCount(kind); ++number) QFile::remove(YXPicturePath(view->ReportFolder(), number));
  return true;
}

int YXReportCountRecords(int kind, void* context) {
  CYXViewDlg* view = YXView(context);
  if (view == nullptr || !IsYXReportKind(kind)) return 0;
  // The chart reports print one record whatever the number of travels, since their content lies in
  // the pictures and the sensor fields.
  if (kind != kYXReportIso) return 1;
  const CRideEvaluator& e = view->Engine();
  // The averages are off unless the profile turns them on. This count alone carries the setting,
  // as the row definitions do not read it.
  const bool averages = GetProfileInt(QStringLiteral("Report"), QStringLiteral("PrintISO18738Averages"), 0) != 0;
  return YXReportRowCount(e.m_nTravels, e.CountUpTravels(), e.CountDownTravels(), averages);
}

bool YXReportDefineVariables(int job, int kind, void* context) {
  CYXViewDlg* view = YXView(context);
  if (view == nullptr) return false;
  const CTMLFileCaldrix* file = view->ReportFile();
  // The recording is tested first, so the variable list of the job is not restarted when there is
  // nothing to fill it with.
  if (file == nullptr || !ReportJobDefineVariableStart(job)) return false;
  YXVARIABLES v{job};
  DefineYXCommonVariables(v, *view, *file);
  const QString folder = view->ReportFolder();
  switch (kind) {
    case kYXReportAllCharts:
    case kYXReportChart:
    case kYXReportChartSpectrum: {
      // Without a folder there are no pictures to name.
      if (folder.isEmpty()) return v.ok;
      static const char* const kNames[] = {"Chart1", "Chart2", "Chart3", "Chart4"};
      for (int number = 1; number <= YXPictureCount(kind); ++number)
        v.Text("Bilder", kNames[number - 1], YXPicturePath(folder, number));
      return v.ok;
    }
    // The ISO variables come first in the condition so that they are defined even when a common
    // one was refused.
    case kYXReportIso: return YXDefineIsoVariables(job, *view, *file) && v.ok;
    default: return false;
  }
}

bool YXReportDefineFields(int job, int row, int kind, void* context) {
  CYXViewDlg* view = YXView(context);
  if (view == nullptr) return false;
  const CTMLFileCaldrix* file = view->ReportFile();
  if (file == nullptr || !IsYXReportKind(kind)) return false;
  // The row number plays no part in a chart report. Its single record holds the sensor values as
  // fields, hence the false, and counts as defined even if one of them was refused.
  if (kind != kYXReportIso) {
    YXDefineSensorValues(job, *file, false);
    return true;
  }
  return YXDefineIsoRow(job, row, *view);
}

// The order here is by position: variables, fields, count, begin, end. The begin and end callbacks
// have the same signature, so the compiler would not notice if they were swapped.
RIDEREPORTCALLBACKS YXReportCallbacks() {
  return {&YXReportDefineVariables, &YXReportDefineFields, &YXReportCountRecords, &YXReportSaveCharts,
          &YXReportDeleteCharts};
}
