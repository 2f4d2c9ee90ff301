#pragma once
// An ini file held in memory: sections of key lines, read once, answered with typed look-ups
// and defaults. The file on disk is never written.
//
// File format, one line at a time:
// - "[name]" (first character "[", last "]") opens a section; lines before the first header
//   belong to a section without a name.
// - Any other line is a key line of the current section: the key is the text before the
//   first "=", the value the text after it, both without leading and trailing spaces; a
//   line without "=" is a key, unchanged, with an empty value. Blank and comment lines
//   count as key lines too.
// - A section takes its name with its first key line, so a header followed directly by
//   another header (or the end of the file) leaves a section nobody can look up.
// Look-ups compare section names and keys without regard to case; the first section of a
// name and the last key of a name within it count. A value read back loses everything from
// its last ";" on (an inline comment). A look-up that finds nothing enters its default in
// memory, so a second look-up of that key answers the first default.
//
// Numbers are read and written in the C locale. One object serves one thread.
#include <QString>
#include <QStringList>

#include <vector>

class CIniEx {
public:
  CIniEx() = default;
  virtual ~CIniEx() = default;
  CIniEx(const CIniEx&) = delete;
  CIniEx& operator=(const CIniEx&) = delete;

  // Reads the whole file, dropping what an earlier Open read. False when the file cannot be
  // opened (nothing is read) or a read error interrupts it (the lines before the error are
  // kept and LastError() says "Ini open failed").
  bool Open(const QString& path);

  // The value of the key, without its inline comment; the default when the section or the
  // key is missing, which is then entered in memory.
  QString GetValue(const QString& section, const QString& key, const QString& defaultValue);
  // The integer at the start of the value (after blanks, with an optional sign); the
  // default when there is none or it does not fit an int. A missing key is entered as "%d".
  int GetIntValue(const QString& section, const QString& key, int defaultValue);
  // The number at the start of the value, single precision; the default when there is none.
  // A missing key is entered as "%f" (six decimals).
  float GetDoubleValue(const QString& section, const QString& key, float defaultValue);

  const QString& LastError() const noexcept { return m_strLastError; }
  // Path of the open file; empty when none is open.
  const QString& Path() const noexcept { return m_strPath; }
  // Whether a default has been entered in memory.
  bool IsModified() const noexcept { return m_bModified; }
  // Number of sections, the nameless one before the first header included.
  int SectionCount() const noexcept { return m_nLastSection + 1; }

private:
  int FindSection(const QString& name) const;
  int FindKey(int section, const QString& key) const;
  void SetValue(const QString& section, const QString& key, const QString& value);
  void ResetContent();
  // Makes section `index` exist, with empty lists.
  void AddSection(int index);
  // Stores the name of section `index`, extending the name list with empty names.
  void SetSectionName(int index, const QString& name);

  QString m_strLastError;
  std::vector<QStringList> m_ppKeyLists;    // per section: the keys of its lines, in file order
  std::vector<QStringList> m_ppValueLists;  // per section: the values, parallel to the keys
  QStringList m_arrSectionNames;            // per section: its name (may be shorter)
  int m_nLastSection = -1;                  // index of the last section; -1 before any Open
  QString m_strPath;
  bool m_bModified = false;
};
