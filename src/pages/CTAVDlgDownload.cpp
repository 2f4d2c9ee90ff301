// The load-device page's worker: what one connect reads from the instrument.
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "core/AppGlobals.h"
#include "pages/CTAVDlg.h"
#include "pages/DevicePageParts.h"
#include "platform/CClock.h"
#include "platform/CFileSaver.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// The listing takes progress 0..12, the downloads share the remaining 88 percent.
constexpr int kListedProgress = 12;
constexpr float kDownloadShare = 88.0f;

// "MEAS/NAME.TML", as the status line names a file of the instrument.
QString DeviceFileText(const DIRITEM& file) { return file.strFolder + QLatin1Char('/') + file.strName; }
}  // namespace

void CTAVDlg::ConnectDownloadThread() {
  m_bBusy = true;
  PostMessage(this, WM_TAV_ENABLE_CONTROLS, 0, 0);
  PostMessage(this, WM_TAV_TRANSFER_START);
  CClock::Get().SleepMs(400);

  // The parameter block's length depends on the firmware version.
  m_device.GetVersion();
  if (!m_device.ReadParameters() && !m_device.ReadParameters()) {
    PostMessage(this, WM_TAV_TRANSFER_END);
    PostMessage(this, WM_TAV_ENABLE_CONTROLS, 0, 1);
    ShowLinkAfterFailure();
    m_bBusy = false;
    return;
  }
  PostMessage(this, WM_TAV_PROGRESS, 0, 2);
  PostMessage(this, WM_TAV_DEVICE_INFO, 0, 1);
  const auto version = static_cast<int>(m_device.GetVersion() * 1000.0f);
  PostMessage(this, WM_TAV_FIRMWARE_VERSION, static_cast<WPARAM>(version & 0xFFFF), 0);

  std::vector<DIRITEM> files;
  uint64_t total = 0;
  QStringList problems;
  const bool listed = ListDeviceFolders(files, total, problems);
  DownloadDeviceFiles(files, total, problems);

  // The files that did not come stay named once the transfer has ended.
  PostMessage(this, WM_TAV_TRANSFER_END, 0, 0, problems.isEmpty() ? nullptr : MakeMessagePayload(problems));
  PostMessage(this, WM_TAV_ENABLE_CONTROLS, 0, 1);
  if (!listed || !problems.isEmpty()) ShowLinkAfterFailure();
  m_bBusy = false;
}

void CTAVDlg::ShowLinkAfterFailure() {
  // The instrument's answer, or its silence, goes to the page as the link state.
  if (!m_bStopThread) m_device.IsAlive();
}

bool CTAVDlg::ListDeviceFolders(std::vector<DIRITEM>& files, uint64_t& total, QStringList& problems) {
  bool listed = true;
  for (int i = 0; i < kTAVMeasKindCount && !m_bStopThread; ++i) {
    const QString folder = QLatin1String(g_TAVMeasKinds[kTAVDownloadOrder[i]].szFolder);
    // The first folder is tried even when the way to the top failed; the later ones not.
    const bool atTop = m_device.ChangeToTopDirectory() || i == 0;
    const bool read = atTop && m_device.ChangeDirectory(folder) && m_device.ReadDirectory(true);
    listed = listed && read;
    if (read) {
      for (const QString& entry : m_device.m_DirList) {
        if (entry.contains(QLatin1Char('<'))) continue;  // a folder
        DIRITEM file{folder, entry, 0};
        // A name that would leave the temporary folder or is no file name there is not
        // fetched; the measurement stays on the instrument.
        if (!CFileSystemDevice::IsPlainFileName(entry)) {
          problems << DeviceFileText(file);
          continue;
        }
        file.dwSize = m_device.GetFileSize(entry);
        total += file.dwSize;
        files.push_back(file);
      }
    }
    if (i < kTAVMeasKindCount - 1) PostMessage(this, WM_TAV_PROGRESS, 0, 4 + 2 * i);
  }
  return listed;
}

void CTAVDlg::DownloadDeviceFiles(const std::vector<DIRITEM>& files, uint64_t total, QStringList& problems) {
  QString current;
  uint64_t done = 0;
  int base = kListedProgress;
  const CTransferTimeLeft timeLeft(total);

  for (const DIRITEM& file : files) {
    if (m_bStopThread) break;
    if (file.strFolder != current) {
      m_device.ChangeToTopDirectory();
      current = m_device.ChangeDirectory(file.strFolder) ? file.strFolder : QString();
    }
    const int kind = TAVMeasKindOfFolder(file.strFolder);
    const float share = total == 0 ? 0.0f : static_cast<float>(file.dwSize) / static_cast<float>(total) * kDownloadShare;
    const QString localPath = TempPath(kind, file.strName);
    uint32_t size = 0;
    // Only from the file's own folder: a file of the same name elsewhere is another measurement.
    const bool ok = current == file.strFolder && QDir().mkpath(QFileInfo(localPath).path()) &&
                    m_device.DownloadFile(file.strName, localPath, size, this, base, static_cast<int>(share),
                                          static_cast<int>(timeLeft.SecondsLeft(done)),
                                          static_cast<int64_t>(total - std::min(total, done + file.dwSize)));
    done += file.dwSize;
    base += static_cast<int>(share);
    if (ok) {
      const double left = timeLeft.SecondsLeft(done);
      if (left > 0) PostMessage(this, WM_TAV_TIME_LEFT, 0, static_cast<LPARAM>(std::ceil(left)));
      PostMessage(this, WM_TAV_PROGRESS, 0, base);
      PostMessage(this, g_TAVMeasKinds[kind].nFileMessage, 0, 0, MakeMessagePayload(file.strName));
      PostMessage(this, WM_TAV_PROGRESS, 0, base);
    } else {
      // The instrument keeps the measurement; no partial local file is left (DownloadFile). A
      // local file the disk refused is named with the disk's reason.
      const QString refused = m_device.LastLocalWriteError();
      problems << (refused.isEmpty() ? DeviceFileText(file) : FileNotWrittenText(DeviceFileText(file), refused));
      PostMessage(this, WM_TAV_PROGRESS, 0, base);
    }
  }
}

QString CTAVDlg::TempPath(int kind, const QString& name) {
  const QString folder = kind >= 0 && kind < kTAVMeasKindCount ? QLatin1String(g_TAVMeasKinds[kind].szFolder) : QString();
  return QDir(g_strTAVFolder).filePath(QStringLiteral("Temp/") + folder + QLatin1Char('/') + name);
}
