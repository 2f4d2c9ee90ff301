#pragma once
// The header lines of the inspection report that the test view edits: company, conductor,
// certificate and witness lines and a comment. They are stored in the measurement's
// PROJDATA.TML; the company, conductor and certificate lines also in the profile section
// "NadrReport", where the inspector's own lines of the last test are kept.
#include <QString>

#include <array>

enum NADRHEADERLINE : int {
  NADRLINE_COMPANY1, NADRLINE_COMPANY2, NADRLINE_COMPANY3, NADRLINE_COMPANY4,
  NADRLINE_CONDUCTOR1, NADRLINE_CONDUCTOR2, NADRLINE_CONDUCTOR3,
  NADRLINE_CERT1, NADRLINE_CERT2, NADRLINE_CERT3,
  NADRLINE_WITNESS1, NADRLINE_WITNESS2, NADRLINE_WITNESS3,
  NADRLINE_COMMENT,
  NADRLINE_COUNT
};

using NADRHEADERLINES = std::array<QString, NADRLINE_COUNT>;

enum class NADRHEADERSAVE {
  Saved,
  NoProjectFile,  // PROJDATA.TML missing or unreadable: nothing written, also not the profile
  SaveFailed,     // the profile is written, PROJDATA.TML could not be saved
};

// The lines as PROJDATA.TML holds them (empty for a missing record); false when the file
// cannot be read.
bool ReadNadrHeaderLines(const QString& measurementFolder, NADRHEADERLINES& lines);

// Stores the lines into PROJDATA.TML (empty lines as empty records) and the company,
// conductor and, with `withCertLines`, certificate lines into the profile.
NADRHEADERSAVE SaveNadrHeaderLines(const QString& measurementFolder, const NADRHEADERLINES& lines, bool withCertLines);
