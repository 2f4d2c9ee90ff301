#pragma once
// A write past the file-size limit of the process (ulimit -f) raises SIGXFSZ, whose default
// ends the program at once, in the middle of a save or of a database's journal. Ignored, the
// same write fails with EFBIG instead, and the save that made it reports "the file is larger
// than this system allows" and keeps the old file.

// Ignores SIGXFSZ for the whole process (called once at start-up, before anything is written).
void IgnoreFileSizeSignal();
