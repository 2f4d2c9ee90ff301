// The acceleration-device page's worker: what one connect reads from the device.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "core/AppGlobals.h"
#include "pages/CVR3Dlg.h"
#include "pages/DevicePageParts.h"
#include "platform/CClock.h"
#include "platform/CFileSaver.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// Parameter block byte that names the device family: '6' and '7' are acceleration devices.
constexpr size_t kVR3FamilyOffset = 68;
// The listing ends at 4 percent; the downloads share the remaining 96 percent.
constexpr int kVR3ListedProgress = 4;
constexpr float kVR3DownloadShare = 96.0f;
// The page's lamp and fields show before the listing begins.
constexpr int kVR3ConfigSettleMs = 400;

bool IsVR3Family(uint8_t family) { return family == '6' || family == '7'; }
}  // namespace

void CVR3Dlg::ConnectDownloadThread() {
  m_bAbortFile = 0;
  m_bBusy = true;
  PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 0);
  PostMessage(this, WM_VR3_READING_CONFIG, 0, 0);
  CClock::Get().SleepMs(kVR3ConfigSettleMs);

  if (!m_device.ReadParameters()) {
    const bool lost = CloseLostLink();
    PostMessage(this, WM_VR3_TRANSFER_END, 0, 0);
    PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 1);
    EndConnectThread(lost);
    return;
  }
  if (!IsVR3Family(m_device.m_Params[kVR3FamilyOffset])) {
    // Another instrument of the protocol answered (the inspection system's sensor unit, say):
    // nothing is read from it, and the page names where it was found.
    PostMessage(this, WM_VR3_TRANSFER_END, kVR3ForeignDevice, 0, MakeMessagePayload(LinkPortText(m_device)));
    PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 1);
    EndConnectThread(false);
    return;
  }
  PostMessage(this, WM_VR3_PROGRESS, 0, 2);
  PostMessage(this, WM_VR3_DEVICE_INFO, 0, 1);
  const auto version = static_cast<int>(m_device.GetVersion() * 1000.0f);
  PostMessage(this, WM_VR3_FIRMWARE_VERSION, static_cast<WPARAM>(version & 0xFFFF), 0);

  uint64_t total = 0;
  QStringList problems;
  const bool listed = ListMeasurements(total, problems);
  DownloadMeasurements(total, problems);
  const bool lost = (!listed || !problems.isEmpty()) && CloseLostLink();

  // The files that did not come stay named once the transfer has ended.
  PostMessage(this, WM_VR3_TRANSFER_END, 0, 0, problems.isEmpty() ? nullptr : MakeMessagePayload(problems));
  PostMessage(this, WM_VR3_ENABLE_CONTROLS, 0, 1);
  EndConnectThread(lost);
}

bool CVR3Dlg::CloseLostLink() {
  if (m_bStopThread || m_device.GetStatus() != 0) return false;
  if (!m_device.Close()) m_device.Close();
  return true;
}

void CVR3Dlg::EndConnectThread(bool linkLost) {
  m_bBusy = false;
  // After the worker's end, so that the page lets go of the entries with the link.
  if (linkLost) PostMessage(this, WM_VR3_LINK_STATE, 0, 0);
}

bool CVR3Dlg::ListMeasurements(uint64_t& total, QStringList& problems) {
  const QString folder = QLatin1String(kMeasFolder);
  m_device.MakeDirectory(folder);
  if (!m_device.ChangeToTopDirectory() || !m_device.ChangeDirectory(folder) || !m_device.ReadDirectory(true))
    return false;
  QDir().mkpath(QFileInfo(TempPath(QStringLiteral("x"))).path());
  // Firmware that streams file contents cannot hand out a file's header alone.
  const bool headersReadable = !m_device.StreamsFileContents();

  const QStringList names = m_device.m_DirList;
  for (const QString& name : names) {
    if (m_bStopThread) return true;
    if (name.contains(QLatin1Char('<'))) continue;  // a folder
    // A name that would leave the temporary folder or is no file name there is not
    // fetched; the measurement stays on the device.
    if (!CFileSystemDevice::IsPlainFileName(name)) {
      problems << name;
      continue;
    }
    // A size the device did not confirm is no reason to delete anything: the file stays.
    const std::optional<uint32_t> size = m_device.QueryFileSize(name);
    if (!size) {
      problems << name;
      continue;
    }
    total += *size;
    if (*size == 0) {
      m_device.DeleteFile(name);  // an empty file holds no measurement
      continue;
    }
    VR3MEASLISTITEM item;
    item.Folder = folder;
    item.FileName = name;
    item.LocalName = name;
    item.Size = *size;
    if (headersReadable) {
      if (!m_device.ConvertDataFile(name, TempPath(name), *size, nullptr)) {
        problems << NotDownloadedText(name);
        continue;
      }
    } else {
      // Listed without its header; the row fills once the whole file came. An older copy
      // of the same name must not stand in for it.
      QFile::remove(TempPath(name));
    }
    const size_t index = m_items.Append(item);
    PostMessage(this, WM_VR3_FILE_DOWNLOADED, static_cast<WPARAM>(index), 0, MakeMessagePayload(name));
  }
  return true;
}

QString CVR3Dlg::NotDownloadedText(const QString& name) const {
  // A local file the disk refused is named with the disk's reason.
  const QString refused = m_device.LastLocalWriteError();
  return refused.isEmpty() ? name : FileNotWrittenText(name, refused);
}

bool CVR3Dlg::EnterFolder(const QString& folder, QString& current) {
  if (folder == current) return true;
  m_device.ChangeToTopDirectory();
  current = m_device.ChangeDirectory(folder) ? folder : QString();
  return folder == current;
}

void CVR3Dlg::DownloadMeasurements(uint64_t total, QStringList& problems) {
  PostMessage(this, WM_VR3_PROGRESS, 0, kVR3ListedProgress);
  int base = kVR3ListedProgress;
  QString current;
  uint64_t done = 0;
  const CTransferTimeLeft timeLeft(total);

  // The number of entries is read again at every turn.
  for (size_t i = 0; i < m_items.Count(); ++i) {
    // A request to abandon the previous file that came after it was complete must not stop
    // this one; a stop of the whole worker is looked at after the request is cleared.
    m_bAbortFile = 0;
    if (m_bStopThread) return;
    const std::optional<VR3MEASLISTITEM> entry = m_items.At(i);
    if (!entry) break;
    // Only in the file's own folder: a file of the same name elsewhere is another one.
    const bool inFolder = EnterFolder(entry->Folder, current);
    const float share = total == 0 ? 0.0f
                                    : static_cast<float>(entry->Size) / static_cast<float>(total) * kVR3DownloadShare;

    if (entry->DeleteMarked) {
      const bool deleted = inFolder && m_device.DeleteFile(entry->FileName);
      m_items.Update(i, [deleted](VR3MEASLISTITEM& item) { item.Deleted = deleted; });
    } else {
      m_items.Update(i, [](VR3MEASLISTITEM& item) { item.Downloading = true; });
      uint32_t size = entry->Size;
      const bool ok = inFolder && size > 0 &&
                      m_device.DownloadFile(entry->FileName, TempPath(entry->LocalName), size, this, base,
                                            static_cast<int>(share), static_cast<int>(timeLeft.SecondsLeft(done)),
                                            static_cast<int>(i), &m_bAbortFile);
      if (ok) {
        m_items.Update(i, [](VR3MEASLISTITEM& item) {
          item.Downloading = false;
          item.Downloaded = true;
        });
        done += entry->Size;
        base += static_cast<int>(share);
        const double left = timeLeft.SecondsLeft(done);
        if (left > 0) PostMessage(this, WM_VR3_TIME_LEFT, 0, static_cast<LPARAM>(std::ceil(left)));
        PostMessage(this, WM_VR3_PROGRESS, 0, base);
        PostMessage(this, WM_VR3_ROW_PROGRESS, static_cast<WPARAM>(i), 999);
        PostMessage(this, WM_VR3_PROGRESS, 0, base);
        continue;
      }
      // Abandoned because the user marked it for deletion meanwhile: delete it now.
      bool marked = false;
      m_items.Update(i, [&marked](VR3MEASLISTITEM& item) {
        item.Downloading = false;
        marked = item.DeleteMarked;
      });
      if (m_bAbortFile != 0 && marked) {
        const bool deleted = inFolder && m_device.DeleteFile(entry->FileName);
        m_items.Update(i, [deleted](VR3MEASLISTITEM& item) { item.Deleted = deleted; });
        m_bAbortFile = 0;
      } else if (!m_bStopThread) {
        // The device keeps the measurement; no partial local file is left (DownloadFile).
        problems << NotDownloadedText(entry->FileName);
      }
    }
    done += entry->Size;
    base += static_cast<int>(share);
    PostMessage(this, WM_VR3_PROGRESS, 0, base);
  }
  if (!m_bStopThread) DeleteLeftMarks(current);
}

void CVR3Dlg::DeleteLeftMarks(QString& current) {
  for (size_t i = 0; i < m_items.Count(); ++i) {
    const std::optional<VR3MEASLISTITEM> entry = m_items.At(i);
    if (!entry || !entry->DeleteMarked || entry->Deleted) continue;
    const bool deleted = EnterFolder(entry->Folder, current) && m_device.DeleteFile(entry->FileName);
    m_items.Update(i, [deleted](VR3MEASLISTITEM& item) { item.Deleted = deleted; });
  }
}

QString CVR3Dlg::TempPath(const QString& name) { return QDir(g_strAccFolder).filePath(QStringLiteral("Temp/") + name); }

bool CVR3Dlg::MarkForDeletion(size_t index) {
  return m_items.Update(index, [this](VR3MEASLISTITEM& item) {
    item.DeleteMarked = true;
    // The file in hand is abandoned; the worker then deletes it.
    if (item.Downloading) m_bAbortFile = 1;
  });
}
