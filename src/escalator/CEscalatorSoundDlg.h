#pragma once
// The escalator sound tab: the sound file of a campaign ("Sound/Sound.tml"), with the three
// sound level meters, the measuring method, the number of additional positions, the
// environmental indicator K2A, the uncertainty and the table of levels per position. The main
// window opens it on WM_OPEN_ESCALATOR_SOUND with the sound file's path.
//
// Every accepted value goes straight into the file object and marks the tab modified; Save
// writes the object (through a temporary file, so a failed save leaves the old file whole).
// Two red warnings tell whether the chosen emission method is applicable. Closing asks to
// save unsaved changes; Cancel, or a save that fails, keeps the tab.
#include <QString>
#include <QWidget>

#include <map>

#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"
#include "tml/CTMLFileEscalatorSound.h"

class CColorStatic;
class CListCtrlTimEx;
class QButtonGroup;
class QLabel;

class CEscalatorSoundDlg : public QWidget {
public:
  // Control ids of the tab.
  enum : int {
    IDC_SAVE = 1025,
    IDC_SERIAL_LABEL = 1007,
    IDC_VERSION_LABEL = 1029,
    IDC_ISO11201_RADIO = 1143,
    IDC_ISO11205_RADIO = 1144,
    IDC_MANUFACTURER_LABEL = 1283,
    IDC_POSITIONS_LABEL = 1284,
    IDC_INDICATOR_LABEL = 1286,
    IDC_UNCERTAINTY_LABEL = 1287,
    IDC_INSTRUMENT_GROUP = 1295,
    IDC_CALIBRATION_LABEL = 1296,
    IDC_RQ_MANUFACTURER = 1297,
    IDC_RQ_COLUMN = 1298,
    IDC_ISO11201_COLUMN = 1299,
    IDC_ISO11205_COLUMN = 1300,
    IDC_RQ_SERIAL = 1301,
    IDC_RQ_CALIBRATION = 1302,
    IDC_RQ_VERSION = 1303,
    IDC_ISO11201_MANUFACTURER = 1304,
    IDC_ISO11201_SERIAL = 1305,
    IDC_ISO11201_CALIBRATION = 1306,
    IDC_ISO11201_VERSION = 1307,
    IDC_ISO11205_MANUFACTURER = 1308,
    IDC_ISO11205_SERIAL = 1309,
    IDC_ISO11205_CALIBRATION = 1310,
    IDC_ISO11205_VERSION = 1311,
    IDC_POSITION_COUNT = 1312,
    IDC_INDICATOR_K2A = 1313,
    IDC_UNCERTAINTY = 1314,
    IDC_SOUND_LIST = 1315,
    IDC_K2A_WARNING = 1316,
    IDC_RIDE_QUALITY_RADIO = 1317,
    IDC_EMISSION_GROUP = 1318,
    IDC_K2A_LABEL = 1319,
    IDC_K2A_UNIT = 1320,
    IDC_NOT_APPLICABLE_WARNING = 1321,
    IDC_UNCERTAINTY_UNIT = 1322,
  };
  // The columns of the table, -1 when absent.
  struct SOUNDCOLUMNS {
    int rqUp = -1, rqDown = -1, iso11201Up = -1, iso11201Down = -1, iso11205Up = -1, iso11205Down = -1;
    int correction = -1, diffUp = -1, diffDown = -1;
  };
  // The warnings' text colour.
  static constexpr unsigned kWarningRgb = 0xED1C24;  // RGB(237, 28, 36)

  explicit CEscalatorSoundDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  ~CEscalatorSoundDlg() override;

  // Loads the sound file and shows it. False, with the tab left without texts and table,
  // when the file cannot be read.
  bool OnInitDialog();

  void BuildSoundTable(int method);
  void FillSoundRows(int method);
  void ShowSoundFile();
  // Writes the instruments and the file. False, after telling the user, when the file could
  // not be written: the tab stays modified.
  bool SaveSoundFile();
  void FitSoundColumns();
  // The smallest level difference of the positions for method 1 or 2 (99999990 otherwise).
  double ComputeLevelDifferences(int method) const;
  void UpdateRowDifferences(int row, int method);
  void UpdateK2AWarning();
  void UpdateNotApplicableWarning();

  // For the tests.
  QWidget* Control(int id) const;
  CListCtrlTimEx* List() const noexcept { return m_pList; }
  const CTMLFileEscalatorSound& File() const noexcept { return m_file; }
  const SOUNDCOLUMNS& Columns() const noexcept { return m_columns; }
  bool IsSaved() const noexcept { return m_bSaved; }
  bool IsWarningShown(int id) const;
  int Method() const;

  // Handlers, public so that the tests can drive them as the controls do.
  LRESULT OnSoundListEdit(WPARAM wParam, LPARAM lParam);
  void OnPositionCountChanged();
  void OnIndicatorK2AChanged();
  void OnUncertaintyChanged();
  void OnInstrumentChanged();
  void OnMethodChosen(int method);

private:
  void BuildControls();
  void SetControlTexts();
  void BuildLayout();
  void MarkModified();
  // Stores the number typed in edit `id` into `item`; text that is no number changes nothing.
  void StoreEditNumber(int id, CTMLItemDoubleEx& item);
  void SetWarning(int id, bool shown);
  // The array of an editable level column, nullptr for the others.
  CTMLItemDoubleArrayEx* ArrayOfColumn(int column);
  // Whether `row` is one of the file's "NoOfMeasPos" positions.
  bool InsidePositions(int row) const;
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

  MEASUREMENTREF m_measurement;
  CTMLFileEscalatorSound m_file;
  bool m_bLoaded = false;
  bool m_bSaved = true;
  bool m_bClosed = false;
  int m_nPositionDecimals = 2;
  SOUNDCOLUMNS m_columns;

  std::map<int, QWidget*> m_controls;
  CListCtrlTimEx* m_pList = nullptr;
  QLabel* m_pPicture = nullptr;
  QLabel* m_pCountPrefix = nullptr;
  QButtonGroup* m_pMethods = nullptr;

  CMessageMap m_messageMap{this, {
      {WM_SOUND_LIST_EDIT, &CEscalatorSoundDlg::OnSoundListEdit},
      {WM_TAB_CLOSE, &CEscalatorSoundDlg::OnTabClose},
  }};
};
