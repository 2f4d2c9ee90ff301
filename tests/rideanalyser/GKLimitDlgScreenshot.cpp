// Shows the limit matrix dialog as a user sees it after the simulated ride analyser's matrix
// was read, in g, for SECONDS; not a test: run it under a display (xvfb-run) and take a
// picture of the screen meanwhile.
//
//   gk_limit_dlg_screenshot SECONDS
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include "platform/CClock.h"
#include "rideanalyser/CGKLimitDlg.h"
#include "rideanalyser/CPassDlg.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/ModalDialog.h"

int main(int argc, char** argv) {
  // The profile goes to a private folder, not the user's.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Quillon");
  QApplication::setApplicationName("Quillon");
  const int seconds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

  constexpr int kPort = 9;
  CClockSpeedScope speed(10.0);
  CSimFenwyn sim;
  CSimPty pty(sim);
  if (!pty.IsValid()) return 1;
  pty.MapToPort(kPort);
  QSettings().setValue("Fenwyn/Port", kPort);
  QSettings().setValue("Units/Acceleration", 2);  // g
  sim.SetPassword("1234");
  // Limits of a typical ride check in m/s²: peak-to-peak limits about twice the A95 ones,
  // each column a little stricter than the one before.
  std::array<float, 96> rows{};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 6; ++c) {
      const float base = (r % 4 == 1) ? 0.15f : (r % 4 == 0 ? 0.30f : (r % 4 == 2 ? 0.25f : 0.49f));
      rows[static_cast<size_t>(r * 6 + c)] = r >= 8 ? base * 1.5f - 0.02f * float(c) : base - 0.02f * float(c);
    }
  rows[5] = 0.0f;
  sim.SetLimitMatrix({"ST", "HI", "LO", "A1", "B2", "C3"}, rows);

  CGKLimitDlg dlg;
  OnModalDialog([](QDialog& prompt) {
    prompt.findChild<QLineEdit*>(QString::number(CPassDlg::IDC_PASSWORD))->setText("1234");
    prompt.accept();
  });
  if (!dlg.OnInitDialog()) return 1;
  dlg.show();
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  return app.exec();
}
