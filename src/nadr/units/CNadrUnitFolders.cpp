/*
 * Moves a unit between its top folder, "PR" and a project folder, and updates the remembered
 * position only after the unit has accepted a change.
 */
#include "nadr/units/CNadrUnitFolders.h"

#include "devices/CFileSystemDevice.h"
#include "nadr/files/NadrFolderLayout.h"

// Sends nothing to the unit: it is taken to stand in "PR" already. If it does not, EnterProject's
// second attempt from the top can still get there.
CNadrUnitFolders::CNadrUnitFolders(CFileSystemDevice& unit)
    : m_unit(unit), m_strCurrent(QLatin1String(kNadrUnitProjectsFolder)) {}

bool CNadrUnitFolders::FromTopToProjects() {
  if (!m_unit.ChangeToTopDirectory() || !m_unit.ChangeDirectory(QLatin1String(kNadrUnitProjectsFolder))) return false;
  m_strCurrent = QLatin1String(kNadrUnitProjectsFolder);
  m_bInProject = false;
  return true;
}

bool CNadrUnitFolders::EnterProject(const QString& d) {
  const auto entered = [this, &d] {
    if (!m_unit.ChangeDirectory(d)) return false;
    m_strCurrent = d;
    m_bInProject = true;
    return true;
  };
  if (m_bInProject) FromTopToProjects();
  if (!entered() && !IsInProject(d) && FromTopToProjects()) entered();
  return IsInProject(d);
}

void CNadrUnitFolders::LeaveToProjects() { FromTopToProjects(); }

void CNadrUnitFolders::LeaveUp() {
  if (m_unit.ChangeDirectoryUp()) {
    m_strCurrent = QLatin1String(kNadrUnitProjectsFolder);
    m_bInProject = false;
  }
}
