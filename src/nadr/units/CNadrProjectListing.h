#pragma once
// The listing of the projects stored on the test-control unit, the last part of its connect
// job: every folder "<d>" in the unit's folder "PR" becomes a temporary measurement folder
// on the PC (NadrFolderLayout.h) holding copies of the project file and of the unit's sync
// table, and is announced to the page with WM_DOV_PROJECT_DATA (payload: d as a QString),
// whether or not its copies succeeded.
//
// Progress: every project counts as 2000 bytes; the bar runs from 2 to 100 over the bytes
// copied (WM_DOV_PROGRESS, WM_DOV_TIME_LEFT, and the unit's own messages during a copy).
//
// A folder name that is no plain file name is refused: nothing is written for it, no
// message announces it, and Run names it among its results. The temporary folder of a
// project is emptied completely before its copies, so nothing of an earlier read passes
// for a file of this one. A project folder that cannot be entered is announced without
// copies (its files are never taken from another folder of the unit).
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <vector>

#include "devices/DIRITEM.h"

class CTAVDevice;
class QObject;

class CNadrProjectListing {
public:
  // The nominal size of a project in the progress.
  static constexpr std::uint32_t kProjectBytes = 2000;
  // The bar's value when the listing starts; the copies share the remaining 98.
  static constexpr int kStartProgress = 2;

  // `unit` is connected and identified; `owner` receives the messages; `nadrFolder` is the
  // inspection data folder; the listing ends early when `stop` is set.
  CNadrProjectListing(CTAVDevice& unit, QObject* owner, QString nadrFolder, const std::atomic<uint8_t>& stop);

  // Lists and copies; the folder names refused, in listing order.
  QStringList Run();

private:
  // The projects in "PR", names in angle brackets; plain files are passed over.
  std::vector<DIRITEM> ListProjects(QStringList& refused);
  void Post(unsigned message, std::intptr_t lParam) const;

  CTAVDevice& m_unit;
  QObject* m_pOwner;
  QString m_strNADRFolder;
  const std::atomic<uint8_t>& m_bStop;
};
