#pragma once
// The framework's serialization archive over a content stream held in memory: numbers as
// raw little-endian values, texts and element counts in the framework's own encodings.
//
// Text (CString): a length prefix, then the characters.
//   length < 0xFF          1 byte
//   else 0xFF, then        uint16 length when < 0xFFFF
//   else 0xFFFF, then      uint32 length when < 0xFFFFFFFF
//   else 0xFFFFFFFF, then  uint64 length
//   A text of 16-bit characters (UTF-16LE) is introduced by 0xFF 0xFFFE in front of its
//   length prefix; otherwise the characters are 8-bit (Windows-1252).
// Element count (CArray and the other collections):
//   uint16 when < 0xFFFF; else 0xFFFF, then uint32 when < 0xFFFFFFFF; else 0xFFFFFFFF, then uint64.
//
// Reading is bounds-checked: a read that passes the end of the content, or a length or
// count larger than what is left, fails, moves nothing and marks the archive failed; after
// that every read fails (the counterpart of the framework's archive exception).
#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class CArchive {
public:
  enum Mode { store = 0, load = 1 };

  explicit CArchive(Mode mode);
  virtual ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const noexcept { return m_eMode == load; }
  bool IsStoring() const noexcept { return m_eMode == store; }

  // Loading: whether a read failed; then ErrorString() says where.
  bool IsFailed() const noexcept { return m_bFailed; }
  const QString& ErrorString() const noexcept { return m_strError; }
  // Bytes of content left to read.
  std::size_t Remaining() const noexcept;
  std::size_t GetPosition() const noexcept { return m_nPos; }

  [[nodiscard]] bool Read(void* data, std::size_t count);
  [[nodiscard]] bool ReadU8(std::uint8_t& out);
  [[nodiscard]] bool ReadU16(std::uint16_t& out);
  [[nodiscard]] bool ReadU32(std::uint32_t& out);
  [[nodiscard]] bool ReadU64(std::uint64_t& out);
  [[nodiscard]] bool ReadI32(std::int32_t& out);
  [[nodiscard]] bool ReadF32(float& out);
  [[nodiscard]] bool ReadF64(double& out);
  [[nodiscard]] bool ReadString(QString& out);
  // An element count whose `elementSize`-byte elements must all still be in the content.
  [[nodiscard]] bool ReadCount(std::size_t elementSize, std::size_t& count);
  // An element count followed by that many raw elements (CArray of a plain type).
  // The elements are copied as they are stored (little-endian, as this platform).
  template <typename T>
  [[nodiscard]] bool ReadArray(std::vector<T>& out) {
    static_assert(std::endian::native == std::endian::little && std::is_trivially_copyable_v<T>);
    std::size_t count = 0;
    if (!ReadCount(sizeof(T), count)) return false;
    std::vector<T> values(count);
    if (!Read(values.data(), count * sizeof(T))) return false;
    out = std::move(values);
    return true;
  }

  // Storing: appends to the content.
  void Write(const void* data, std::size_t count);
  void WriteU8(std::uint8_t value);
  void WriteU16(std::uint16_t value);
  void WriteU32(std::uint32_t value);
  void WriteU64(std::uint64_t value);
  void WriteI32(std::int32_t value);
  void WriteF32(float value);
  void WriteF64(double value);
  // An 8-bit text (Windows-1252).
  void WriteString(const QString& text);
  void WriteCount(std::uint64_t count);
  template <typename T>
  void WriteArray(const std::vector<T>& values) {
    static_assert(std::endian::native == std::endian::little && std::is_trivially_copyable_v<T>);
    WriteCount(values.size());
    Write(values.data(), values.size() * sizeof(T));
  }

  // The content: what a loading archive reads, what a storing archive has written.
  const QByteArray& GetContent() const noexcept { return m_content; }

protected:
  // Replaces the content and starts reading at its beginning.
  void SetContent(QByteArray content);
  void ClearContent();
  // Marks the archive failed with `what`; every read fails from now on.
  void Fail(const QString& what);

  Mode m_eMode;
  QByteArray m_content;
  std::size_t m_nPos = 0;
  bool m_bFailed = false;
  QString m_strError;
};
