#pragma once
// The main window: one maximised dialog that hosts the program's pages and views.
#include <QDialog>

class CQuillonDlg : public QDialog {
  Q_OBJECT
public:
  explicit CQuillonDlg(QWidget* parent = nullptr);
};
