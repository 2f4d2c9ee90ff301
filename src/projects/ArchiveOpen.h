// Opening a project archive for the import so that the archive's own directory reader
// (ArchiveLayout.h), which reads the directory unzip and Python's zipfile read, and the ZIP
// library read the same directory: the one whose entries the layout reader has checked for
// overlapping data and lying sizes is the one the library extracts from. An archive that the
// library reads otherwise (it may take another end record of the file) is refused.
#include <QString>

#include <zip.h>

#include <vector>

#include "projects/ArchiveLayout.h"
#include "projects/ZipHelpers.h"

// Whether the library lists exactly the entries of `layout`: as many, in the same order, with
// the same names, stated sizes, CRCs, compression methods, encryption flags, and systems and
// external attributes, which tell folders and links.
bool ZipListsLayout(zip_t* archive, const std::vector<ARCHIVELAYOUTENTRY>& layout);

// Reads the layout of the archive at path, then opens it with the library, which must list
// the same entries (ZipListsLayout) and find each entry's packed data at the layout's data
// offset; every entry's local header must state what the directory states (unzip unpacks by
// the local header: its method and, for a stored entry, its sizes). Null with error (a UI
// text) when either refuses the file or they disagree.
ZipPtr OpenImportArchive(const QString& path, QString& error);
