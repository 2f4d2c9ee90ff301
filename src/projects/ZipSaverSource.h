#pragma once
// A libzip source that writes a new archive through the program's saver (CFileSaver): the
// bytes go to the saver's short temporary beside the target, which takes the target's name
// only when the whole archive is written and flushed. So any name the file system takes can
// be written (libzip's own temporary "<name>.XXXXXX" is longer than the name), links are
// followed, a file the user may not write is refused and stays, and a killed export leaves
// only a temporary that the clean-up of saves removes. The source is write-only: it holds no
// archive to read (an archive opened on it with ZIP_CREATE starts empty).
#include <zip.h>

#include <functional>

class CFileSaver;

// A source over `saver`, which must outlive it and is not yet open (the source opens it when
// libzip begins to write, commits it when libzip commits and cancels it on a rollback). Null,
// with `error` set, when libzip cannot make the source. `beforeCommit` (may be empty) is asked
// once the whole archive is written: false keeps the old file, and the close fails with
// ZIP_ER_CHANGED.
zip_source_t* CreateSaverZipSource(CFileSaver& saver, zip_error_t* error, std::function<bool()> beforeCommit = {});
