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
#include <vector>

#include "devices/TAV/EPROMLANGDEF.h"
#include "devices/TAV/IMGUPDATEDEF.h"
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
  // Whether the file reads stream the whole rest of a file ("DFR"): firmware without the
  // chunked read, by the cached version; a version not read yet, or one that could not be
  // read, counts as old.
  bool StreamsFileContents() const noexcept;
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
  // `bytesAfter`: what the transfer still holds after this file, for an estimate of the time
  // left while `expectedSeconds` is 0 (no estimate yet); -1 gives none.
  bool DownloadFile(const QString& name, const QString& localPath, uint32_t& size, QObject* owner, int offset,
                    int span, int expectedSeconds, int64_t bytesAfter = -1);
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
  // sent to the instrument. Why it failed is kept in m_strImageError (the image check's
  // line for a broken file).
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

  // ---- display images and languages
  // The instrument keeps its display images in folder "C" (common images and their index
  // "INDEX.RLE") and "B/Bnnn" (the images of language nnn and their index "INDEX.nnn"), and
  // the version of the set in "IMGVER/IMGAGES.VER": 4 bytes, a signed 32-bit number,
  // little-endian. Local copies of the version file and the index files are made in a
  // private temporary folder; the source images are only read.

  // The instrument's image version; -1 when it cannot be read. An instrument without the
  // folder "IMGVER", or without the version file in it, is given version 0, and 0 is returned.
  virtual int ReadImageVersion();
  // Stores `version` as "IMGAGES.VER" in the instrument's folder "IMGVER".
  virtual bool WriteImageVersion(int version);
  // Writes the index of the local common images to `localPath`; false when it cannot.
  virtual bool BuildCommonImageIndex(const QString& localPath);
  // Writes the index of the local images of `language` to `localPath`; false when it cannot
  // or the language is not one of 0..43.
  virtual bool BuildLanguageImageIndex(int language, const QString& localPath);
  // Sends every display image and language record that changed after the instrument's
  // image version `version`, then the index of every folder that received images, then the
  // current image version; progress (lParam 0..50 percent of the image bytes, counted with
  // the file about to go) is posted to `owner` (null: none). Every source that is to go must
  // be there before anything is written to the instrument. False at the first failure, with
  // the reason in m_strImageError; what was sent stays and the old version with it, so the
  // next update sends it again (also when the language records could not be written into
  // the parameter block after the new version was stored: the old one is put back).
  virtual bool UploadImages(int version, QObject* owner);
  // Empties the three lists and fills them from the instrument's tables.
  virtual void BuildImageTable();
  // Appends the whole image set of `language` (0..43), changed in image `version`: its
  // name image in "C", and every base of the language list, "mainbild" making the
  // language's folder when it is missing.
  virtual void BuildLanguageTable(int language, int version);
  void AddCommonImage(const IMGUPDATEDEF& image);
  void AddLanguageImage(const IMGUPDATEDEF& image);
  void AddLanguageRecord(const uint8_t* record, int slot, int count, int version);
  // The image version an updated instrument has; instruments below it need an update.
  int CurrentImageVersion() const;
  // The folder below which this instrument's source images lie: profile section "Firmware",
  // key "TAVImageFolder" (load device, default "TAV" in the data root) or "DOVImageFolder"
  // (test-control unit, default "NADR").
  QString ImageRoot() const;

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
  // The lists of the last image update (BuildImageTable), with the sizes of their sources.
  std::vector<IMGUPDATEDEF> m_CommonImages;
  std::vector<IMGUPDATEDEF> m_LanguageImages;
  std::vector<EPROMLANGDEF> m_LanguageRecords;
  QString m_strImageError;  // why the last image or firmware operation failed; empty after a success

  // Where the language records go in the load device's block: the language count at 2,
  // record n at 28 + 5 * n.
  static constexpr int kLanguageCountOffset = 2;
  static constexpr int kLanguageRecordsOffset = 28;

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
  // Writes the language records newer than image `version` into the parameter block read
  // last, later records over earlier ones; the number written.
  virtual int ApplyLanguageRecords(int version);
  // The records newer than image `version`, slots 0..43, into `block`: record n at
  // `recordsOffset` + 5 * n and, unless `countOffset` is -1, the low byte of its language
  // count at `countOffset`; the number written. `block` holds every slot.
  int CopyLanguageRecords(uint8_t* block, int recordsOffset, int countOffset, int version) const;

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

private:
  // Enters the entry's folder and sub-folder from the top, making one that is missing when
  // the entry asks for it.
  bool EnterImageFolder(const IMGUPDATEDEF& image);
  // Sends the 4-byte version file holding `version` as "IMGAGES.VER" into the current folder.
  bool SendImageVersionFile(int version);
  // Records why an image operation failed; returns false.
  bool ImageFailure(const QString& reason);
};
