#pragma once
// The link protocol of the ride-quality acceleration recorder (the acceleration device),
// and, through CKL2Device, of the sensor unit of the lift inspection system.
//
// The byte protocol of the load device without its PC session: every exchange discards
// pending input and output first, sends a one-letter command and reads a reply of fixed
// length against a deadline. The instrument is found on the HID bridge or a Bluetooth
// serial port; Connect tries three product-id variants and, when the instrument does not
// answer at 460800 baud, 921600 baud with RTS/CTS flow control and then without.
//
// The instrument's file system and transfers are those of CFileSystemDevice. No operation
// shows a message: each reports by its result, and the link state goes to the owner window
// as a posted message. One thread uses an object at a time.
#include <QDateTime>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

#include "devices/CFileSystemDevice.h"
#include "devices/VR3/VR3Model.h"

class QObject;

class CVR3Device : public CFileSystemDevice {
public:
  static constexpr int kParameterBlockSize = 189;

  // Parameter block, byte 0 first; multi-byte values low byte first.
  //   0..7    zero offsets: u16 raw counts at 0 g of X, Y, Z and the second Z axis
  //   8..15   gains, u16 in the same order: m/s^2 = (raw - offset) * 2 * 9.80665 / gain
  //   16..51  axis matrix: nine floats, row by row (output axis i = row i applied to X, Y, Z)
  //   52..59  eight bytes
  //   60..63  option word; bit 4: calibration interval of two years
  //   64      channel mask: bit 0 X, 1 Y, 2 Z, 3 second Z
  //   65      memory code: 0 = 2 GB, 1 = 4 GB, 2 = 8 GB
  //   66      flag byte
  //   67..72  device identity
  //   73..75  calibration day, month, year - 2000
  //   76..78  three bytes
  //   79..82  measuring range in g: X, Y, Z, second Z
  //   83..90  sampling rates in Hz, u16: X, Y, Z, second Z (0: 1000 Hz, second Z 6000 Hz)
  //   91      device type code
  //   92..187 96 bytes   188 one byte
  // The link layer reads only the identity and the option bit; every other byte is carried.
  static constexpr int kOptionWordOffset = 60;
  static constexpr int kDeviceIdOffset = 67;
  static constexpr int kCalibrationDayOffset = 73;
  static constexpr int kRateOffset = 83;
  // Firmware from this version on answers the checksummed chunk read; older firmware
  // streams file contents, from which no part of a file can be read alone.
  static constexpr float kChunkedReadVersion = 1.01f;

  CVR3Device();
  // Closes an open link and posts link state 0 when it did.
  ~CVR3Device() override;

  // HID bridge index, COM port number, or -1; `mode` is one of TAV_FIND_... The vendor id
  // is always 0x10C4; the Bluetooth port is remembered under this object's own model.
  // Sets the transport kind to what was found.
  int FindDevice(uint16_t productId, int mode);
  // Closes an open link, finds, opens and configures the link; unless `quick`, makes sure
  // the instrument answers (choosing the baud rate and flow control) and sets its clock.
  // Posts the link state (not after a quick connect that succeeds).
  bool Connect(bool quick, int mode);
  // The firmware version, cached until the next Connect; -1.0 or the cached value when it
  // cannot be read.
  float GetVersion();
  // Whether the reads stream file contents: by the cached version, a version not read yet
  // counting as old.
  bool StreamsFileContents() const noexcept { return m_fVersion < kChunkedReadVersion; }
  // Reads the block into the parameter area; false on a short or wrong reply or a checksum
  // that does not match (the block is kept even then).
  bool ReadParameters();
  // Sends the parameter area with a freshly computed checksum, which it keeps.
  bool WriteParameters();
  // The two status bytes as one value (first byte low); 0 when the instrument does not answer.
  uint16_t GetStatus();
  // Sets the instrument's clock to `dateTime` in local time; nothing is sent for an invalid one.
  bool SetClock(const QDateTime& dateTime);
  // Releases the instrument ('Q'), connecting first when the link is not open; the link stays open.
  bool Quit();
  // The identity bytes as 12 upper-case hexadecimal digits.
  QString GetDeviceIdText();
  // Whether the option word asks for a calibration interval of two years.
  virtual bool HasTwoYearCalibration();
  // Switches the instrument into file-system mode ("DSM", confirmed "DSMO").
  bool EnterFileSystemMode() override;

  // ---- firmware update through the boot loader
  // Checks the instrument's firmware image file (CIntelHexImage::PathOf) and writes it into
  // the instrument with FlashImage. A missing or broken file gives false before anything is
  // sent to the instrument.
  virtual bool FlashFirmware(QObject* owner);
  // Puts the instrument into its boot loader, sends '1' and '2', every line of `image` with
  // progress (WM_VR3_PROGRESS, lParam percent) to `owner` and '5'. The link is released at
  // the end and on most failures.
  bool FlashImage(const CIntelHexImage& image, QObject* owner);
  // Releases the running firmware (the link stays open; a closed link is reopened on the
  // HID bridge after 10 s) and brings up the boot loader's '>' prompt with '+' and '~'.
  bool EnterBootloader();
  // Sends `command` and, unless `awaited` is 0, waits up to 10 s for that byte; releases the
  // link when it does not come.
  bool WaitForChar(uint8_t command, uint8_t awaited);

  // ---- file contents (the commands themselves: CFileSystemDevice)
  // Reads `count` bytes from the file position of the open file into `buffer`, in
  // checksummed chunks; firmware below 1.01 (or a version not read yet) streams them.
  // Progress goes to `owner` (null: none) as `offset` + done / count * `span` percent, the
  // time left as `expectedSeconds` minus the time taken, and, with `listRow` not -1, the
  // row's own percentage. A set `stop` ends the read before the next chunk, with false.
  bool ReadFileBlock(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span, int expectedSeconds,
                     int listRow = -1, const std::atomic<uint8_t>* stop = nullptr);
  // The streamed read of old firmware; `buffer` holds at least `count` bytes.
  bool ReadFileStream(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span, int expectedSeconds);
  // Reads the device file `name` (taken in upper case) into the local file `localPath`.
  // `size` in: the file's size when known, 0 to ask; out: the size. The local file is
  // replaced only once every byte came. A set `stop` at the start gives false at once.
  bool DownloadFile(const QString& name, const QString& localPath, uint32_t& size, QObject* owner, int offset,
                    int span, int expectedSeconds, int listRow = -1, const std::atomic<uint8_t>* stop = nullptr);
  // Reads the header records of the recording `name` (upper case) in the current folder,
  // up to its "Measurement" record, and saves them as a local acceleration file without
  // samples. `knownSize` 0: the size is asked for. `owner` hears the progress of the reads
  // of record marks, lengths and tags. False, with no local file, on any failure.
  bool ConvertDataFile(const QString& name, const QString& localPath, uint32_t knownSize, QObject* owner);

  // The 16-bit sum of the block bytes, carries dropped.
  static uint16_t ParameterChecksum(const std::array<uint8_t, kParameterBlockSize>& block);

  float m_fVersion = -1.0f;        // -1.0: not read since connect
  std::array<uint8_t, kParameterBlockSize> m_Params{};  // as last received, or as changed for a write
  uint16_t m_wChecksum = 0;        // received with the block, or computed by the last write
  uint8_t m_bParametersValid = 0;  // the last block read came with a matching checksum
  QObject* m_pOwnerWnd = nullptr;  // receives the link-state messages; none while null

protected:
  // Takes the ids and identification texts of `model`.
  void SetModel(const VR3MODEL& model);
  // Sends 'V' at 460800 baud and waits up to 4000 ms for a version reply.
  virtual bool ProbeComPort(int port);
  // Posts the link-state message (wParam 0, lParam 1 or 0) to the owner window.
  void PostLinkState(bool up);
  // Sets the line to `baud` with `flowControl` and the bridge's time-outs.
  bool ConfigureLine(uint32_t baud, uint8_t flowControl);
  // Closes the link (once more when that fails); posts link state 0 when either succeeded.
  void CloseLink();
  // The read behind ReadFileBlock and DownloadFile: chunked or streamed by firmware.
  bool ReadFileInto(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress);
};
