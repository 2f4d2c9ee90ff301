#pragma once
// A simulated load device: the device side of its link protocol.
//
//   "<>"             toggles the PC session; echoed "<>"
//   'B'              'B', status byte — answered only while the PC session is open
//   'V'              7 bytes: 'V', ?, major, ?, tenths, hundredths, ?
//   'P'              'P', the 286-byte parameter block, its 16-bit byte sum low byte first
//   'W' block sum    block and its sum high byte first; "WO" when the sum fits, else "WE"
//   'F'              'F', the 192-byte channel table
//   'T' yyMMddHHmmss sets the clock; 'T' (no answer to a text that is not a date)
//   "DSM"            file-system mode; "DSMO"
//   "D.." file commands   in file-system mode only (CSimFileSystem); taken unanswered outside it
//   'Q'              releases the instrument: session and file-system mode end; no answer
//   'A'              'A', the suspension code (the load device itself, not the family)
//   'S'              starts the frame stream: 100 frames a second of 'S', the frame counter
//                    (u16 LE), 12 channel values (i16 LE), 0x10 (the load device itself)
//   'X'              ends the stream; 'X'
//   '+'              with a boot loader set (SetBootLoader): '+' once the echo delay passed
//                    since the first '+', and the boot loader runs from then on
//
// The boot loader: '~' -> '>', '1' -> '>', '2' -> ':', then image lines (':' up to a
// carriage return), each answered ':' or with the answers scripted for it; '5' ends the
// dialogue and the firmware runs again. Other bytes are dropped.
//
// Every other byte is dropped. A command whose bytes stop coming for ten seconds is dropped
// too, so a host that gave up half-way does not leave the device waiting for the rest.
//
// Faults: the harness's faults of CSimDevice apply to every reply; FailNext puts a fault
// into the next replies to one command only (FailNextCommand: one file command, by its
// three letters), SetBadChecksum sends wrong sums with the block.
//
// Simulators of the instruments built on the same command set derive from this class: they
// set what differs (block length and checksum, version reply layout, the parameter write's
// header and checksum order, the clock acknowledgement, no PC session) through the protected
// constructor and members, and handle their further commands in OnCommand before passing
// the rest on to it.
#include <QDateTime>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/CSimDevice.h"
#include "sim/CSimRecordStream.h"
#include "sim/CSimFileSystem.h"

class CSimTAVDevice : public CSimDevice {
public:
  static constexpr size_t kBlockLength = 286;
  static constexpr size_t kChannelTableSize = 192;

  CSimTAVDevice();

  // ---- state the test sets and reads
  void SetSessionOpen(bool open);
  bool SessionOpen() const;
  void SetStatus(uint8_t status);
  // The whole 7-byte version reply.
  void SetVersionReply(const std::array<uint8_t, 7>& reply);
  // The whole version reply, of any length.
  void SetVersionBytes(const std::vector<uint8_t>& reply);
  // Version bytes major, tenths, hundredths (offsets 2, 4, 5 of the load device's reply).
  void SetVersion(uint8_t major, uint8_t tenths, uint8_t hundredths);
  std::vector<uint8_t> Block() const;
  void SetBlock(const std::vector<uint8_t>& block);  // the block's length (kBlockLength here)
  void SetChannelTable(const std::vector<uint8_t>& table);  // kChannelTableSize bytes
  // The last clock text received ("yyMMddHHmmss"), empty before any.
  QString ClockText() const;
  bool FileSystemMode() const;
  void SetFileSystemMode(bool on);
  // The instrument's files.
  CSimFileSystem& Files() { return m_Files; }
  // How many complete file commands `command` ("DFr", "DCD", ...) came.
  int CommandCount(const std::string& command) const;
  bool Released() const;  // 'Q' came
  // How many complete commands beginning with `letter` came.
  int CommandCount(uint8_t letter) const;
  int SessionToggles() const;

  // ---- the frame stream (the load device itself)
  void SetSuspensionCode(uint8_t code);
  // Rate, first counter and faults of the stream; null on the family's other instruments.
  CSimRecordStream* LoadStream() { return m_pLoadStream.get(); }
  // The value channel `channel` (0..11) carries in the frame with `counter`.
  static int16_t LoadValue(uint16_t counter, int channel);
  // ---- boot loader
  // The instrument echoes '+' (and enters its boot loader) once `echoAfterMs` of program
  // time passed since the first '+' came; -1: it never does.
  void SetBootLoader(int64_t echoAfterMs);
  // The answers to the next sends of image line `index` (counted from 0), one per send;
  // ':' once they are used up.
  void SetLineAnswers(size_t index, std::vector<std::vector<uint8_t>> answers);
  bool InBootLoader() const;
  // The boot loader's commands as they came ('~', '1', '2', '5').
  std::vector<uint8_t> BootCommands() const;
  // The image lines the boot loader accepted, each with its carriage return, in order.
  std::vector<uint8_t> AcceptedImage() const;
  // How many image lines came, resends included.
  int LineSends() const;
  // How many '+' came.
  int PlusCount() const;

  // Called for each complete file command as it comes ("DOR", "DFr", ...; its name, empty
  // for a command without one), on the host's thread, before the command's reply leaves:
  // the host waits for the reply while the hook runs. The hook may call the simulator.
  using FILECOMMANDHOOK = std::function<void(const std::string& command, const QByteArray& name)>;
  void SetFileCommandHook(FILECOMMANDHOOK hook);

  // ---- faults
  // Puts `fault` into each of the next `times` replies to the command `letter`.
  void FailNext(uint8_t letter, const CSimFault& fault, int times = 1);
  void FailNextCommand(const std::string& command, const CSimFault& fault, int times = 1);
  // The next `times` parameter replies carry a sum that is one off.
  void SetBadChecksum(int times);

  // The 16-bit byte sum of `bytes`.
  static uint16_t ByteSum(const std::vector<uint8_t>& bytes);

protected:
  // An instrument of the family with a parameter block of `blockLength` bytes.
  explicit CSimTAVDevice(size_t blockLength);
  // The checksum that goes with the block and that a written block must carry.
  virtual uint16_t BlockChecksum(const std::vector<uint8_t>& block) const;

  // Length of a command that cannot be handled here.
  static constexpr size_t kNotACommand = static_cast<size_t>(-1);

  void OnReceive(std::span<const uint8_t> bytes) override;
  // Handles the command at the start of `input` and returns the number of bytes it took;
  // 0 while the command is not complete, kNotACommand when no command starts there.
  // Called with the state lock held; replies go through Reply, which only queues them.
  virtual size_t OnCommand(std::span<const uint8_t> input);
  // Queues `bytes` as the reply to the command `letter`, with the faults set for it; the
  // replies go out once the received bytes are handled. Called with the state lock held.
  void Reply(uint8_t letter, std::vector<uint8_t> bytes);
  // The same for a file command: its own faults first, then those of its letter.
  void Reply(const std::string& command, std::vector<uint8_t> bytes);
  // Counts a complete command. Called with the state lock held.
  void CountCommand(uint8_t letter);

  mutable std::mutex m_stateLock;

  // What the family's instruments do differently; set by a derived constructor.
  bool m_bNoSession = false;                  // no PC session: "<>" is not a command, 'B' always answered
  size_t m_nVersionMajorOffset = 2;           // major at it, tenths 2 and hundredths 3 bytes after it
  std::vector<uint8_t> m_WriteHeader{'W'};    // what comes before the written block
  bool m_bWriteSumLowFirst = false;           // the written block's checksum, low byte first
  std::vector<uint8_t> m_ClockAck{'T'};       // the answer to a clock text

private:
  // Handles the boot loader's input at the start of `input`, as OnCommand does.
  size_t OnBootLoader(std::span<const uint8_t> input);

  struct OUTGOING {
    std::vector<uint8_t> bytes;
    std::vector<CSimFault> faults;
  };
  std::vector<OUTGOING> m_outgoing;
  std::vector<uint8_t> m_pending;
  int64_t m_nLastInputMs = 0;
  bool m_bSession = false;
  uint8_t m_nStatus = 0;
  std::vector<uint8_t> m_Version;
  size_t m_nBlockLength = kBlockLength;
  std::vector<uint8_t> m_Block;
  std::vector<uint8_t> m_Channels;
  QString m_strClock;
  bool m_bFileSystem = false;
  bool m_bReleased = false;
  int m_nToggles = 0;
  int m_nBadChecksums = 0;
  std::map<uint8_t, int> m_Commands;
  std::map<uint8_t, std::deque<CSimFault>> m_Faults;
  std::map<std::string, std::deque<CSimFault>> m_CommandFaults;
  std::map<std::string, int> m_FileCommands;
  FILECOMMANDHOOK m_fileCommandHook;
  std::vector<std::pair<std::string, QByteArray>> m_hookCalls;  // file commands of one receive
  CSimFileSystem m_Files;
  int64_t m_nEchoAfterMs = -2;  // -2: no boot loader set
  int64_t m_nFirstPlusMs = -1;
  bool m_bBoot = false;
  bool m_bLines = false;
  int m_nPlus = 0;
  std::vector<uint8_t> m_BootCommands;
  std::vector<uint8_t> m_Image;
  size_t m_nLine = 0;
  int m_nLineSends = 0;
  std::map<size_t, std::deque<std::vector<uint8_t>>> m_LineAnswers;
  uint8_t m_nSuspension = 0;
  std::unique_ptr<CSimRecordStream> m_pLoadStream;
};
