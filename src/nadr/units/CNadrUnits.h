#pragma once
// The three units of the inspection system and the jobs that drive them: the open steps
// that reuse a working link or make a new one, the connect threads that identify a unit
// (the test-control unit's then lists its projects, CNadrProjectListing), the checks before
// a firmware update and the update threads. The inspection-system page owns one object and
// is the owner window of its units; every job reports to the page by
// posted messages only and touches no widget.
//
// Each unit has a busy flag (set while its page section is disabled, or while an update is
// being decided and run) and a thread flag (set while a job of the unit runs); the open
// steps refuse while the busy flag is set, so that a unit is never driven by two jobs. A
// unit runs at most one job at a time, on its own thread; Stop asks every job to end at its
// next step and joins them, before the units go.
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "nadr/units/CNadrSyncSteps.h"
#include "nadr/units/CNadrTestDownloads.h"
#include "nadr/units/NadrUnitRules.h"

class CNadrUnits {
public:
  // `owner` receives the units' and the jobs' messages; it must outlive the jobs (Stop).
  explicit CNadrUnits(QObject* owner);
  // Stops and joins every job, then the units close their links.
  ~CNadrUnits();
  CNadrUnits(const CNadrUnits&) = delete;
  CNadrUnits& operator=(const CNadrUnits&) = delete;

  // ---- connecting (mode: TAV_FIND_HID, TAV_FIND_BLUETOOTH or TAV_FIND_HID_THEN_BLUETOOTH)
  // Opens the unit and starts its connect thread (which ends with WM_DOV_SEQ_STEP30 for the
  // load device, WM_DOV_SEQ_STEP29 for the sensor unit, WM_DOV_CONNECT_NEXT for the
  // test-control unit; wParam 1 when it could not identify the unit): true then, after posting the unit's
  // enable-controls message with 0; when the open step fails, that message goes with 1 and
  // the result is false. A unit that is busy or runs a job is refused with false and no
  // message, so that a running job keeps its section disabled.
  bool ConnectTAV(int mode);
  bool ConnectKL2(int mode);
  bool ConnectDOV(int mode);
  // Whether the unit's link is usable: false while the unit is busy; an open link whose unit
  // does not answer is closed and connected afresh, a closed link is connected.
  bool OpenTAV(int mode);
  bool OpenKL2(int mode);
  bool OpenDOV(int mode);
  // Ends the unit's session and closes its link (the unit posts its link state).
  void DisconnectTAV();
  void DisconnectDOV();
  // Closes the sensor unit: its file-system and parameter flags cleared, the link closed
  // (once more when that fails); link state 0 posted to the owner when it was closed.
  void CloseKL2();

  // ---- firmware update
  struct UPDATECHECK {
    bool bOverCom = false;       // the unit is reached over a serial (Bluetooth) link
    float fVersion = -1.0f;      // the firmware version read; -1 when none
    int nImageVersion = -1;      // the display-image version read; -1 when none (and for the sensor unit)
    bool bOffer = false;         // a firmware or image update is due
  };
  // The checks of an update command once the unit's flags are set: a unit that does not
  // answer is connected afresh; then the link kind and the versions.
  UPDATECHECK CheckUpdate(NADRUNIT unit);
  // Sets both flags of the unit; false (nothing set) when either was set already.
  bool ClaimForUpdate(NADRUNIT unit);
  // Clears both flags of a unit claimed for an update that does not run.
  void Release(NADRUNIT unit);
  // Starts the update thread of a claimed unit; the thread clears the flags at its end.
  void StartUpdate(NADRUNIT unit);

  // ---- sync steps (CNadrSyncSteps), each on a thread of its own beside the unit's jobs
  // Every 20 ms of program time, waits until the unit is linked and neither busy nor running
  // a job; the sensor unit is then opened (over Bluetooth in read-all mode 3). The step sets
  // the unit's thread flag, posts its enable-controls (0, 0) and progress messages, copies,
  // and ends with progress 100, the flag cleared (and the load device's busy flag), pending
  // transfers cancelled, WM_DOV_TESTS_DONE (0, 1 sensor unit / 0 load device) and its
  // enable-controls (0, 1). A step that cannot go on (the test-control unit unlinked while
  // it waits outside a read-all sequence, the sensor unit not opening) or whose unit no
  // longer answers at its end (link state 0 posted) posts WM_DOV_TESTS_DONE with wParam 1;
  // a stop request, or the next start of the same step while this one still waits, ends it
  // without a message.
  void StartSyncKL2(std::vector<NADRSYNCROW> rows, int readAllMode);
  void StartSyncTAV(std::vector<NADRSYNCROW> rows, int readAllMode);
  // ---- downloads (CNadrTestDownloads), on the same threads as the sync steps, after them
  // Wait as the sync steps do (the sensor unit is then opened); set the thread flag, post
  // enable-controls (0, 0) and progress 0, cut the recordings, and end with progress 100,
  // the flag cleared, pending transfers cancelled, WM_DOV_DOWNLOAD_DONE (0, 1 sensor unit /
  // 0 load device) and enable-controls (0, 1). A download that cannot go on, or whose unit
  // no longer answers at its end, posts WM_DOV_DOWNLOAD_DONE with wParam 1; a stop request
  // ends it without a message.
  // `expected`: the bytes the matching step expects from the unit.
  void StartDownloadKL2(std::vector<NADRDOWNLOADROW> rows, std::uint64_t expected, int readAllMode);
  void StartDownloadTAV(std::vector<NADRDOWNLOADROW> rows, std::uint64_t expected, int readAllMode);
  // The page's link lamps, as its link-state handler shows them; read by the waiting steps.
  void SetLinked(NADRUNIT unit, bool linked) { m_bLinked[unit].store(linked ? 1 : 0); }
  bool IsLinked(NADRUNIT unit) const { return m_bLinked[unit].load() != 0; }
  // The sync steps' poll interval.
  static constexpr int kSyncPollMs = 20;

  // ---- state
  bool IsBusy(NADRUNIT unit) const { return m_bBusy[unit].load() != 0; }
  bool IsThreadRunning(NADRUNIT unit) const { return m_bThread[unit].load() != 0; }
  // Set by the page's enable-controls handlers (the section is disabled while set).
  void SetBusy(NADRUNIT unit, bool busy) { m_bBusy[unit].store(busy ? 1 : 0); }
  CHIDDevice& Link(NADRUNIT unit);
  // Asks every job to stop at its next step and joins every thread.
  void Stop();
  // The stop request the jobs check, also handed to the units' transfers.
  const std::atomic<uint8_t>& StopFlag() const { return m_bStop; }

  CDOVDevice m_DOV;
  CKL2Device m_KL2;
  CTAVDevice m_TAV;

private:
  // Runs `job` on the unit's thread, after joining the unit's last thread.
  template <class JOB>
  void Start(NADRUNIT unit, JOB job);
  void Post(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0) const;
  bool Stopping() const { return m_bStop.load() != 0; }
  // The open steps' common refusal: the unit is busy or one of its jobs runs.
  bool Refused(NADRUNIT unit) const { return IsBusy(unit) || IsThreadRunning(unit); }

  void ConnectTAVThread();
  void ConnectKL2Thread();
  void ConnectDOVThread();
  void UpdateTAVThread();
  void UpdateKL2Thread();
  void UpdateDOVThread();
  // The test-control unit and the load device's shared update thread body.
  void UpdateTAVFamilyThread(NADRUNIT unit, CTAVDevice& device, unsigned enableMessage, unsigned resultMessage);
  // Changes into the unit's "PR" folder and removes "PR" in it, or makes the folder when it
  // is missing; the results are not needed.
  static void PrepareProjectFolder(CFileSystemDevice& device);
  // Waits for the unit (see StartSyncKL2); false when the step is to end early, `failed`
  // telling whether that is a failure to report (not a stop request).
  bool WaitForSyncUnit(NADRUNIT unit, int readAllMode, bool& failed) const;
  void SyncKL2Thread(const std::vector<NADRSYNCROW>& rows, int readAllMode);
  void SyncTAVThread(const std::vector<NADRSYNCROW>& rows, int readAllMode);
  // The common course of a sync step or download on `unit`: wait (and open the sensor unit),
  // flag, enable-controls and progress messages around `body`, then `doneMessage` (wParam 1
  // when the step could not run, lParam 1 sensor unit / 0 load device).
  void RunAfterListing(NADRUNIT unit, int readAllMode, unsigned doneMessage, const std::function<void()>& body);
  void DownloadKL2Thread(const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected, int readAllMode);
  void DownloadTAVThread(const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected, int readAllMode);
  // Joins the unit's last sync or download thread (asking a waiting one to end) and runs
  // `job` on a new one.
  void StartAfterListing(NADRUNIT unit, std::function<void()> job);

  QObject* m_pOwner;
  std::array<std::atomic<uint8_t>, NADRUNIT_COUNT> m_bBusy{};
  std::array<std::atomic<uint8_t>, NADRUNIT_COUNT> m_bThread{};
  std::array<std::atomic<uint8_t>, NADRUNIT_COUNT> m_bLinked{};
  // Set to end a sync step or download still waiting for its unit, when the next one starts.
  std::array<std::atomic<uint8_t>, NADRUNIT_COUNT> m_bSyncCancel{};
  std::atomic<uint8_t> m_bStop{0};
  // The inspection data folder as the test-control unit's connect command found it; the
  // listing of its projects writes below it.
  QString m_strNADRFolder;
  std::array<std::thread, NADRUNIT_COUNT> m_threads;
  // The sync steps and downloads, one after the other per unit.
  std::array<std::thread, NADRUNIT_COUNT> m_syncThreads;
};
