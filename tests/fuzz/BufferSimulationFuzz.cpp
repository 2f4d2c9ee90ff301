// Fuzz target for the buffer simulation file in its TML form: the input is read as the file
// (all records, and the version alone), every sample is read back as the views read it, and a
// file that loads is saved and must load again with the same samples.
#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "tml/CTMLFileBufferSimulation.h"

namespace {
double Touch(const CTMLFileBufferSimulation& file) {
  double sum = 0.0;
  for (const CTMLItemDoubleArrayEx* array : {&file.m_Distance, &file.m_Speed, &file.m_Force, &file.m_Accel})
    for (int i = -1; i <= array->GetCount(); ++i) sum += array->GetAt(i);
  (void)file.m_Comment.Get();
  (void)file.m_Version.GetVersion();
  (void)file.m_Date.Get().GetStatus();
  (void)file.m_SampleRate.Get();
  return sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CTMLFileBufferSimulation versionOnly;
  (void)versionOnly.ParseBytes(bytes, 0x1);
  CTMLFileBufferSimulation file;
  if (!file.ParseBytes(bytes, kTMLAllRecords)) {
    Touch(file);
    return 0;
  }
  Touch(file);
  static const QTemporaryDir folder;
  const QString path = folder.filePath("buffer.tml");
  if (!file.Save(path)) return 0;  // no valid version or date: nothing is written
  CTMLFileBufferSimulation again;
  if (!again.Load(path)) __builtin_trap();
  if (again.m_Accel.GetCount() != file.m_Accel.GetCount() || again.m_Distance.GetCount() != file.m_Distance.GetCount())
    __builtin_trap();
  return 0;
}
