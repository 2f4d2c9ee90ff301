#pragma once
// Reading the projects of the older inspection program's database for the import: the list
// the user ticks and one project's values mapped onto a new project of the program.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "projects/ProjectRecord.h"

// The five tests of an old project, in the order they are converted.
enum OLDNADRTEST { OLDTEST_SAFETIES, OLDTEST_TRACTION, OLDTEST_MACHINE_BRAKE, OLDTEST_BUFFER, OLDTEST_EMERGENCY_BRAKE };

struct OLDNADRTESTKIND {
  std::uint8_t code;  // the test's mask bit and folder (NadrCodes.h)
  int textId;         // UI string naming the test
  bool accel;         // acceleration files are made
  bool load;          // load files are made
};
inline constexpr std::array<OLDNADRTESTKIND, 5> kOldNadrTests{{
    {4, 395, true, true},    // safeties
    {8, 396, false, true},   // traction
    {32, 398, true, false},  // machine brake
    {16, 397, true, false},  // buffer
    {2, 394, true, false},   // emergency brake
}};
// The safeties test's stored start lies this many seconds after the window's start.
inline constexpr double kOldSafetiesLeadIn = 2.0;

// One listable project of the older database.
struct OLDNADRLISTROW {
  int DataID = 0;
  QString Name;
  QString aFabriknummer;
  QDateTime created;
  std::array<int, 5> ids{};  // measurement ids in OLDNADRTEST order
};

// The projects not deleted that have a "ProjekteExt" row, ordered by name (the order is made
// here: the Access driver refuses ORDER BY). Nothing when the project table cannot be read.
std::optional<std::vector<OLDNADRLISTROW>> ListOldProjects(const QSqlDatabase& db);

// "1x Safeties, 1x Traction, ..." for each id above 0, in the order safeties, traction,
// machine brake, emergency brake, buffer.
QString OldTestsText(const std::array<int, 5>& ids);

// Column 0 of the list: the creation date in the user's locale, with the time unless it is
// midnight.
QString OldCreationText(const QDateTime& created);

// What an old project gives besides the new project's record.
struct OLDNADRPROJECT {
  std::array<int, 5> ids{};         // measurement ids in OLDNADRTEST order
  std::array<double, 5> starts{};   // stored start indices in seconds
  std::array<double, 5> ends{};     // end indices in seconds
  int ropeSensorType = 0;           // SeilSensorType
  QDateTime created;                // AnlageDatum
  QString oldFolder;                // graph files' folder below the chosen data folder; empty: none
  double suspensionRatio = 1.0;     // SuspIn / SuspOut
};

// The values the project page gives a new project's row, where the import starts from.
PROJECTRECORD NewImportedProjectValues();

// Fills `record` (which holds a new project's values) and `out` from the old project
// `oldId`. False when the project cannot be read. `dataFolder` (the older program's data
// folder the user chose) decides how the old folder "strProjVerz" is found below it.
bool ReadOldProject(const QSqlDatabase& db, int oldId, const QString& dataFolder, PROJECTRECORD& record,
                    OLDNADRPROJECT& out);

// The suspension value of `part` ("2:1" first or last two characters): a decimal number
// read from them, nothing when they do not start with one.
std::optional<int> OldSuspensionPart(const QString& ratio, bool first);

// The graph files' folder of an old project below the chosen data folder: the old data
// folder's last name followed by the project's folder when the chosen folder holds a folder of
// that name (the user chose its parent), else the project's folder alone (the user chose the
// old data folder itself). Empty when a name is not a plain relative name.
QString OldGraphFolder(const QString& dataFolder, const QString& strProjVerz, const QString& oldDataDir);
