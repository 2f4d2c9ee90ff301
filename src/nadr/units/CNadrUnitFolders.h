#pragma once
// The way into and out of a project's folder "PR/<d>" on one of the inspection system's
// units. It remembers the name of the unit's current folder ("PR" to begin with), so that a
// job walking several projects changes folders only as far as needed, and tries a project
// folder a second time from the top when the first attempt did not get there. A failed
// change is not reported: callers ask IsInProject() and leave the files of a folder they
// are not in alone.
#include <QString>

class CFileSystemDevice;

class CNadrUnitFolders {
public:
  explicit CNadrUnitFolders(CFileSystemDevice& unit);

  // Into "PR/<d>"; true when the unit is there afterwards.
  bool EnterProject(const QString& d);
  // To the top and into "PR".
  void LeaveToProjects();
  // One folder up, which is "PR" from a project's folder.
  void LeaveUp();
  // Whether the unit is in "PR/<d>", as far as the changes made tell.
  bool IsInProject(const QString& d) const noexcept { return m_bInProject && m_strCurrent == d; }

private:
  // To the top, then "PR"; true when both changes succeeded.
  bool FromTopToProjects();

  CFileSystemDevice& m_unit;
  // The remembered name of the current folder: "PR", or d inside it (m_bInProject).
  QString m_strCurrent;
  bool m_bInProject = false;
};
