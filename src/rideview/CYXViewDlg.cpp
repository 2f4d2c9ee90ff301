/*
 * Adapts the general ride view to one measuring device by overriding its hooks. The base class
 * builds the dialog first, then a test report button is placed into the finished layout and a
 * control that does not apply is hidden. Loading and the ride reports still run through the base
 * class, which gets the loader choice, the report callbacks and the recording's header data from
 * here. The header data are read from the file again for each report.
 */
#include "rideview/CYXViewDlg.h"

#include <QBoxLayout>
#include <QPushButton>

#include "core/LanguageStrings.h"
#include "projects/MeasKind.h"
#include "rideview/CaldrixTestReport.h"
#include "rideview/RideReportCallbacks.h"
#include "rideview/RideReportValues.h"
#include "tml/CTMLFileCaldrix.h"

namespace {

// The box layout below `layout` that holds `widget` directly.
QBoxLayout* YXLayoutHolding(QLayout* layout, QWidget* widget) {
  if (layout == nullptr) return nullptr;
  // The search goes depth first and tests a layout before its children; indexOf finds direct items
  // only, so the result is the box in which a neighbour can be inserted.
  if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0) return box;
  for (int i = 0; i < layout->count(); ++i)
    if (QBoxLayout* found = YXLayoutHolding(layout->itemAt(i)->layout(), widget)) return found;
  return nullptr;
}

}  // namespace

CYXViewDlg::CYXViewDlg(QWidget* parent) : CMorvaskViewDlg(parent) {}

CYXViewDlg::~CYXViewDlg() = default;

void CYXViewDlg::OnInitDialog() {
  // The base class has to run first, because the controls and the layout used below come from it.
  CMorvaskViewDlg::OnInitDialog();
  if (QWidget* simulate = Control(IDC_DEVICE_ALGORITHMS)) simulate->setVisible(false);
  QWidget* iso = Control(IDC_ISO_REPORT);
  QBoxLayout* column = iso ? YXLayoutHolding(layout(), iso) : nullptr;
  // The lookup by object name keeps a second call from adding a second button.
  if (column == nullptr || findChild<QPushButton*>(QStringLiteral("ctrl%1").arg(IDC_TEST_REPORT))) return;
  auto* button = new QPushButton(UiTextOfId(1143), this);
  button->setObjectName(QStringLiteral("ctrl%1").arg(IDC_TEST_REPORT));
  connect(button, &QPushButton::clicked, this, &CYXViewDlg::PrintTestReport);
  column->insertWidget(column->indexOf(iso) + 1, button);
}

void CYXViewDlg::PrintTestReport() { PrintCaldrixTestReport(this, m_measurement, ReportPreview()); }

RIDELOADERCHOICE CYXViewDlg::ChooseLoader() const {
  RIDELOADERCHOICE choice;
  // For another kind the choice keeps its default.
  if (m_measurement.kind == MEASKIND_CALDRIX) choice.loader = RIDELOADER_CALDRIX;
  return choice;
}

// The ride reports' callbacks of every other recording read the device's file through
// LoadReportRecording.
void CYXViewDlg::PrintReport() {
  const RIDECHARTREPORT report = ChooseRideChartReport(m_bChartMaximised, m_bSpectrumShown);
  PrintRideReportWith(RideReportCallbacksOf(RIDEREPORTFAMILY::VR3), report.nUser, report.nReportId);
}

void CYXViewDlg::PrintIsoReport() {
  PrintRideReportWith(RideReportCallbacksOf(RIDEREPORTFAMILY::VR3), RIDEREPORT_ISO, IDR_REPORT_RIDE_ISO);
}

std::optional<RIDEREPORTRECORDING> CYXViewDlg::LoadReportRecording(RIDEREPORTFAMILY) const {
  CTMLFileCaldrix file;
  // Without a readable file there is no header data, and the caller gets nullopt instead of a
  // partly filled record.
  if (!file.Load(m_measurement.path)) return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportUserId(file.GetName(), m_measurement.path);
  r.recorded = file.GetDateTime();
  r.sensor = {QStringLiteral("Caldrix"), file.GetSensorSerial(), RideCalibrationDateText(file.m_CalibDate),
              RideCalibrationExpiredText(r.recorded, file.m_CalibDate)};
  return r;
}
