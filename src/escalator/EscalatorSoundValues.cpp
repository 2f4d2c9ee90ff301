/*
 * Turns typed text into numbers and numbers into text, and keeps the position count in step with
 * the per-position arrays. Parsing goes through from_chars, which ignores the locale, and writes
 * the caller's variable only on success. Resizing and counting share one list of arrays, so an
 * array added to that list takes part in both.
 */
#include "escalator/EscalatorSoundValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "core/PrintfNumber.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

// The text from its first non-blank character, with a "+" sign dropped (from_chars takes
// only "-").
std::string SoundNumberDigits(const QString& text) {
  std::string digits = text.trimmed().toStdString();
  if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
  return digits;
}

// The nine per-position arrays in the order they are resized.
template <typename File>
auto SoundPositionArrays(File& file) {
  // The pointers take their constness from File, so the list serves both the resizing and the
  // read-only count.
  return std::array{
      &file.m_PositionArray,   &file.m_AmbientArray,      &file.m_RQupArray,
      &file.m_RQdownArray,     &file.m_ISO11201upArray,   &file.m_ISO11201downArray,
      &file.m_ISO11205upArray, &file.m_ISO11205downArray, &file.m_RQCorrectionArray,
  };
}

}  // namespace

bool ParseSoundNumber(const QString& text, double* value) {
  QString typed = text;
  // Every comma is replaced, so "1,234.5" becomes "1.234.5" and reads as 1.234.
  typed.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::string digits = SoundNumberDigits(typed);
  float parsed = 0.0f;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  // from_chars accepts "inf" and "nan" as numbers, hence the isfinite test; "1e39" exceeds a float
  // and already comes back as an error.
  if (error != std::errc() || end == digits.data() || !std::isfinite(parsed)) return false;
  *value = static_cast<double>(parsed);
  return true;
}

bool ParseAdditionalPositions(const QString& text, int* count) {
  const std::string digits = SoundNumberDigits(text);
  int parsed = 0;
  // Reading stops at the first character that is no digit: "2.7" gives 2.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (error != std::errc() || end == digits.data()) return false;
  if (parsed < 0 || parsed > kMaxAdditionalSoundPositions) return false;
  *count = parsed;
  return true;
}

int SoundPositionDecimals(int unit) {
  switch (unit) {
    case 0: return 2;  // m
    case 1: return 1;  // ft
    case 3: return 1;  // in.
    default: return 0;  // mm and anything else
  }
}

QString SoundPositionText(double position, int decimals) { return PrintfFixedForUser(position, decimals); }

QString SoundLevelText(double value) { return PrintfFixedForUser(value, 1); }

bool ResizeSoundArrays(CTMLFileEscalatorSound& file, int count) {
  // A failure part-way leaves the earlier arrays at their new size.
  for (CTMLItemDoubleArrayEx* array : SoundPositionArrays(file))
    if (!array->SetSize(count)) return false;
  return file.m_NoOfMeasPos.Set(count);
}

int ListedSoundPositions(const CTMLFileEscalatorSound& file) {
  if (!file.m_NoOfMeasPos.IsValid()) return 0;
  // A resized array holds its entries (zeros) before any value makes it valid.
  int held = 0;
  for (const CTMLItemDoubleArrayEx* array : SoundPositionArrays(file)) held = std::max(held, array->GetCount());
  // A count of 5000 over arrays of 3 entries lists 3, a negative one lists 0; the upper limit is
  // the two landings plus the additional positions.
  return std::clamp(std::min(file.m_NoOfMeasPos.Get(), held), 0, kMaxAdditionalSoundPositions + 2);
}
