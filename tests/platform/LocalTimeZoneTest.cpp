// The local time zone kept from the start: TZ names the system's zone file when the user set
// none, and every local time converts as it did without it.
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalTimeZone.h"

namespace {

// Sets TZ for one case (unset for nullopt) and gives the test's own value back at its end.
class CTzForCase {
public:
  explicit CTzForCase(const std::optional<std::string>& value) {
    if (const char* before = std::getenv("TZ")) m_before = before;
    Set(value);
  }
  ~CTzForCase() { Set(m_before); }
  static void Set(const std::optional<std::string>& value) {
    if (value) setenv("TZ", value->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> m_before;
};

std::optional<std::string> CurrentTz() {
  const char* tz = std::getenv("TZ");
  return tz ? std::optional<std::string>(tz) : std::nullopt;
}

// Local wall-clock times around the year, the turns of daylight saving time among them.
std::vector<qint64> LocalTimesAsInstants() {
  std::vector<qint64> instants;
  for (const QDateTime& local : {QDateTime(QDate(2024, 1, 15), QTime(8, 30)), QDateTime(QDate(2024, 3, 31), QTime(1, 59, 59)),
                                 QDateTime(QDate(2024, 3, 31), QTime(3, 0)), QDateTime(QDate(2024, 7, 1), QTime(12, 0)),
                                 QDateTime(QDate(2024, 10, 27), QTime(2, 30)), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))})
    instants.push_back(local.toMSecsSinceEpoch());
  return instants;
}

}  // namespace

TEST(LocalTimeZone, NamesTheSystemZoneFileOnlyWhenTheUserSetNone) {
  const struct {
    std::optional<std::string> given;
    std::optional<std::string> kept;
  } cases[] = {
      {std::nullopt, ":/etc/localtime"},
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", ":America/New_York"},
      {"", ""},  // an empty TZ is the user's choice of UTC
  };
  for (const auto& c : cases) {
    const CTzForCase tz(c.given);
    KeepLocalTimeZoneOfStart();
    EXPECT_EQ(CurrentTz(), c.kept) << c.given.value_or("(unset)");
  }
}

TEST(LocalTimeZone, LocalTimesConvertAsWithoutIt) {
  for (const char* zone : {static_cast<const char*>(nullptr), "Europe/Berlin", "America/New_York"}) {
    const CTzForCase tz(zone ? std::optional<std::string>(zone) : std::nullopt);
    const std::vector<qint64> before = LocalTimesAsInstants();
    KeepLocalTimeZoneOfStart();
    EXPECT_EQ(LocalTimesAsInstants(), before) << (zone ? zone : "(unset)");
  }
}
