#pragma once
// Where the tests of an inspection measurement keep their recordings, and how the per-test
// files are numbered. The download that splits the units' recordings into per-test files,
// the import of older measurements and the test views all name the files through this one
// numbering, so that a view opens the file the download wrote.
//
// Numbering: each traction-lift folder has an acceleration counter and a load counter, both
// from 0. Walking the test list in order, a test takes its folder's counter for each file
// its kind records and advances it, whether or not the file can then be written. Codes 2
// and 64 share the acceleration counter of "EKARBE"; a safeties test (4) gets the same
// number for its acceleration and its load file.
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The numbers of one test's files; -1 for a file its kind does not record.
struct NADRTESTFILENUMBERS {
  int accel = -1;
  int load = -1;
};

class CNadrFileNumbering {
public:
  // The numbers of the next test of the list. A code that is no traction-lift test gets
  // no number and uses none.
  NADRTESTFILENUMBERS Next(std::uint8_t code) noexcept;

private:
  // Counters per traction-lift folder, in the order of kFolders in the source.
  std::array<int, 5> m_accel{};
  std::array<int, 5> m_load{};
};

// The measurement's project file, "<measurement>/DOV/PROJDATA.TML".
QString NadrProjectFilePath(const QString& measurementFolder);
// "<measurement>/<folder of the kind>"; empty for a code that is no test kind. Existing
// folders are found whatever their case on disk.
QString NadrTestFolderPath(const QString& measurementFolder, std::uint8_t code);
// "<folder>/ACCEL%03d.TML" and "<folder>/LOAD%04d.TML"; an existing file is found whatever
// its case on disk.
QString NadrAccelFileName(const QString& folderPath, int number);
QString NadrLoadFileName(const QString& folderPath, int number);

// The full paths of the files of each test of a test list, below `measurementFolder`, in
// list order: the one function from a test list to file names, for the downloads that
// write the files and the views that open them. A test without a file of a kind has an
// empty path there; a code that is no traction-lift test has none and uses no number.
struct NADRTESTFILEPATHS {
  QString accel;
  QString load;
};
std::vector<NADRTESTFILEPATHS> NadrTestFilePaths(const QString& measurementFolder, std::span<const std::uint8_t> codes);
