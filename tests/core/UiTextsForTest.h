#pragma once
// Fills the UI string table with marker texts "#<id>", so that a test sees which UI string
// a control shows.
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTextStream>

#include <algorithm>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"

inline void FillUiTextsWithIds() {
  for (int slot = 0; slot < kLoadedLanguageSlots; ++slot) {
    const QString text = QStringLiteral("#%1").arg(LanguageSlotToId(slot));
    std::fill(std::begin(g_szLanguageStrings[slot]), std::end(g_szLanguageStrings[slot]), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), g_szLanguageStrings[slot]);
  }
}

// Sets one UI string to a real text.
inline void SetUiText(int id, const QString& text) {
  const int slot = LanguageIdToSlot(id);
  if (slot < 0) return;
  std::fill(std::begin(g_szLanguageStrings[slot]), std::end(g_szLanguageStrings[slot]), u'\0');
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), std::min<qsizetype>(text.size(), kLanguageSlotWidth - 1),
              g_szLanguageStrings[slot]);
}

// A catalogue line's text with "\n", "\t" and "\\" turned into a line break, a tab and a
// backslash.
inline QString UnescapeCatalogueText(const QString& raw) {
  QString text;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const QChar next = raw[++i];
      text += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    } else {
      text += raw[i];
    }
  }
  return text;
}

// The UI language of a catalogue file, as start-up sets it with the texts: German for
// "Quillon.de.txt", English (United States) for "Quillon.en.txt"; the default locale stays for
// any other file.
inline void SetUiLanguageOfCatalogue(const QString& path) {
  if (path.endsWith(QStringLiteral(".de.txt"))) QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  if (path.endsWith(QStringLiteral(".en.txt"))) QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Sets the UI strings of a catalogue file ("<id>\t<text>" lines, with newline, tab and
// backslash escaped) and its UI language; false when the file cannot be read.
inline bool LoadUiTextsFromCatalogue(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  SetUiLanguageOfCatalogue(path);
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const qsizetype tab = line.indexOf('\t');
    bool number = false;
    const int id = line.left(tab).toInt(&number);
    if (tab < 0 || !number) continue;
    SetUiText(id, UnescapeCatalogueText(line.mid(tab + 1)));
  }
  return true;
}

// Sets the UI strings of the program's catalogue of a language ("en", "de"), found beside the
// test data folder that every test program is given (QUILLON_TEST_DATA); false when it cannot
// be read.
inline bool LoadUiTextsOfLanguage(const QString& tag) {
  return LoadUiTextsFromCatalogue(qEnvironmentVariable("QUILLON_TEST_DATA") +
                                  QStringLiteral("/../../resources/lang/Quillon.%1.txt").arg(tag));
}
inline bool LoadEnglishUiTexts() { return LoadUiTextsOfLanguage(QStringLiteral("en")); }
