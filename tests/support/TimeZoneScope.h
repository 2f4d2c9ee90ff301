#pragma once
// The process's time zone for a test: TZ set while a scope lives, the earlier value back at its
// end. TZ is what both Qt and the C library read as the system's zone.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Runs the process in time zone `zone` (an IANA name, a POSIX rule or ":" and a zone file's
// path) while it lives.
class TimeZoneScope {
public:
  explicit TimeZoneScope(const QByteArray& zone) : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZoneScope() {
    if (m_hadPrevious)
      qputenv("TZ", m_previous);
    else
      qunsetenv("TZ");
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
  QByteArray m_previous;
  bool m_hadPrevious;
};

// The TZ value of the tests' private zone file "Gapland" (tests/data/zones, its source beside
// it): one hour ahead of UTC, two in summer, springing from 02:00 to 03:00 on the last Sunday
// of March (29 March 2026) and falling back from 03:00 to 02:00 on the last Sunday of October
// (25 October 2026).
inline QByteArray GaplandZone() { return ":" + qgetenv("QUILLON_TEST_DATA") + "/zones/Gapland"; }
