// The online measurement page recording the three simulated devices (acceleration device,
// sound level meter, load device) at their real rates, with the live spectrum, left on the
// screen for a picture (run under a display): argument 1 the seconds to stay,
// argument 2 the language of the texts.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "ScreenshotTexts.h"
#include "core/AppGlobals.h"
#include "pages/CMeasurementDlg.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimSiBus.h"
#include "sim/CSimSoundMeter.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"

int main(int argc, char** argv) {
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
  LoadScreenshotTexts(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("en"));
  g_strDataRoot = dir.filePath("Quillon");
  QDir().mkpath(g_strDataRoot + "/Projects/projdt1/ACC/VR3");

  CSimVR3Device accel;
  CSimTAVDevice load;
  std::vector<uint8_t> block = accel.Block();
  for (int k = 0; k < 4; ++k) block[size_t(2 * k)] = 0, block[size_t(2 * k + 1)] = 0x80, block[size_t(8 + 2 * k)] = 0, block[size_t(9 + 2 * k)] = 0x40;
  block[64] = 0x0F;
  block[68] = '6';
  std::fill(block.begin() + 83, block.begin() + 91, 0);
  accel.SetBlock(block);
  std::vector<uint8_t> table(CSimTAVDevice::kChannelTableSize, 0);
  for (int k = 0; k < 6; ++k) table[size_t(16 * k + 11)] = 1;
  load.SetChannelTable(table);
  load.SetVersion(3, 1, 4);
  load.SetStatus(1);
  load.SetSuspensionCode(1);
  CSimHidBridge bridge;
  bridge.AddDevice(0x10C4, 0x8982, QString("VR30001"), &accel);
  bridge.AddDevice(0x10C4, 0x88C8, QString("TAV0001"), &load);
  // A meter sending ten levels a second: a lift's drive swelling and fading around 55 dB.
  CSimSoundMeter meter(1, 10.0);
  meter.SetLevels([](uint32_t n) {
    return 550 + static_cast<int>(80 * std::sin(n / 15.0) + 25 * std::sin(n * 1.7));
  });
  CSimSiBus siBus;
  siBus.AddDevice(std::string("pcemsm4"), &meter);

  auto* page = new CMeasurementDlg(1);
  page->setWindowTitle(QStringLiteral("Quillon - online measurement"));
  page->resize(1400, 900);
  page->show();
  page->OnInitDialog();
  page->IdEdit()->setText(QStringLiteral("SHAFT 2"));
  // Recording starts once the three devices are ready, and runs until the picture is taken.
  auto* poll = new QTimer(page);
  QObject::connect(poll, &QTimer::timeout, [page, poll] {
    if (page->Shared().devices[MEAS_DEV_ACCEL].state == MEAS_STATE_READY &&
        page->Shared().devices[MEAS_DEV_SOUND].state == MEAS_STATE_READY &&
        page->Shared().devices[MEAS_DEV_LOAD].state == MEAS_STATE_READY) {
      poll->stop();
      page->OnRecord();
    }
  });
  poll->start(50);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  const int result = app.exec();
  page->OnTabClose(0, 0);
  delete page;
  return result;
}
