#pragma once
// A small modal dialog that converts a measured r.m.s. acceleration at a one-third-octave band
// into the weighted levels of ISO 8041 W(d) and W(k). Opened from the administration page;
// stores nothing.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class CISO8041CalcDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CISO8041CalcDlg(QWidget* parent = nullptr);

  // The controls, for the page that opens the dialog and for tests.
  QLineEdit* MeasuredRmsEdit() const { return m_pMeasured; }
  QComboBox* BandCombo() const { return m_pBand; }
  QLabel* ResultWd() const { return m_pResultWd; }
  QLabel* ResultWk() const { return m_pResultWk; }

  // Shows the levels of the edit text at the selected band, or "-" for both.
  void Recalculate();

 private:
  QLineEdit* m_pMeasured;
  QComboBox* m_pBand;
  QLabel* m_pResultWd;
  QLabel* m_pResultWk;
};
