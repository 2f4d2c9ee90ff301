#pragma once
// What both device pages must do when Connect finds no instrument of theirs: one warning box
// that names where the search looked, no worker, the lamp off and the button reading "Connect".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "DevicePageTestSupport.h"
#include "controls/CLedButton.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "sim/CSimDevice.h"
#include "sim/CSimPty.h"

// Presses Connect on `page` twice: with nothing to find (the page's own instrument must be
// gone from the bridge already), then with `other`, an instrument of another family that
// does not answer the page's probe, behind the Bluetooth port `port` that the profile
// remembers under `profileKey`. `boxes` collects the message boxes.
template <class PAGE>
void ExpectNoInstrumentBoxes(PAGE& page, CSimDevice& other, const QTemporaryDir& dir, int port,
                             const QString& profileKey, std::vector<MESSAGEBOXREQUEST>& boxes) {
  SetUiText(866, "Nothing answered on %s.");
  SetUiText(867, "USB");
  const QString key = QStringLiteral("Bluetooth/") + profileKey;
  struct CASE {
    const char* name;
    bool otherDevice;
    QString text;
  };
  const CASE cases[] = {
      {"no instrument", false, "Nothing answered on USB."},
      {"another device on the remembered port", true, QStringLiteral("Nothing answered on USB, COM%1.").arg(port)},
  };
  std::unique_ptr<CSimPty> pty;
  QSettings().remove(key);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.otherDevice) {
      pty = std::make_unique<CSimPty>(other);
      PutOnSerialPort(*pty, dir.filePath(QStringLiteral("rfcomm%1").arg(port)), port);
      QSettings().setValue(key, port);
    }
    boxes.clear();
    page.OnConnect();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].strText, c.text);
    EXPECT_EQ(boxes[0].strCaption, "#182");
    EXPECT_EQ(boxes[0].nType, MB_OK | MB_ICONWARNING);
    EXPECT_FALSE(page.IsConnectThreadRunning());
    EXPECT_EQ(static_cast<CLedButton*>(page.Control(PAGE::IDC_LINK))->GetLedState(), 0);
    EXPECT_EQ(static_cast<QPushButton*>(page.Control(PAGE::IDC_CONNECT))->text(), "#146");
  }
  QSettings().remove(key);
}
