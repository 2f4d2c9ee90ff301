#pragma once
// Edits the comment text of a measurement: one multi-line edit, Apply and Cancel.
#include <QPointer>
#include <QString>
#include <QWidget>

class CCommentEditDlg {
public:
  explicit CCommentEditDlg(QWidget* parent = nullptr) : m_pParent(parent) {}

  // Shows the dialog with m_strComment; IDOK after Apply (m_strComment then holds the edited
  // text), IDCANCEL otherwise with m_strComment unchanged.
  int DoModal();

  QString m_strComment;

private:
  QPointer<QWidget> m_pParent;
};
