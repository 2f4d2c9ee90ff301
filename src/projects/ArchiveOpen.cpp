#include "projects/ArchiveOpen.h"

#include <cstring>

#include "core/LanguageStrings.h"

namespace {
// "%1 cannot be read: %2", "the archive is damaged or is no project archive".
constexpr int kOpenCannotReadText = 1462;
constexpr int kOpenDamagedText = 1454;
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
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) return false;
    if (stat.size != entry.size || stat.comp_size != entry.packed) return false;
  }
  return true;
}

ZipPtr OpenImportArchive(const QString& path, QString& error) {
  std::vector<ARCHIVELAYOUTENTRY> layout;
  if (!ReadArchiveLayout(path, layout, error)) return {};
  zip_error_t openError;
  zip_error_init(&openError);
  ZipPtr archive = OpenZipFile(path, ZIP_RDONLY, openError);
  if (!archive) {
    error = UiTextOfId(kOpenCannotReadText).arg(path, ZipReadReason(&openError));
    zip_error_fini(&openError);
    return {};
  }
  zip_error_fini(&openError);
  if (!ZipListsLayout(archive.get(), layout)) {
    error = UiTextOfId(kOpenCannotReadText).arg(path, UiTextOfId(kOpenDamagedText));
    return {};
  }
  return archive;
}
