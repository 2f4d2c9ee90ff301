#pragma once
// The ride view of the lift inspection measuring device: the ride view over the device's
// binary recording (kind 11, ".yxr"), read by a loader of its own that keeps the device's
// m/s² values and removes only their means. Its ride and ISO reports print with the device's
// report callbacks (YXReportCallbacks.h). The device-algorithm simulation (1113) is not
// offered, nor are additional sensor series (1102).
#include <memory>

#include "rideview/CMorvaskViewDlg.h"

class CTMLFileCaldrix;

class CYXViewDlg : public CMorvaskViewDlg {
public:
  explicit CYXViewDlg(QWidget* parent = nullptr);
  ~CYXViewDlg() override;

  void OnInitDialog() override;
  // The chart report of the view's state (all charts, one maximised chart, or one with its
  // spectrum) and the ISO ride-quality report (user value 3, REPORT 200).
  void PrintReport() override;
  void PrintIsoReport() override;

  // The recording as the running report job reads it: loaded at the first call of a job and
  // kept until ReleaseReportFile; null when it cannot be loaded.
  const CTMLFileCaldrix* ReportFile();
  void ReleaseReportFile();

protected:
  // The device's recording for kind 11; nothing for any other kind.
  RIDELOADERCHOICE ChooseLoader() const override;

private:
  std::unique_ptr<CTMLFileCaldrix> m_pReportFile;
  bool m_bReportFileRead = false;
};
