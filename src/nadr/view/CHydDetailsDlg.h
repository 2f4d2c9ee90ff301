#pragma once
// The cylinder catalogue of the hydraulic test view (modal): the total effective piston area
// as the number of hydraulic jacks times the area of one piston, taken from a catalogue of
// cylinders, entered as an area, or computed from an entered piston diameter.
//
// The caller sets the inputs (units, jacks, piston area and diameter in display units)
// before exec(); on Accepted it stores jacks, the areas and the diameter. Every change of
// an edit, the selection or the method recalculates the total. The entries are checked
// whenever they are read, in the order jacks, piston area, piston diameter, method; a bad
// entry is reported and stops the reading there, so the total then uses the values read
// before, and Apply keeps the dialog open.
#include <QDialog>
#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct HYDCYLINDER {
  const char* text;  // UTF-8
  int area;          // effective area of one piston, mm²
};

class CHydDetailsDlg : public QDialog {
public:
  enum : int {
    IDC_CATALOGUE = 1101,
    IDC_AREA_UNIT = 1213,
    IDC_DIAMETER_UNIT = 1214,
    IDC_TOTAL_UNIT = 1215,
    IDC_JACKS_LABEL = 1333,
    IDC_JACKS = 1334,
    IDC_SELECT_PISTON = 1335,
    IDC_PISTON_AREA_MODE = 1336,
    IDC_PISTON_AREA = 1337,
    IDC_PISTON_DIAMETER_MODE = 1338,
    IDC_PISTON_DIAMETER = 1339,
    IDC_TOTAL = 1340,
    IDC_TOTAL_LABEL = 1341,
    IDOK_BUTTON = 1,
    IDCANCEL_BUTTON = 2,
  };
  enum : int { METHOD_NONE = -1, METHOD_CATALOGUE = 0, METHOD_AREA = 1, METHOD_DIAMETER = 2 };

  explicit CHydDetailsDlg(QWidget* parent = nullptr);

  static const std::array<HYDCYLINDER, 116>& Catalogue();

  // Fills the controls from the inputs; call once before exec().
  void OnInitDialog();
  // Reads the controls, computes the area of one piston by the method and shows the total.
  void Recalculate();
  QWidget* Control(int id) const;

  // Inputs and results, display units.
  QString m_strDiameterUnit;
  QString m_strAreaUnit;
  int m_nJacks = 0;
  double m_dPistonArea = 0.0;
  double m_dPistonDiameter = 0.0;
  int m_nAreaDecimals = 0;  // the view's area format
  int m_nMethod = METHOD_NONE;
  double m_dAreaFactor = 1.0;
  double m_dDiameterFactor = 1.0;
  double m_dTotalArea = 0.0;

  // Apply: the entries are read with their checks; the dialog stays open on a bad one.
  void accept() override;

private:
  // Reads the controls into the members with their checks; false, with the message shown,
  // at the first bad entry.
  bool ReadControls();
  void OnMethod(int method);
  void OnValueChanged();

  QComboBox* m_pCatalogue = nullptr;
  QLineEdit* m_pJacks = nullptr;
  QLineEdit* m_pArea = nullptr;
  QLineEdit* m_pDiameter = nullptr;
  QLineEdit* m_pTotal = nullptr;
  std::array<QRadioButton*, 3> m_pMethods{};
  QLabel* m_pAreaUnit = nullptr;
  QLabel* m_pDiameterUnit = nullptr;
  QLabel* m_pTotalUnit = nullptr;
  QLabel* m_pJacksLabel = nullptr;
  QLabel* m_pTotalLabel = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
  bool m_bFilling = false;  // the controls are being filled: changes are not handled
};
