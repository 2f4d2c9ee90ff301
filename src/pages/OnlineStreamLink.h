#pragma once
// What the two online streams do alike on their device's link.
#include <cstdint>
#include <vector>

class CHIDDevice;

// How long a stream that was asked to stop may take to answer with its echo.
inline constexpr int kStreamEchoWaitMs = 1000;

enum class STREAMMARK {
  Record,  // the start mark of a record
  Echo,    // the device's 'X' answering the stop: nothing more comes
  Silence,  // a read timed out: the device sends nothing just now
  None,     // too many other bytes came: the stream is out of step
};

// The receive side of a stream: takes whatever the link holds in one read and hands it out
// record by record, so that a stream of a thousand records a second costs a few reads, not
// two per record.
class CStreamReader {
public:
  explicit CStreamReader(CHIDDevice& link) : m_link(link) {}
  // Up to `count` bytes, waiting at most `timeoutMs` for them; the number read.
  int Read(uint8_t* buffer, int count, int timeoutMs);
  // Drops what was received and not read yet, here and on the link.
  bool Purge();
  // The link no longer answers (the device was unplugged): nothing more can come.
  bool LinkLost();

private:
  bool Fill(int needed, int timeoutMs);

  CHIDDevice& m_link;
  std::vector<uint8_t> m_buffer;
  size_t m_nRead = 0;
};

// Reads single bytes (40 ms each) until the start mark `mark` or, with `echoEnds`, the stop
// echo 'X' comes; gives up after `maxBytes` other bytes.
STREAMMARK AwaitStreamMark(CStreamReader& reader, uint8_t mark, int maxBytes, bool echoEnds);
// Sends the stop 'X'; false when it could not be sent.
bool SendStreamStop(CHIDDevice& link);
// Ends a stream: unless the echo already came, sends 'X' and reads single bytes (40 ms
// each) until the echo 'X', a time-out or `maxBytes`; then waits `settleMs` and purges.
void FinishStream(CHIDDevice& link, CStreamReader& reader, bool echoed, int maxBytes, int settleMs);
