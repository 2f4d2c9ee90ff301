#include "rideview/CYXViewDlg.h"

#include "projects/MeasKind.h"
#include "rideview/YXReportCallbacks.h"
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

void CYXViewDlg::PrintReport() {
  const RIDECHARTREPORT report = ChooseRideChartReport(m_bChartMaximised, m_bSpectrumShown);
  PrintRideReportWith(YXReportCallbacks(), report.nUser, report.nReportId);
}

void CYXViewDlg::PrintIsoReport() { PrintRideReportWith(YXReportCallbacks(), kYXReportIso, IDR_REPORT_RIDE_ISO); }

const CTMLFileCaldrix* CYXViewDlg::ReportFile() {
  if (!m_bReportFileRead) {
    m_bReportFileRead = true;
    m_pReportFile = std::make_unique<CTMLFileCaldrix>();
    if (!m_pReportFile->Load(m_measurement.path)) m_pReportFile.reset();
  }
  return m_pReportFile.get();
}

void CYXViewDlg::ReleaseReportFile() {
  m_pReportFile.reset();
  m_bReportFileRead = false;
}
