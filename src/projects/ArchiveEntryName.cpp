/*
 * Decodes the stored name bytes of ZIP entries, escapes them for messages and decides whether a
 * name can serve as a path. The functions share no state, and those with a why parameter set it
 * only when they return false. An entry's bytes are decoded first and the text is then split into
 * parts; the escaped form is for display alone, as it no longer leads to the entry.
 * UnzipWritesNameAsListed works on the bytes instead of the text, because what it looks for is
 * defined by byte values.
 */
#include "projects/ArchiveEntryName.h"

#include <QStringDecoder>

#include <algorithm>

#include "core/LanguageStrings.h"
#include "platform/Windows1252.h"

namespace {
// "its name is not a path below the project folder", "its name is empty or has an empty
// part", "its name holds a NUL byte".
constexpr int kEntryNameNotBelowText = 1446;
constexpr int kEntryNameEmptyText = 1447;
constexpr int kEntryNameNulText = 1448;
// "its name holds the character %1, which some ZIP programs leave out of the name they write",
// "its name ends in "%1", which some ZIP programs take for a version number and leave out of
// the name they write".
constexpr int kEntryNameLeftOutCharText = 1846;
constexpr int kEntryNameVersionSuffixText = 1847;

// The upper half of code page 437 (bytes 0x80 to 0xFF); the lower half is ASCII.
constexpr char16_t kCodePage437Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
}  // namespace

QString DecodeArchiveEntryName(const QByteArray& raw) {
  // Stateless makes a sequence cut off at the end an error instead of a state kept for a next
  // call. A lone 0xE4 therefore falls through to Windows-1252 and becomes "ä".
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(raw);
  if (!utf8.hasError()) return text;
  return DecodeWindows1252(raw);
}

QString ShownArchiveEntryName(const QString& name) {
  // The control characters: U+0000 to U+001F and U+007F to U+009F.
  const auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
  if (std::none_of(name.begin(), name.end(), control)) return name;
  QString shown;
  shown.reserve(name.size() + 8);
  for (const QChar c : name) {
    if (!control(c)) {
      shown += c;
    } else if (c.unicode() == 0) {
      shown += QLatin1String("\\0");
    } else {
      // Only the digits are upper-cased and padded, so U+0007 becomes "\x07" and U+001B becomes
      // "\x1B".
      shown += QLatin1String("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
  }
  return shown;
}

QString ShownArchiveEntryName(const QByteArray& raw) { return ShownArchiveEntryName(DecodeArchiveEntryName(raw)); }

QString DecodeCodePage437(const QByteArray& raw) {
  QString text;
  text.reserve(raw.size());
  for (const char byte : raw) {
    // Plain char may be signed; without the cast a byte from 0x80 up could give a negative index.
    // 0x84 takes element 4 of the table, U+00E4.
    const auto code = static_cast<unsigned char>(byte);
    text += code < 0x80 ? QChar(code) : QChar(kCodePage437Upper[code - 0x80]);
  }
  return text;
}

bool UnzipWritesNameAsListed(const QByteArray& name, QString& why) {
  for (const char byte : name) {
    const auto code = static_cast<unsigned char>(byte);
    // A byte test is enough for UTF-8 names too: bytes of multi-byte characters lie between 0x80
    // and 0xF4, so none is mistaken for one of these.
    if (code >= 0x20 && code != 0x7F && code != 0xFF) continue;
    why = UiTextOfId(kEntryNameLeftOutCharText).arg(ShownArchiveEntryName(QByteArray(1, byte)));
    return false;
  }
  if (name.endsWith('/')) return true;  // a folder's name keeps its ';'
  const qsizetype semicolon = name.lastIndexOf(';');
  // A '/' after the last ';' puts the semicolon in a folder's part, so "a;1/b" passes.
  if (semicolon < 0 || name.indexOf('/', semicolon) >= 0) return true;
  const QByteArray suffix = name.mid(semicolon);
  // The ';' itself is skipped. For "a.TML;" the remaining range is empty and all_of holds, so the
  // name is refused; "a;1b" passes.
  if (!std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
  why = UiTextOfId(kEntryNameVersionSuffixText).arg(QString::fromLatin1(suffix));
  return false;
}

bool IsWearMonitorSettingsEntry(QStringView name) {
  if (name.startsWith(QLatin1Char('/'))) name = name.mid(1);
  const QLatin1StringView folder(kWearMonitorFolderName);
  // The exact length (6 + 1 + 9 = 16) is compared first: it keeps at() within the name and rules
  // out anything between the folder and the file name.
  return name.size() == folder.size() + 1 + qsizetype(sizeof(kWearMonitorSettingsName) - 1) &&
         name.startsWith(folder, Qt::CaseInsensitive) && name.at(folder.size()) == QLatin1Char('/') &&
         name.endsWith(QLatin1StringView(kWearMonitorSettingsName), Qt::CaseInsensitive);
}

bool SplitArchiveEntryName(const QString& name, ARCHIVEENTRYPATH& path, QString& why) {
  if (name.contains(QLatin1Char('\\'))) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  QStringView rest(name);
  if (rest.startsWith(QLatin1Char('/'))) rest = rest.mid(1);
  if (rest.startsWith(QLatin1Char('/'))) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  // Noted before the slash is cut off. A bare "/" has already lost its only slash above and is
  // refused as empty below.
  const bool folder = rest.endsWith(QLatin1Char('/'));
  if (folder) rest.chop(1);
  if (rest.isEmpty()) {
    why = UiTextOfId(kEntryNameEmptyText);
    return false;
  }
  // Only ASCII letters count as a drive, so "C:x" is refused while "ä:x" goes on.
  if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter() && rest.at(0).unicode() < 128) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  QStringList parts;
  // One trailing slash is gone by now, so an empty part means a doubled one: "a//b" as well as
  // "a//", which has become "a/".
  for (const QStringView part : rest.split(QLatin1Char('/'))) {
    if (part.isEmpty()) {
      why = UiTextOfId(kEntryNameEmptyText);
      return false;
    }
    if (part == QLatin1String(".") || part == QLatin1String("..")) {
      why = UiTextOfId(kEntryNameNotBelowText);
      return false;
    }
    if (part.contains(QChar(0))) {
      why = UiTextOfId(kEntryNameNulText);
      return false;
    }
    parts << part.toString();
  }
  // Set only once every part has passed, so a refusal leaves the caller's path as it was.
  path.parts = parts;
  path.folder = folder;
  return true;
}
