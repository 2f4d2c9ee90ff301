#pragma once
// Numbers in the edits and texts of the ride view's frequency panel: shown in the user's
// locale; read in the user's locale (without group separators, so "10.000" is never ten
// thousand) and, failing that, in the C locale.
#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

// Without group separators, so that the text reads back as the same number.
inline QString PanelNumberText(double value, int decimals) {
  QLocale user = QLocale::system();
  user.setNumberOptions(QLocale::OmitGroupSeparator);
  return user.toString(value, 'f', decimals);
}

// A single-precision number, as the panel's edits hold; nothing for text that is no finite
// number.
inline std::optional<float> ParsePanelFloat(const QString& text) {
  QLocale user = QLocale::system();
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
