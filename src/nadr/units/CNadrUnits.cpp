/*
 * Drives three units from worker threads and reports to the owner by posted messages. A connect
 * command opens the link on the caller's thread, sets the thread flag and starts a job that reads
 * the unit's parameters; an update is claimed, checked and then started in the same way. Sync
 * steps and downloads use a second set of threads and poll the linked, busy and thread flags until
 * their unit is free. Jobs look at the shared stop flag between their steps, and clearing the
 * thread flag hands the unit to the next job.
 */
#include "nadr/units/CNadrUnits.h"

#include "core/AppGlobals.h"
#include "nadr/units/CNadrProjectListing.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// The pause of a connect thread after its start messages, which lets the page show them.
constexpr int kStartPauseMs = 400;
}  // namespace

CNadrUnits::CNadrUnits(QObject* owner) : m_pOwner(owner) {
  m_DOV.m_pOwnerWnd = owner;
  m_KL2.m_pOwnerWnd = owner;
  m_TAV.m_pOwnerWnd = owner;
}

// The joins have to come before the members go: destroying a std::thread that is still joinable
// terminates the program, and the jobs use the devices and flags of this object.
CNadrUnits::~CNadrUnits() { Stop(); }

void CNadrUnits::Stop() {
  // The flag returns to 0 only after the last join, since a job that had not looked at it yet
  // would otherwise miss the request; from then on new jobs can run. Not to be called from one of
  // the jobs, as a thread cannot join itself. The caller blocks for as long as the current step of
  // a job takes, a firmware flash included.
  m_bStop.store(1);
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
  for (std::thread& thread : m_syncThreads) {
    if (thread.joinable()) thread.join();
  }
  m_bStop.store(0);
}

template <class JOB>
void CNadrUnits::Start(NADRUNIT unit, JOB job) {
  // The unit's last job has cleared its flag and is returning; it is joined before the next.
  if (m_threads[unit].joinable()) m_threads[unit].join();
  // Assigning to a std::thread that is still joinable terminates the program, which is why the
  // join above comes first even though the old job is done with the unit.
  m_threads[unit] = std::thread([this, job] { (this->*job)(); });
}

void CNadrUnits::Post(unsigned message, uintptr_t wParam, intptr_t lParam) const {
  PostMessage(m_pOwner, message, wParam, lParam);
}

CHIDDevice& CNadrUnits::Link(NADRUNIT unit) {
  switch (unit) {
    case NADRUNIT_TAV: return m_TAV;
    case NADRUNIT_KL2: return m_KL2;
    default: return m_DOV;
  }
}

// ---- open steps

bool CNadrUnits::OpenTAV(int mode) {
  if (Refused(NADRUNIT_TAV)) return false;
  if (!m_TAV.IsOpen()) return m_TAV.Connect(false, mode);
  if (m_TAV.IsAlive()) return true;
  m_TAV.Close();
  return m_TAV.Connect(false, mode);
}

bool CNadrUnits::OpenDOV(int mode) {
  if (Refused(NADRUNIT_DOV)) return false;
  if (!m_DOV.IsOpen()) return m_DOV.Connect(false, mode);
  if (m_DOV.IsAlive()) return true;
  m_DOV.Close();
  return m_DOV.Connect(false, mode);
}

bool CNadrUnits::OpenKL2(int mode) {
  if (Refused(NADRUNIT_KL2)) return false;
  if (!m_KL2.IsOpen()) return m_KL2.Connect(false, mode);
  // A status of 0 counts as no answer. The link state is posted before the decision, so the owner
  // hears of a silent unit before CloseKL2 and the new Connect run.
  const uint16_t status = m_KL2.GetStatus();
  Post(WM_VR3_LINK_STATE, 0, status != 0 ? 1 : 0);
  if (status != 0) return true;
  CloseKL2();
  return m_KL2.Connect(false, mode);
}

void CNadrUnits::CloseKL2() {
  m_KL2.m_bFileSystemMode = 0;
  m_KL2.m_bParametersValid = 0;
  const bool closed = m_KL2.Close() || m_KL2.Close();
  if (closed && m_KL2.m_pOwnerWnd) PostMessage(m_KL2.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, 0);
}

void CNadrUnits::DisconnectTAV() {
  m_TAV.Disconnect();
  m_TAV.Close();
}

void CNadrUnits::DisconnectDOV() {
  m_DOV.Disconnect();
  m_DOV.Close();
}

// ---- connect commands

bool CNadrUnits::ConnectTAV(int mode) {
  // OpenTAV makes the same test, but its false could not be told from a failed open: the branch
  // below would then post enable-controls 1 and free the section of a unit whose job still runs.
  // ConnectKL2 and ConnectDOV test first for the same reason.
  if (Refused(NADRUNIT_TAV)) return false;
  if (!OpenTAV(mode)) {
    Post(WM_TAV_ENABLE_CONTROLS, 0, 1);
    return false;
  }
  Post(WM_TAV_ENABLE_CONTROLS, 0, 0);
  m_bThread[NADRUNIT_TAV].store(1);
  Start(NADRUNIT_TAV, &CNadrUnits::ConnectTAVThread);
  return true;
}

bool CNadrUnits::ConnectKL2(int mode) {
  if (Refused(NADRUNIT_KL2)) return false;
  if (!OpenKL2(mode)) {
    Post(WM_KL2_ENABLE_CONTROLS, 0, 1);
    return false;
  }
  Post(WM_KL2_ENABLE_CONTROLS, 0, 0);
  m_bThread[NADRUNIT_KL2].store(1);
  Start(NADRUNIT_KL2, &CNadrUnits::ConnectKL2Thread);
  return true;
}

bool CNadrUnits::ConnectDOV(int mode) {
  if (Refused(NADRUNIT_DOV)) return false;
  if (!OpenDOV(mode)) {
    Post(WM_DOV_ENABLE_CONTROLS, 0, 1);
    return false;
  }
  Post(WM_DOV_ENABLE_CONTROLS, 0, 0);
  m_bThread[NADRUNIT_DOV].store(1);
  // Copied before the thread starts, because the listing works with this copy and not with the
  // global; the sync steps and downloads take their folder from it too.
  m_strNADRFolder = g_strNADRFolder;
  Start(NADRUNIT_DOV, &CNadrUnits::ConnectDOVThread);
  return true;
}

// ---- connect threads (the thread flag is set by the command before the start, so that the
// unit counts as running from the moment its thread exists, and cleared as the last step)

void CNadrUnits::PrepareProjectFolder(CFileSystemDevice& device) {
  // From the top: a unit an earlier job left inside "PR" would otherwise get a folder "PR"
  // in it, which the next listing takes for a project.
  device.ChangeToTopDirectory();
  // The first branch leaves the unit inside "PR", the second at its top, so a caller that needs a
  // certain folder afterwards has to change there itself.
  if (device.ChangeDirectory(QStringLiteral("PR")))
    device.DeleteFile(QStringLiteral("PR"));
  else
    device.MakeDirectory(QStringLiteral("PR"));
}

void CNadrUnits::ConnectTAVThread() {
  Post(WM_TAV_ENABLE_CONTROLS, 0, 0);
  Post(WM_DOV_STATUS_TEXT, 1, 0);
  CClock::Get().SleepMs(kStartPauseMs);
  // The parameters get a second try when the first read fails, unless a stop came in between. A
  // stop that arrives after a good read still takes the failure branch below, so the connect then
  // ends with wParam 1.
  const bool read = !Stopping() && (m_TAV.ReadParameters() || (!Stopping() && m_TAV.ReadParameters()));
  if (!read || Stopping()) {
    Post(WM_DOV_STATUS_TEXT, 6, 0);
    Post(WM_TAV_ENABLE_CONTROLS, 0, 1);
    Post(WM_TAV_LINK_STATE, 0, 0);
    m_TAV.CancelIo();
    Post(WM_DOV_SEQ_STEP30, 1, 0);
    m_bThread[NADRUNIT_TAV].store(0);
    return;
  }
  Post(WM_TAV_PROGRESS, 0, 2);
  Post(WM_TAV_DEVICE_INFO, 0, 1);
  Post(WM_TAV_FIRMWARE_VERSION, NadrVersionWord(m_TAV.GetVersion()), 0);
  Post(WM_TAV_PROGRESS, 0, 0);
  Post(WM_DOV_STATUS_TEXT, 0, 0);
  Post(WM_TAV_ENABLE_CONTROLS, 0, 1);
  m_TAV.CancelIo();
  Post(WM_DOV_SEQ_STEP30, 0, 0);
  m_bThread[NADRUNIT_TAV].store(0);
}

void CNadrUnits::ConnectKL2Thread() {
  Post(WM_KL2_ENABLE_CONTROLS, 0, 0);
  Post(WM_DOV_STATUS_TEXT, 3, 0);
  CClock::Get().SleepMs(kStartPauseMs);
  const bool read = !Stopping() && m_KL2.ReadParameters();
  // Depends on the stop flag only: the folder is prepared even when the parameters could not be
  // read. Unlike the other two units, this one gets a single read attempt.
  if (!Stopping()) PrepareProjectFolder(m_KL2);
  if (!read || Stopping()) {
    Post(WM_KL2_ENABLE_CONTROLS, 0, 1);
    Post(WM_DOV_STATUS_TEXT, 5, 0);
    // A unit that does not identify itself is not shown as linked; the next open tries afresh.
    Post(WM_VR3_LINK_STATE, 0, 0);
    m_KL2.CancelIo();
    Post(WM_DOV_SEQ_STEP29, 1, 0);
    m_bThread[NADRUNIT_KL2].store(0);
    return;
  }
  Post(WM_VR3_PROGRESS, 0, 2);
  Post(WM_KL2_DEVICE_INFO, 0, 1);
  Post(WM_KL2_FIRMWARE_VERSION, NadrVersionWord(m_KL2.GetVersion()), 0);
  Post(WM_KL2_TRANSFER_END, 0, 0);
  Post(WM_KL2_ENABLE_CONTROLS, 0, 1);
  m_KL2.CancelIo();
  Post(WM_DOV_SEQ_STEP29, 0, 0);
  m_bThread[NADRUNIT_KL2].store(0);
}

void CNadrUnits::ConnectDOVThread() {
  Post(WM_DOV_ENABLE_CONTROLS, 0, 0);
  Post(WM_DOV_STATUS_TEXT, 4, 0);
  CClock::Get().SleepMs(kStartPauseMs);
  const bool read = !Stopping() && (m_DOV.ReadParameters() || (!Stopping() && m_DOV.ReadParameters()));
  if (!Stopping()) {
    PrepareProjectFolder(m_DOV);
    // PrepareProjectFolder may have left the unit inside "PR"; this puts it at the top whichever
    // branch ran, before the listing starts.
    m_DOV.ChangeToTopDirectory();
  }
  if (!read || Stopping()) {
    Post(WM_DOV_STATUS_TEXT, 0, 0);
    Post(WM_DOV_ENABLE_CONTROLS, 0, 1);
    Post(WM_DOV_LINK_STATE, 0, 0);
    m_DOV.CancelIo();
    Post(WM_DOV_CONNECT_NEXT, 1, 0);
    m_bThread[NADRUNIT_DOV].store(0);
    return;
  }
  Post(WM_DOV_PROGRESS, 0, 2);
  Post(WM_DOV_DEVICE_INFO, 0, 1);
  Post(WM_DOV_FIRMWARE_VERSION, NadrVersionWord(m_DOV.GetVersion()), 0);
  Post(WM_DOV_PROGRESS, 0, 0);
  // Run does the whole listing on this thread, so the thread flag stays set meanwhile and the open
  // steps go on refusing the unit until the last line of this method.
  const QStringList refused = CNadrProjectListing(m_DOV, m_pOwner, m_strNADRFolder, m_bStop).Run();
  // The end of the unit's project listing: the sync phase starts on WM_DOV_CONNECT_NEXT.
  // Project folders whose names were refused stay named in the status line.
  PostMessage(m_pOwner, WM_DOV_STATUS_TEXT, 0, 0, refused.isEmpty() ? nullptr : MakeMessagePayload(refused));
  Post(WM_DOV_ENABLE_CONTROLS, 0, 1);
  m_DOV.CancelIo();
  Post(WM_DOV_PROGRESS, 0, 100);
  Post(WM_DOV_CONNECT_NEXT, 0, 0);
  m_bThread[NADRUNIT_DOV].store(0);
}

// ---- firmware update

bool CNadrUnits::ClaimForUpdate(NADRUNIT unit) {
  // Either flag alone blocks a claim. Once claimed, the open steps refuse the unit and
  // WaitForSyncUnit keeps sync steps and downloads waiting, until Release clears both flags.
  if (IsBusy(unit) || IsThreadRunning(unit)) return false;
  m_bBusy[unit].store(1);
  m_bThread[unit].store(1);
  return true;
}

void CNadrUnits::Release(NADRUNIT unit) {
  m_bBusy[unit].store(0);
  m_bThread[unit].store(0);
}

CNadrUnits::UPDATECHECK CNadrUnits::CheckUpdate(NADRUNIT unit) {
  UPDATECHECK check;
  switch (unit) {
    case NADRUNIT_KL2: {
      const uint16_t status = m_KL2.GetStatus();
      if (m_KL2.m_pOwnerWnd) PostMessage(m_KL2.m_pOwnerWnd, WM_VR3_LINK_STATE, 0, status != 0 ? 1 : 0);
      // Connect is called directly, here and in the cases below, because the unit's flags are set
      // by now and OpenKL2, OpenTAV or OpenDOV would refuse it.
      if (status == 0) m_KL2.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
      break;
    }
    case NADRUNIT_TAV:
      if (!m_TAV.IsAlive()) m_TAV.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
      break;
    default:
      if (!m_DOV.IsAlive()) m_DOV.Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
      break;
  }
  // Read after the possible reconnect, which may have found the unit over another transport than
  // before.
  check.bOverCom = Link(unit).m_nTransport == TRANSPORT_COM;
  // Over a serial link no version is read: both stay at -1 and bOffer stays false, so the caller
  // has to look at bOverCom before it takes this for an up-to-date unit.
  if (check.bOverCom) return check;
  switch (unit) {
    case NADRUNIT_KL2: check.fVersion = m_KL2.GetVersion(); break;
    case NADRUNIT_TAV:
      check.fVersion = m_TAV.GetVersion();
      check.nImageVersion = m_TAV.ReadImageVersion();
      break;
    default:
      check.fVersion = m_DOV.GetVersion();
      check.nImageVersion = m_DOV.ReadImageVersion();
      break;
  }
  check.bOffer = NadrFirmwareOutdated(unit, check.fVersion) || NadrImagesOutdated(unit, check.nImageVersion);
  return check;
}

void CNadrUnits::StartUpdate(NADRUNIT unit) {
  switch (unit) {
    case NADRUNIT_TAV: Start(unit, &CNadrUnits::UpdateTAVThread); break;
    case NADRUNIT_KL2: Start(unit, &CNadrUnits::UpdateKL2Thread); break;
    default: Start(unit, &CNadrUnits::UpdateDOVThread); break;
  }
}

void CNadrUnits::UpdateTAVThread() {
  UpdateTAVFamilyThread(NADRUNIT_TAV, m_TAV, WM_TAV_ENABLE_CONTROLS, WM_TAV_FIRMWARE_RESULT);
}

void CNadrUnits::UpdateDOVThread() {
  UpdateTAVFamilyThread(NADRUNIT_DOV, m_DOV, WM_DOV_ENABLE_CONTROLS, WM_DOV_FIRMWARE_RESULT);
}

void CNadrUnits::UpdateTAVFamilyThread(NADRUNIT unit, CTAVDevice& device, unsigned enableMessage,
                                       unsigned resultMessage) {
  m_bBusy[unit].store(1);
  Post(enableMessage, 0, 0);
  Post(WM_DOV_STATUS_TEXT, 2, 0);
  // Both results start as true, so a part that was not due is reported as good. With images
  // current and a flash that fails, the result message carries (1, 0).
  bool imagesOk = true;
  bool firmwareOk = true;
  if (!Stopping()) {
    const int imageVersion = device.ReadImageVersion();
    // A failed upload does not keep the firmware from being flashed below; the two results are
    // reported separately.
    if (NadrImagesOutdated(unit, imageVersion)) imagesOk = device.UploadImages(imageVersion, m_pOwner);
  }
  // A stop comes between the steps: flashing is not broken off half-way, since a unit left
  // with part of an image does not start.
  if (Stopping()) {
    // A stop counts as a firmware failure in the result message, although no flash was begun.
    firmwareOk = false;
  } else if (NadrFirmwareBelowThreshold(unit, device.GetVersion())) {
    firmwareOk = device.FlashFirmware(m_pOwner);
  } else {
    // Nothing to flash, so the session is ended here.
    device.Quit();
    device.Disconnect();
  }
  Post(enableMessage, 0, 1);
  Post(WM_DOV_STATUS_TEXT, 0, 0);
  Post(resultMessage, imagesOk ? 1 : 0, firmwareOk ? 1 : 0);
  Release(unit);
}

void CNadrUnits::UpdateKL2Thread() {
  m_bBusy[NADRUNIT_KL2].store(1);
  Post(WM_KL2_ENABLE_CONTROLS, 0, 0);
  Post(WM_KL2_FIRMWARE_WRITING, 0, 0);
  bool firmwareOk = true;
  // This unit has no image step, so the stop flag is looked at just once, before the flash; a stop
  // that comes later waits in the join until the flash returns.
  if (Stopping()) {
    firmwareOk = false;
  } else if (NadrFirmwareBelowThreshold(NADRUNIT_KL2, m_KL2.GetVersion())) {
    firmwareOk = m_KL2.FlashFirmware(m_pOwner);
  } else {
    m_KL2.Quit();
    CloseKL2();
  }
  Post(WM_KL2_ENABLE_CONTROLS, 0, 1);
  Post(WM_DOV_STATUS_TEXT, 0, 0);
  Post(WM_VR3_PROGRESS, 0, 0);
  Post(WM_KL2_FIRMWARE_RESULT, 0, firmwareOk ? 1 : 0);
  Release(NADRUNIT_KL2);
}

// ---- sync steps

bool CNadrUnits::WaitForSyncUnit(NADRUNIT unit, int readAllMode, bool& failed) const {
  failed = false;
  for (;;) {
    // Tested before readiness, so a stopped or cancelled step does not start even when its unit
    // has just become free. `failed` stays false, which makes RunAfterListing end without a done
    // message.
    if (Stopping() || m_bSyncCancel[unit].load() != 0) return false;
    if (IsLinked(unit) && !IsThreadRunning(unit) && !IsBusy(unit)) return true;
    // Only mode 0 gives up when the test-control unit is unlinked. In the other modes the wait has
    // no time limit and goes on until the unit is free or the step is stopped or cancelled.
    if (readAllMode == 0 && !IsLinked(NADRUNIT_DOV)) {
      failed = true;
      return false;
    }
    CClock::Get().SleepMs(kSyncPollMs);
  }
}

void CNadrUnits::StartAfterListing(NADRUNIT unit, std::function<void()> job) {
  // Only WaitForSyncUnit looks at this flag. A predecessor that still waits ends at its next poll,
  // about 20 ms later; one that is already copying or cutting runs on, and the caller blocks in
  // the join until it is through. The flag must be 0 again before the new thread starts, or that
  // one would cancel itself.
  m_bSyncCancel[unit].store(1);
  if (m_syncThreads[unit].joinable()) m_syncThreads[unit].join();
  m_bSyncCancel[unit].store(0);
  m_syncThreads[unit] = std::thread(std::move(job));
}

void CNadrUnits::StartSyncKL2(std::vector<NADRSYNCROW> rows, int readAllMode) {
  // The rows are moved into the lambda, which the thread keeps until it ends, so the reference
  // handed to SyncKL2Thread stays valid for the whole job.
  StartAfterListing(NADRUNIT_KL2, [this, rows = std::move(rows), readAllMode] { SyncKL2Thread(rows, readAllMode); });
}

void CNadrUnits::StartSyncTAV(std::vector<NADRSYNCROW> rows, int readAllMode) {
  StartAfterListing(NADRUNIT_TAV, [this, rows = std::move(rows), readAllMode] { SyncTAVThread(rows, readAllMode); });
}

void CNadrUnits::StartDownloadKL2(std::vector<NADRDOWNLOADROW> rows, std::uint64_t expected, int readAllMode) {
  StartAfterListing(NADRUNIT_KL2, [this, rows = std::move(rows), expected, readAllMode] {
    DownloadKL2Thread(rows, expected, readAllMode);
  });
}

void CNadrUnits::StartDownloadTAV(std::vector<NADRDOWNLOADROW> rows, std::uint64_t expected, int readAllMode) {
  StartAfterListing(NADRUNIT_TAV, [this, rows = std::move(rows), expected, readAllMode] {
    DownloadTAVThread(rows, expected, readAllMode);
  });
}

void CNadrUnits::RunAfterListing(NADRUNIT unit, int readAllMode, unsigned doneMessage,
                                 const std::function<void()>& body) {
  const bool sensor = unit == NADRUNIT_KL2;
  CHIDDevice& device = Link(unit);
  const unsigned enable = sensor ? WM_KL2_ENABLE_CONTROLS : WM_TAV_ENABLE_CONTROLS;
  const unsigned progress = sensor ? WM_VR3_PROGRESS : WM_TAV_PROGRESS;
  const LPARAM which = sensor ? 1 : 0;
  bool failed = false;
  // When the wait ends early it has set `failed` itself; when OpenKL2 fails, the comma expression
  // sets it and still yields false. The load device is not opened here but used over the link it
  // already has.
  const bool ready = WaitForSyncUnit(unit, readAllMode, failed) &&
                     (!sensor || OpenKL2(readAllMode == 3 ? TAV_FIND_BLUETOOTH : TAV_FIND_HID) || ((failed = true), false));
  if (!ready) {
    device.CancelIo();
    if (failed) Post(doneMessage, 1, which);
    return;
  }
  // Set only now, since OpenKL2 above refuses a unit whose thread flag is set.
  m_bThread[unit].store(1);
  Post(enable, 0, 0);
  Post(progress, 0, 0);
  body();
  // A unit lost on the way leaves files missing: the step counts as failed, and the unit's
  // lamp goes out (the load device's alive test posts its link state itself).
  const bool lost = !Stopping() && !(sensor ? m_KL2.GetStatus() != 0 : m_TAV.IsAlive());
  if (lost && sensor) Post(WM_VR3_LINK_STATE, 0, 0);
  Post(progress, 0, lost ? 0 : 100);
  // Cleared before the done message goes out, so that whatever the owner starts on that message
  // does not find this job still marked as running.
  m_bThread[unit].store(0);
  // The load device stays open after its connection; its section is free again from here.
  if (!sensor) m_bBusy[unit].store(0);
  device.CancelIo();
  Post(doneMessage, lost ? 1 : 0, which);
  Post(enable, 0, 1);
}

void CNadrUnits::SyncKL2Thread(const std::vector<NADRSYNCROW>& rows, int readAllMode) {
  // RunAfterListing calls the body before it returns, so capturing by reference is enough and the
  // CNadrSyncSteps object need only live for that one call.
  RunAfterListing(NADRUNIT_KL2, readAllMode, WM_DOV_TESTS_DONE,
                  [&] { CNadrSyncSteps(m_pOwner, m_strNADRFolder, m_bStop).CopyKL2(m_KL2, rows); });
}

void CNadrUnits::SyncTAVThread(const std::vector<NADRSYNCROW>& rows, int readAllMode) {
  RunAfterListing(NADRUNIT_TAV, readAllMode, WM_DOV_TESTS_DONE,
                  [&] { CNadrSyncSteps(m_pOwner, m_strNADRFolder, m_bStop).CopyTAV(m_TAV, rows); });
}

void CNadrUnits::DownloadKL2Thread(const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected, int readAllMode) {
  RunAfterListing(NADRUNIT_KL2, readAllMode, WM_DOV_DOWNLOAD_DONE,
                  [&] { CNadrTestDownloads(m_pOwner, m_strNADRFolder, m_bStop).CutKL2(m_KL2, rows, expected); });
}

void CNadrUnits::DownloadTAVThread(const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected, int readAllMode) {
  RunAfterListing(NADRUNIT_TAV, readAllMode, WM_DOV_DOWNLOAD_DONE, [&] {
    // The version is asked for inside the body, that is after the wait, when the unit is linked
    // and no other job of it runs; CutTAV derives the record size from it.
    CNadrTestDownloads(m_pOwner, m_strNADRFolder, m_bStop).CutTAV(m_TAV, rows, expected, m_TAV.GetVersion());
  });
}
