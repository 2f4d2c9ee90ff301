#pragma once
// The administration page: a column of buttons for tools needed now and then. Four ask the
// main window to open a view tab (limit sets, the sensor list, the import of the older
// inspection program's data, the natural-frequency check); four run tool dialogs modally
// (the ride analyser's limit matrix, the ISO 8041 level calculator, the ride analyser's
// temperature calibration and its start-up screen); one switches off the ride analyser's
// Bluetooth; one opens the settings of the report mail hand-off; a link leads to the
// newsletter sign-up page.
//
// The upper buttons keep their distance to the top, the lower ones and the newsletter texts
// theirs to the bottom; all follow the page's width. Enter and Escape do nothing here.
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QPushButton;

class CAdminDlg : public QWidget {
  Q_OBJECT
public:
  // Control ids of the page's buttons and texts.
  enum : int {
    IDC_LIMIT_SETS = 1100,
    IDC_MY_SENSORS = 1207,
    IDC_NADR_IMPORT = 1208,
    IDC_FREQ_TOOL = 1210,
    IDC_FENWYN_LIMITS = 1211,
    IDC_ISO8041_CALC = 1212,
    IDC_FENWYN_TEMP_CALIB = 1213,
    IDC_FENWYN_BLUETOOTH_OFF = 1214,
    IDC_FENWYN_SPLASH_SCREEN = 1215,
    IDC_EMAIL_SETTINGS = 1216,
    IDC_NEWSLETTER_LINK = 1278,
    IDC_NEWSLETTER_TEXT = 1279,
  };

  // The tool dialogs the page runs modally. Each is brought by the subsystem it belongs to,
  // which sets its runner when the program's views are registered; a tool's button is
  // disabled while no runner is set. The ride analyser's dialogs get the port number of
  // the profile setting "Fenwyn/Port".
  struct TOOLS {
    std::function<void(QWidget* owner)> fenwynLimits;
    std::function<void(QWidget* owner)> iso8041Calc;
    std::function<void(QWidget* owner, int port)> fenwynTempCalib;
    std::function<void(QWidget* owner, int port)> fenwynSplashScreen;
  };
  static TOOLS& Tools();

  explicit CAdminDlg(QWidget* parent = nullptr);
  ~CAdminDlg() override;

  // The button (or text) of a control id, or nullptr.
  QWidget* Control(int id) const;
  QPushButton* Button(int id) const;
  // The newsletter sign-up address the link opens.
  QString NewsletterAddress() const { return m_strNewsletterAddress; }

  // The command handlers, one per button.
  void OnLimitSets();
  void OnMySensors();
  void OnNadrImport();
  void OnFreqTool();
  void OnFenwynLimits();
  void OnIso8041Calc();
  void OnFenwynTempCalib();
  void OnFenwynBluetoothOff();
  void OnFenwynSplashScreen();
  void OnEmailSettings();

  // The ride analyser's port number from the profile.
  static int FenwynPort();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void OnInitDialog();
  // Places every control by its anchor and the distances it was designed with.
  void Layout();
  void PostToMainWindow(unsigned message);

  std::map<int, QWidget*> m_controls;
  QLabel* m_pLink = nullptr;
  QString m_strNewsletterAddress;
};
