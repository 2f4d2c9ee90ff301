#pragma once
// A firmware image in Intel-HEX text, as the instruments' boot loaders take it: one record
// per line, ":" then hexadecimal pairs of byte count, 16-bit address, record type, data and
// a checksum that makes the sum of all the record's bytes 0 modulo 256.
//
// The boot loaders receive each line as it stands, ended by a carriage return and without
// its line feed. The host checks the whole image before an instrument is put into its boot
// loader, so that a missing or broken file never leaves the instrument there.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CIntelHexImage {
public:
  // Larger files are refused before they are read.
  static constexpr int64_t kMaxFileSize = 16 * 1024 * 1024;

  // Checks `text` record by record. On success the lines replace the image's; on failure
  // the image is left unchanged and `error` (may be null) names the line and the fault.
  bool Parse(const QByteArray& text, QString* error = nullptr);
  // Reads and parses the file at `path`.
  bool Load(const QString& path, QString* error = nullptr);

  // The folder the user keeps firmware images in: profile section "Firmware", key
  // "Folder"; by default "Firmware" in the data root.
  static QString Folder();
  // The image file of image number `imageId` in that folder: "<id>.hex", whatever its case.
  static QString PathOf(int imageId);

  // The lines to send, each ending with a carriage return, without line feed.
  const std::vector<QByteArray>& Lines() const { return m_Lines; }
  // Bytes of the image as it was read (line feeds included): the whole of the progress.
  int64_t Size() const { return m_nSize; }
  bool IsEmpty() const { return m_Lines.empty(); }

private:
  std::vector<QByteArray> m_Lines;
  int64_t m_nSize = 0;
};
