/*
 * Has the caller's function write a recording into a temporary file, then serves positioned reads
 * from it; Seek and Read fail until Fill has opened the file.
 */
#include "nadr/units/NadrRecordingCopy.h"
#include "platform/ReadableFile.h"

bool CNadrRecordingCopy::Fill(const std::function<bool(const QString& path)>& fill) {
  if (!m_dir.isValid()) return false;
  const QString path = m_dir.filePath(QStringLiteral("recording.tml"));
  if (!fill(path)) return false;
  m_file.setFileName(path);
  return OpenFileForReading(m_file);
}

bool CNadrRecordingCopy::Seek(std::uint32_t position) {
  // A position equal to the size is accepted, and a following read of one byte or more fails.
  return m_file.isOpen() && position <= m_file.size() && m_file.seek(position);
}

bool CNadrRecordingCopy::Read(std::uint8_t* buffer, std::uint32_t bytes) {
  return m_file.isOpen() && m_file.read(reinterpret_cast<char*>(buffer), bytes) == static_cast<qint64>(bytes);
}

std::uint32_t CNadrRecordingCopy::Position() const { return static_cast<std::uint32_t>(m_file.pos()); }
