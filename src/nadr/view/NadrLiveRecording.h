#pragma once
// The live pressure recording of the hydraulic test view, without a window: the pressure
// thread (keeps the USB pressure sensor connected, posts its live value ten times a second and
// records one hydraulic test at a time into a pressure-sensor file) and the optical input
// thread (polls the optical input box so that its inputs are stored beside the samples).
//
// The view and its two threads share one NADRLIVESHARED, held by shared pointers, so that a
// thread that has not ended when the view goes away still finds its flags. The threads never
// touch the view: they post to the receiver, which the view clears (under the lock) before
// it goes. Pauses and time-outs are program time (CClock).
//
// A recording is written to the view's own temporary file and stored, when it ends, as the
// first free "%08X.TML" in the folder of its test kind inside the measurement folder. A
// recording that the view's close ends is stored the same way (the view lists it when it is
// opened next). A recording the sensor never started, or that got no value, files nothing.
//
// A recording is handed between the view and the pressure thread in steps (wanted, taken,
// stopping, back to idle once its WM_PRESSURE_FILE is posted), so that a new recording can
// only be asked for when the previous one is stored: a stop's tail never runs on into the
// next recording, and a stop of a recording the thread never began is known as such.
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ProgramMessage.h"

class COmbr4;

// Device states posted with WM_DEVICE_STATE.
inline constexpr int NADRLIVE_READY = 1;
inline constexpr int NADRLIVE_NO_SENSOR = 2;
inline constexpr int NADRLIVE_FOUND = 3;
// The sensor dropped out during a recording: the recording has ended (the recording flag is
// cleared) and what came until then is stored. Posted with the state as wParam, since the
// state moves on at once.
inline constexpr int NADRLIVE_LOST = 4;
// A recording has ended (and is being stored, if anything came); the sensor is then closed and
// found again. Not posted: it only keeps the state from reading ready until the next connection.
inline constexpr int NADRLIVE_STORING = 5;
// The sensor keeps sending after a stop (it does not take the stop): the thread waits until it
// falls quiet, and only then is it ready again.
inline constexpr int NADRLIVE_SENDING = 6;

// Steps of one recording between the view and the pressure thread.
enum class NADRLIVEREC : int {
  Idle,      // none wanted; the view may ask for one
  Wanted,    // the view asked; the thread begins it at its next turn
  Taken,     // the thread records
  Stopping,  // the view stopped it; the thread takes the tail and stores the file
};

// lParam of WM_PRESSURE_FILE: stored (payload the path), a failure (payload its text), or a
// recording that never began or got no value, so nothing was filed (payload why).
inline constexpr LPARAM NADRLIVE_STORED = 0;
inline constexpr LPARAM NADRLIVE_STORE_FAILED = 1;
inline constexpr LPARAM NADRLIVE_NOT_RECORDED = 2;

struct NADRLIVESHARED {
  std::atomic<bool> run{true};
  std::atomic<NADRLIVEREC> recording{NADRLIVEREC::Idle};
  std::atomic<std::uint8_t> testKind{0};  // of the recording asked for last
  std::atomic<int> deviceState{NADRLIVE_NO_SENSOR};
  std::atomic<bool> opticalPresent{false};
  std::atomic<std::uint32_t> opticalWord{0};

  // Fixed before the threads start.
  QString temporaryPath;      // the view's own temporary recording file
  QString measurementFolder;  // the folder of the inspection measurement
  int opticalPort = 1;        // COM number of the optical input box
  std::function<std::unique_ptr<COmbr4>()> makeOpticalBox;

  // The view's side of a recording. RequestRecording asks for a recording of test kind
  // `kind`; refused while the previous one has not been stored. StopRecording answers whether
  // the thread had begun the recording (its WM_PRESSURE_FILE then follows, or has already
  // been posted); false when it never began, so nothing was recorded.
  bool RequestRecording(std::uint8_t kind);
  bool StopRecording();
  // The pressure thread's side: takes a wanted recording, records while it goes on, and marks
  // it ended just before its WM_PRESSURE_FILE is posted.
  bool TakeRecording();
  bool RecordingWanted() const { return recording == NADRLIVEREC::Wanted; }
  bool RecordingGoesOn() const { return recording == NADRLIVEREC::Taken; }
  void RecordingEnded() { recording = NADRLIVEREC::Idle; }
  // Wanted or being recorded (the optical inputs are then read back to back).
  bool RecordingActive() const {
    const NADRLIVEREC state = recording;
    return state == NADRLIVEREC::Wanted || state == NADRLIVEREC::Taken;
  }

  // Posts to the receiver unless the view has let go of it.
  void Post(unsigned message, WPARAM wParam, LPARAM lParam, MessagePayloadPtr payload = nullptr);
  void SetReceiver(QObject* receiver);
  // Marks one thread as ended and wakes WaitFinished.
  void Finished();
  // Waits until `threads` threads have called Finished, at most `realMs` milliseconds of
  // real time; whether they all did.
  bool WaitFinished(int threads, int realMs);

private:
  std::mutex m_lock;
  std::condition_variable m_finishedChanged;
  QObject* m_pReceiver = nullptr;
  int m_nFinished = 0;
};

// wParam of WM_PRESSURE_VALUE for a pressure in bar: bar x 100000 formed in single precision
// and truncated (negative below 0 bar).
int NadrPressureWParam(float bar);
// The pressure of a raw sample in bar, as the recording posts it.
float NadrPressureOfRaw(std::uint16_t raw);

void RunNadrPressureThread(std::shared_ptr<NADRLIVESHARED> shared);
void RunNadrOpticalInputThread(std::shared_ptr<NADRLIVESHARED> shared);

// Moves the finished recording `temporary` into the folder of test kind `kind` inside
// `measurementFolder` under the first free "%08X.TML". The measurement folder must be an
// existing folder (not a link) and the test folder is made inside it when missing. On
// success `stored` is the new path; otherwise `error` holds the text the view shows.
bool StoreNadrPressureRecording(const QString& temporary, const QString& measurementFolder, std::uint8_t kind,
                                QString& stored, QString& error);
