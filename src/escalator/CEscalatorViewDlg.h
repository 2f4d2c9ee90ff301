#pragma once
// The escalator ride view: one handrail or step/pallet recording of an escalator measurement
// set in the ride view's frame, read by the acceleration-device loader whatever the file says
// it is, and evaluated with the escalator weightings (handrail: mode 4, steps/pallets: mode 3;
// a recording that does not say where the sensor sat: the ride evaluation). The commands that
// make no sense on an escalator are hidden; the vector command plots the running RMS vector.
//
// A range is picked with two right double-clicks on a curve: the second re-evaluates the
// recording between the two times. Each view keeps its own picks. A pick made while an
// evaluation runs waits for that evaluation's end (its stage 7 or error message) and then
// starts; the user-interface thread never waits for the engine.
#include "rideview/CMorvaskViewDlg.h"

class CEscalatorViewDlg : public CMorvaskViewDlg {
public:
  explicit CEscalatorViewDlg(QWidget* parent = nullptr);

  void OnInitDialog() override;
  void OnEvalError(int code, int ownerId) override;
  void OnEvalProgress(int stage, int ownerId) override;
  void ShowVectorChart() override;
  void OnEvalRangePoint(double time) override;

  // The decimals of the RMS vector in an acceleration unit (profile "Units"/"Acceleration").
  static int VectorDecimals(int accelerationUnit);
  // The range picking: the last pick's number (0 none yet, then 1, 2, 1, 2 ...) and the times.
  int RangeClicks() const noexcept { return m_nRangeClicks; }
  double RangePoint(int which) const { return which == 2 ? m_dRangePoint2 : m_dRangePoint1; }
  // A picked range waits for the running evaluation to end.
  bool IsRangePending() const noexcept { return m_bRangePending; }

protected:
  // The acceleration-device loader for every recording.
  RIDELOADERCHOICE ChooseLoader() const override;

private:
  // The escalator mode of the recording's sensor position; 0 when it has none.
  int EscalatorMode() const;
  // Starts the picked range's evaluation, once the engine is free.
  void StartPendingRange();
  // The busy status and the evaluation's buttons disabled while a picked range is evaluated.
  void ShowRangeEvaluating();

  int m_nRangeClicks = 0;
  double m_dRangePoint1 = 0.0, m_dRangePoint2 = 0.0;  // s
  bool m_bRangePending = false;
};
