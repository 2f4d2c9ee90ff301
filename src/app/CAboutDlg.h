#pragma once
// The about box: product name and program version.
#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
  Q_OBJECT
public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  QString VersionLine() const;

private:
  QLabel* m_pVersion;
};
