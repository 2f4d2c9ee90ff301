#include "rideview/CYXViewDlg.h"

#include "projects/MeasKind.h"
#include "rideview/RideReportCallbacks.h"
#include "rideview/RideReportValues.h"
#include "tml/CTMLFileCaldrix.h"

CYXViewDlg::CYXViewDlg(QWidget* parent) : CMorvaskViewDlg(parent) {}

CYXViewDlg::~CYXViewDlg() = default;

void CYXViewDlg::OnInitDialog() {
  CMorvaskViewDlg::OnInitDialog();
  if (QWidget* simulate = Control(IDC_DEVICE_ALGORITHMS)) simulate->setVisible(false);
}

RIDELOADERCHOICE CYXViewDlg::ChooseLoader() const {
  RIDELOADERCHOICE choice;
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
  if (!file.Load(m_measurement.path)) return std::nullopt;
  RIDEREPORTRECORDING r;
  r.userId = RideReportUserId(file.GetName(), m_measurement.path);
  r.recorded = file.GetDateTime();
  r.sensor = {QStringLiteral("Caldrix"), file.GetSensorSerial(), RideCalibrationDateText(file.m_CalibDate),
              RideCalibrationExpiredText(r.recorded, file.m_CalibDate)};
  return r;
}
