#include "nadr/units/CNadrProjectListing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/FileHelpers.h"
#include "devices/TAV/CTAVDevice.h"
#include "nadr/units/CNadrUnitFolders.h"
#include "nadr/files/NadrFolderLayout.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {

// The time the copies so far took and what is left at their rate.
class CListingPace {
public:
  explicit CListingPace(std::uint64_t total) : m_total(total), m_startMs(CClock::Get().TickMs()) {}

  void Copied(std::uint32_t bytes) { m_copied += bytes; }
  // Seconds left at the rate so far; 0 before any time has passed or any byte came.
  double SecondsLeft() const {
    const std::int64_t elapsedMs = CClock::Get().TickMs() - m_startMs;
    if (elapsedMs <= 0 || m_copied == 0) return 0.0;
    const double rate = static_cast<double>(m_copied) / static_cast<double>(elapsedMs) * 1000.0;
    return static_cast<double>(m_total - std::min(m_copied, m_total)) / rate;
  }
  // The bar's value: the bytes copied of the nominal total, at most 100 (the copied files
  // may be larger than their nominal size).
  int Percent() const { return static_cast<int>(std::min<std::uint64_t>(m_copied * 100 / m_total, 100)); }

private:
  std::uint64_t m_total;
  std::uint64_t m_copied = 0;
  std::int64_t m_startMs;
};

}  // namespace

CNadrProjectListing::CNadrProjectListing(CTAVDevice& unit, QObject* owner, QString nadrFolder,
                                         const std::atomic<uint8_t>& stop)
    : m_unit(unit), m_pOwner(owner), m_strNADRFolder(std::move(nadrFolder)), m_bStop(stop) {}

void CNadrProjectListing::Post(unsigned message, std::intptr_t lParam) const { PostMessage(m_pOwner, message, 0, lParam); }

std::vector<DIRITEM> CNadrProjectListing::ListProjects(QStringList& refused) {
  std::vector<DIRITEM> projects;
  m_unit.ChangeToTopDirectory();
  const QString pr = QLatin1String(kNadrUnitProjectsFolder);
  if (!m_unit.ChangeDirectory(pr) || !m_unit.ReadDirectory(true)) return projects;
  for (const QString& entry : m_unit.m_DirList) {
    if (!entry.contains(u'<') || !entry.contains(u'>')) continue;  // a file
    QString d = entry;
    d.remove(u'<').remove(u'>');
    if (!CNadrMeasurementFolder::Temporary(m_strNADRFolder, d)) {
      refused << d;
      continue;
    }
    projects.push_back(DIRITEM{pr, d, kProjectBytes});
  }
  return projects;
}

QStringList CNadrProjectListing::Run() {
  QStringList refused;
  const std::vector<DIRITEM> projects = ListProjects(refused);
  if (projects.empty()) return refused;

  CListingPace pace(std::uint64_t{kProjectBytes} * projects.size());
  const float share = static_cast<float>(kProjectBytes) / static_cast<float>(kProjectBytes * projects.size()) * 98.0f;
  int base = kStartProgress;
  CNadrUnitFolders folders(m_unit);

  // Copies one file of the project's unit folder; the progress moves only for a copy made.
  const auto copy = [&](const QString& unitName, const QString& localPath) {
    std::uint32_t size = 0;
    if (!m_unit.DownloadFile(unitName, localPath, size, m_pOwner, base, static_cast<int>(share),
                             static_cast<int>(pace.SecondsLeft())))
      return;
    pace.Copied(size);
    if (const double left = pace.SecondsLeft(); left > 0.0) Post(WM_DOV_TIME_LEFT, static_cast<std::intptr_t>(std::ceil(left)));
    base = pace.Percent();
    Post(WM_DOV_PROGRESS, base);
  };

  for (const DIRITEM& project : projects) {
    if (m_bStop.load() != 0) break;
    const QString& d = project.strName;
    const bool entered = folders.EnterProject(d);

    // A fresh tree: the per-test files and unit folders of an earlier read go with it.
    const CNadrMeasurementFolder folder = *CNadrMeasurementFolder::Temporary(m_strNADRFolder, d);
    DeleteFolderTree(folder.Path());
    folder.CreateSkeleton();

    // Only from the project's own folder: a file of the same name elsewhere on the unit
    // belongs to another project.
    if (entered) {
      copy(NadrProjectFileStem(d) + QStringLiteral(".TML"), folder.ProjectFile());
      copy(QLatin1String(kNadrUnitSyncTable), folder.ControlSyncFile());
    }
    PostMessage(m_pOwner, WM_DOV_PROJECT_DATA, 0, 0, MakeMessagePayload(d));

    if (entered)
      folders.LeaveUp();
    else
      folders.LeaveToProjects();
    Post(WM_DOV_PROGRESS, base);
  }
  return refused;
}
