#pragma once
// Device-coded texts. The hand-held instruments store each character of a typed text
// (measurement id, project name, lift serial number) as the one-byte code of the on-screen
// key that was pressed. Which character a key stands for depends on the keyboard layout
// the device was set to; the record that carries the text also carries the layout number.
//
// Key codes are the same in every layout: two pages of 46 keys in rows of 11, 12, 12, 11.
//   entries  0..45 : codes   0..45  (capital letters, digits)
//   entries 46..91 : codes 100..145 (small letters, shifted symbols)
// The byte 255 is a blank; no layout has a key for the blank.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>

inline constexpr int kDeviceCharLayoutCount = 14;  // layouts 0..13
inline constexpr int kDeviceCharKeyCount = 92;     // keys per layout
inline constexpr std::uint8_t kDeviceCharBlank = 255;

// One key of a layout: its code and the character it types (0: no character).
struct DEVICECHARKEY {
  std::uint8_t nCode;
  char16_t chChar;
};

// The program-wide table, all zero until FillDeviceCharTable ran; never changed afterwards,
// so file-loading threads read it without locks.
extern DEVICECHARKEY g_DeviceCharTable[kDeviceCharLayoutCount][kDeviceCharKeyCount];

// Writes the key codes of all layouts and the characters of layouts 0..12 (layout 13 has
// none). Called once by start-up before any worker thread exists.
void FillDeviceCharTable();

// Device codes to text in the given layout: 255 is a blank; a byte that no key carries, or a
// key without a character, ends the text; trailing blanks are removed. A layout number
// outside 0..13 has no table: it reads with the keys of layout 0 (the US English one, which
// the devices also use for keyboard languages the table does not know).
QString DecodeDeviceText(std::span<const std::uint8_t> codes, int layout);

// Character to device code: the code of the first key, in entry order, that types `ch`;
// 255 for a character no key types (the blank included).
std::uint8_t EncodeDeviceChar(char16_t ch, int layout);
// A text to device codes, one code per UTF-16 code unit.
QByteArray EncodeDeviceText(const QString& text, int layout);
