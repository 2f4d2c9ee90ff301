// Writes the recordings the walks file into their projects:
//
//   quillon-walk-recordings OUT          the family walks' recordings (written as they run)
//   quillon-walk-recordings --smoke OUT  the smoke walk's, committed in tests/data/walks/recordings
//                                        (the acceleration recordings and the buffer simulation
//                                        gzip-compressed there)
#include <cstdio>
#include <cstring>

#include "walks/WalkRecordings.h"

int main(int argc, char** argv) {
  const bool smoke = argc == 3 && std::strcmp(argv[1], "--smoke") == 0;
  if (argc != 2 && !smoke) {
    std::fprintf(stderr, "usage: quillon-walk-recordings [--smoke] OUT\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[argc - 1]);
  if (!(smoke ? WriteSmokeWalkRecordings(out) : WriteFamilyWalkRecordings(out))) {
    std::fprintf(stderr, "a recording could not be written below %s\n", argv[argc - 1]);
    return 1;
  }
  return 0;
}
