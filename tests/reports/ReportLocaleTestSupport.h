#pragma once
// Report number tests run in the process's locale: the expected text is given for a point and
// for a comma as decimal separator, and the test picks the one of the system locale. The test
// runs forced into a locale check through QUILLON_TEST_DECIMAL_SEPARATOR that the locale took.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>
#include <QString>

#include "core/Profile.h"

namespace reporttest {

// The separator reports write: the system locale's.
inline QString SystemSeparator() { return QLocale::system().decimalPoint(); }

// The expected text in this locale.
inline QString ForLocale(const char* withPoint, const char* withComma) {
  return QString::fromUtf8(SystemSeparator() == QStringLiteral(",") ? withComma : withPoint);
}

// Sets the report units in the profile; clears them afterwards. Skips a locale with a
// separator that is neither "." nor ",".
class ReportUnitsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const QByteArray forced = qgetenv("QUILLON_TEST_DECIMAL_SEPARATOR");
    if (!forced.isEmpty()) {
      ASSERT_EQ(SystemSeparator(), QString::fromUtf8(forced)) << "the locale is not installed";
    }
    const QString separator = SystemSeparator();
    if (separator != QStringLiteral(".") && separator != QStringLiteral(",")) {
      GTEST_SKIP() << "separator " << separator.toStdString();
    }
    QSettings().remove(QStringLiteral("Units"));
  }
  void TearDown() override { QSettings().remove(QStringLiteral("Units")); }
  static void SetUnit(const char* key, int unit) { WriteProfileInt(QStringLiteral("Units"), QString::fromLatin1(key), unit); }
};

}  // namespace reporttest
