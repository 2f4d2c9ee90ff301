/*
 * Copies the sync tables and weighing files of the listed projects from the two units into each
 * project's temporary folder. NadrSyncRows first turns the page's records into plain rows, so that
 * a pass needs no access to the page's array. Each pass then walks the rows twice, once to sum
 * file sizes and once to download. Results go to the owner only as posted messages, tagged with
 * the record's index. Every project entered is left again for the projects folder before the next,
 * since the next one is entered from there.
 */
#include "nadr/units/CNadrSyncSteps.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include "core/LanguageStrings.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "nadr/units/CNadrUnitFolders.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrProjectRow.h"
#include "platform/Messaging.h"
#include "platform/ProgramMessage.h"
#include "platform/WindowMessages.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/TMLRecordFlags.h"

namespace {

// part × 100 ÷ total, 100 when there is no total.
std::intptr_t SyncStepPercent(std::uint64_t part, std::uint64_t total) {
  // With 300 of 1200 bytes this gives 25. The zero case also avoids a division by zero when no
  // size could be read.
  return total == 0 ? 100 : static_cast<std::intptr_t>(part * 100 / total);
}

// Into "PR" from the top; the size passes count only when the unit got there.
bool SyncStepToProjects(CFileSystemDevice& unit) {
  return unit.ChangeToTopDirectory() && unit.ChangeDirectory(QLatin1String(kNadrUnitProjectsFolder));
}

// A file's size asked for under the name its download asks for: the units keep their
// names in upper case, and a size asked for under another spelling counts as 0.
std::uint64_t SyncStepFileSize(CFileSystemDevice& unit, const QString& name) { return unit.GetFileSize(name.toUpper()); }

// The weighing files a row has, in the order they are copied.
std::vector<NADRWEIGHING> SyncStepWeighings(const NADRSYNCROW& row) {
  // The third file depends on the first flag too: a row marked only for a third weighing gets no
  // files at all.
  if (!row.hasWeighings) return {};
  std::vector<NADRWEIGHING> files{NADRWEIGHING_COUNTERWEIGHT, NADRWEIGHING_CAR};
  if (row.hasThirdWeighing) files.push_back(NADRWEIGHING_TIE);
  return files;
}

// The enumerator is used directly as an index, so kNadrWeighingFiles must keep the order of
// NADRWEIGHING.
QString SyncStepUnitName(NADRWEIGHING weighing) {
  return QLatin1String(kNadrWeighingFiles[static_cast<std::size_t>(weighing)]);
}

}  // namespace

// No row is left out, even one that needs neither unit; the passes skip those by their flags. The
// stored index is the position in the page's array, and the page's handlers use it to find the
// record again.
std::vector<NADRSYNCROW> NadrSyncRows(const std::vector<NADRMEASLISTITEM>& rows) {
  std::vector<NADRSYNCROW> result;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NADRMEASLISTITEM& r = rows[i];
    result.push_back(NADRSYNCROW{static_cast<std::intptr_t>(i), r.strFolder, r.bNeedsSensorUnit, r.bNeedsLoadDevice,
                                 r.bHasWeighings, r.bHasThirdWeighing});
  }
  return result;
}

// The stop flag is kept by reference and must outlive this object.
CNadrSyncSteps::CNadrSyncSteps(QObject* owner, QString nadrFolder, const std::atomic<std::uint8_t>& stop)
    : m_pOwner(owner), m_strNADRFolder(std::move(nadrFolder)), m_bStop(stop) {}

void CNadrSyncSteps::Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) const {
  PostMessage(m_pOwner, message, wParam, lParam);
}

// The payload is what tells this message from a share message of the same number; the page tests
// for it first.
void CNadrSyncSteps::PostRowText(std::intptr_t row, const QString& text) const {
  PostMessage(m_pOwner, WM_DOV_ROW_UPDATE2, static_cast<std::uintptr_t>(row), 0, MakeMessagePayload(text));
}

void CNadrSyncSteps::CopyKL2(CKL2Device& unit, const std::vector<NADRSYNCROW>& rows) const {
  const QString syncTable = QLatin1String(kNadrUnitSyncTable);
  CNadrUnitFolders folders(unit);
  std::uint64_t total = 0;
  if (SyncStepToProjects(unit)) {
    for (const NADRSYNCROW& row : rows) {
      if (!row.needsSensor) continue;
      // A project that cannot be entered adds nothing to the total, and the way back to the
      // projects folder is taken all the same.
      if (folders.EnterProject(row.d)) total += SyncStepFileSize(unit, syncTable);
      folders.LeaveToProjects();
    }
  }

  for (const NADRSYNCROW& row : rows) {
    if (!row.needsSensor) continue;
    if (m_bStop.load() != 0) break;
    const bool entered = folders.EnterProject(row.d);
    const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(m_strNADRFolder, row.d);
    std::uint32_t size = 0;
    // The order of the conditions matters: the folder is tested before it is used, and its
    // directory is made before the download writes into it. The stop flag goes along with the
    // download as well.
    const bool copied = entered && folder && QDir().mkpath(folder->SensorSyncFolder()) &&
                        unit.DownloadFile(syncTable, folder->SensorSyncFile(), size, nullptr, 0, 0, 0, -1, &m_bStop);
    if (copied) {
      Post(WM_VR3_PROGRESS, 0, SyncStepPercent(size, total));
      Post(WM_DOV_ROW_UPDATE2, static_cast<std::uintptr_t>(row.index), kNadrRowSyncShare);
    } else {
      PostRowText(row.index, UiTextOfId(659));
    }
    folders.LeaveToProjects();
  }
}

void CNadrSyncSteps::CopyTAV(CTAVDevice& unit, const std::vector<NADRSYNCROW>& rows) const {
  const QString syncTable = QLatin1String(kNadrUnitSyncTable);
  // A row with weighings takes part even when it needs no sync table from the load device.
  const auto takesPart = [](const NADRSYNCROW& row) { return row.hasWeighings || row.needsLoad; };
  CNadrUnitFolders folders(unit);
  std::uint64_t total = 0;
  // Kept per row because the weighing column shows the row's own share. With files of 300 and 100
  // bytes it goes to 75 and then 100; if the second fails it stays at 75, and the page does not
  // mark the weighings as copied.
  std::vector<std::uint64_t> weighingTotals(rows.size(), 0);
  if (SyncStepToProjects(unit)) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const NADRSYNCROW& row = rows[i];
      if (!takesPart(row)) continue;
      if (folders.EnterProject(row.d)) {
        for (NADRWEIGHING weighing : SyncStepWeighings(row)) weighingTotals[i] += SyncStepFileSize(unit, SyncStepUnitName(weighing));
        total += weighingTotals[i];
        if (row.needsLoad) total += SyncStepFileSize(unit, syncTable);
      }
      folders.LeaveToProjects();
    }
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const NADRSYNCROW& row = rows[i];
    if (!takesPart(row)) continue;
    if (m_bStop.load() != 0) break;
    const bool entered = folders.EnterProject(row.d);
    const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(m_strNADRFolder, row.d);
    const bool ready = entered && folder && QDir().mkpath(folder->LoadFolder());
    std::uint64_t rowBytes = 0, weighingRead = 0;
    for (NADRWEIGHING weighing : SyncStepWeighings(row)) {
      std::uint32_t size = 0;
      // Testing ready first also protects the use of folder, which is empty when the name was
      // refused.
      if (!ready || !unit.DownloadFile(SyncStepUnitName(weighing), folder->WeighingFile(weighing), size, nullptr, 0, 0, 0))
        continue;  // a weighing file that does not come is passed over without a message
      CTMLFileTAVWeight file;
      // The sensors are read from the local copy just made, and registered only if the file loaded
      // and held a sensor list.
      if (file.Load(folder->WeighingFile(weighing), kTMLAllRecords) && file.m_bSensorsRead)
        NadrRegisterSensors(file.m_arrSensors);
      rowBytes += size;
      weighingRead += size;
      Post(WM_TAV_PROGRESS, 0, SyncStepPercent(rowBytes, total));
      Post(WM_DOV_ROW_UPDATE1, static_cast<std::uintptr_t>(row.index), SyncStepPercent(weighingRead, weighingTotals[i]));
    }
    // Each row reached here posts exactly one of the two, a share or a text. A row with weighings
    // only gets its share without a copy, as its sync percent would otherwise lack the load
    // device's part.
    if (row.needsLoad) {
      std::uint32_t size = 0;
      if (ready && unit.DownloadFile(syncTable, folder->LoadSyncFile(), size, nullptr, 0, 0, 0)) {
        Post(WM_TAV_PROGRESS, 0, SyncStepPercent(rowBytes + size, total));
        Post(WM_DOV_ROW_UPDATE2, static_cast<std::uintptr_t>(row.index), kNadrRowSyncShare);
      } else {
        PostRowText(row.index, UiTextOfId(660));
      }
    } else {
      // Weighings only: the load device has no sync table to give for this row.
      Post(WM_DOV_ROW_UPDATE2, static_cast<std::uintptr_t>(row.index), kNadrRowSyncShare);
    }
    folders.LeaveToProjects();
  }
}
