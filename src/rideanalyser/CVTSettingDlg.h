#pragma once
// The settings of the ride monitor's algorithm replay, confirmed before every run: sample
// rate, debounce, inputs and polarities, door times, travel-detection thresholds, weight
// offsets, speeds and the position encoder's increment. "Use last known INI settings" loads
// them from the project's qv.ini; "Evaluate" takes them, "Cancel" leaves them.
#include <QDialog>
#include <QString>

#include <map>

#include "rideanalyser/VtSettings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CVTSettingDlg : public QDialog {
  Q_OBJECT
public:
  enum : int {
    IDD = 333,
    IDC_LOAD_INI = 3,
    IDC_SAMPLERATE = 1374,
    IDC_MAX_TRAVEL_TIME = 1375,
    IDC_DEBOUNCE_FRAME = 1376,
    IDC_DOOR_SENSOR_INSTALLED = 1383,
    IDC_DOOR_OPEN_POLARITY = 1397,
    IDC_RATED_SPEED = 1400,
    IDC_APS_INCREMENT = 1401,
    IDC_INSPECTION_SPEED = 1402,
    IDC_MANTRAP_TIME = 1384,
  };

  explicit CVTSettingDlg(QWidget* parent = nullptr);
  ~CVTSettingDlg() override;

  // The qv.ini that "Use last known INI settings" reads.
  void SetIniPath(const QString& path) { m_strIniPath = path; }
  // Shows the values; Settings() answers them once the dialog was confirmed.
  void SetSettings(const VTSETTINGS& settings);
  const VTSETTINGS& Settings() const { return m_settings; }

  // "Use last known INI settings": the values of the ini file in the fields; nothing changes
  // when the file cannot be read.
  void LoadFromIni();

  // The entry of a control (nullptr for an unknown id).
  QLineEdit* Field(int id) const;

private:
  void OnEvaluate();
  // Reads every field into `out`; false, with the message shown and the field focused, for
  // the first entry that is not a number or lies outside its range.
  bool ReadFields(VTSETTINGS& out);
  void ShowValues(const VTSETTINGS& settings);

  QString m_strIniPath;
  VTSETTINGS m_settings = DefaultVtSettings();
  std::map<int, QLineEdit*> m_fields;  // control id → entry
  QCheckBox* m_pDoorSensor = nullptr;
  QPushButton* m_pEvaluate = nullptr;
  QPushButton* m_pCancel = nullptr;
  QPushButton* m_pLoadIni = nullptr;
};
