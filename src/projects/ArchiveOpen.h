#pragma once
// Opening a project archive for the import so that the archive's own directory reader
// (ArchiveLayout.h) and the ZIP library read the same directory: the one whose entries the
// layout reader has checked for overlapping data and lying sizes is the one the library
// extracts from.
#include <QString>

#include <zip.h>

#include <vector>

#include "projects/ArchiveLayout.h"
#include "projects/ZipHelpers.h"

// Whether the library lists exactly the entries of `layout`: as many, in the same order, with
// the same names and stated sizes.
bool ZipListsLayout(zip_t* archive, const std::vector<ARCHIVELAYOUTENTRY>& layout);

// Reads the layout of the archive at path, then opens it with the library, which must list
// the same entries (ZipListsLayout). The layout reader takes a file whose tail holds exactly
// one end record, so both find every entry at the same place. Null with error (a UI text) when
// either refuses the file or they disagree.
ZipPtr OpenImportArchive(const QString& path, QString& error);
