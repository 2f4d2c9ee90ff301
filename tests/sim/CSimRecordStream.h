#pragma once
// The streaming side of a simulated instrument: while started, it sends one framed record
// after the other at a fixed rate of program time (CClock), so that a sped-up clock streams
// faster in real time with the same record timing. The records due at a wake-up go out as
// one reply of the device.
//
// Record n of a stream carries the counter first + n. Faults, by record number: a dropped
// record is not sent (its counter is skipped), a bad end has a wrong end mark, a reset makes
// the counter start again at 0 from that record on, and an unplug drops the link after that
// many records.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

class CSimDevice;

struct SIMSTREAMFAULTS {
  std::set<uint64_t> dropped;
  std::set<uint64_t> badEnd;
  std::optional<uint64_t> resetAt;
  std::optional<uint64_t> unplugAfter;
};

class CSimRecordStream {
public:
  // The bytes of one record with this counter; `badEnd`: with a wrong end mark.
  using FRAMER = std::function<std::vector<uint8_t>(uint32_t counter, bool badEnd)>;

  CSimRecordStream(CSimDevice& device, double recordsPerSecond, FRAMER framer);
  ~CSimRecordStream();
  CSimRecordStream(const CSimRecordStream&) = delete;
  CSimRecordStream& operator=(const CSimRecordStream&) = delete;

  void SetRate(double recordsPerSecond);
  void SetFirstCounter(uint32_t counter);
  void SetFaults(SIMSTREAMFAULTS faults);
  // Starts a stream from record 0; ignored while one runs.
  void Start();
  // Ends the stream; once it returns, no record of it is sent any more.
  void Stop();
  bool Running() const;
  // Records of the current or last stream, dropped ones included.
  uint64_t Made() const;
  // Counters of the records sent with a good end mark, in order (the test's reference).
  std::vector<uint32_t> SentCounters() const;

private:
  // The stream's lock for a caller from another thread. The stream's thread holds the lock while
  // it makes and sends a batch, and gives way to such a caller: a plain mutex would let it take
  // the lock again and again ahead of the caller while a loaded machine holds the caller back,
  // and a stop would never come through.
  class CCallerLock {
  public:
    explicit CCallerLock(const CSimRecordStream& stream);
    ~CCallerLock();
    CCallerLock(const CCallerLock&) = delete;
    CCallerLock& operator=(const CCallerLock&) = delete;

  private:
    const CSimRecordStream& m_stream;
    std::unique_lock<std::mutex> m_lock;
  };

  void Loop();
  std::vector<uint8_t> RecordLocked(uint64_t index);

  CSimDevice& m_device;
  FRAMER m_framer;
  mutable std::mutex m_lock;
  mutable std::condition_variable m_wake;
  mutable std::atomic<int> m_nCallers{0};  // callers waiting for the lock
  double m_dRate;
  uint32_t m_nFirst = 0;
  SIMSTREAMFAULTS m_faults;
  bool m_bRunning = false;
  bool m_bQuit = false;
  int64_t m_nStartMs = 0;
  uint64_t m_nMade = 0;
  std::vector<uint32_t> m_sent;
  std::thread m_thread;
};
