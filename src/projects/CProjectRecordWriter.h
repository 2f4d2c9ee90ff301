#pragma once
// Writing project data into table Projekte: chosen column groups of a PROJECTRECORD, the
// fields edited on the project page, and the delete mark. Every value is bound; a group of
// statements is one transaction, so a failed save leaves the row as it was.
#include <QString>
#include <QStringList>

#include <optional>

#include "projects/ProjectRecord.h"

class CProjectDatabase;
class QSqlError;

// Column groups of SaveProjectRecord; bits may be combined.
inline constexpr int PROJSAVE_ALL = 0x01;         // every column below and the general data
inline constexpr int PROJSAVE_SUSPENSION = 0x02;  // suspension, gear and the diameters
inline constexpr int PROJSAVE_LIMITSET = 0x04;    // limitID
inline constexpr int PROJSAVE_SPEED = 0x08;       // ratedSpeed
inline constexpr int PROJSAVE_LOAD = 0x10;        // ratedLoad
inline constexpr int PROJSAVE_HYDRAULIC = 0x20;   // lift kind and the hydraulic values
inline constexpr int PROJSAVE_WEIGHTS = 0x40;     // weightCar, weightCW

// What the Save command of the project page takes from its fields, already converted to the
// stored units. An empty optional leaves its column as stored.
struct PROJECTEDITS {
  QString Name, aFabriknummer, aStrasse, aPLZ, aOrt, aCountry, Bemerkung;
  std::optional<float> ratedSpeed;        // m/s
  std::optional<float> ratedLoad;         // kg
  std::optional<float> stichmass;         // mm
  std::optional<float> ropeDia_mm;        // mm
  std::optional<int> limitID;             // the selected limit set, if any
  int Installation_Type = 0;
  std::optional<float> escalator_angle;   // degrees
  std::optional<float> escalator_length;  // m
  std::optional<float> escalator_width;   // m
  int escalator_direction = 0;
};

class CProjectRecordWriter {
public:
  // Writes the column groups of `mask` from record into the row record.DataID; PROJSAVE_ALL
  // writes every group. Empty texts are stored as NULL. Mask 0 writes nothing and succeeds.
  // False when the connection does not open or a statement fails; the row then stays as it
  // was. A row that does not exist is not an error (nothing matches).
  static bool SaveProjectRecord(CProjectDatabase& db, const PROJECTRECORD& record, int mask);
  // Writes only the named columns of the record (names as in the table; a name that is no
  // column of the record is passed over), so that a view changes what it changed and
  // nothing another window saved meanwhile. False as above, with the failure in `error` (when
  // given); no name writes nothing.
  static bool SaveProjectColumns(CProjectDatabase& db, const PROJECTRECORD& record, const QStringList& columns,
                                 QSqlError* error = nullptr);

  // Puts the page's edited fields into `record` and answers the columns they write.
  static QStringList ApplyEditedFields(const PROJECTEDITS& edits, PROJECTRECORD& record);
  // Writes the page's edited fields into row DataID, in one transaction; false as above, with
  // the failure in `error` (when given).
  static bool SaveEditedFields(CProjectDatabase& db, int DataID, const PROJECTEDITS& edits, QSqlError* error = nullptr);
};
