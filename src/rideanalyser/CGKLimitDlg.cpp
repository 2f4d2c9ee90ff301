/*
 * Edits the limit matrix, its column names and the device password, either on the connected
 * analyser or offline into a file. DoModal first runs OnInitDialog, which connects, checks the
 * password and fills the fields, or offers to start offline. OnOK takes the fields over and then
 * calls WriteToDevice or SaveOfflineFile, depending on m_bOffline. Between these steps m_matrix
 * holds the limits in column order and in the user's acceleration unit, while the device side
 * works in m/s².
 */
#include "rideanalyser/CGKLimitDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/FileDialog.h"
#include "platform/CFileSaver.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CPassDlg.h"
#include "rideanalyser/LimitMatrixFile.h"
#include "rideanalyser/SecretCompare.h"
#include "core/PrintfNumber.h"

namespace {
constexpr int kLimitNameChars = 2;
}  // namespace

// A cell owns two consecutive ids, its field's and its unit label's, so a column of 16 rows takes
// 32. Column 0 has a base of its own; column 2, row 3 gives 1454 + 32 + 6 = 1492.
int CGKLimitDlg::ValueId(int column, int row) {
  return column == 0 ? 1390 + 2 * row : 1454 + 32 * (column - 1) + 2 * row;
}

CGKLimitDlg::CGKLimitDlg(QWidget* parent) : QDialog(parent) {
  m_nPort = ReadSettingInt("Fenwyn", "Port");
  m_nUnit = ReadSettingInt("Units", "Acceleration");
  m_strUnitName = GetAccUnitName(m_nUnit);
  // Factor from m/s² to the user's unit, read once, so that the values loaded and those written
  // back are converted alike.
  m_dFactor = GetAccUnitFactor(ACC_MS2, m_nUnit);
  BuildControls();
}

CGKLimitDlg::~CGKLimitDlg() = default;

void CGKLimitDlg::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  // Names: printable Latin-1 without ";", so that each travels as one byte per character
  // and cannot split the device's fields.
  const QRegularExpression nameText(QStringLiteral("[\\x{20}-\\x{3A}\\x{3C}-\\x{7E}\\x{A0}-\\x{FF}]*"));
  // Room for six significant digits of a small limit ("0.00917745") and a sign.
  const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0.000000000")) + 12;
  for (int c = 0; c < kLimitColumns; ++c) {
    QLineEdit* name = new QLineEdit(this);
    // The object name carries the numeric id, by which Control finds the widget.
    name->setObjectName(QString::number(IDC_NAME_FIRST + c));
    name->setMaxLength(kLimitNameChars);
    // The validator restrains typing only; text set by the program passes it by, so TakeControls
    // checks the names again.
    name->setValidator(new QRegularExpressionValidator(nameText, name));
    name->setAlignment(Qt::AlignCenter);
    name->setFixedWidth(valueWidth);
    grid->addWidget(name, 0, 1 + 2 * c);
    m_pNames[static_cast<size_t>(c)] = name;
  }
  for (int r = 0; r < kLimitRows; ++r) {
    grid->addWidget(new QLabel(LimitRowLabel(r), this), r + 1, 0);
    for (int c = 0; c < kLimitColumns; ++c) {
      // The same index order as SetLimitMatrix expects, so the fields, m_matrix and the written
      // values can share one index.
      const size_t cell = static_cast<size_t>(c * kLimitRows + r);
      QLineEdit* value = new QLineEdit(this);
      value->setObjectName(QString::number(ValueId(c, r)));
      value->setAlignment(Qt::AlignRight);
      value->setFixedWidth(valueWidth);
      QLabel* unit = new QLabel(this);
      unit->setObjectName(QString::number(ValueId(c, r) + 1));
      // Grid row 0 holds the names and grid column 0 the row labels. Each matrix column takes two
      // grid columns, value and unit: column 2 lies in 5 and 6.
      grid->addWidget(value, r + 1, 1 + 2 * c);
      grid->addWidget(unit, r + 1, 2 + 2 * c);
      m_pValues[cell] = value;
      m_pUnits[cell] = unit;
    }
  }
  top->addLayout(grid);

  auto* passwords = new QGridLayout;
  m_pNewPasswordLabel = new QLabel(this);
  m_pNewPasswordLabel->setObjectName(QString::number(IDC_NEW_PASSWORD_LABEL));
  m_pNewPassword = new QLineEdit(this);
  m_pNewPassword->setObjectName(QString::number(IDC_NEW_PASSWORD));
  m_pNewPassword->setEchoMode(QLineEdit::Password);
  m_pRepeatPasswordLabel = new QLabel(this);
  m_pRepeatPasswordLabel->setObjectName(QString::number(IDC_REPEAT_PASSWORD_LABEL));
  m_pRepeatPassword = new QLineEdit(this);
  m_pRepeatPassword->setObjectName(QString::number(IDC_REPEAT_PASSWORD));
  m_pRepeatPassword->setEchoMode(QLineEdit::Password);
  passwords->addWidget(m_pNewPasswordLabel, 0, 0);
  passwords->addWidget(m_pNewPassword, 0, 1);
  passwords->addWidget(m_pRepeatPasswordLabel, 1, 0);
  passwords->addWidget(m_pRepeatPassword, 1, 1);
  // The empty third column takes up the spare width, so the password fields stay next to their
  // labels.
  passwords->setColumnStretch(2, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addLayout(passwords, 1);
  m_pOK = new QPushButton(this);
  m_pOK->setDefault(true);
  m_pCancel = new QPushButton(this);
  bottom->addWidget(m_pOK, 0, Qt::AlignBottom);
  bottom->addWidget(m_pCancel, 0, Qt::AlignBottom);
  top->addLayout(bottom);

  connect(m_pOK, &QPushButton::clicked, this, &CGKLimitDlg::OnOK);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Null when no child carries the id.
QWidget* CGKLimitDlg::Control(int id) const { return findChild<QWidget*>(QString::number(id)); }

// The dialog must be opened through here: exec alone would show it without texts or values.
// Prompts and error messages of the start appear before the window does, and a failed start counts
// as a cancel.
int CGKLimitDlg::DoModal() {
  if (!OnInitDialog()) return IDCANCEL;
  return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CGKLimitDlg::OnInitDialog() {
  m_pOK->setText(UiTextOfId(331));
  m_pCancel->setText(UiTextOfId(262));
  m_pNewPasswordLabel->setText(UiTextOfId(1109));
  m_pRepeatPasswordLabel->setText(UiTextOfId(1113));
  setWindowTitle(UiTextOfId(662));
  for (QLabel* unit : m_pUnits) unit->setText(m_strUnitName);

  bool connected = false;
  const bool checked = ConnectAndCheckPassword(connected);
  // Tested before the password result, which is false without a connection as well. Only a missing
  // connection leads to the offline question; a refused or cancelled password ends the dialog.
  if (!connected) return StartOffline();
  if (!checked) return false;

  LIMITVALUES rows{};
  LIMITNAMES names;
  if (!m_port.GetLimitMatrix(rows, names)) {
    ShowMessageBox(this, UiTextOfId(1114), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  // Turns the device's row order into column order and converts to the shown unit: row 1, column 4
  // moves from index 1 × 6 + 4 = 10 to 4 × 16 + 1 = 65.
  for (int c = 0; c < kLimitColumns; ++c)
    for (int r = 0; r < kLimitRows; ++r)
      m_matrix[static_cast<size_t>(c * kLimitRows + r)] =
          static_cast<float>(rows[static_cast<size_t>(r * kLimitColumns + c)] * m_dFactor);
  m_names = names;
  FillControls();
  return true;
}

bool CGKLimitDlg::ConnectAndCheckPassword(bool& connected) {
  QString devicePassword;
  // An open port alone is not enough: the device must also answer the password request, so a
  // silent port counts as not connected.
  connected = m_port.Open(m_nPort) && m_port.Configure(CGKDevice::kBaudRate, 0, 0, 0, 0, false) &&
              m_port.GetPassword(devicePassword);
  if (!connected) return false;
  // The device hands out its password in clear; it is only compared, never shown.
  CPassDlg prompt(this);
  // Cancelling the prompt ends without a message, while a wrong password is reported. There is one
  // attempt per opening of the dialog.
  if (prompt.exec() != QDialog::Accepted) return false;
  if (!SecretEquals(prompt.Password(), devicePassword)) {
    ShowMessageBox(this, UiTextOfId(1117), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CGKLimitDlg::StartOffline() {
  const int answer =
      ShowMessageBox(this, UiTextOfId(1110),
                     UiTextOfId(182), MB_YESNOCANCEL | MB_ICONERROR);
  // No and Cancel are treated alike: the dialog does not open.
  if (answer != IDYES) return false;
  m_matrix.fill(0.0f);
  for (QString& name : m_names) name.clear();
  FillControls();
  // Sends OnOK to the file instead of the port. The password fields are hidden because there is no
  // device to receive a new one.
  m_bOffline = true;
  for (QWidget* w : std::initializer_list<QWidget*>{m_pNewPassword, m_pNewPasswordLabel, m_pRepeatPasswordLabel,
                                                    m_pRepeatPassword})
    w->hide();
  return true;
}

void CGKLimitDlg::FillControls() {
  // TakeControls must parse with this same locale, or a decimal comma written here would not be
  // read back as one. It also takes the shown digits as the value: 12.345678 appears as 12.3457
  // and is written as that, even if the field was not touched.
  const QLocale locale = UiLanguageLocale();
  for (int c = 0; c < kLimitColumns; ++c) m_pNames[static_cast<size_t>(c)]->setText(m_names[static_cast<size_t>(c)]);
  // A float field shows six significant digits.
  for (size_t i = 0; i < m_pValues.size(); ++i) m_pValues[i]->setText(locale.toString(double(m_matrix[i]), 'g', 6));
}

bool CGKLimitDlg::TakeControls() {
  const QLocale locale = UiLanguageLocale();
  // Collected apart from m_matrix, which keeps its former limits until every field has passed.
  LIMITVALUES values{};
  for (size_t i = 0; i < m_pValues.size(); ++i) {
    bool ok = false;
    values[i] = locale.toFloat(m_pValues[i]->text().trimmed(), &ok);
    if (!ok) {
      ShowMessageBox(this, UiTextOfId(1112), QString(), MB_OK | MB_ICONWARNING);
      m_pValues[i]->setFocus();
      m_pValues[i]->selectAll();
      return false;
    }
  }
  for (size_t c = 0; c < m_pNames.size(); ++c) {
    const QString name = m_pNames[c]->text();
    if (!IsLimitNameText(name)) {
      // No message appears for a refused name; the focus alone marks the field.
      m_pNames[c]->setFocus();
      return false;
    }
    m_names[c] = name;
  }
  m_matrix = values;
  return true;
}

void CGKLimitDlg::OnOK() {
  if (!TakeControls()) return;
  // The dialog closes only on success. After a failed write or a cancelled file choice it stays
  // open with the entries in place, and OK can be pressed again.
  if (m_bOffline ? SaveOfflineFile() : WriteToDevice()) accept();
}

bool CGKLimitDlg::SaveOfflineFile() {
  FILEDIALOGREQUEST request;
  request.pOwner = this;
  request.bSave = true;
  request.strFileName = QStringLiteral("limitmatrix");
  request.strFilter = QStringLiteral("Limit files (*)");
  request.strFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // Without a known desktop folder the file dialog starts beside the program.
  if (request.strFolder.isEmpty()) request.strFolder = QCoreApplication::applicationDirPath();
  const QString path = ShowFileDialog(request);
  // An empty path means that no file was chosen, which is no error and gets no message.
  if (path.isEmpty()) return false;
  QString reason;
  // The limits go over in the shown unit together with their factor, whereas WriteToDevice divides
  // by it beforehand.
  if (!WriteLimitMatrixFile(path, LimitMatrixFileText(m_matrix, m_names, m_dFactor), &reason)) {
    ShowMessageBox(this, UiTextOfId(1689).arg(FileNotWrittenText(path, reason)), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool CGKLimitDlg::WriteToDevice() {
  const QString newPassword = m_pNewPassword->text();
  // An empty field leaves the device's password as it is, whatever the repeat field holds.
  if (!newPassword.isEmpty()) {
    if (newPassword != m_pRepeatPassword->text()) {
      ShowMessageBox(this, UiTextOfId(1111), UiTextOfId(182), MB_OK | MB_ICONERROR);
      return false;
    }
    // The password goes first, so a mismatch or a failure here stops before the matrix is sent. If
    // the matrix fails afterwards, the new password is already in force.
    if (!m_port.SetPassword(newPassword)) {
      ShowMessageBox(this, UiTextOfId(1115), UiTextOfId(182), MB_OK | MB_ICONERROR);
      return false;
    }
  }
  LIMITVALUES metric{};
  // Back to m/s²: with a factor of 100 for cm/s², a shown 250 becomes 2.5. The result goes into a
  // separate array, so that a second press of OK does not divide m_matrix twice.
  for (size_t i = 0; i < m_matrix.size(); ++i) metric[i] = static_cast<float>(m_matrix[i] / m_dFactor);
  if (!m_port.SetLimitMatrix(metric, m_names)) {
    ShowMessageBox(this, UiTextOfId(1116), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}
