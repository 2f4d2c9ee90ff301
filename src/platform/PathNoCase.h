#pragma once
// The program's file and folder names compare without regard to case, as on the system
// it was designed for. These helpers find an existing entry whatever its case on disk;
// new entries are created exactly as the program spells them.
#include <QSet>
#include <QString>

// Returns the path of the existing file or folder whose components match `path` without
// regard to case, or `path` itself when nothing matches (so that a caller can create it).
// Components that exist with the exact spelling are taken as they are.
QString FindPathNoCase(const QString& path);

// Joins a folder and a relative name ("QVReport/messages_en.txt") and resolves it with
// FindPathNoCase.
QString JoinPathNoCase(const QString& folder, const QString& relative);

// A folder whose entries are listed once, to resolve many names below it: Join answers what
// JoinPathNoCase(folder, relative) answers, without listing the folder again for each name
// that is not there (a project folder is asked for a score of kind folders, most of them
// missing).
class CFolderNoCase {
public:
  explicit CFolderNoCase(const QString& folder);
  QString Join(const QString& relative) const;

private:
  QString m_folder;
  bool m_listed = false;          // the folder exists as spelled and its entries are known
  QSet<QString> m_foldedEntries;  // its entries' names, case-folded
};
