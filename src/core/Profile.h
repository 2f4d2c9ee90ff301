#pragma once
// The application profile (QSettings of the program), read and written by section and key.
// A reader passes the default that applies when the key is absent or does not hold a number,
// except for a key of the settings page: there the settings table's value applies, whatever
// the reader passes (core/SettingDefaults.h).
//
// Encodings of the settings: choices are zero-based indices, check boxes 0 or 1, colours
// COLORREF integers, decimals integers holding the value × 1000, fonts the pair "fntName"
// (face name) and "fntSizeV3" (points) in a section of their own.
#include <QByteArray>
#include <QString>

int GetProfileInt(const QString& section, const QString& key, int defaultValue);
QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue);
void WriteProfileInt(const QString& section, const QString& key, int value);
void WriteProfileString(const QString& section, const QString& key, const QString& value);
// A binary setting: the stored bytes, empty when the key is absent.
QByteArray GetProfileBinary(const QString& section, const QString& key);
void WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value);

// A decimal setting as stored: the value × 1000 rounded to the nearest integer (4.007 is
// 4007), held within the int range; not-a-number is 0.
int DecimalToProfile(double value);
// The value of a stored decimal setting.
double DecimalFromProfile(int stored);

// The height of a font of `points` points at the display scale (pixels per logical inch / 96),
// as the grid holds it: −MulDiv(points, (int)(96 × scale), 72).
int FontHeightForProfile(int points, double displayScale);
// The size in points to store for a font height: a positive height as it stands, otherwise
// MulDiv(−height, 72, (int)(96 × scale)).
int FontPointsForProfile(int height, double displayScale);

// The newsletter sign-up form: the German one when the UI language setting ("Language" /
// "LanguageID") is 2, the English one otherwise. Both addresses are settings
// ("TipOfDay/NewsletterFormDE", "TipOfDay/NewsletterForm").
QString NewsletterFormAddress();
