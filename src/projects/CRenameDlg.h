#pragma once
// A small modal dialog with one edit field in which the user changes a name (the project
// tree renames an inspection test set with it). The caller presets m_strName, runs DoModal
// and reads m_strName after IDOK; Cancel leaves it as it was. An empty field gives an empty
// name: the caller decides what that means.
//
// The object itself is no window: DoModal builds the dialog on the user-interface thread.
#include <QPointer>
#include <QString>
#include <QWidget>

class QDialog;

class CRenameDlg {
public:
  explicit CRenameDlg(QWidget* parent = nullptr);
  virtual ~CRenameDlg() = default;

  // Shows the dialog modally. IDOK when closed with the Apply button, IDCANCEL with Cancel,
  // Escape, the close box, or when there is no application.
  int DoModal();

  QString m_strName;

protected:
  // The title and button texts in the user-interface language; called once the dialog is
  // built, before the name is shown.
  virtual void OnInitDialog(QDialog& dialog);

private:
  int RunDialog();

  QPointer<QWidget> m_pParent;
};
