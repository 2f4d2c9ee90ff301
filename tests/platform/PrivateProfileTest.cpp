// The profile is readable and writable by its owner alone, from its first save on and after
// an older profile that others could read.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

#include "platform/PrivateProfile.h"

namespace {
mode_t ModeOf(const QString& path) {
  struct stat info{};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(PrivateProfile, TheProfileStaysPrivateThroughEverySave) {
  const QString path = QSettings().fileName();
  struct Case {
    const char* what;
    bool existsBefore;
  } cases[] = {{"no profile yet", false}, {"a profile others can read", true}};
  for (const Case& c : cases) {
    QFile::remove(path);
    if (c.existsBefore) {
      QSettings().setValue("Older/Password", "kept");  // written with the process's default mode
      ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    ASSERT_TRUE(MakeProfilePrivate()) << c.what;
    EXPECT_EQ(ModeOf(path), mode_t{0600}) << c.what;
    for (int save = 0; save < 2; ++save) {
      QSettings profile;
      profile.setValue("Secret/Key", QStringLiteral("value %1").arg(save));
      profile.sync();
      EXPECT_EQ(profile.status(), QSettings::NoError) << c.what;
      EXPECT_EQ(ModeOf(path), mode_t{0600}) << c.what << " save " << save;
    }
    EXPECT_EQ(QSettings().value("Older/Password").toString(), c.existsBefore ? "kept" : "") << c.what;
  }
  QFile::remove(path);
}
}  // namespace
