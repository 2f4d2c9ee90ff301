// The force page against the simulated force converter whose force swells and ebbs, left on
// the screen for a picture (run under a display): argument 1 the seconds to stay, argument 2
// "live" (only the live value) or "recorded" (a recording made from second 1 to second 9, then
// shown whole), argument 3 the language of the texts.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "ScreenshotTexts.h"
#include "core/AppGlobals.h"
#include "pages/CBRKForceDlg.h"
#include "sim/CSimBRKConverter.h"
#include "sim/CSimSiBus.h"

int main(int argc, char** argv) {
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 12;
  const bool record = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("recorded");
  LoadScreenshotTexts(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("en"));
  g_strDataRoot = dir.filePath("Quillon");
  QDir().mkpath(g_strDataRoot + "/Projects/projdt1");

  CSimBRKConverter converter;
  converter.SetConstants(1000, 2000, 1);
  converter.SetRaw(2000);
  CSimSiBus bus;
  bus.AddDevice(std::string("BRK000"), &converter);

  auto* page = new CBRKForceDlg(1);
  page->setWindowTitle(QStringLiteral("Quillon - force measurement"));
  page->resize(1200, 760);
  page->show();
  page->OnInitDialog();
  page->SerialEdit()->setText(QStringLiteral("021500000123"));
  page->IdEdit()->setText(QStringLiteral("Rope 3"));
  // A force that swells and ebbs around 5 kN, as when a rope is pulled by hand.
  QElapsedTimer clock;
  clock.start();
  auto* swell = new QTimer(page);
  QObject::connect(swell, &QTimer::timeout, [&converter, &clock] {
    const double t = clock.elapsed() / 1000.0;
    converter.SetRaw(static_cast<int32_t>(2000 + 600 * std::sin(t * 0.9) + 150 * std::sin(t * 3.1)));
  });
  swell->start(50);
  if (record) {
    QTimer::singleShot(1000, page, [page] { page->OnStartStop(); });
    QTimer::singleShot(9000, page, [page] { page->OnStartStop(); });
  }
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  page->OnTabClose(0, 0);
  delete page;
  return result;
}
