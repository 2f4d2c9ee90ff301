#pragma once
// Reader of the wear-report message catalogues ("messages_en.txt" and its siblings).
//
// Line layout, positions from 0, line end removed:
//   0..1  any two characters   2..3  group, hex   4..5  id, hex   6  '='   7..  text
// Lines of 7 characters or fewer, or without '=' at position 6, are skipped, as are lines
// whose group or id is not hexadecimal. A later line for the same pair replaces an earlier.
#include <QString>

// Reads the catalogue at `path` into table[group * 256 + id] (65,536 entries).
// Returns false when the file cannot be opened; the table is then untouched.
bool ReadWearReportCatalogue(const QString& path, QString* table);
