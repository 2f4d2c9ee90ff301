// Fuzz target for the reading of typed dates and times (DateTextReading.h): byte 0 picks the
// UI language and the process locale (English or German each), the rest is the text, read as
// UTF-8 on a fixed day. Whatever it holds, reading ends without a fault, and blanks around the
// text change nothing.
#include <QDate>
#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/DateTextReading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  QLocale::setDefault(data[0] & 1 ? german : english);
  const QLocale& process = data[0] & 2 ? german : english;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QString padded = QStringLiteral("  ") + text + QStringLiteral(" ");
  const QDate today(2026, 12, 17);
  if (ReadDateText(text, process, today) != ReadDateText(padded, process, today)) std::abort();
  if (ReadDateTimeText(text, process, today) != ReadDateTimeText(padded, process, today)) std::abort();
  return 0;
}
