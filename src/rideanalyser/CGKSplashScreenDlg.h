#pragma once
// The ride analyser's start-up screen: Read settings shows the customer index the device
// holds as one of four radio buttons (none for an index it has no screen for), Write settings
// writes the checked one. The device shows a new screen after its next restart.
//
// The port opens with the first command and stays open until the dialog goes.
#include <QDialog>

#include <array>

#include "rideanalyser/CGKDevice.h"

class QButtonGroup;
class QRadioButton;

class CGKSplashScreenDlg : public QDialog {
  Q_OBJECT
public:
  enum : int {
    IDD = 1654,
    IDC_READ = 1644,
    IDC_WRITE = 1645,
    IDC_CLOSE = 2,  // IDCANCEL
  };

  CGKSplashScreenDlg(int port, QWidget* parent = nullptr);
  ~CGKSplashScreenDlg() override;

  int DoModal();
  void OnRead();
  void OnWrite();

  QWidget* Control(int id) const;
  QRadioButton* Radio(int index) const { return m_pRadios[static_cast<size_t>(index)]; }
  // The index of the checked radio button, -1 when none is checked.
  int Selection() const;

private:
  void ShowSelection(int index);
  bool OpenPort();

  CGKDevice m_port;
  int m_nPort = 1;
  int m_nSelection = -1;
  QButtonGroup* m_pGroup = nullptr;
  std::array<QRadioButton*, 4> m_pRadios{};
};
