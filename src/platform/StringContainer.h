#pragma once
// The per-language UI text container, in place of a resource DLL with MUI satellites.
//
// A container is a set of UTF-8 text files in one folder:
//   <base>.en.txt          the neutral container (English, complete); it must exist
//   <base>.<lang>.txt      a language's texts, e.g. Quillon.de.txt, Quillon.zh-Hant.txt
// Each line is "<id><TAB><text>"; in the text "\n", "\t" and "\\" stand for a line break,
// a tab and a backslash. Empty lines and lines starting with '#' are ignored; a later line
// for the same id replaces an earlier one. A string missing from the language's file comes
// from the neutral container, as the system's resource loader falls back.
#include <QHash>
#include <QLocale>
#include <QString>

class CStringContainer {
public:
  // Error codes reported by LastError(), numbered as the system's loader numbers them.
  static constexpr int kErrorFileNotFound = 2;
  static constexpr int kErrorResourceNameNotFound = 1814;

  // Opens the container; false when the neutral file is missing or unreadable.
  bool Open(const QString& folder, const QString& baseName, const QLocale& uiLanguage);
  bool IsOpen() const noexcept { return m_bOpen; }
  // Releases the texts; false when nothing was open.
  bool Close();
  int LastError() const noexcept { return m_nLastError; }

  // Copies string `id` into `buffer`, cut to limit - 1 code units and NUL-terminated.
  // Returns the number of code units copied; 0 when the id is missing or empty, and the
  // buffer is then left as it was.
  int LoadString(unsigned id, char16_t* buffer, int limit);

  // The language files that Open looks for, most specific first, ending with "en".
  static QStringList LanguageTags(const QLocale& uiLanguage);

private:
  static bool ReadFile(const QString& path, QHash<unsigned, QString>& into);

  QHash<unsigned, QString> m_strings;
  bool m_bOpen = false;
  int m_nLastError = 0;
};
