// The test report's context and its three callbacks: the variables (captions, results,
// limits, lift, test header, sensors), the record count and the fields of one table row.
#include "rideview/CaldrixTestReport.h"

#include "core/SettingDefaults.h"

#include <QDate>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SensorRegistry.h"
#include "core/UnitSystem.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"

CALDRIXTESTREPORT::CALDRIXTESTREPORT(const QString& path_, QWidget* view_, const MEASUREMENTREF& entry_)
    : entry(entry_), path(path_), view(view_) {}

namespace {

// The number of sensor groups that are defined for the template, whatever the recording holds.
constexpr int kCaldrixReportSensors = 15;
constexpr int kCaldrixReportDecimals = 3;

// The user's units, read from the profile at each callback.
struct CALDRIXREPORTUNITS {
  int acceleration = ReadSettingInt("Units", "Acceleration");
  int speed = ReadSettingInt("Units", "Speed");
  int distance = ReadSettingInt("Units", "Distance");
  int load = ReadSettingInt("Units", "Load");
};

// A number with three decimals and the user's decimal separator.
QString CaldrixNumber(double value) { return PrintfFixedForUser(value, kCaldrixReportDecimals); }
QString CaldrixNumberWithUnit(double value, const QString& unit) { return CaldrixNumber(value) + QLatin1Char(' ') + unit; }

// The value comes in unit 0, the base the factor converts from. With a factor of 100, for
// instance, 0.15 prints as 15.000 followed by the unit's name. Speed and distance below work the
// same way.
QString CaldrixAcc(double si, const CALDRIXREPORTUNITS& u) {
  return CaldrixNumberWithUnit(si * GetAccUnitFactor(0, u.acceleration), GetAccUnitName(u.acceleration));
}
QString CaldrixSpeed(double si, const CALDRIXREPORTUNITS& u) {
  return CaldrixNumberWithUnit(si * GetSpeedUnitFactor(0, u.speed), GetSpeedUnitName(u.speed));
}
QString CaldrixDistance(double si, const CALDRIXREPORTUNITS& u) {
  return CaldrixNumberWithUnit(si * GetDistanceUnitFactor(0, u.distance), GetDistanceUnitName(u.distance));
}

QString CaldrixDateText(const QDate& date) { return UiDateText(date); }

// The violation counts and lists as the report takes them: empty when the file is not valid.
int CaldrixViolations(const CTMLFileCaldrix& file, int axis) {
  // An invalid file counts as having no violations, which also keeps CaldrixViolation from being
  // asked for its entries. The axis is 0, 1 or 2 for X, Y and Z and is not checked.
  if (!file.m_bValid) return 0;
  const std::vector<CALDRIXVIOLATION>* lists[] = {&file.m_pViolX, &file.m_pViolY, &file.m_pViolZ};
  return static_cast<int>(lists[axis]->size());
}
const CALDRIXVIOLATION& CaldrixViolation(const CTMLFileCaldrix& file, int axis, int i) {
  const std::vector<CALDRIXVIOLATION>* lists[] = {&file.m_pViolX, &file.m_pViolY, &file.m_pViolZ};
  // There is no range check here: the index must have been compared with CaldrixViolations for the
  // same axis before. The reference is into the file's list and lasts no longer than that list
  // stays unchanged.
  return (*lists[axis])[static_cast<size_t>(i)];
}
int CaldrixLongestList(const CTMLFileCaldrix& file) {
  // The axes share the table's rows, so the longest list decides their number: lists of 2, 5 and 0
  // entries need 5 rows.
  return std::max({CaldrixViolations(file, 0), CaldrixViolations(file, 1), CaldrixViolations(file, 2)});
}

// The report's variables; single definitions the engine refuses are ignored.
struct CALDRIXVARIABLES {
  int job;
  void Text(const QString& prefix, const QString& name, const QString& text) {
    ReportDefineTextField(job, prefix, name, text);
  }
  void Int(const QString& prefix, const QString& name, int value) { ReportDefineIntField(job, prefix, name, value); }
  void Ui(const QString& prefix, const QString& name, int id) { Text(prefix, name, UiTextOfId(id)); }
  // A print condition of the template: "1" under "shown." + name when `on`.
  void Flag(const QString& name, bool on) {
    // When the condition is off the name stays undefined instead of being set to 0, so the
    // template has to test whether it exists and not what it holds.
    if (on) Text(QStringLiteral("shown"), name, QStringLiteral("1"));
  }
  // A check: 1 or 0, and its condition for the template's picture.
  void Check(const QString& name, bool passed) {
    // A passed speedOK gives data.results.speedOK = 1 and shown.speedOK = "1"; a failed one gives
    // data.results.speedOK = 0 and no shown.speedOK at all.
    Int(QStringLiteral("data.results"), name, passed ? 1 : 0);
    Flag(name, passed);
  }
};

// The user's pictures in the inspection data folder when both are there, else ours.
void CaldrixPictures(CALDRIXVARIABLES& v, const CALDRIXTESTREPORT& r) {
  const QDir dovedi(QDir(g_strNADRFolder).filePath(QStringLiteral("Dovedi")));
  QString up = dovedi.filePath(QStringLiteral("thump_up.bmp"));
  QString down = dovedi.filePath(QStringLiteral("thump_down.bmp"));
  // The pictures are replaced as a pair, so a single missing file switches both and the two always
  // come from one source. Without a picture folder the user's paths are kept even if the files are
  // not there.
  if ((!QFileInfo::exists(up) || !QFileInfo::exists(down)) && !r.pictureFolder.isEmpty()) {
    up = QDir(r.pictureFolder).filePath(QStringLiteral("thump_up.png"));
    down = QDir(r.pictureFolder).filePath(QStringLiteral("thump_down.png"));
  }
  v.Text(QStringLiteral("templ"), QStringLiteral("ThumpUp"), up);
  v.Text(QStringLiteral("templ"), QStringLiteral("ThumpDown"), down);
}

void CaldrixCaptions(CALDRIXVARIABLES& v, const CALDRIXTESTREPORT& r, const CALDRIXREPORTUNITS& u) {
  const QString t = QStringLiteral("templ");
  const QString logo = ReportLogoFileSetting();
  v.Text(t, QStringLiteral("logofile"), logo);
  // The file name is defined even when it is empty; this condition is what tells the template
  // whether there is a logo to print.
  v.Flag(QStringLiteral("logo"), !logo.isEmpty());
  const struct {
    const char* name;
    int id;
  } labels[] = {{"Header", 452},   {"page", 163},     {"CalibExpired", 155}, {"passed", 423}, {"failed", 424},
                {"Speed", 235},    {"Measured", 366}, {"Limit", 367},        {"XAxis", 274},  {"YAxis", 275},
                {"ZAxis", 276},    {"CntViol", 453},  {"Travel", 454},       {"Max", 229}};
  // The names are the template's variable names and must match it exactly, while the numbers pick
  // the text in the user's language.
  for (const auto& l : labels) v.Ui(t, QLatin1String(l.name), l.id);
  v.Text(t, QStringLiteral("A95"), QStringLiteral("A95"));
  v.Text(t, QStringLiteral("Pk2Pk"), QStringLiteral("Pk/Pk"));
  CaldrixPictures(v, r);

  const struct {
    const char* prefix;
    const char* name;
    int id;
  } groups[] = {{"templ.elevator", "elevator", 154},
                {"templ.elevator", "project", 139},
                {"templ.elevator", "serial", 140},
                {"templ.elevator", "street", 141},
                {"templ.elevator", "city", 142},
                {"templ.elevator", "country", 143},
                {"templ.elevator", "speed", 348},
                {"templ.elevator", "load", 187},
                {"templ.testHeader", "version", 356},
                {"templ.testHeader", "UserID", 160},
                {"templ.testHeader", "timestamp", 162},
                {"templ.testHeader", "Company", 445},
                {"templ.testHeader", "Conductor", 446},
                {"templ.testHeader", "Witness", 447},
                {"templ.testHeader", "Comments", 448},
                {"templ.testHeader", "Code", 450},
                {"templ.SensorHeader", "equipment", 164},
                {"templ.SensorHeader", "model", 166},
                {"templ.SensorHeader", "sensserial", 158},
                {"templ.SensorHeader", "lastcalib", 167},
                {"templ.elevatorData.Suspension", "Header", 402},
                {"templ.elevatorData.Suspension", "MeansType", 403},
                {"templ.elevatorData.Suspension", "Quantity", 404},
                {"templ.elevatorData.Suspension", "Ratio", 161},
                // Ropes have a diameter; the other suspension means keep the label of the load
                // measurement chart the template does not print.
                {"templ.elevatorData.Suspension", "DiaType", r.entry.project.typeRope == 0 ? 316 : 194},
                {"templ.elevatorData.Compensation", "Header", 405},
                {"templ.elevatorData.Compensation", "Type", 406},
                {"templ.elevatorData.Compensation", "Weight", 407},
                {"templ.elevatorData.SafetyComponents", "Header", 408},
                {"templ.elevatorData.SafetyComponents", "Safeties", 409},
                {"templ.elevatorData.SafetyComponents", "EBrake", 410},
                {"templ.elevatorData.SafetyComponents", "DBG", 443},
                {"templ.elevatorData.Weights", "Header", 411},
                {"templ.elevatorData.Weights", "Car", 185},
                {"templ.elevatorData.Weights", "CW", 186},
                {"templ.elevatorData.Weights", "Balance", 137}};
  // The prefixes sort the captions into the template's groups, so the same name, such as "Header",
  // can occur once in each of them.
  for (const auto& g : groups) v.Ui(QLatin1String(g.prefix), QLatin1String(g.name), g.id);
  // The table's cells are bare numbers, so the template needs the unit names separately for the
  // column headings.
  v.Text(t, QStringLiteral("accunit"), GetAccUnitName(u.acceleration));
  v.Text(t, QStringLiteral("distunit"), GetDistanceUnitName(u.distance));
}

void CaldrixResults(CALDRIXVARIABLES& v, const CTMLFileCaldrix& f, const CALDRIXREPORTUNITS& u) {
  const QString res = QStringLiteral("data.results");
  const QString lim = QStringLiteral("data.limit");
  // Values of a file that did not load completely read as 0.
  const auto value = [&f](float x) { return f.m_bValid ? static_cast<double>(x) : 0.0; };
  static const char* const kAxes[] = {"X", "Y", "Z"};
  v.Text(res, QStringLiteral("speed"), CaldrixSpeed(value(f.m_fSpeed), u));
  v.Check(QStringLiteral("speedOK"), f.IsSpeedOK());
  // The verdicts are asked of the file object and not worked out from the printed texts, so
  // rounding to three decimals cannot turn one around.
  const bool a95Ok[] = {f.IsA95XOK(), f.IsA95YOK(), f.IsA95ZOK()};
  const bool pk2PkOk[] = {f.IsPk2PkXOK(), f.IsPk2PkYOK(), f.IsPk2PkZOK()};
  // The axis letter is built into the names: a = 1 defines A95Y and A95YOK.
  for (int a = 0; a < 3; ++a) {
    const QString axis = QLatin1String(kAxes[a]);
    v.Text(res, QStringLiteral("A95") + axis, CaldrixAcc(value(f.m_fA95[a]), u));
    v.Check(QStringLiteral("A95%1OK").arg(axis), a95Ok[a]);
  }
  for (int a = 0; a < 3; ++a) v.Check(QStringLiteral("Pk2Pk%1OK").arg(QLatin1String(kAxes[a])), pk2PkOk[a]);
  // These counts come from the same lists as the table rows, so the totals and the table agree; an
  // invalid file gives 0 here and an empty table.
  for (int a = 0; a < 3; ++a) v.Int(res, QStringLiteral("NoPk2Pk") + QLatin1String(kAxes[a]), CaldrixViolations(f, a));
  v.Text(res, QStringLiteral("TotalTravelDistance"), CaldrixDistance(value(f.m_fTravelDistance), u));
  for (int a = 0; a < 3; ++a)
    v.Text(res, QStringLiteral("TotalPk2Pk") + QLatin1String(kAxes[a]), CaldrixAcc(value(f.m_fTotalPk2Pk[a]), u));

  int low = 0;
  int high = 0;
  // The condition runs first and fills low and high, which the text then uses: 90 and 110 would
  // print as "90 % - 110 %". Without a tolerance the variable is still defined, but empty.
  v.Text(lim, QStringLiteral("speed"),
         f.GetSpeedTolerance(low, high) ? QString::asprintf("%d %% - %d %%", low, high) : QString());
  for (int a = 0; a < 3; ++a)
    v.Text(lim, QStringLiteral("A95%1Limit").arg(QLatin1String(kAxes[a])), CaldrixAcc(value(f.m_fA95Limit[a]), u));
  for (int a = 0; a < 3; ++a)
    v.Text(lim, QStringLiteral("Pk2Pk%1Limit").arg(QLatin1String(kAxes[a])), CaldrixAcc(value(f.m_fPk2PkLimit[a]), u));
}

void CaldrixLiftAndHeader(CALDRIXVARIABLES& v, const CALDRIXTESTREPORT& r, const CALDRIXREPORTUNITS& u) {
  const QString lift = QStringLiteral("data.elevator");
  const PROJECTRECORD& p = r.entry.project;
  v.Text(lift, QStringLiteral("project"), r.entry.projectName);
  v.Text(lift, QStringLiteral("serial"), p.aFabriknummer);
  v.Text(lift, QStringLiteral("street"), p.aStrasse);
  // With an empty aPLZ the line is aOrt alone, so that it does not begin with a blank.
  v.Text(lift, QStringLiteral("city"), p.aPLZ.isEmpty() ? p.aOrt : p.aPLZ + QLatin1Char(' ') + p.aOrt);
  v.Text(lift, QStringLiteral("country"), p.aCountry);
  // The speed is taken from the recording and reads 0 for an invalid file, like the results; the
  // load below comes from the project and does not depend on the file.
  v.Text(lift, QStringLiteral("speed"), CaldrixSpeed(r.file.m_bValid ? r.file.m_fNominalSpeed : 0.0, u));
  v.Text(lift, QStringLiteral("load"),
         CaldrixNumberWithUnit(p.ratedLoad * GetLoadUnitFactor(0, u.load), GetLoadUnitName(u.load)));

  const QString header = QStringLiteral("data.testHeader");
  // As a float, 1.985 is stored slightly above its decimal value, about 1.98500001, so rounding to
  // two decimals gives 1.99.
  v.Text(header, QStringLiteral("version"), PrintfFixed(static_cast<double>(1.985f), 2));
  v.Text(header, QStringLiteral("UserID"), r.file.GetName());
  const COleDateTime time = r.file.GetDateTime();
  // Only the day is printed; the time of day is dropped.
  v.Text(header, QStringLiteral("timestamp"), CaldrixDateText(QDate(time.GetYear(), time.GetMonth(), time.GetDay())));
}

void CaldrixSensors(CALDRIXVARIABLES& v, const CSensorReportList& sensors) {
  const int count = sensors.GetSize();
  // All 15 groups are defined even for a shorter list, so the template finds every name. With two
  // sensors, groups 3 to 15 get Installed = 0; a sixteenth sensor would not be printed.
  for (int k = 1; k <= kCaldrixReportSensors; ++k) {
    const int i = k - 1;
    const QString prefix = QStringLiteral("data.Sensor%1").arg(k);
    const bool installed = i < count;
    // This and the getters below are also asked for indexes past the end of the list, so they must
    // keep accepting such an index.
    const bool valid = IsSensorCalibrationValid(sensors, i);
    v.Int(prefix, QStringLiteral("Installed"), installed ? 1 : 0);
    v.Text(prefix, QStringLiteral("Serial"), GetSensorShortSerial(sensors, i));
    v.Text(prefix, QStringLiteral("Model"), GetSensorModelName(sensors, i));
    v.Text(prefix, QStringLiteral("LastCalib"), CaldrixDateText(GetSensorCalibDate(sensors, i).date()));
    v.Int(prefix, QStringLiteral("CalibValid"), valid ? 1 : 0);
    v.Text(prefix, QStringLiteral("Version"), GetSensorVersion(sensors, i));
    v.Flag(QStringLiteral("Sensor%1Installed").arg(k), installed);
    // An empty slot has no valid calibration either; the test for installed keeps it from being
    // marked as expired.
    v.Flag(QStringLiteral("Sensor%1Expired").arg(k), installed && !valid);
  }
}

}  // namespace

int CaldrixReportRecordCount(int user, void* context) {
  if (context == nullptr || user != 0) return 0;
  // At least one row is reported, because the first row carries the front page: without it a
  // recording with no violations would print no verdicts. The context must be a CALDRIXTESTREPORT,
  // since the cast does not check it.
  return std::max(1, CaldrixLongestList(static_cast<const CALDRIXTESTREPORT*>(context)->file));
}

bool CaldrixReportDefineVariables(int job, int, void* context) {
  if (context == nullptr) return false;
  const CALDRIXTESTREPORT& r = *static_cast<const CALDRIXTESTREPORT*>(context);
  // Read once for the whole callback, so that captions, results and limits are printed in the same
  // units.
  const CALDRIXREPORTUNITS units;
  // Starts the variable list anew and therefore has to come before the definitions.
  ReportJobDefineVariableStart(job);
  CALDRIXVARIABLES v{job};
  CaldrixCaptions(v, r, units);
  CaldrixResults(v, r.file, units);
  CaldrixLiftAndHeader(v, r, units);
  CaldrixSensors(v, r.file.m_arrSensorItems);
  return true;
}

bool CaldrixReportDefineRecord(int job, int record, int, void* context) {
  if (context == nullptr) return false;
  const CTMLFileCaldrix& file = static_cast<const CALDRIXTESTREPORT*>(context)->file;
  const CALDRIXREPORTUNITS u;
  // Texts and not numbers, so that a cell without a violation can stay blank instead of showing 0.
  // With no violations at all the single row has the number 0 and six blank cells.
  QString cells[6];
  int number = 0;
  if (CaldrixLongestList(file) > 0) {
    number = record + 1;
    for (int a = 0; a < 3; ++a) {
      // The lists differ in length, and a shorter one leaves its cells blank. With 2, 5 and 0
      // entries, record 3 is row number 4 and fills cells 2 and 3, those of Y, alone.
      if (record < 0 || record >= CaldrixViolations(file, a)) continue;
      const CALDRIXVIOLATION& entry = CaldrixViolation(file, a, record);
      cells[2 * a] = CaldrixNumber(entry.fPk2Pk * GetAccUnitFactor(0, u.acceleration));
      cells[2 * a + 1] = CaldrixNumber(entry.fPosition * GetDistanceUnitFactor(0, u.distance));
    }
  }
  // Each row starts from no fields, so that the front page (lift, test header, sensors,
  // verdicts), which the first row carries, does not repeat with the later rows.
  ReportJobDefineFieldStart(job);
  // Defined as a field of the first row only; the field start above removes it again for the rows
  // that follow.
  if (record == 0) ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("front"), QStringLiteral("1"));
  const QString result = QStringLiteral("result");
  ReportDefineIntVariable(job, result, QStringLiteral("no"), number);
  // The order must follow the cells: index 2 * a is the peak-to-peak value of axis a and 2 * a + 1
  // its position.
  const char* const names[] = {"Pk2PkX", "TravelX", "Pk2PkY", "TravelY", "Pk2PkZ", "TravelZ"};
  // Blank cells are defined too, so that each row offers the template the same six fields.
  for (int c = 0; c < 6; ++c) ReportDefineTextVariable(job, result, QLatin1String(names[c]), cells[c]);
  return true;
}
