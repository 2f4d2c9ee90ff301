#pragma once
// Report number tests run in the process's locale: the expected text is given for a point and
// for a comma as decimal separator, and the test picks the one of the UI language (the system
// locale's unless a test loaded a catalogue, which sets its language). The test runs forced
// into a locale check through QUILLON_TEST_DECIMAL_SEPARATOR that the locale took.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>
#include <QString>

#include "core/Profile.h"

namespace reporttest {

// The separator reports write: the UI language's.
inline QString UiSeparator() { return QLocale().decimalPoint(); }

// The expected text in this locale.
inline QString ForLocale(const char* withPoint, const char* withComma) {
  return QString::fromUtf8(UiSeparator() == QStringLiteral(",") ? withComma : withPoint);
}

// Sets the report units in the profile; clears them afterwards. Skips a locale with a
// separator that is neither "." nor ",".
class ReportUnitsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const QByteArray forced = qgetenv("QUILLON_TEST_DECIMAL_SEPARATOR");
    if (!forced.isEmpty()) {
      ASSERT_EQ(QLocale::system().decimalPoint(), QString::fromUtf8(forced)) << "the locale is not installed";
    }
    const QString separator = UiSeparator();
    if (separator != QStringLiteral(".") && separator != QStringLiteral(",")) {
      GTEST_SKIP() << "separator " << separator.toStdString();
    }
    QSettings().remove(QStringLiteral("Units"));
  }
  void TearDown() override { QSettings().remove(QStringLiteral("Units")); }
  static void SetUnit(const char* key, int unit) { WriteProfileInt(QStringLiteral("Units"), QString::fromLatin1(key), unit); }
};

}  // namespace reporttest
