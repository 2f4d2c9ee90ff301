// Shows the replay's settings dialog as a user sees it on a fresh profile, after "Use last
// known INI settings" read a sample qv.ini, for SECONDS; not a test: run it under a display
// (xvfb-run) and take a picture of the screen meanwhile.
//
//   vt_setting_dlg_screenshot SECONDS
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include "rideanalyser/CVTSettingDlg.h"

int main(int argc, char** argv) {
  // The profile goes to a private folder, not the user's.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Quillon");
  QApplication::setApplicationName("Quillon");
  const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

  const QString ini = home.filePath("qv.ini");
  QFile file(ini);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write("[control]\nsamplerate=250\n[door]\ndoor1_close_signal_port=1\ndoor1_open_signal_port=2\n"
             "last_door_action=0.5\n[engine]\nrated_speed=1.6\ninspection_speed=0.3\n"
             "[external_hardware]\naps_distance_calc_factor=0.5\n");
  file.close();

  CVTSettingDlg dlg;
  dlg.SetSettings(ReadVtSettings());
  dlg.SetIniPath(ini);
  dlg.LoadFromIni();
  dlg.show();
  QTimer::singleShot(seconds * 1000, &dlg, &QDialog::reject);
  dlg.exec();
  return 0;
}
