/*
 * Derives the file names of a whole test list. NadrTestFilePaths walks the codes in order with one
 * CNadrFileNumbering, whose counters depend on every test before, so a partial or reordered list
 * gives other names. Which files a kind records and where comes from the table behind
 * NadrTestFolder and its neighbours.
 */
#include "nadr/files/NadrTestFiles.h"

#include <string_view>

#include "nadr/files/NadrTestTypes.h"
#include "platform/PathNoCase.h"

namespace {

// The position here is only the counter index. "EKARBE" stands once, which is what makes codes 2
// and 64 count together.
constexpr std::array<std::string_view, 5> kFolders{"SEITEFAS", "EKARBE", "NOITCART", "REFFUB", "ENIGNE"};

// Also -1 for the hydraulic kinds: they have a folder, such as "REVO", but none of these five.
int FolderIndex(std::uint8_t code) noexcept {
  const std::string_view folder = NadrTestFolder(code);
  for (std::size_t i = 0; i < kFolders.size(); ++i)
    if (kFolders[i] == folder) return static_cast<int>(i);
  return -1;
}

QString Numbered(const QString& folderPath, const char* pattern, int number) {
  return JoinPathNoCase(folderPath, QString::asprintf(pattern, number));
}

}  // namespace

NADRTESTFILENUMBERS CNadrFileNumbering::Next(std::uint8_t code) noexcept {
  NADRTESTFILENUMBERS numbers;
  const int folder = FolderIndex(code);
  if (folder < 0) return numbers;
  // For the codes 4, 2, 64, 4 the acceleration numbers are 0, 0, 1, 1 and the load numbers 0, -1,
  // -1, 1; the test with code 64 is thus "EKARBE/ACCEL001.TML".
  if (NadrTestHasAccelFile(code)) numbers.accel = m_accel[static_cast<std::size_t>(folder)]++;
  if (NadrTestHasLoadFile(code)) numbers.load = m_load[static_cast<std::size_t>(folder)]++;
  return numbers;
}

QString NadrProjectFilePath(const QString& measurementFolder) {
  return JoinPathNoCase(measurementFolder, QStringLiteral("DOV/PROJDATA.TML"));
}

QString NadrTestFolderPath(const QString& measurementFolder, std::uint8_t code) {
  const std::string_view folder = NadrTestFolder(code);
  // Without this return an unknown code would be joined as an empty name instead of giving the
  // empty path callers can test for.
  if (folder.empty()) return {};
  return JoinPathNoCase(measurementFolder, QString::fromLatin1(folder.data(), static_cast<qsizetype>(folder.size())));
}

QString NadrAccelFileName(const QString& folderPath, int number) { return Numbered(folderPath, "ACCEL%03d.TML", number); }

QString NadrLoadFileName(const QString& folderPath, int number) { return Numbered(folderPath, "LOAD%04d.TML", number); }

std::vector<NADRTESTFILEPATHS> NadrTestFilePaths(const QString& measurementFolder, std::span<const std::uint8_t> codes) {
  std::vector<NADRTESTFILEPATHS> paths;
  paths.reserve(codes.size());
  CNadrFileNumbering numbering;
  for (const std::uint8_t code : codes) {
    const NADRTESTFILENUMBERS numbers = numbering.Next(code);
    const QString folder = NadrTestFolderPath(measurementFolder, code);
    NADRTESTFILEPATHS files;
    if (numbers.accel >= 0) files.accel = NadrAccelFileName(folder, numbers.accel);
    if (numbers.load >= 0) files.load = NadrLoadFileName(folder, numbers.load);
    paths.push_back(std::move(files));
  }
  return paths;
}
