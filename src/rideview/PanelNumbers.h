#pragma once
// Numbers in the edits and texts of the ride view's frequency panel: shown in the UI
// language; read in the UI language (without group separators, so "10.000" is never ten
// thousand) and, failing that, in the C locale.
#include <QLocale>
#include <QString>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/PrintfNumber.h"

// Without group separators, so that the text reads back as the same number.
inline QString PanelNumberText(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

// A single-precision number, as the panel's edits hold; nothing for text that is no finite
// number.
inline std::optional<float> ParsePanelFloat(const QString& text) {
  QLocale user = UiLanguageLocale();
  user.setNumberOptions(QLocale::RejectGroupSeparator);
  const QString trimmed = text.trimmed();
  bool ok = false;
  double value = user.toDouble(trimmed, &ok);
  if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(static_cast<float>(value))) return std::nullopt;
  return static_cast<float>(value);
}

inline std::optional<int> ParsePanelInt(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

// The whole number at the start of a text, as a "%d" scan reads it (blanks, a sign, at least
// one digit; what follows is ignored); nothing without one or beyond the int range.
inline std::optional<int> ParseLeadingInt(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  const char* p = bytes.constData();
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(p, nullptr, 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}
