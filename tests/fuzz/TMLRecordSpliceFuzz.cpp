// Fuzz target for the splice of one record into a TML file's bytes (TMLRecordSplice.h): the
// first byte picks the tag to change (one of the file's common tags, or none that is in it),
// the rest is the file. Whatever the bytes, a splice that is refused leaves its output as it
// was; one that succeeds changes nothing but the record: splicing the old record back gives
// the file again, and a record that was not there stands whole in the result with the file's
// bytes around it.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tml/TMLRecordSplice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::string_view tags[] = {"Comment", "Parameters", "ProjectData", "Version", "", "NoSuchRecordHere"};
  const std::string_view tag = tags[data[0] % std::size(tags)];
  const QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QByteArray record = TMLRecordBytes(tag, QByteArray("\x01<new>\x02", 8));

  QByteArray out = "untouched";
  if (!SpliceTMLRecord(file, tag, record, out)) {
    if (out != "untouched") std::abort();
    return 0;
  }
  if (const std::optional<QByteArray> old = TMLRecordPayload(file, tag)) {
    QByteArray back;
    if (!SpliceTMLRecord(out, tag, TMLRecordBytes(tag, *old), back) || back != file) std::abort();
    return 0;
  }
  // Added: the result is the file with the record put in at one place, somewhere between the
  // end of the bytes both begin with and the start of those both end with.
  if (out.size() != file.size() + record.size()) std::abort();
  qsizetype prefix = 0;
  while (prefix < file.size() && out[prefix] == file[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < file.size() && out[out.size() - 1 - suffix] == file[file.size() - 1 - suffix]) ++suffix;
  for (qsizetype at = file.size() - suffix; at <= prefix; ++at) {
    if (out.mid(at, record.size()) == record) return 0;
  }
  std::abort();
}
