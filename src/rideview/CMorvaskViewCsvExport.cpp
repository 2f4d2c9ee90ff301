// The ride view's export: the shown recording's samples as a CSV file. The measurement file
// is read again and written by the writer of its family (RideCsvWriters.h); the view gives
// only the path and, for acceleration-device recordings, its evaluator's speed and distance.
#include <QDir>
#include <QLocale>

#include "charts/CsvSaveDialog.h"
#include "charts/CsvTextWriter.h"
#include "core/LanguageStrings.h"
#include "platform/CWaitCursor.h"
#include "platform/MessageBox.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideCsvWriters.h"
#include "rideview/RideViewTexts.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// UI text "Save As CSV File".
constexpr int kCsvExportTextSaveAs = 212;
// Records read of acceleration-device and lift-ride files.
constexpr TMLRecordFlag kCsvExportRecords = 0xFFFF;

QString CsvExportNoRate() { return QStringLiteral("The recording gives no sample rate; it cannot be exported."); }

// Writes through the family's writer once the rate is known to be usable.
template <class FILE>
bool CsvExportWithRate(const QString& path, const FILE& file, bool (*lines)(CCsvTextWriter&, const FILE&),
                       QString& error) {
  if (!(RideCsvRate(file) > 0.0)) {
    error = CsvExportNoRate();
    return false;
  }
  return WriteCsvTextFile(path, CsvSeparatorsFor(QLocale::system()),
                          [&](CCsvTextWriter& out) { return lines(out, file); }, error);
}

}  // namespace

bool CMorvaskViewDlg::WriteCsvVR3(const QString& path, const CTMLFileVR3& file, const CRideEvaluator* evaluator,
                                  QString& error) {
  return WriteCsvTextFile(path, CsvSeparatorsFor(QLocale::system()),
                          [&](CCsvTextWriter& out) { return WriteRideCsvVR3(out, file, evaluator); }, error);
}

bool CMorvaskViewDlg::WriteCsvOstrel(const QString& path, const CTMLFileOstrel& file, QString& error) {
  return CsvExportWithRate(path, file, &WriteRideCsvOstrel, error);
}

bool CMorvaskViewDlg::WriteCsvTml(const QString& path, const CTMLFile& file, QString& error) {
  return CsvExportWithRate(path, file, &WriteRideCsvTml, error);
}

bool CMorvaskViewDlg::WriteCsvFenwyn(const QString& path, const CTMLFileFenwyn& file, QString& error) {
  return CsvExportWithRate(path, file, &WriteRideCsvFenwyn, error);
}

void CMorvaskViewDlg::OnExportCsv() {
  if (ChooseFromButtonMenu(IDC_EXPORT, {UiTextOfId(kCsvExportTextSaveAs)}) != 1) return;
  // The evaluator's arrays belong to a running evaluation; speed and distance are read after it.
  if (IsEngineBusy()) {
    ShowMessageBox(this, UiTextOfId(1140),
                   UiTextOfId(kRideTextError), MB_OK | MB_ICONWARNING);
    return;
  }

  const QString target = AskCsvSavePath(this, false);
  if (target.isEmpty()) return;

  const QString& source = m_measurement.path;
  bool loaded = true;
  bool written = false;
  QString error;
  {
    CWaitCursor wait;
    if (CTMLFileVR3 vr3; vr3.Load(source, kCsvExportRecords)) {
      written = WriteCsvVR3(target, vr3, &m_evaluator, error);
    } else if (CTMLFileOstrel ostrel; ostrel.Load(source, kTMLAllRecords)) {
      written = WriteCsvOstrel(target, ostrel, error);
    } else if (CTMLFile tml; tml.Load(source, kCsvExportRecords)) {
      written = WriteCsvTml(target, tml, error);
    } else if (CTMLFileFenwyn fenwyn; fenwyn.Load(source, kTMLAllRecords)) {
      written = WriteCsvFenwyn(target, fenwyn, error);
    } else {
      loaded = false;
    }
  }
  if (!loaded) {
    ShowMessageBox(this, UiTextOfId(1139).arg(QDir::toNativeSeparators(source)),
                   UiTextOfId(kRideTextError), MB_OK | MB_ICONERROR);
  } else if (!written) {
    ShowMessageBox(this, QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(target), error),
                   UiTextOfId(kRideTextError), MB_OK | MB_ICONERROR);
  }
}
