#pragma once
// Names one measurement (or one measurement set) of one project: where its file lies, how the
// project tree calls it and its project, its kind, and the project's record. The payload of
// the requests that open a view; every measurement view keeps one.
//
// A value type: it owns its texts and its record, and a copy is independent of the reference
// it was made from.
#include <QString>

#include "projects/ProjectRecord.h"

struct MEASUREMENTREF {
  // Full path of the measurement's file; for an inspection test set or an escalator campaign
  // the folder or file that holds the set. Empty when the request names no file.
  QString path;
  QString projectName;  // text of the project's root node in the project tree
  QString measName;     // text of the measurement's node in the project tree
  int kind = 0;         // MEASKIND (MeasKind.h); 0 when no single measurement is named
  PROJECTRECORD project;

  friend bool operator==(const MEASUREMENTREF&, const MEASUREMENTREF&) = default;
};

// A view's tab title followed by " | " and the name of the reference's project, so that tabs
// of the same kind from two projects can be told apart; the title alone when the reference
// names no project.
inline QString TitleWithProject(const QString& title, const MEASUREMENTREF& ref) {
  return ref.projectName.isEmpty() ? title : title + QStringLiteral(" | ") + ref.projectName;
}
