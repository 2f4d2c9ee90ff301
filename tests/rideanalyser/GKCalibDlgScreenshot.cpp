// Shows the temperature calibration dialog after a simulated run (a ramp from 20 to 26 °C,
// X, Y and Z drifting 3.5, -1.25 and 0.8 digits per °C) beside the start-up screen dialog
// with the device's screen read, for SECONDS; not a test: run it under a display (xvfb-run)
// and take a picture of the screen meanwhile.
//
//   gk_calib_dlg_screenshot SECONDS
#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include "platform/CClock.h"
#include "rideanalyser/CGKSplashScreenDlg.h"
#include "rideanalyser/CGKTempCalibDlg.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"

int main(int argc, char** argv) {
  // The profile goes to a private folder, not the user's.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Quillon");
  QApplication::setApplicationName("Quillon");
  const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

  constexpr int kCalibPort = 9;
  constexpr int kSplashPort = 10;
  CClockSpeedScope speed(25.0);
  CSimFenwyn calibSim;
  CSimPty calibPty(calibSim);
  CSimFenwyn splashSim;
  CSimPty splashPty(splashSim);
  if (!calibPty.IsValid() || !splashPty.IsValid()) return 1;
  calibPty.MapToPort(kCalibPort);
  splashPty.MapToPort(kSplashPort);
  calibSim.SetCalibRun(SIMCALIBRUN::Warming(20, 26, 2100, {3.5, -1.25, 0.8}, 1.0));
  splashSim.SetCustomerIndex(1);

  CGKTempCalibDlg calib(kCalibPort);
  calib.move(40, 40);
  calib.show();
  calib.Button(CGKTempCalibDlg::IDC_START)->click();
  CGKSplashScreenDlg splash(kSplashPort);
  splash.move(40, 300);
  splash.show();
  splash.OnRead();
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  return app.exec();
}
