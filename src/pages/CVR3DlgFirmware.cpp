// The acceleration-device page's update button and its worker: the device's firmware brought
// up to the version the program carries, through the device's boot loader on the USB bridge.
// The firmware image comes from the user's firmware folder.
#include <QPushButton>

#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "pages/CVR3Dlg.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

void CVR3Dlg::OnFirmwareUpdate() {
  if (RefuseWhileBusy()) return;
  // A device that no longer answers is connected again before its version is read.
  const uint16_t status = m_device.GetStatus();
  if (m_device.m_pOwnerWnd != nullptr) PostMessage(m_device.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, status != 0 ? 1 : 0);
  if (status == 0) m_device.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
  // The boot loader is reached over the USB bridge only.
  if (!m_device.IsOpen() || m_device.m_nTransport != TRANSPORT_HID) {
    ShowMessageBox(this, UiTextOfId(218), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return;
  }
  // A version that cannot be read counts as old: the update is offered.
  const float version = m_device.GetVersion();
  if (version < 0.0f) ShowMessageBox(this, UiTextOfId(219), UiTextOfId(182), MB_OK | MB_ICONERROR);
  if (RoundTo(version, 2) >= RoundTo(kCurrentFirmware, 2)) {
    ShowMessageBox(this, UiTextOfId(220), UiTextOfId(116), MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (ShowMessageBox(this, UiTextOfId(221), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONWARNING) != IDYES) return;
  JoinFirmwareThread();  // an earlier update has ended: m_bBusy was clear
  // Busy from here, so that a close check or a second press before the worker starts refuses.
  m_bBusy = true;
  m_bFlashing = true;
  m_firmwareThread = std::jthread([this] { FirmwareUpdateThread(); });
}

void CVR3Dlg::FirmwareUpdateThread() {
  m_bJobRunning = true;
  m_bBusy = true;
  PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 0);
  PostMessage(this, WM_VR3_FIRMWARE_WRITING, 0, 0);
  bool ok = true;
  if (m_device.GetVersion() < static_cast<float>(kCurrentFirmware)) {
    ok = m_device.FlashFirmware(this);
    // A flash that failed before the boot loader leaves the link open; the page shows the
    // device disconnected, so the link is closed too.
    if (!ok && m_device.IsOpen() && !m_device.Close()) m_device.Close();
  } else {
    const bool quit = m_device.Quit();
    const bool closed = m_device.Close() || m_device.Close();
    if ((quit || closed) && m_device.m_pOwnerWnd != nullptr) PostMessage(m_device.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, 0);
  }
  // The device is free before the result arrives, so that the page empties its list then.
  m_bBusy = false;
  PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 1);
  PostMessage(this, WM_VR3_TRANSFER_END, 0, 0);
  PostMessage(this, WM_VR3_FIRMWARE_RESULT, 0, ok ? 1 : 0);
  m_bJobRunning = false;
  m_bFlashing = false;
}

LRESULT CVR3Dlg::OnFirmwareWriting(WPARAM, LPARAM) {
  SetStatusText(UiTextOfId(214));
  return 0;
}

LRESULT CVR3Dlg::OnFirmwareResult(WPARAM, LPARAM lParam) {
  SetStatusText(QString());
  if (lParam != 0) {
    ShowMessageBox(this, UiTextOfId(215), UiTextOfId(216), MB_OK | MB_ICONINFORMATION);
  } else {
    ShowMessageBox(this, UiTextOfId(217), UiTextOfId(182), MB_OK | MB_ICONERROR);
  }
  // The user connects again to use the new firmware.
  OnLinkState(0, 0);
  return 0;
}

void CVR3Dlg::JoinFirmwareThread() {
  if (m_firmwareThread.joinable()) m_firmwareThread.join();
}
