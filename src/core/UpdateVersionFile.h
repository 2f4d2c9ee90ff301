#pragma once
// The update server's version file: bytes 0..3 the version as text ("2.00"), bytes 4..5
// skipped, bytes 6..15 the release date as German day.month.year with a four-digit year.
// Anything after byte 15 is ignored.
#include <QByteArray>
#include <QDate>

#include <optional>

struct UPDATEVERSION {
  float fVersion = 0;
  QDate date;
};

// The version and date of a version file; nothing when it is shorter than 16 bytes or
// either field does not parse.
std::optional<UPDATEVERSION> ParseUpdateVersionFile(const QByteArray& data);

// Whether `version` is newer than the running program (a difference above 0.009 in float).
bool IsNewerVersion(float version);
