/*
 * Cuts each test's window out of the long recordings on the units and writes it as a test file of
 * its own. CutKL2 and CutTAV describe their unit in a CUTPLAN, with record size, window choice,
 * reading functions and final fix, and Cut runs the same loop for both. For each project Cut opens
 * the recording, or a local copy of it, reads its head once and then lets ReadWindow fetch the
 * records test by test. Outcomes are posted to the page with the row index and test number, and no
 * record of the page is touched here.
 */
#include "nadr/units/CNadrTestDownloads.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <optional>

#include "devices/MeasurementRecords.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "nadr/units/CNadrUnitFolders.h"
#include "nadr/units/NadrChannelFit.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrRecordingCopy.h"
#include "nadr/units/NadrSyncMatching.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/Messaging.h"
#include "platform/ProgramMessage.h"
#include "platform/WindowMessages.h"

namespace {

// The sample record's opening in front of the records: '<', length, "Measurement>".
constexpr std::uint32_t kCutRecordHeaderBytes = 17;

// 300 of 400 bytes give 75. The cap at 100 covers files that turn out larger than the matching
// expected.
std::intptr_t CutPercent(std::uint64_t done, std::uint64_t expected) {
  return expected == 0 ? 100 : static_cast<std::intptr_t>(std::min<std::uint64_t>(100, done * 100 / expected));
}

// Lowest byte first: 34 12 00 00 (hex) gives 1234 hex. The caller must make sure that four bytes
// are there, as nothing is checked.
std::uint32_t CutU32(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// "SEITEFAS/ACCEL000.TML": how the message column names a test's file.
QString CutFileLabel(const QString& path) {
  const QFileInfo info(path);
  return info.dir().dirName() + QLatin1Char('/') + info.fileName();
}

// A window of [start, end) in units of `perRecord`, as records; false when there is none.
bool CutWindow(NADRWINDOWSTATE state, std::int64_t start, std::int64_t end, std::int64_t perRecord,
               std::uint32_t& first, std::uint32_t& records) {
  // Both ends are divided and rounded down. With 10 units to a record, a window from 95 to 128
  // becomes first = 9 and records = 3, while one from 12 to 18 lies within a single record and is
  // refused.
  if (state != NADRWINDOW_MAPPED || start < 0 || end <= start) return false;
  const std::int64_t from = start / perRecord, to = end / perRecord;
  // With the end inside 32 bits, the start and the count fit as well, which makes the two casts
  // below lossless.
  if (to <= from || to > std::numeric_limits<std::uint32_t>::max()) return false;
  first = static_cast<std::uint32_t>(from);
  records = static_cast<std::uint32_t>(to - from);
  return true;
}

}  // namespace

// Gives a local copy the same three functions that a unit offers, so that ReadWindow need not know
// which it reads. The functions hold the copy by reference, so it must outlive the returned
// source.
CNadrTestDownloads::CUTSOURCE CNadrTestDownloads::CopySource(CNadrRecordingCopy& copy, std::uint32_t recordBytes,
                                                             int sequenceOffset) {
  const RECORDBYTESREAD readBytes = [&copy](std::uint8_t* buffer, std::uint32_t bytes) { return copy.Read(buffer, bytes); };
  const RECORDSEEK seek = [&copy](std::uint32_t position) { return copy.Seek(position); };
  return {seek, readBytes,
          [&copy, readBytes, seek, recordBytes, sequenceOffset](std::uint32_t first, int& count, std::uint8_t* buffer,
                                                                int& total) {
            return ReadMeasurementRecords(readBytes, seek, copy.Position(), first, count, buffer,
                                          static_cast<int>(recordBytes), sequenceOffset, total);
          }};
}

// Takes the windows that MatchSyncTables left in the records. Tests keep their positions, so the
// test number in an outcome leads back to the same entry of aTests.
std::vector<NADRDOWNLOADROW> NadrDownloadRows(const std::vector<NADRMEASLISTITEM>& rows) {
  std::vector<NADRDOWNLOADROW> result;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NADRMEASLISTITEM& r = rows[i];
    NADRDOWNLOADROW row{static_cast<std::intptr_t>(i), r.strFolder, {}};
    // The clamp keeps a negative or too large count from running outside the test array.
    for (int t = 0; t < std::clamp(r.nTestCount, 0, kNadrMaxTests); ++t) {
      const SINGLENADRTESTITEM& test = r.aTests[static_cast<std::size_t>(t)];
      row.tests.push_back(NADRDOWNLOADTEST{test.type, test.duration, test.start[NADRMARK_SENSOR], test.end[NADRMARK_SENSOR],
                                           test.start[NADRMARK_LOAD], test.end[NADRMARK_LOAD],
                                           test.window[NADRMARK_SENSOR], test.window[NADRMARK_LOAD]});
    }
    result.push_back(std::move(row));
  }
  return result;
}

CNadrTestDownloads::CNadrTestDownloads(QObject* owner, QString nadrFolder, const std::atomic<std::uint8_t>& stop)
    : m_pOwner(owner), m_strNADRFolder(std::move(nadrFolder)), m_bStop(stop) {}

void CNadrTestDownloads::PostOutcome(std::intptr_t row, NADRTESTOUTCOME outcome) const {
  PostMessage(m_pOwner, WM_DOV_ROW_UPDATE3, static_cast<std::uintptr_t>(row), 0, MakeMessagePayload(std::move(outcome)));
}

// The windows are given in ticks finer than the recording's samples, hence the division by
// kNadrFastSamplesPerTick in the window function. The record number sits one byte into a record,
// which is the 1 among the plan's values.
void CNadrTestDownloads::CutKL2(CKL2Device& unit, const std::vector<NADRDOWNLOADROW>& rows,
                                std::uint64_t expected) const {
  CUTPLAN plan{NADRUNIT_KL2,
               kNadrUnitAccelRecording,
               static_cast<std::uint32_t>(kNadrSensorHeaderBytes),
               static_cast<std::uint32_t>(kNadrSensorBytesPerTick),
               1,
               WM_VR3_PROGRESS,
               [](const NADRDOWNLOADTEST& t, std::uint32_t& first, std::uint32_t& records) {
                 return CutWindow(t.sensorWindow, t.sensorStart, t.sensorEnd, kNadrFastSamplesPerTick, first, records);
               },
               [&unit](std::uint32_t first, int& count, std::uint8_t* buffer, int& total) {
                 return unit.ReadMeasurementSamples(first, count, buffer, total);
               },
               [&unit](std::uint8_t* buffer, std::uint32_t bytes) { return unit.ReadFileBlock(buffer, bytes, nullptr, 0, 0, 0); },
               &NadrFixAccelFile};
  Cut(plan, unit, rows, expected);
}

void CNadrTestDownloads::CutTAV(CTAVDevice& unit, const std::vector<NADRDOWNLOADROW>& rows, std::uint64_t expected,
                                float version) const {
  // The record size depends on the firmware version, and 0 stands for a version it cannot be told
  // from.
  const int recordSize = NadrLoadRecordSize(version);
  if (recordSize == 0) {
    // Without the firmware version the records cannot be told apart: nothing is read.
    for (const NADRDOWNLOADROW& row : rows)
      if (std::any_of(row.tests.begin(), row.tests.end(), [](const NADRDOWNLOADTEST& t) { return t.loadWindow != NADRWINDOW_NOT_NEEDED; }))
        PostOutcome(row.index, {NADRUNIT_TAV, -1, false, 0,
                                QStringLiteral("No load data read: the load device's firmware version is unknown.")});
    return;
  }
  // Here the window is already counted in records, so it is divided by 1, and the record number
  // starts at the record's first byte.
  CUTPLAN plan{NADRUNIT_TAV,
               kNadrUnitLoadRecording,
               static_cast<std::uint32_t>(kNadrLoadHeaderBytes),
               static_cast<std::uint32_t>(recordSize),
               0,
               WM_TAV_PROGRESS,
               [](const NADRDOWNLOADTEST& t, std::uint32_t& first, std::uint32_t& records) {
                 return CutWindow(t.loadWindow, t.loadStart, t.loadEnd, 1, first, records);
               },
               [&unit, recordSize](std::uint32_t first, int& count, std::uint8_t* buffer, int& total) {
                 return unit.ReadMeasurementSamples(first, count, buffer, recordSize, total);
               },
               [&unit](std::uint8_t* buffer, std::uint32_t bytes) { return unit.ReadFileBlock(buffer, bytes, nullptr, 0, 0, 0); },
               &NadrFixLoadFile};
  // When this is set, Cut fetches the entire recording into a local copy first and seeks in that
  // instead of on the unit.
  if (unit.StreamsFileContents())
    plan.copyWhole = [&unit](const QString& name, const QString& path) {
      std::uint32_t size = 0;
      return unit.DownloadFile(name, path, size, nullptr, 0, 0, 0);
    };
  Cut(plan, unit, rows, expected);
}

// A failure is reported and passed over at the smallest level it concerns: a recording that cannot
// be read costs its row, a test file that cannot be written costs only that test.
void CNadrTestDownloads::Cut(const CUTPLAN& plan, CFileSystemDevice& unit, const std::vector<NADRDOWNLOADROW>& rows,
                             std::uint64_t expected) const {
  const QString recording = QString::fromLatin1(plan.recording).toUpper();
  CNadrUnitFolders folders(unit);
  // Without the unit's "PR" no recording is opened: every row that needs one says so.
  const bool inProjects = unit.ChangeToTopDirectory() && unit.ChangeDirectory(QLatin1String(kNadrUnitProjectsFolder));
  std::uint64_t done = 0;
  // The header, the sample record's opening and its first record, whose number tells how
  // the unit numbered the records.
  const std::uint32_t headBytes = plan.headerBytes + kCutRecordHeaderBytes + plan.recordBytes;
  // The temporary folder and the file paths are worked out before the unit is asked for anything,
  // so rows without a file for this unit cost no access to it.
  for (const NADRDOWNLOADROW& row : rows) {
    std::vector<std::uint8_t> codes;
    for (const NADRDOWNLOADTEST& t : row.tests) codes.push_back(t.type);
    const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(m_strNADRFolder, row.d);
    if (!folder) continue;
    const std::vector<NADRTESTFILEPATHS> paths = NadrTestFilePaths(folder->Path(), codes);
    const auto pathOf = [&](std::size_t t) { return plan.unit == NADRUNIT_KL2 ? paths[t].accel : paths[t].load; };
    bool any = false;
    for (std::size_t t = 0; t < paths.size(); ++t) any = any || !pathOf(t).isEmpty();
    if (!any) continue;
    if (m_bStop.load() != 0) break;

    QByteArray head(static_cast<qsizetype>(headBytes), '\0');
    const bool entered = inProjects && folders.EnterProject(row.d);
    // Declared ahead of source, so that it is destroyed after the functions that refer to it.
    std::optional<CNadrRecordingCopy> copy;
    CUTSOURCE source;
    bool opened = false;
    if (plan.copyWhole) {
      copy.emplace();
      opened = entered && copy->Fill([&](const QString& path) { return plan.copyWhole(recording, path); });
      source = CopySource(*copy, plan.recordBytes, plan.tickOffset);
    } else {
      opened = entered && unit.OpenFileForReading(recording);
      source = {[&unit](std::uint32_t position) { return unit.SeekFile(position); }, plan.readBytes, plan.read};
    }
    // Only an open file on the unit is closed; a copy was closed when it was made.
    const auto closeRecording = [&] {
      if (!plan.copyWhole) unit.CloseFile();
    };
    // One read fetches the header, which every test file of this row gets, and the first record's
    // number. Without it neither could be known, so the whole row is given up.
    const bool headRead = opened && source.readBytes(reinterpret_cast<std::uint8_t*>(head.data()), headBytes);
    if (!headRead) {
      if (opened) closeRecording();
      // Test -1 marks an outcome of the row as a whole; the page shows its text and marks no test.
      PostOutcome(row.index, {plan.unit, -1, false, 0, QStringLiteral("%1 could not be read from the unit.").arg(plan.recording)});
      folders.LeaveToProjects();
      continue;
    }
    const QByteArray header = head.left(static_cast<qsizetype>(plan.headerBytes));
    // The number of the recording's first record: past the header and the 17 opening bytes, then
    // at the unit's own offset within the record.
    const std::uint32_t base = CutU32(head, static_cast<qsizetype>(plan.headerBytes + kCutRecordHeaderBytes) + plan.tickOffset);

    for (std::size_t t = 0; t < paths.size() && m_bStop.load() == 0; ++t) {
      const QString path = pathOf(t);
      std::uint32_t first = 0, records = 0;
      // Tests without a file for this unit, and those whose window is not mapped or is empty, are
      // passed over with no outcome posted.
      if (path.isEmpty() || !plan.window(row.tests[t], first, records)) continue;
      // The reader's own turn of a number into a record position.
      const std::uint64_t recordIndex = base != 0 ? (base < first ? first - base : 0) : first;
      NADRTESTOUTCOME outcome{plan.unit, static_cast<int>(t), false, 0, {}};
      CNadrWindowFile file;
      if (!file.Begin(path, header)) {
        file.Discard();
        outcome.text = QStringLiteral("%1 could not be written.").arg(CutFileLabel(path));
        PostOutcome(row.index, std::move(outcome));
        continue;
      }
      const std::int64_t read = ReadWindow(plan, source, first, records, recordIndex, file);
      // ReadWindow gives -1 on a stop or a failure, and a window beyond the recording's end gives
      // no records; either way the started file is dropped.
      if (read <= 0) {
        file.Discard();
        outcome.text = QStringLiteral("%1 could not be read from the unit.").arg(CutFileLabel(path));
        PostOutcome(row.index, std::move(outcome));
        continue;
      }
      NADRFILEFIX fix;
      // A failed finish leaves `path` as it was; only the file written here is taken back.
      const bool finished = file.Finish();
      // The fix works on the finished file under its final path, so it must follow a successful
      // Finish.
      if (finished) fix = plan.fix(path, row.tests[t].duration, recordIndex);
      if (!fix.saved) {
        if (finished) QFile::remove(path);
        outcome.text = QStringLiteral("%1 could not be written.").arg(CutFileLabel(path));
      } else {
        outcome.written = true;
        // What was really read counts, not what the window asked for; the page adds the same
        // figure to the row's bytes.
        outcome.bytes = plan.headerBytes + static_cast<std::uint64_t>(read) * plan.recordBytes;
        done += outcome.bytes;
        if (fix.shortened) outcome.text = QStringLiteral("%1 is shorter than the test.").arg(CutFileLabel(path));
        PostMessage(m_pOwner, plan.progressMessage, 0, CutPercent(done, expected));
      }
      PostOutcome(row.index, std::move(outcome));
    }
    // A stop inside the test loop also ends up here, so the recording is closed and the folder
    // left before the next row's check ends the pass.
    closeRecording();
    folders.LeaveToProjects();
  }
}

// Returns the records written, which may be fewer than asked for when the recording ends inside
// the window, or -1 when stopped or when a read or write fails.
std::int64_t CNadrTestDownloads::ReadWindow(const CUTPLAN& plan, const CUTSOURCE& source, std::uint32_t first,
                                            std::uint32_t records, std::uint64_t recordIndex,
                                            CNadrWindowFile& file) const {
  // At least one record is read at a time, even if a record were larger than a piece; with 0 the
  // loop would ask for nothing.
  const std::uint32_t perPiece = std::max<std::uint32_t>(1, kCutPieceBytes / plan.recordBytes);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(records, perPiece)) * plan.recordBytes);
  std::uint64_t done = 0;
  // The record total is unknown until the first read reports it, so the largest value lets the
  // loop begin. At position 500 with 300 records wanted and 700 in the file, a first read that
  // brings 200 ends the loop, and 200 is returned.
  std::uint64_t total = std::numeric_limits<std::uint64_t>::max();
  while (done < records && recordIndex + done < total) {
    // Every piece starts again from the end of the header, because the reader finds its record
    // from there by the number it is given.
    if (m_bStop.load() != 0 || !source.seek(plan.headerBytes)) return -1;
    // Passed as the number wanted and returned as the number read. It never exceeds the records
    // the buffer was sized for.
    int count = static_cast<int>(std::min<std::uint64_t>(records - done, perPiece));
    int inFile = 0;
    if (!source.read(first + static_cast<std::uint32_t>(done), count, buffer.data(), inFile) || count <= 0) return -1;
    total = static_cast<std::uint64_t>(inFile);
    if (!file.Append(buffer.data(), static_cast<std::size_t>(count) * plan.recordBytes)) return -1;
    done += static_cast<std::uint64_t>(count);
  }
  return static_cast<std::int64_t>(done);
}
