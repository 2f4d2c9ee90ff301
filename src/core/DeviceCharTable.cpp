#include "core/DeviceCharTable.h"

#include <array>
#include <string_view>

DEVICECHARKEY g_DeviceCharTable[kDeviceCharLayoutCount][kDeviceCharKeyCount] = {};

namespace {
// The characters of one layout, row by row in key order: codes 0..10, 11..22, 23..34,
// 35..45, then 100..110, 111..122, 123..134, 135..145.
using LAYOUTROWS = std::array<std::u16string_view, 8>;
constexpr std::array<int, 8> kRowLengths{11, 12, 12, 11, 11, 12, 12, 11};

// US English arrangement.
constexpr LAYOUTROWS kUsEnglish{
    u"1234567890-", u"QWERTYUIOP[]", u"ASDFGHJKL;'\\", u"ZXCVBNM,./=",
    u"!@#$%^&*()_", u"qwertyuiop{}", u"asdfghjkl:\"|", u"zxcvbnm<>?+"};
// German arrangement.
constexpr LAYOUTROWS kGerman{
    u"1234567890ß", u"QWERTZUIOPÜ+", u"ASDFGHJKLÖÄ#", u"<YXCVBNM,.-",
    u"!\"§$%&/()=?", u"qwertzuiopü*", u"asdfghjklöä'", u">yxcvbnm;:_"};
// Norwegian arrangement; codes 22 and 122 carry the combining circumflex and diaeresis
// themselves, not spacing accents.
constexpr LAYOUTROWS kNorwegian{
    u"1234567890+", u"QWERTYUIOPÅ\u0302", u"ASDFGHJKLØÆ*", u"<ZXCVBNM,.-",
    u"!\"#¤%&/()=?", u"qwertyuiopå\u0308", u"asdfghjkløæ'", u">zxcvbnm;:_"};
// Italian arrangement.
constexpr LAYOUTROWS kItalian{
    u"1234567890'", u"QWERTYUIOPè+", u"ASDFGHJKLòàù", u"<ZXCVBNM,.-",
    u"!\"£$%&/()=?", u"qwertyuiopé*", u"asdfghjklç°§", u">zxcvbnm;:_"};
// Spanish arrangement (the full stop is on codes 44 and 102).
constexpr LAYOUTROWS kSpanish{
    u"1234567890?", u"QWERTYUIOP¡+", u"ASDFGHJKLÑèÇ", u"<ZXCVBNM,.-",
    u"!\".$%&/()='", u"qwertyuiop¿*", u"asdfghjklñéç", u">zxcvbnm:;_"};
// Turkish arrangement (the small i is on codes 118 and 133).
constexpr LAYOUTROWS kTurkish{
    u"1234567890*", u"QWERTYUIOPĞÜ", u"ASDFGHJKLŞİ,", u"<ZXCVBNMÖÇ.",
    u"!'^+%&/()=?", u"qwertyuiopğü", u"asdfghjklşi;", u">zxcvbnmöç:"};
// Swedish arrangement.
constexpr LAYOUTROWS kSwedish{
    u"1234567890+", u"QWERTYUIOPÅ^", u"ASDFGHJKLÖÄ'", u"<ZXCVBNM,.-",
    u"!\"#¤%&/()=?", u"qwertyuiopå~", u"asdfghjklöä*", u">zxcvbnm;:_"};
// French arrangement.
constexpr LAYOUTROWS kFrench{
    u"1234567890°", u"AZERTYUIOP=$", u"QSDFGHJKLMù*", u"<WXCVBN,;:!",
    u"&é\"'(-è_çà)", u"azertyuiop+£", u"qsdfghjklm%µ", u">wxcvbn?./§"};

// Characters of layouts 0..12; layout 13 has keys but no characters.
constexpr std::array<const LAYOUTROWS*, 13> kLayouts{
    &kUsEnglish, &kGerman,    &kNorwegian, &kItalian, &kUsEnglish, &kSpanish,  &kUsEnglish,
    &kTurkish,   &kSwedish,   &kUsEnglish, &kUsEnglish, &kFrench,  &kUsEnglish};

constexpr bool RowsComplete(const LAYOUTROWS& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != static_cast<size_t>(kRowLengths[r])) return false;
  }
  return true;
}
static_assert(RowsComplete(kUsEnglish) && RowsComplete(kGerman) && RowsComplete(kNorwegian) &&
              RowsComplete(kItalian) && RowsComplete(kSpanish) && RowsComplete(kTurkish) &&
              RowsComplete(kSwedish) && RowsComplete(kFrench));

// The key code of entry i: 0..45 on the first page, 100..145 on the second.
constexpr std::uint8_t KeyCodeOfEntry(int entry) {
  return static_cast<std::uint8_t>(entry < kDeviceCharKeyCount / 2 ? entry : entry - kDeviceCharKeyCount / 2 + 100);
}

// Layouts outside the table read with the keys of layout 0, so that an id typed in a keyboard
// language the table does not know still shows its letters and digits.
const DEVICECHARKEY* KeysOfLayout(int layout) {
  return g_DeviceCharTable[layout >= 0 && layout < kDeviceCharLayoutCount ? layout : 0];
}
}  // namespace

void FillDeviceCharTable() {
  for (int layout = 0; layout < kDeviceCharLayoutCount; ++layout) {
    for (int entry = 0; entry < kDeviceCharKeyCount; ++entry) {
      g_DeviceCharTable[layout][entry] = {KeyCodeOfEntry(entry), 0};
    }
  }
  for (size_t layout = 0; layout < kLayouts.size(); ++layout) {
    int entry = 0;
    for (const std::u16string_view row : *kLayouts[layout]) {
      for (const char16_t ch : row) g_DeviceCharTable[layout][entry++].chChar = ch;
    }
  }
}

QString DecodeDeviceText(std::span<const std::uint8_t> codes, int layout) {
  const DEVICECHARKEY* keys = KeysOfLayout(layout);
  QString text;
  text.reserve(static_cast<qsizetype>(codes.size()));
  for (const std::uint8_t code : codes) {
    if (code == kDeviceCharBlank) {
      text.append(QChar(u' '));
      continue;
    }
    char16_t ch = 0;
    for (int entry = 0; entry < kDeviceCharKeyCount; ++entry) {
      if (keys[entry].nCode == code) {
        ch = keys[entry].chChar;
        break;
      }
    }
    if (ch == 0) break;  // no key, or a key without a character, ends the text
    text.append(QChar(ch));
  }
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}

std::uint8_t EncodeDeviceChar(char16_t ch, int layout) {
  if (ch == 0) return kDeviceCharBlank;  // keys without a character type nothing
  const DEVICECHARKEY* keys = KeysOfLayout(layout);
  for (int entry = 0; entry < kDeviceCharKeyCount; ++entry) {
    if (keys[entry].chChar == ch) return keys[entry].nCode;
  }
  return kDeviceCharBlank;
}

QByteArray EncodeDeviceText(const QString& text, int layout) {
  QByteArray codes;
  codes.reserve(text.size());
  for (const QChar ch : text) codes.append(static_cast<char>(EncodeDeviceChar(ch.unicode(), layout)));
  return codes;
}
