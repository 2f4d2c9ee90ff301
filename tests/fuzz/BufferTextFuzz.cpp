// Fuzz target for the import of the buffer-calculation program's text export.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "tml/CTMLFileBufferSimulation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CTMLFileBufferSimulation file;
  if (file.ImportTextData(bytes)) {
    // The four arrays have the same length and every sample can be read.
    const int n = file.m_Accel.GetCount();
    if (file.m_Distance.GetCount() != n || file.m_Speed.GetCount() != n || file.m_Force.GetCount() != n) __builtin_trap();
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += file.m_Distance.GetAt(i) + file.m_Speed.GetAt(i) + file.m_Force.GetAt(i) + file.m_Accel.GetAt(i);
    (void)sum;
    (void)file.m_Comment.Get();
  }
  return 0;
}
