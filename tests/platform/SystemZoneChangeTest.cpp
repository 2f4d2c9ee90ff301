// A change of the system's time zone while the program runs, as a technician's
// laptop makes it on a journey: local times follow it at once; a project tree
// fill keeps the zone of its start for all its dates, and the next fill takes
// the new one.
//
// This test program runs in a mount namespace of its own (entered before main,
// while the process has one thread), where the system's zone file is swapped by
// binding another zone over it; the machine's own file stays as it is. Without
// user namespaces the cases are skipped, saying why.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTimeZone>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/COleDateTime.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/WallClock.h"

namespace {

constexpr const char* kSystemZoneFile = "/etc/localtime";

bool WriteProcFile(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// Why the private mount namespace could not be entered; empty once it is.
std::string EnterPrivateMounts() {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  // The same user and group inside, so that files keep their owner.
  if (!WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
    return std::string("id maps: ") + std::strerror(errno);
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  return {};
}

const std::string g_whyNoPrivateMounts = EnterPrivateMounts();

// Makes the system's zone the one of `zoneName` (an IANA name), as a change of
// the system's settings does: the file behind /etc/localtime is another file
// from then on.
void SetSystemZone(const char* zoneName) {
  const QString target = QFileInfo(QString::fromLatin1(kSystemZoneFile)).canonicalFilePath();
  const std::string source = std::string("/usr/share/zoneinfo/") + zoneName;
  ASSERT_EQ(mount(source.c_str(), target.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr), 0)
      << zoneName << ": " << std::strerror(errno);
}

// Hours from UTC of a local wall-clock time that was taken as now.
double HoursFromUtc(const QDateTime& localNow) {
  const QDateTime utc = QDateTime::currentDateTimeUtc();
  const QDateTime wall(localNow.date(), localNow.time(), Qt::UTC);
  return std::round(utc.secsTo(wall) / 1800.0) / 2.0;
}

class SystemZoneChange : public ::testing::Test {
protected:
  void SetUp() override {
    if (!g_whyNoPrivateMounts.empty()) GTEST_SKIP() << "no private mounts: " << g_whyNoPrivateMounts;
    unsetenv("TZ");  // the program leaves the zone to the system
    tzset();
  }
};

}  // namespace

TEST_F(SystemZoneChange, LocalTimesAndTheProgramsChildrenFollowTheSystemZone) {
  const struct {
    const char* zone;
    double winterHours;  // hours from UTC on 15 January 2026, noon
  } zones[] = {{"America/New_York", -5}, {"Asia/Tokyo", 9}, {"Europe/Berlin", 1}, {"Asia/Kolkata", 5.5}};
  for (const auto& zone : zones) {
    SetSystemZone(zone.zone);
    if (HasFatalFailure()) return;
    const QDateTime winterNoon(QDate(2026, 1, 15), QTime(12, 0));
    EXPECT_EQ(winterNoon.offsetFromUtc() / 3600.0, zone.winterHours) << zone.zone;
    // Now as the program dates a new recording or test: in the zone of this
    // moment.
    const double nowHours = QTimeZone(zone.zone).offsetFromUtc(QDateTime::currentDateTimeUtc()) / 3600.0;
    EXPECT_EQ(QDateTime::currentDateTime().offsetFromUtc() / 3600.0, nowHours) << zone.zone;
    EXPECT_EQ(HoursFromUtc(COleDateTime::GetCurrentTime().ToQDateTime()), nowHours) << zone.zone;
    EXPECT_EQ(HoursFromUtc(CurrentLocalDateTime()), nowHours) << zone.zone;
  }
  // A program the workbench starts (the unpacker, the mail program) is given no
  // zone of ours.
  QProcess child;
  child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s \"${TZ-none}\"")});
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.readAllStandardOutput(), "none");
}

TEST_F(SystemZoneChange, AFillKeepsTheZoneOfItsStartAndTheNextFillTakesTheNewOne) {
  const COleDateTime recorded(2026, 1, 15, 12, 0, 0);  // a file's wall-clock date
  // Qt names the system's zone by the name the system's zone file links to;
  // here the zone is set and changed through TZ, which both Qt and the C
  // library read as the system's zone.
  setenv("TZ", "America/New_York", 1);
  tzset();
  qint64 firstFillInstant = 0;
  {
    const CLocalZoneOfThread fill;
    firstFillInstant = recorded.ToQDateTime().toSecsSinceEpoch();
    setenv("TZ", "Asia/Tokyo", 1);  // the zone changes while the fill runs
    tzset();
    EXPECT_EQ(recorded.ToQDateTime().toSecsSinceEpoch(), firstFillInstant);
    EXPECT_EQ(HoursFromUtc(COleDateTime::GetCurrentTime().ToQDateTime()),
              QTimeZone("America/New_York").offsetFromUtc(QDateTime::currentDateTimeUtc()) / 3600.0);
    EXPECT_EQ(recorded.ToQDateTime().date(), QDate(2026, 1, 15));
    EXPECT_EQ(recorded.ToQDateTime().time(), QTime(12, 0));
  }
  EXPECT_EQ(firstFillInstant, QDateTime(QDate(2026, 1, 15), QTime(17, 0), Qt::UTC).toSecsSinceEpoch());
  // Outside the fill and in the next one: Tokyo.
  const qint64 tokyo = QDateTime(QDate(2026, 1, 15), QTime(3, 0), Qt::UTC).toSecsSinceEpoch();
  EXPECT_EQ(recorded.ToQDateTime().toSecsSinceEpoch(), tokyo);
  const CLocalZoneOfThread nextFill;
  EXPECT_EQ(recorded.ToQDateTime().toSecsSinceEpoch(), tokyo);
  unsetenv("TZ");
  tzset();
}

TEST_F(SystemZoneChange, AFillWhoseZoneQtNamesOtherwiseConvertsEachTimeAsTheSystemDoes) {
  // Qt knows the system's zone by the name the zone file links to; a zone file whose data
  // changed under that name (a copied file, an update) is another zone to the C library.
  const QTimeZone named = QTimeZone::systemTimeZone();  // what Qt has read under the name
  SetSystemZone("Pacific/Chatham");                     // +13:45 in January
  if (HasFatalFailure()) return;
  const COleDateTime recorded(2026, 1, 15, 12, 0, 0);
  const qint64 chatham = QDateTime(QDate(2026, 1, 14), QTime(22, 15), Qt::UTC).toSecsSinceEpoch();
  ASSERT_NE(named.offsetFromUtc(QDateTime::fromSecsSinceEpoch(chatham, Qt::UTC)), 13 * 3600 + 45 * 60);
  const CLocalZoneOfThread fill;
  EXPECT_EQ(recorded.ToQDateTime().toSecsSinceEpoch(), chatham);
  EXPECT_EQ(LocalDateTime(QDate(1899, 12, 30), QTime(0, 0)).timeSpec(), Qt::LocalTime);
}
