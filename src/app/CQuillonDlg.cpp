#include "app/CQuillonDlg.h"

CQuillonDlg::CQuillonDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quillon"));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setWindowState(Qt::WindowMaximized);
}
