#pragma once
// The two downloads that cut the sensor unit's and the load device's continuous recordings
// ("acc_data.tml", "loaddata.tml" in "PR/<d>") into one file per test, run on the unit's
// worker thread once the matching step has mapped every test onto both recordings. Per
// project the recording's header is read once; per test only the records of its window are
// read, in pieces of at most kCutPieceBytes straight into the test's file (CNadrWindowFile),
// which is then reloaded, fitted to the test's duration and saved (NadrTestFileCut). A load
// device whose firmware answers only a read of the whole rest of a file hands each recording
// over once into a temporary copy (CNadrRecordingCopy), from which the windows are cut. Files
// are named through the measurement's numbering (NadrTestFilePaths) in "<Temp>/<d>".
//
// Only a test whose window the matching step mapped is cut; a test that could not be mapped
// already has its message. The passes touch no row and no widget; they post to the owner:
//   WM_VR3_PROGRESS / WM_TAV_PROGRESS  (0, bytes done × 100 ÷ bytes expected)
//   WM_DOV_ROW_UPDATE3  (row index, 0, payload NADRTESTOUTCOME)  one per test tried, and one
//                       with test −1 for a text about the whole row
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "nadr/units/NADRMEASLISTITEM.h"
#include "nadr/units/NadrTestFileCut.h"
#include "nadr/units/NadrUnitRules.h"

class CFileSystemDevice;
class CKL2Device;
class CNadrRecordingCopy;
class CTAVDevice;
class QObject;

// What the downloads need of a test, copied before their threads start.
struct NADRDOWNLOADTEST {
  std::uint8_t type = 0;
  double duration = 0.0;
  std::int64_t sensorStart = 0, sensorEnd = 0;  // fast-channel samples
  std::int64_t loadStart = 0, loadEnd = 0;      // load samples
  NADRWINDOWSTATE sensorWindow = NADRWINDOW_NOT_NEEDED;
  NADRWINDOWSTATE loadWindow = NADRWINDOW_NOT_NEEDED;
};
struct NADRDOWNLOADROW {
  std::intptr_t index = 0;  // the record's index in the page's array
  QString d;
  std::vector<NADRDOWNLOADTEST> tests;
};
std::vector<NADRDOWNLOADROW> NadrDownloadRows(const std::vector<NADRMEASLISTITEM>& rows);

// What became of one test's file on one unit (test −1: a text for the row only).
struct NADRTESTOUTCOME {
  NADRUNIT unit = NADRUNIT_KL2;
  int test = -1;
  bool written = false;     // written, reloaded, fitted (or kept, when short) and saved
  std::uint64_t bytes = 0;  // header + records read, when written
  QString text;             // for the row's message column; empty when there is nothing to say
};

inline constexpr std::uint32_t kCutPieceBytes = 1u << 20;

class CNadrTestDownloads {
public:
  // `owner` receives the messages; `nadrFolder` is the inspection data folder; a set `stop`
  // ends the passes at their next piece.
  CNadrTestDownloads(QObject* owner, QString nadrFolder, const std::atomic<std::uint8_t>& stop);

  // `expected`: the bytes the matching step expects from this unit over all rows.
  void CutKL2(CKL2Device& unit, const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected) const;
  // `version`: the load device's firmware version, which decides the record size; an unknown
  // one (negative) reads nothing and names every row that needed load data.
  void CutTAV(CTAVDevice& unit, const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected, float version) const;

private:
  // What differs between the two units.
  struct CUTPLAN {
    NADRUNIT unit;
    const char* recording;
    std::uint32_t headerBytes;
    std::uint32_t recordBytes;
    int tickOffset;  // where a record carries its number
    unsigned progressMessage;
    // The test's window in records of the recording's numbering; false when it has none to cut.
    std::function<bool(const NADRDOWNLOADTEST&, std::uint32_t& first, std::uint32_t& records)> window;
    std::function<bool(std::uint32_t first, int& count, std::uint8_t* buffer, int& total)> read;
    // Plain bytes from the file position (the header).
    std::function<bool(std::uint8_t* buffer, std::uint32_t bytes)> readBytes;
    std::function<NADRFILEFIX(const QString&, double, std::uint64_t)> fix;
    // Set for a unit that answers only a read of the whole rest of a file: copies the
    // recording `name` of the current folder into the local file at `path`.
    std::function<bool(const QString& name, const QString& path)> copyWhole;
  };
  // Where a row's recording is read from: the unit's open file or a local copy of it.
  struct CUTSOURCE {
    std::function<bool(std::uint32_t position)> seek;
    std::function<bool(std::uint8_t* buffer, std::uint32_t bytes)> readBytes;
    std::function<bool(std::uint32_t first, int& count, std::uint8_t* buffer, int& total)> read;
  };
  // Reads from `copy`, whose records are `recordBytes` long with their number at `sequenceOffset`.
  static CUTSOURCE CopySource(CNadrRecordingCopy& copy, std::uint32_t recordBytes, int sequenceOffset);
  void Cut(const CUTPLAN& plan, CFileSystemDevice& unit, const std::vector<NADRDOWNLOADROW>& rows,
           std::uint64_t expected) const;
  // Reads the window into `file`; the records read, or −1 when a read failed.
  std::int64_t ReadWindow(const CUTPLAN& plan, const CUTSOURCE& source, std::uint32_t first, std::uint32_t records,
                          std::uint64_t recordIndex, CNadrWindowFile& file) const;
  void PostOutcome(std::intptr_t row, NADRTESTOUTCOME outcome) const;

  QObject* m_pOwner;
  QString m_strNADRFolder;
  const std::atomic<std::uint8_t>& m_bStop;
};
