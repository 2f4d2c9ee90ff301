#include "projects/ArchiveOpen.h"

#include <cstring>
#include <memory>

#include "core/LanguageStrings.h"
#include "projects/ArchiveEntryName.h"
#include "projects/ArchiveFileSource.h"

namespace {
// "%1 cannot be read: %2", "the archive holds more than one directory, and not every ZIP
// program reads the same one".
constexpr int kOpenCannotReadText = 1462;
constexpr int kOpenTwoDirectoriesText = 1678;
// "The entry "%1" is refused: %2", "its local header states another compression method than
// the archive's directory", "... names another file (%1)", "... states other flags ...",
// "... another size ...", "... another CRC ...".
constexpr int kOpenEntryRefusedText = 1445;
constexpr int kOpenLocalMethodText = 1704;
constexpr int kOpenLocalNameText = 1750;
constexpr int kOpenLocalFlagsText = 1751;
constexpr int kOpenLocalSizeText = 1752;
constexpr int kOpenLocalCrcText = 1753;

// Why the local header of `entry` is refused, in the UI language; empty when it agrees with
// the directory.
QString LocalHeaderReason(const ARCHIVELAYOUTENTRY& entry) {
  switch (entry.localDisagrees) {
    case LOCALHEADERFIELD::None: return {};
    case LOCALHEADERFIELD::Method: return UiTextOfId(kOpenLocalMethodText);
    case LOCALHEADERFIELD::Name: return UiTextOfId(kOpenLocalNameText).arg(ShownArchiveEntryName(entry.localName));
    case LOCALHEADERFIELD::Flags: return UiTextOfId(kOpenLocalFlagsText);
    case LOCALHEADERFIELD::Size: return UiTextOfId(kOpenLocalSizeText);
    case LOCALHEADERFIELD::Crc: return UiTextOfId(kOpenLocalCrcText);
  }
  return {};
}

// The refusal of the first entry whose local header disagrees with the directory, in the UI
// language; empty when every one agrees.
QString LocalHeaderRefusal(const std::vector<ARCHIVELAYOUTENTRY>& layout) {
  for (const ARCHIVELAYOUTENTRY& entry : layout) {
    const QString why = LocalHeaderReason(entry);
    if (!why.isEmpty()) return UiTextOfId(kOpenEntryRefusedText).arg(ShownArchiveEntryName(entry.name), why);
  }
  return {};
}

// Whether the library reads the packed data of every entry where the layout places it: the
// first byte of each entry, read raw, must come from the entry's data offset. An entry the
// library cannot open this way fails the extraction there with its own reason.
bool ZipReadsLayoutData(zip_t* archive, const ARCHIVEREADS& reads, const std::vector<ARCHIVELAYOUTENTRY>& layout) {
  for (zip_uint64_t i = 0; i < layout.size(); ++i) {
    if (layout[i].packed == 0) continue;
    const ZipFilePtr file(zip_fopen_index(archive, i, ZIP_FL_COMPRESSED | ZIP_FL_ENCRYPTED));
    char first = 0;
    if (!file || zip_fread(file.get(), &first, 1) != 1) continue;
    if (reads.lastReadAt != layout[i].dataOffset) return false;
  }
  return true;
}
}  // namespace

bool ZipListsLayout(zip_t* archive, const std::vector<ARCHIVELAYOUTENTRY>& layout) {
  if (zip_get_num_entries(archive, 0) != static_cast<zip_int64_t>(layout.size())) return false;
  for (zip_uint64_t i = 0; i < layout.size(); ++i) {
    const ARCHIVELAYOUTENTRY& entry = layout[i];
    const char* name = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!name || zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &stat) < 0) return false;
    if (std::strlen(name) != static_cast<size_t>(entry.name.size()) || entry.name != name) return false;
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((stat.valid & kNeeded) != kNeeded) return false;
    if (stat.size != entry.size || stat.comp_size != entry.packed || stat.crc != entry.crc) return false;
    // The layout has refused every encrypted entry already: the library must see none either.
    if (stat.comp_method != entry.method || stat.encryption_method != ZIP_EM_NONE) return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) < 0) return false;
    if (system != entry.system || attributes != entry.attributes) return false;
  }
  return true;
}

ZipPtr OpenImportArchive(const QString& path, QString& error) {
  std::vector<ARCHIVELAYOUTENTRY> layout;
  if (!ReadArchiveLayout(path, layout, error)) return {};
  zip_error_t openError;
  zip_error_init(&openError);
  const auto reads = std::make_shared<ARCHIVEREADS>();
  zip_source_t* source = CreateArchiveFileSource(path, reads, openError);
  ZipPtr archive(source ? zip_open_from_source(source, ZIP_RDONLY, &openError) : nullptr);
  if (!archive) {
    if (source) zip_source_free(source);
    // Where the file's tail holds a second end record, the library holds the local headers
    // against the directory and refuses the archive where one disagrees: that entry is named.
    const QString local = zip_error_system_type(&openError) == ZIP_ET_SYS ? QString() : LocalHeaderRefusal(layout);
    error = local.isEmpty() ? UiTextOfId(kOpenCannotReadText).arg(path, ZipReadReason(&openError)) : local;
    zip_error_fini(&openError);
    return {};
  }
  zip_error_fini(&openError);
  if (!ZipListsLayout(archive.get(), layout) || !ZipReadsLayoutData(archive.get(), *reads, layout)) {
    error = UiTextOfId(kOpenCannotReadText).arg(path, UiTextOfId(kOpenTwoDirectoriesText));
    return {};
  }
  // unzip unpacks by the local header, Python and the library by the directory.
  error = LocalHeaderRefusal(layout);
  if (!error.isEmpty()) return {};
  return archive;
}
