#pragma once
// The question which of two vertical acceleration axes to evaluate: a small modal dialog with
// two radio buttons. The caller sets both labels, runs DoModal and reads m_nSelectedAxis
// after IDOK.
//
// The object itself is no window: DoModal builds the dialog on the user-interface thread, so
// a loader thread may ask too (it blocks until the user has answered). The user-interface
// thread must then not be waiting for that thread.
#include <QPointer>
#include <QString>
#include <QWidget>

class QDialog;

class CAxisSelectDlg {
public:
  explicit CAxisSelectDlg(QWidget* parent = nullptr);
  virtual ~CAxisSelectDlg() = default;

  // Shows the dialog modally. IDOK when closed with the Apply button, IDCANCEL with Escape,
  // the close box, or when there is no application.
  int DoModal();

  QString m_strAxis1Label;  // text of the first radio button
  QString m_strAxis2Label;  // text of the second radio button
  int m_nSelectedAxis = 0;  // 0 = first axis, 1 = second
  int m_nRadio = 0;         // the radio button checked (0 or 1)

protected:
  // Sets the texts of the dialog's controls; called once the dialog is built.
  virtual void OnInitDialog(QDialog& dialog);

private:
  int RunDialog();

  QPointer<QWidget> m_pParent;
};
