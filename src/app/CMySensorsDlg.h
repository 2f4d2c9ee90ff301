#pragma once
// The sensor list tab: every sensor of the registry g_arrSensors, grouped by device kind, with
// the weeks left until its next calibration coloured by urgency (orange within the warning
// period, red when overdue), and a button that switches the calibration warning of the
// ticked sensors on or off.
//
// The list is filled once, when the tab opens. Each row keeps the index of its registry entry
// as item data, so sorting the list by a column never mixes up rows and sensors. The tab has
// no worker: it answers WM_TAB_CLOSE at once.
#include <QColor>
#include <QWidget>

#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

class CListCtrl_Category_Groups;
class QPushButton;

class CMySensorsDlg : public QWidget {
  Q_OBJECT
public:
  // List columns.
  enum : int {
    kColDevice = 0,
    kColModel = 1,
    kColSerial = 2,
    kColVersion = 3,
    kColLastCalibration = 4,
    kColWarning = 5,
    kColNextCalibration = 6,
  };

  explicit CMySensorsDlg(QWidget* parent = nullptr);
  ~CMySensorsDlg() override;

  CListCtrl_Category_Groups* List() const noexcept { return m_List; }
  QPushButton* WarningButton() const noexcept { return m_pWarningButton; }

  // The device group of a sensor type code: acceleration sensor, evaluation unit, load sensor,
  // pressure sensor, or empty.
  static QString DeviceGroupText(int type);
  // "<weeks> <week|weeks>".
  static QString WeeksText(int weeks);
  // Text colour for a sensor due in `weeks` with a warning period of `warningWeeks`.
  static QColor WeeksColor(int weeks, int warningWeeks);

  // Inverts the calibration warning of every ticked row's sensor and shows the new state.
  void OnTurnWarningOff();

private:
  void FillSensorList();
  QColor RowColor(int row) const;
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

  CListCtrl_Category_Groups* m_List = nullptr;
  QPushButton* m_pWarningButton = nullptr;
  CMessageMap m_messageMap{this, {{WM_TAB_CLOSE, &CMySensorsDlg::OnTabClose}}};
};
