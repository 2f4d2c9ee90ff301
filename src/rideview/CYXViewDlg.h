#pragma once
// The ride view of the lift inspection measuring device: the ride view over the device's
// binary recording (kind 11, ".yxr"), read by a loader of its own that keeps the device's
// m/s² values and removes only their means. Its ride and ISO reports print with the device's
// report callbacks (RideReportCallbacks.h). The device-algorithm simulation (1113) is not
// offered, nor are additional sensor series (1102). Its test report prints the verdicts the
// device stored in the file (CaldrixTestReport.h).
#include "rideview/CMorvaskViewDlg.h"

class CYXViewDlg : public CMorvaskViewDlg {
public:
  // The device's test report, beside the ISO report.
  static constexpr int IDC_TEST_REPORT = 1114;

  explicit CYXViewDlg(QWidget* parent = nullptr);
  ~CYXViewDlg() override;

  void OnInitDialog() override;
  // The chart report of the view's state (all charts, one maximised chart, or one with its
  // spectrum) and the ISO ride-quality report (user value 3, REPORT 200).
  void PrintReport() override;
  void PrintIsoReport() override;
  // The test report of the device's own verdicts (REPORT 222), read anew from the file; a
  // file that does not load prints nothing and shows nothing.
  void PrintTestReport();

protected:
  // The device's recording as its reports print it (the family plays no part).
  std::optional<RIDEREPORTRECORDING> LoadReportRecording(RIDEREPORTFAMILY family) const override;
  // The device's recording for kind 11; nothing for any other kind.
  RIDELOADERCHOICE ChooseLoader() const override;
};
