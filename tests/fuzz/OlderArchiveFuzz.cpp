// Fuzz target for the older inspection program's archives and graph records: the input is
// the graph file, read as an "akz" archive or as a plain content stream, with and without
// a key, and its records are read with each record version the format knows.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/CFile.h"
#include "tml/Import/CArchiveExt.h"
#include "tml/Import/CGraphData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const int versions[] = {1007, 1008, 2022, 2023, 2027, 2028, 3009, 4012, 4049, 4051, 4055, 4056};
  for (const int version : versions) {
    for (const QString& key : {QString(), QStringLiteral("Kw")}) {
      CFile file;
      if (!file.OpenMemory(bytes)) return 0;
      CArchiveExt ar(&file, CArchive::load, key, true);
      // Each record is one read further; a record that fails ends the file, as the import does.
      for (int record = 0; record < 64; ++record) {
        CGraphData graph;
        if (!graph.Serialize(ar, version)) break;
        double values[16];
        int count = 16;
        graph.GetValues(graph.GetPointCount() > 2 ? graph.GetPointCount() - 2 : 0, values, count);
        (void)graph.m_strName.size();
      }
      ar.Close();
    }
  }
  return 0;
}
