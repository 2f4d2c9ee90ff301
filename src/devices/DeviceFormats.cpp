/*
 * Converts values for the instruments' protocols: reply bytes into a version number, and a
 * date-time into the clock command.
 */
#include "devices/DeviceFormats.h"

#include <QLocale>

#include <cmath>
#include <cstring>

float VersionFromReplyBytes(uint8_t major, uint8_t tenths, uint8_t hundredths) {
  const double sum = static_cast<int8_t>(major) + static_cast<int8_t>(tenths) / 10.0 +
                     static_cast<int8_t>(hundredths) / 100.0;
  const float narrowed = static_cast<float>(sum);
  // Bytes 3, 6 and 7 sum to about 3.67; 367 + 0.5 is floored to 367, and dividing by 100 gives
  // 3.67f.
  return static_cast<float>(std::floor(narrowed * 100.0f + 0.5) / 100.0);
}

std::optional<CLOCKCOMMAND> ClockCommand(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return std::nullopt;
  QDateTime local = dateTime.toLocalTime();
  if (local.date().year() < 1900) local = QDateTime::fromSecsSinceEpoch(0);  // the calendar's start
  const QByteArray text = QLocale::c().toString(local, QStringLiteral("yyMMddHHmmss")).toLatin1();
  if (text.size() != 12) return std::nullopt;
  CLOCKCOMMAND command{'T'};
  std::memcpy(command.data() + 1, text.constData(), 12);
  return command;
}
