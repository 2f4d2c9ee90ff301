/*
 * Turns the raw bytes of a version file into a version number and a release date, both or neither,
 * and compares such a number with the running program's.
 */
#include "core/UpdateVersionFile.h"

#include <charconv>

#include "core/ProgramVersion.h"

std::optional<UPDATEVERSION> ParseUpdateVersionFile(const QByteArray& data) {
  if (data.size() < 16) return std::nullopt;
  // The version: leading blanks, then the longest number at the front, as "%f" reads it.
  const char* first = data.constData();
  const char* last = first + 4;
  while (first < last && (*first == ' ' || *first == '\t')) ++first;
  UPDATEVERSION result;
  const auto [end, error] = std::from_chars(first, last, result.fVersion, std::chars_format::general);
  if (error != std::errc() || end == first) return std::nullopt;
  result.date = QDate::fromString(QString::fromLatin1(data.mid(6, 10)).trimmed(), QStringLiteral("d.M.yyyy"));
  if (!result.date.isValid()) return std::nullopt;
  return result;
}

// The margin leaves room for float rounding: with 2.00 running, 2.01 counts as newer.
bool IsNewerVersion(float version) { return version - kProgramVersion > 0.009f; }
