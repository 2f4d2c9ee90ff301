// The load-device page's update button and its worker: the instrument's display images and
// languages and its firmware, each brought up to date when it is old. The images come from
// the user's image folder, the firmware image from the firmware folder.
#include <QLabel>
#include <QStringList>

#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "pages/CTAVDlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// Folders that older firmware does not make itself; made before every update check.
const char* const kUpdateMadeFolders[] = {"TRACTION", "COMBPLAT"};
constexpr int kUpdateFolderPauseMs = 500;
}  // namespace

void CTAVDlg::JoinUpdateThread() {
  if (m_updateThread.joinable()) m_updateThread.join();
}

void CTAVDlg::OnDeviceUpdate() {
  if (RefuseWhileBusy()) return;
  if (!m_device.IsAlive()) m_device.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
  // The boot loader is reached over the USB bridge only; without a link nothing can be done.
  if (!m_device.IsOpen() || m_device.m_nTransport != TRANSPORT_HID) {
    ShowMessageBox(this, UiTextOfId(218), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return;
  }
  const float version = m_device.GetVersion();
  const int images = m_device.ReadImageVersion();
  for (const char* folder : kUpdateMadeFolders) {
    m_device.ChangeToTopDirectory();
    m_device.MakeDirectory(QLatin1String(folder));
    CClock::Get().SleepMs(kUpdateFolderPauseMs);
  }

  const bool firmwareCurrent = RoundTo(version, 2) >= kCurrentFirmware;
  const bool imagesCurrent = images == -1 || images >= m_device.CurrentImageVersion();
  if (firmwareCurrent && imagesCurrent) {
    ShowMessageBox(this, UiTextOfId(220), UiTextOfId(116), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (ShowMessageBox(this, UiTextOfId(221), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONWARNING) != IDYES) return;
  JoinUpdateThread();  // an earlier update has ended: m_bBusy was clear
  // Busy from here, so that a close check or a second press before the worker starts refuses.
  m_bBusy = true;
  m_updateThread = std::jthread([this] { DeviceUpdateThread(); });
}

void CTAVDlg::DeviceUpdateThread() {
  m_bJobRunning = true;
  m_bBusy = true;
  PostMessage(this, WM_TAV_ENABLE_CONTROLS, 0, 0);
  PostMessage(this, WM_TAV_FIRMWARE_WRITING);

  const int images = m_device.ReadImageVersion();
  const float version = m_device.GetVersion();
  bool imagesOk = true;
  bool firmwareOk = true;
  QStringList reasons;  // why a part failed, for the result box
  // -1: the instrument reported no image version; it gets no images.
  if (images < m_device.CurrentImageVersion() && images != -1) {
    imagesOk = m_device.UploadImages(images, this);
    if (!imagesOk) reasons << m_device.m_strImageError;
  }
  if (version < static_cast<float>(kCurrentFirmware)) {
    firmwareOk = m_device.FlashFirmware(this);
    if (!firmwareOk) {
      reasons << m_device.m_strImageError;
      // A flash that failed before the boot loader leaves the instrument in its PC session;
      // the page shows it disconnected, so the session is ended too.
      if (m_device.IsOpen()) m_device.Disconnect();
    }
  } else {
    m_device.Quit();
    m_device.Disconnect();
  }
  reasons.removeAll(QString());

  PostMessage(this, WM_TAV_ENABLE_CONTROLS, 0, 1);
  PostMessage(this, WM_TAV_TRANSFER_END);
  PostMessage(this, WM_TAV_FIRMWARE_RESULT, imagesOk ? 1 : 0, firmwareOk ? 1 : 0,
              reasons.isEmpty() ? nullptr : MakeMessagePayload(reasons));
  m_bJobRunning = false;
  m_bBusy = false;
}

LRESULT CTAVDlg::OnFirmwareWriting(WPARAM, LPARAM) {
  SetStatusText(UiTextOfId(214));
  return 0;
}

LRESULT CTAVDlg::OnFirmwareResult(PROGRAMMESSAGE& msg) {
  SetStatusText(QString());
  if (msg.wParam != 0 && msg.lParam != 0) {
    ShowMessageBox(this, UiTextOfId(215), UiTextOfId(216), MB_OK | MB_ICONINFORMATION);
  } else {
    QString text = UiTextOfId(217);
    if (const QStringList* reasons = msg.Payload<QStringList>(); reasons != nullptr && !reasons->isEmpty()) {
      text += QLatin1String("\n\n") + reasons->join(QLatin1Char('\n'));
    }
    ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONERROR);
  }
  // The instrument is reconnected by the user once it runs its new firmware.
  OnLinkState(0, 0);
  return 0;
}
