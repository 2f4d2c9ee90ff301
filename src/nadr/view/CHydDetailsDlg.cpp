/*
 * Computes a total piston area from the number of jacks and one of three sources for the area of a
 * single piston. The constructor builds and connects the controls, and OnInitDialog fills them
 * from the members the caller has set. From then on a changed field, cylinder or method leads to
 * Recalculate, which has ReadControls copy the entries into the members and shows the total. Sizes
 * are held in display units, and the two factors convert them from and to mm² and mm.
 */
#include "nadr/view/CHydDetailsDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "core/LanguageStrings.h"
#include "nadr/eval/NadrHydraulicPanel.h"
#include "platform/MessageBox.h"
#include "projects/ProjectFieldValues.h"
#include "core/PrintfNumber.h"

namespace {
constexpr int kHydJacksMin = 1;
constexpr int kHydJacksMax = 100;
// The captions that name the piston area and the piston diameter.
constexpr int kHydAreaCaption = 582;
constexpr int kHydDiameterCaption = 885;

// A double in an edit as the dialog first shows it: up to 15 significant digits.
QString HydDetailsNumberText(double value) {
  QLocale locale = UiLanguageLocale();
  // Otherwise a large area would appear with thousands separators in a field that is parsed again
  // later.
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(value, 'g', 15);
}
}  // namespace

CHydDetailsDlg::CHydDetailsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(UiTextOfId(889));
  auto* grid = new QGridLayout(this);
  m_pJacksLabel = new QLabel(this);
  m_pJacks = new QLineEdit(this);
  grid->addWidget(m_pJacksLabel, 0, 0);
  grid->addWidget(m_pJacks, 0, 1);

  auto* group = new QButtonGroup(this);
  // The indexes 0..2 are the values of METHOD_CATALOGUE, METHOD_AREA and METHOD_DIAMETER; OnMethod
  // and ReadControls rely on that.
  for (int m = 0; m < 3; ++m) {
    m_pMethods[static_cast<std::size_t>(m)] = new QRadioButton(this);
    group->addButton(m_pMethods[static_cast<std::size_t>(m)], m);
  }
  m_pCatalogue = new QComboBox(this);
  m_pArea = new QLineEdit(this);
  m_pDiameter = new QLineEdit(this);
  m_pAreaUnit = new QLabel(this);
  m_pDiameterUnit = new QLabel(this);
  grid->addWidget(m_pMethods[0], 1, 0);
  grid->addWidget(m_pCatalogue, 1, 1, 1, 2);
  grid->addWidget(m_pMethods[1], 2, 0);
  grid->addWidget(m_pArea, 2, 1);
  grid->addWidget(m_pAreaUnit, 2, 2);
  grid->addWidget(m_pMethods[2], 3, 0);
  grid->addWidget(m_pDiameter, 3, 1);
  grid->addWidget(m_pDiameterUnit, 3, 2);

  m_pTotalLabel = new QLabel(this);
  m_pTotal = new QLineEdit(this);
  // Output only. Its textChanged is not connected, so Recalculate can set it without triggering
  // itself.
  m_pTotal->setEnabled(false);
  m_pTotalUnit = new QLabel(this);
  grid->addWidget(m_pTotalLabel, 4, 0);
  grid->addWidget(m_pTotal, 4, 1);
  grid->addWidget(m_pTotalUnit, 4, 2);

  auto* buttons = new QHBoxLayout;
  m_pOk = new QPushButton(this);
  m_pOk->setDefault(true);
  m_pCancel = new QPushButton(this);
  buttons->addStretch();
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);
  grid->addLayout(buttons, 5, 0, 1, 3);

  connect(m_pOk, &QPushButton::clicked, this, &CHydDetailsDlg::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CHydDetailsDlg::reject);
  // clicked arrives once per choice and after the radio is checked, so ReadControls already finds
  // the new method; toggled would also fire for the radio being left.
  for (int m = 0; m < 3; ++m)
    connect(m_pMethods[static_cast<std::size_t>(m)], &QRadioButton::clicked, this, [this, m] { OnMethod(m); });
  for (QLineEdit* edit : {m_pJacks, m_pArea, m_pDiameter})
    connect(edit, &QLineEdit::textChanged, this, [this] { OnValueChanged(); });
  connect(m_pCatalogue, &QComboBox::currentIndexChanged, this, [this] { OnValueChanged(); });
}

QWidget* CHydDetailsDlg::Control(int id) const {
  switch (id) {
    case IDC_CATALOGUE: return m_pCatalogue;
    case IDC_AREA_UNIT: return m_pAreaUnit;
    case IDC_DIAMETER_UNIT: return m_pDiameterUnit;
    case IDC_TOTAL_UNIT: return m_pTotalUnit;
    case IDC_JACKS_LABEL: return m_pJacksLabel;
    case IDC_JACKS: return m_pJacks;
    case IDC_SELECT_PISTON: return m_pMethods[0];
    case IDC_PISTON_AREA_MODE: return m_pMethods[1];
    case IDC_PISTON_AREA: return m_pArea;
    case IDC_PISTON_DIAMETER_MODE: return m_pMethods[2];
    case IDC_PISTON_DIAMETER: return m_pDiameter;
    case IDC_TOTAL: return m_pTotal;
    case IDC_TOTAL_LABEL: return m_pTotalLabel;
    case IDOK_BUTTON: return m_pOk;
    case IDCANCEL_BUTTON: return m_pCancel;
    default: return nullptr;
  }
}

void CHydDetailsDlg::OnInitDialog() {
  // textChanged fires for setText too. Without the flag, filling in a valid jack count would run
  // ReadControls while the area field is still empty, and m_dPistonArea would become 0 before it
  // is shown.
  m_bFilling = true;
  m_pJacks->setText(QString::number(m_nJacks));
  m_pArea->setText(HydDetailsNumberText(m_dPistonArea));
  m_pDiameter->setText(HydDetailsNumberText(m_dPistonDiameter));
  // Each entry carries its area in mm² for Recalculate. A second call would append the whole
  // catalogue again.
  for (const HYDCYLINDER& cylinder : Catalogue()) m_pCatalogue->addItem(QString::fromUtf8(cylinder.text), cylinder.area);
  // The first item added to an empty combo box gets selected; -1 takes that back, and no cylinder
  // counts as area 0.
  m_pCatalogue->setCurrentIndex(-1);
  m_pJacksLabel->setText(UiTextOfId(877));
  m_pMethods[0]->setText(UiTextOfId(883));
  m_pMethods[1]->setText(UiTextOfId(582));
  m_pMethods[2]->setText(UiTextOfId(885));
  m_pTotalLabel->setText(UiTextOfId(890));
  m_pOk->setText(UiTextOfId(331));
  m_pCancel->setText(UiTextOfId(262));
  m_pAreaUnit->setText(m_strAreaUnit);
  m_pTotalUnit->setText(m_strAreaUnit);
  m_pDiameterUnit->setText(m_strDiameterUnit);
  // No method is chosen yet, so no input is open; OnMethod opens the one belonging to the radio
  // clicked.
  m_pCatalogue->setEnabled(false);
  m_pArea->setEnabled(false);
  m_pDiameter->setEnabled(false);
  m_bFilling = false;
}

bool CHydDetailsDlg::ReadControls() {
  const std::optional<int> jacks = ParseNadrHydInteger(m_pJacks->text());
  if (!jacks) {
    ShowMessageBox(this, UiTextOfId(1066), QString(), MB_OK | MB_ICONWARNING);
    return false;
  }
  if (*jacks < kHydJacksMin || *jacks > kHydJacksMax) {
    ShowMessageBox(this, UiTextOfId(1067).arg(kHydJacksMin).arg(kHydJacksMax),
                   QString(), MB_OK | MB_ICONWARNING);
    return false;
  }
  // Stored before the sizes are checked, so the new jack count stays even when a size is then
  // refused.
  m_nJacks = *jacks;
  // An area or a diameter is a size, read by the rule of the project's numbers: an emptied
  // field is 0, not entered; a text that is no number, or a negative size, is refused by the
  // field's name.
  struct SIZEFIELD {
    QLineEdit* edit;
    double* member;
    int captionId;
  };
  // Both sizes are checked whichever method is chosen, even in a disabled field, as the caller
  // stores both.
  for (const SIZEFIELD& field : {SIZEFIELD{m_pArea, &m_dPistonArea, kHydAreaCaption},
                                 SIZEFIELD{m_pDiameter, &m_dPistonDiameter, kHydDiameterCaption}}) {
    const QString text = field.edit->text();
    const PROJECTFIELDNUMBER judged = JudgeFieldNumber(text, ParseNadrHydNumber(text), false);
    if (judged.refusal) {
      ShowMessageBox(this, FieldRefusalText(*judged.refusal, UiTextOfId(field.captionId), text), QString(),
                     MB_OK | MB_ICONWARNING);
      return false;
    }
    *field.member = judged.value;
  }
  // Read last: after a bad entry above, the previous method stays in force and the total is
  // computed by it.
  m_nMethod = METHOD_NONE;
  for (int m = 0; m < 3; ++m)
    if (m_pMethods[static_cast<std::size_t>(m)]->isChecked()) m_nMethod = m;
  return true;
}

void CHydDetailsDlg::Recalculate() {
  ReadControls();
  double area = 0.0;
  switch (m_nMethod) {
    case METHOD_CATALOGUE:
      // m_dAreaFactor is display units per mm²: with 0.01 for cm², 707 mm² becomes 7.07.
      area = m_pCatalogue->currentIndex() < 0 ? 0.0 : m_pCatalogue->currentData().toInt() * m_dAreaFactor;
      break;
    case METHOD_AREA: area = m_dPistonArea; break;
    case METHOD_DIAMETER: {
      // The circle of the diameter in mm, in mm², in the display area unit.
      const double d = m_dPistonDiameter;
      const double f = m_dDiameterFactor;
      // Dividing by the diameter factor gives mm. For 10 cm with factors 0.1 and 0.01 that is 100
      // mm, then about 7853.98 mm², then 78.54 cm².
      area = d * 3.1415926535 / f * d / f * 0.25 * m_dAreaFactor;
      break;
    }
    default: area = 0.0; break;
  }
  m_dTotalArea = m_nJacks * area;
  m_pTotal->setText(NadrHydNumberText(m_dTotalArea, m_nAreaDecimals));
}

void CHydDetailsDlg::OnMethod(int method) {
  m_pCatalogue->setEnabled(method == METHOD_CATALOGUE);
  m_pArea->setEnabled(method == METHOD_AREA);
  m_pDiameter->setEnabled(method == METHOD_DIAMETER);
  Recalculate();
}

void CHydDetailsDlg::OnValueChanged() {
  if (!m_bFilling) Recalculate();
}

// ReadControls does not compute the total: m_dTotalArea comes from the last Recalculate, or from
// the caller when nothing was changed. Both factors must be other than 0, since the sizes are
// divided by them.
void CHydDetailsDlg::accept() {
  if (!ReadControls()) return;
  // The caller stores the values in mm² and mm as whole numbers.
  if (!NadrHydTruncated(m_dPistonArea / m_dAreaFactor) || !NadrHydTruncated(m_dPistonDiameter / m_dDiameterFactor) ||
      !NadrHydTruncated(m_dTotalArea / m_dAreaFactor)) {
    ShowMessageBox(this, UiTextOfId(1068), QString(), MB_OK | MB_ICONWARNING);
    // Returning before QDialog::accept keeps the dialog open with its entries.
    return;
  }
  QDialog::accept();
}
