#pragma once
// The modal "Sensor status" dialog: the health of the wear monitor's sensors and the state of
// its eight digital inputs, from the device's qv.ini and the status file beside it. The caller
// sets the ini path before showing it; OK is the only command.
#include <QDialog>
#include <QLabel>
#include <QString>

#include <array>

#include "wearmonitor/SensorStatus.h"

class CLedButton;

class CQVSensorStatusDlg : public QDialog {
  Q_OBJECT
public:
  explicit CQVSensorStatusDlg(QWidget* parent = nullptr);

  void SetIniPath(const QString& path) { m_strIniPath = path; }
  const QString& StatusPath() const noexcept { return m_strStatusPath; }

  // Captions, the status path and the values; runs once when the dialog is first shown.
  void OnInitDialog();
  // Fills the serial line, texts and LEDs; leaves them empty when a file does not open.
  void BuildStatusText();

  CLedButton* LedLine(int id) const;
  QString SerialLine() const { return m_pSerialLine->text(); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString m_strIniPath;
  QString m_strStatusPath;
  std::array<CLedButton*, kSensorStatusLineCount> m_arrLines{};
  QLabel* m_pSerialLine = nullptr;
  QImage m_greenStrip;
  QImage m_redStrip;
  int m_nImageWidth = 16;
  bool m_bInitialised = false;
};
