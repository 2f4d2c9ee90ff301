#pragma once
// A unit's recording read from a local copy. Load devices whose firmware answers only a read
// of the whole rest of a file cannot hand over a part of one; such a recording is streamed
// once into a temporary file (never held in memory) and the test windows are cut from it.
// The copy is removed with the object.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

class CNadrRecordingCopy {
public:
  // `fill(path)` writes the recording to `path`; false when it failed or the copy cannot be
  // opened. The position is then 0.
  bool Fill(const std::function<bool(const QString& path)>& fill);
  bool Seek(std::uint32_t position);
  // Reads exactly `bytes` bytes from the position on, moving it; false at the copy's end.
  bool Read(std::uint8_t* buffer, std::uint32_t bytes);
  std::uint32_t Position() const;

private:
  QTemporaryDir m_dir;
  QFile m_file;
};
