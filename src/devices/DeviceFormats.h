#pragma once
// Value forms that the instruments' link protocols share: the firmware version carried as
// three signed reply bytes, and the clock command.
#include <QDateTime>

#include <array>
#include <cstdint>
#include <optional>

// major + tenths / 10 + hundredths / 100, the bytes taken as signed 8-bit numbers, rounded
// to hundredths as a float, so that a version of 3.67 compares equal to 3.67f.
float VersionFromReplyBytes(uint8_t major, uint8_t tenths, uint8_t hundredths);

// 'T' and the local date and time as "yyMMddHHmmss" (a date before 1900 counts as the start
// of the calendar, 1970-01-01 00:00:00 UTC); nothing for an invalid date-time.
using CLOCKCOMMAND = std::array<uint8_t, 13>;
std::optional<CLOCKCOMMAND> ClockCommand(const QDateTime& dateTime);
