/*
 * Reads and writes the program's settings through a QSettings object built anew in each call,
 * under the path section/key. It relies on the application's organisation and program names being
 * set beforehand, since a default-constructed QSettings finds its store by them. The number
 * helpers turn decimals into integers and back, and the font helpers derive a resolution from the
 * display scale for the grid's conversions.
 */
#include "core/Profile.h"

#include <QSettings>

#include <climits>
#include <cmath>

#include "core/SettingDefaults.h"
#include "platform/GridValue.h"

namespace {
QString KeyPath(const QString& section, const QString& key) { return section + u'/' + key; }

// The cast cuts the fraction: scale 1.25 gives 120, scale 1.1 gives 105 (from 105.6).
int Resolution(double displayScale) { return static_cast<int>(96.0 * displayScale); }
}  // namespace

int GetProfileInt(const QString& section, const QString& key, int defaultValue) {
  // Replaces the caller's default up front, so both fallbacks below, absent key and non-numeric
  // value, return the table's value.
  if (const std::optional<int> page = PageSettingStoredDefault(section, key)) defaultValue = *page;
  const QVariant value = QSettings().value(KeyPath(section, key));
  if (!value.isValid()) return defaultValue;
  bool ok = false;
  const int number = value.toInt(&ok);
  return ok ? number : defaultValue;
}

QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue) {
  const QVariant value = QSettings().value(KeyPath(section, key));
  // A stored text wins even when it is empty; the defaults count only for an absent key.
  if (value.isValid()) return value.toString();
  return PageSettingTextDefault(section, key).value_or(defaultValue);
}

void WriteProfileInt(const QString& section, const QString& key, int value) {
  QSettings().setValue(KeyPath(section, key), value);
}

void WriteProfileString(const QString& section, const QString& key, const QString& value) {
  QSettings().setValue(KeyPath(section, key), value);
}

QByteArray GetProfileBinary(const QString& section, const QString& key) {
  const QVariant value = QSettings().value(KeyPath(section, key));
  return value.isValid() ? value.toByteArray() : QByteArray();
}

void WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value) {
  QSettings().setValue(KeyPath(section, key), value);
}

int DecimalToProfile(double value) {
  // Not-a-number passes neither range test below, and casting it or an out-of-range double to int
  // is undefined. So 3000000.0, scaled to 3000000000, is stored as 2147483647.
  if (std::isnan(value)) return 0;
  const double scaled = std::round(value * 1000.0);
  if (scaled >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (scaled <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(scaled);
}

double DecimalFromProfile(int stored) { return stored / 1000.0; }

int FontHeightForProfile(int points, double displayScale) {
  return GridFontHeight(points, Resolution(displayScale));
}

int FontPointsForProfile(int height, double displayScale) {
  return GridFontPoints(height, Resolution(displayScale));
}

QString NewsletterFormAddress() {
  // With no language stored, the settings table supplies 0, which selects the English form.
  const bool german = ReadSettingInt("Language", "LanguageID") == 2;
  return german ? GetProfileString(QStringLiteral("TipOfDay"), QStringLiteral("NewsletterFormDE"),
                                   QStringLiteral("https://newsletter.korvane-telvar.com/de/signup"))
                : GetProfileString(QStringLiteral("TipOfDay"), QStringLiteral("NewsletterForm"),
                                   QStringLiteral("https://newsletter.korvane-telvar.com/en/signup"));
}
