#pragma once
// Reading project rows of table Projekte.
#include "projects/ProjectRecord.h"

class CProjectDatabase;

class CProjectTable {
public:
  // Reads the row of project DataID into record, then the project's limit set (limitID) from
  // table Limits as stored. True when the row was found and read; a missing limit set leaves
  // limitSet empty and still answers true. No row or a database error answers false and
  // leaves record unchanged. Empty (NULL) columns read as 0 or an empty text; '@' and 'µ' are
  // removed from the comment.
  static bool LoadProjectRecord(CProjectDatabase& db, int DataID, PROJECTRECORD& record);
};
