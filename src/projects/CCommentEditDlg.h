#pragma once
// Edits the comment text of a measurement: one multi-line edit, Apply and Cancel.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CCommentEditDlg {
public:
  explicit CCommentEditDlg(QWidget* parent = nullptr) : m_pParent(parent) {}

  // Shows the dialog with m_strComment; IDOK after Apply (m_strComment then holds the edited
  // text), IDCANCEL otherwise with m_strComment unchanged.
  int DoModal();

  QString m_strComment;
  // Called with the edited text on Apply; the dialog closes only when it answers true (it
  // tells the user why not).
  std::function<bool(const QString& comment)> m_fnApply;

private:
  QPointer<QWidget> m_pParent;
};
