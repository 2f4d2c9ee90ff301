/*
 * Writes a list of in-memory members to a gzip-compressed tar file and, where wanted, hands back
 * that file's bytes. One success flag runs through open, headers, data and close: the first
 * failure ends the loop over the members, but the writer is still closed and freed. The bytes are
 * read back from the written file, so the path must be writable and the file remains there.
 */
#pragma once
// Small tar-gzip archives for the unpacking tests, written with libarchive.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <vector>

// A member with a link target is written as a link, and its content is ignored.
struct TARMEMBER {
  QByteArray name;
  QByteArray content{};
  QByteArray linkTarget{};  // not empty: a symbolic link to it
};

inline bool WriteTarGz(const QString& path, const std::vector<TARMEMBER>& members) {
  archive* writer = archive_write_new();
  archive_write_add_filter_gzip(writer);
  archive_write_set_format_pax_restricted(writer);
  bool ok = archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
  for (const TARMEMBER& member : members) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.constData());
    if (member.linkTarget.isEmpty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      // The tar header holds the size, so it has to be set before the header is written.
      archive_entry_set_size(entry, member.content.size());
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, member.linkTarget.constData());
      archive_entry_set_size(entry, 0);
    }
    archive_entry_set_perm(entry, 0644);
    ok = archive_write_header(writer, entry) == ARCHIVE_OK;
    if (ok && !member.content.isEmpty() && member.linkTarget.isEmpty())
      ok = archive_write_data(writer, member.content.constData(), member.content.size()) == member.content.size();
    archive_entry_free(entry);
  }
  // Close stands before the && so that it runs after a failure too. It writes out what is still
  // buffered, so its own error also counts.
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok;
}

// The archive's bytes (for the mock cloud).
inline QByteArray TarGzBytes(const QString& path, const std::vector<TARMEMBER>& members) {
  if (!WriteTarGz(path, members)) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}
