#pragma once
// The link protocol of the load device: finding it on the HID bridge or on a Bluetooth
// serial port, opening the link at 460800 baud 8N1, the instrument's PC session, the
// firmware version, the parameter block with its checksum, the channel table, the status
// byte, the clock and the switch into file-system mode; the instrument's file system and
// the transfers of file contents (CFileSystemDevice).
//
// Every exchange discards pending input and output first, sends a one-letter (or short)
// command and reads a reply of fixed length against a deadline; the reply begins with the
// command letter. No operation shows a message: each reports by its result, and the link
// state goes to the owner window as a posted message.
//
// One thread uses an object at a time (the worker thread of the page that owns it).
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>

#include "devices/TAV/TAVModel.h"
#include "devices/CFileSystemDevice.h"

class QObject;

// FindDevice and Connect take one of the TAV_FIND_... modes of CHIDDevice.h.

class CTAVDevice : public CFileSystemDevice {
public:
  static constexpr int kBaudRate = 460800;
  static constexpr int kParameterAreaSize = 2048;
  static constexpr int kParameterBlockLength = 286;
  static constexpr int kChannelTableSize = 192;  // 12 records of 16 bytes

  CTAVDevice();
  // Ends an open PC session and closes the link.
  ~CTAVDevice() override;

  // Finds, opens and configures the link; unless `quick`, also opens the PC session (when
  // the instrument has none open) and sets the instrument's clock to the PC's local time.
  // Posts the link state at the end of a full connect and on every failure.
  virtual bool Connect(bool quick, int mode);
  // "V" and the five bytes after it of the version reply; empty on failure.
  virtual QString GetVersionText();
  // The firmware version (major + tenths / 10 + hundredths / 100), cached until the next
  // Connect; -1.0 when it could not be read.
  virtual float GetVersion();
  // Ends the PC session; closes the link only when that fails. Posts link state 0.
  virtual bool Disconnect();
  // Reads the parameter block into the parameter area (with retries, see the source).
  virtual bool ReadParameters();
  // Whether the 16-bit byte sum of the block equals the checksum that came with it.
  virtual bool VerifyParameterChecksum();
  // Stores the 16-bit byte sum of the block in the checksum field.
  virtual bool ComputeParameterChecksum();
  // Sends the parameter area back to the instrument with a fresh checksum.
  virtual bool WriteParameters();
  // Whether the instrument answered the status request; posts the result as link state.
  virtual bool IsAlive();
  // Copies the 6 identity bytes of the block into `id`.
  virtual bool GetDeviceId(uint8_t* id);
  // The identity as 12 upper-case hexadecimal digits.
  virtual QString GetDeviceIdText();
  // The calibration date of the block at 00:00:00; invalid when its bytes form no date.
  virtual QDateTime GetCalibrationDate();
  // Memory in gigabytes (2, 4 or 8; 0 for an unknown code).
  virtual double GetMemorySize();
  // Battery capacity in ampere-hours (4.5, 6.75 or 9; 0 for an unknown code).
  virtual double GetBatteryCapacity();
  // HID bridge index, COM port number, or -1; `mode` is one of TAV_FIND_...
  // Sets the transport kind to what was found.
  virtual int FindDevice(uint16_t vendorId, uint16_t productId, int mode);

  // ---- file contents (the commands themselves: CFileSystemDevice)
  using CFileSystemDevice::ChangeDirectoryUp;
  using CFileSystemDevice::CreateFile;
  using CFileSystemDevice::OpenFileForWriting;

  // Reads `count` bytes from the file position of the open file into `buffer`, in
  // checksummed chunks (the streamed read on firmware that has none). Progress goes to
  // `owner` (null: none) as `offset` + done / count * `span` percent, the time left as
  // `expectedSeconds` minus the time taken.
  virtual bool ReadFileBlock(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span,
                             int expectedSeconds);
  // The streamed read of old firmware; `buffer` holds at least `count` bytes.
  bool ReadFileStream(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span, int expectedSeconds);
  // Reads the device file `name` (taken in upper case) into the local file `localPath`.
  // `size` out: the device file's size. The local file is replaced only once every byte
  // came; a failed read leaves what was there before.
  bool DownloadFile(const QString& name, const QString& localPath, uint32_t& size, QObject* owner, int offset,
                    int span, int expectedSeconds);
  // Writes the local file into a new device file `name` (upper case) in pieces of 195
  // bytes; `written` out: bytes the instrument took. A failed upload deletes the device
  // file, so that no partial file stays on the instrument.
  bool UploadFile(const QString& localPath, const QString& name, uint32_t& written);
  // Reads `count` records of `recordSize` bytes, from sample number `first` on, out of the
  // "Measurement" record at the file position of the open file. `count` out: records
  // read (cut to what the file holds); `total` out: records in the file.
  bool ReadMeasurementSamples(uint32_t first, int& count, uint8_t* buffer, int recordSize, int& total);

  // The status byte (0..255), or -1 when the link is not open or the instrument did not
  // answer. Only an instrument with an open PC session answers.
  int GetStatus();
  // Reads the 12 channel records into m_ChannelTable.
  bool ReadChannelTable();
  // Sets the instrument's clock; nothing is sent for an invalid date-time.
  bool SetClock(const QDateTime& dateTime);
  // Switches the instrument into file-system mode, which the file commands need.
  bool EnterFileSystemMode() override;
  // Ends the PC session; true also when none was open.
  bool EndSession();
  // Releases the instrument ('Q') and closes the link; connects first when not open.
  bool Quit();

  // ---- firmware update through the boot loader
  // Checks the instrument's firmware image file (CIntelHexImage::PathOf) and writes it into
  // the instrument with FlashImage. A missing or broken file gives false before anything is
  // sent to the instrument.
  virtual bool FlashFirmware(QObject* owner);
  // Puts the instrument into its boot loader, sends '1' and '2', every line of `image` with
  // progress to `owner` (the model's progress message, lParam percent) and '5'. The link is
  // closed at the end and on most failures.
  bool FlashImage(const CIntelHexImage& image, QObject* owner);
  // Releases the running firmware, reconnects on the HID bridge and brings up the boot
  // loader's '>' prompt with '+' and '~'.
  virtual bool EnterBootloader();
  // Sends `command` and, unless `awaited` is 0, waits up to 10 s for that byte; closes the
  // link when it does not come.
  bool SendBootCommand(uint8_t command, uint8_t awaited);

  // Parameter-block accessors for the byte layout below.
  static constexpr int kBatteryCodeOffset = 252;
  static constexpr int kMemoryCodeOffset = 253;
  static constexpr int kDeviceIdOffset = 255;  // 6 bytes
  static constexpr int kCalibrationDayOffset = 261;  // day, month, year - 2000

  float m_fVersion = -1.0f;                                // -1.0: not read since connect
  std::array<uint8_t, kChannelTableSize> m_ChannelTable{};  // byte 11 of a record != 0: channel in use
  int m_nBlockLength = kParameterBlockLength;
  QObject* m_pOwnerWnd = nullptr;  // receives the link-state messages; none while null
  std::array<uint8_t, kParameterAreaSize> m_Params{};     // the block as received
  uint16_t m_wChecksum = 0;        // received with the block, or computed for a write

protected:
  explicit CTAVDevice(const TAVMODEL& model);

  // Opens COM port `port` and checks whether this instrument answers on it; the port is
  // closed again whatever the outcome.
  virtual bool ProbeComPort(int port);
  // Posts the model's link-state message (wParam 0, lParam 1 or 0) to the owner window.
  void PostLinkState(bool up);
  // Closes the link, finds the instrument and opens the link at 460800 baud 8N1 without
  // flow control; posts nothing.
  bool OpenLink(int mode);
  // The PC-session toggle "<>" with its echo within `timeoutMs`.
  bool ToggleSession(int timeoutMs);
  // The 16-bit sum of the block bytes of the parameter area.
  uint16_t ParameterSum() const;
  // The block length when it fits the parameter area, else 0.
  int BlockLength() const;
  // The read behind ReadFileBlock and DownloadFile: chunked or streamed by firmware.
  virtual bool ReadFileInto(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress);

  // The accessors' forms, for the block layouts of the family's instruments.
  // A date of day, month and year - 2000 at 00:00:00; invalid when the bytes form no date.
  static QDateTime DateFromBytes(uint8_t day, uint8_t month, uint8_t year);
  // Memory in gigabytes for a memory code (0 for an unknown code).
  static double MemoryFromCode(uint8_t code);
  // Battery capacity in ampere-hours for a battery code (0 for an unknown code).
  static double BatteryFromCode(uint8_t code);
  // Six identity bytes as 12 upper-case hexadecimal digits.
  static QString IdentityText(const uint8_t* id);

  const TAVMODEL& m_Model;
};
