#include "tml/CSyncFileSet.h"

#include "platform/PathNoCase.h"

namespace {
constexpr TMLRecordFlag kAllSyncRecords = 0xFFFF;

// Sync-file folder of each device below the project folder.
constexpr const char* kDeviceFolder[CSyncFileSet::kDeviceCount] = {"ACC/VR3", "Sound", "Load/MEAS", "DOV", "ACC/KL2"};

// Order in which LoadSyncFiles reads the devices.
constexpr int kLoadOrder[CSyncFileSet::kDeviceCount] = {0, 4, 1, 2, 3};

const SYNCTIMEMAPPING kNoMapping{};

// One event both devices logged: i's entry and j's own entry of it.
struct CommonEvent {
  SYNCITEMDEF inI;
  SYNCITEMDEF inJ;
};

// Whether entry `index` of i's table is an event sent by `idJ` that both logged with a counter.
bool MatchEvent(const CTMLSyncItemTable& tableI, const CTMLSyncItemTable& tableJ, const CSyncFileSet::DeviceID& idJ,
                std::uint32_t index, CommonEvent& out) {
  std::uint16_t running = 0;
  SYNCITEMDEF entry;
  if (!tableI.GetEntry(index, entry, running)) return false;
  if (entry.bySenderID != idJ || entry.dwCounter == 0) return false;
  SYNCITEMDEF own;
  own.bySenderID = idJ;
  if (!tableJ.FindEntry(entry.nSenderIndex, own) || own.dwCounter == 0) return false;
  out = CommonEvent{entry, own};
  return true;
}
}  // namespace

CSyncFileSet::CSyncFileSet(const QString& projectFolder, const QString& measurementName)
    : m_strProjectFolder(projectFolder), m_strMeasurementName(measurementName) {
  LoadSyncFiles();
}

CSyncFileSet::CSyncFileSet(const QString& measurementPath) {
  const qsizetype marker = measurementPath.indexOf(QStringLiteral("projdt"));
  if (marker < 0) return;
  QString folder = measurementPath;
  for (qsizetype cut = folder.lastIndexOf(u'/'); cut > marker; cut = folder.lastIndexOf(u'/')) folder.truncate(cut);
  m_strProjectFolder = folder;
  m_strMeasurementName = measurementPath.mid(measurementPath.lastIndexOf(u'/') + 1);
  LoadSyncFiles();
}

QString CSyncFileSet::GetMeasurementName(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot >= 0) name.truncate(dot);
  return name;
}

bool CSyncFileSet::LoadDevice(int device, const QString& path) {
  m_strSyncPath[device] = path;
  CTMLFileSync& file = m_SyncFiles[device];
  if (!file.Load(path, kAllSyncRecords) || !file.m_Itself.IsValid()) return false;
  file.m_Itself.GetID(m_DeviceID[device]);
  ++m_nFilesPerDevice[device];
  ++m_nLoaded;
  return true;
}

void CSyncFileSet::LoadSyncFiles() {
  m_nLoaded = 0;
  m_nFilesPerDevice.fill(0);
  for (auto& row : m_Mapping) row.fill(SYNCTIMEMAPPING{});
  m_strMeasurementName = GetMeasurementName(m_strMeasurementName);
  // Without a folder the paths would be taken relative to the working folder.
  if (m_strProjectFolder.isEmpty() || m_strMeasurementName.isEmpty()) return;
  for (const int device : kLoadOrder) {
    const QString relative = QStringLiteral("%1/%2.SNC").arg(QLatin1String(kDeviceFolder[device]), m_strMeasurementName);
    LoadDevice(device, JoinPathNoCase(m_strProjectFolder, relative));
  }
  for (int i = 0; i < kDeviceCount; ++i) {
    for (int j = 0; j < kDeviceCount; ++j) {
      if (i != j) CalcTimeMapping(i, j);
    }
  }
}

bool CSyncFileSet::AddSyncFile(int device, const QString& path) {
  if (!IsDevice(device)) return false;
  return LoadDevice(device, path);
}

bool CSyncFileSet::CalcTimeMapping(int i, int j) {
  if (!IsDevice(i) || !IsDevice(j) || i == j) return false;
  SYNCTIMEMAPPING& mapping = m_Mapping[i][j];
  mapping = SYNCTIMEMAPPING{};
  const CTMLFileSync& fileI = m_SyncFiles[i];
  const CTMLFileSync& fileJ = m_SyncFiles[j];
  DeviceID idJ{};
  if (!fileI.IsLoaded() || !fileJ.IsLoaded() || !fileI.m_SyncTable.IsValid() || !fileJ.m_Itself.GetID(idJ)) {
    return false;
  }

  // First and last event of i's table that j sent and both logged with a counter.
  const std::uint32_t count = fileI.m_SyncTable.GetCount();
  CommonEvent first{};
  CommonEvent last{};
  std::uint32_t f = 0;
  while (f < count && !MatchEvent(fileI.m_SyncTable, fileJ.m_SyncTable, idJ, f, first)) ++f;
  if (f == count) return false;
  std::uint32_t l = count;
  while (l > f && !MatchEvent(fileI.m_SyncTable, fileJ.m_SyncTable, idJ, l - 1, last)) --l;
  if (first.inI.wIndex == last.inI.wIndex || first.inI.nSenderIndex == last.inI.nSenderIndex) return false;

  std::uint16_t rateI = 0;
  std::uint16_t rateJ = 0;
  if (!fileI.m_CounterRate.GetRate(rateI) || !fileJ.m_CounterRate.GetRate(rateJ)) return false;

  // Counters are unsigned 32-bit and may wrap between the two events: the elapsed ticks
  // are the differences modulo 2^32.
  const std::uint32_t ticksI = last.inI.dwCounter - first.inI.dwCounter;
  const std::uint32_t ticksJ = last.inJ.dwCounter - first.inJ.dwCounter;
  // A clock that did not move gives no usable ratio.
  if (ticksI == 0 || ticksJ == 0) return false;
  const double factor = (double(ticksI) / rateI) / (double(ticksJ) / rateJ);
  // time_i = factor x time_j + offset, exact at the first common event.
  const double offset = double(first.inI.dwCounter) / rateI - factor * (double(first.inJ.dwCounter) / rateJ);

  mapping.dFactor = factor;
  mapping.dwCounterFirst = first.inI.dwCounter;
  mapping.dwCounterLast = last.inI.dwCounter;
  mapping.dOffset = offset;
  mapping.bValid = true;
  return true;
}

QString CSyncFileSet::GetTMLPath(int device) const {
  if (!IsDevice(device)) return QString();
  QString path = m_strSyncPath[device];
  if (path.endsWith(QStringLiteral(".SNC"), Qt::CaseInsensitive)) {
    path.chop(4);
    path += QStringLiteral(".TML");
    return FindPathNoCase(path);
  }
  return path;
}

const SYNCTIMEMAPPING& CSyncFileSet::GetMapping(int i, int j) const noexcept {
  return IsDevice(i) && IsDevice(j) ? m_Mapping[i][j] : kNoMapping;
}

const CTMLFileSync& CSyncFileSet::GetSyncFile(int device) const noexcept {
  return m_SyncFiles[IsDevice(device) ? device : 0];
}

int CSyncFileSet::GetFilesLoaded(int device) const noexcept { return IsDevice(device) ? m_nFilesPerDevice[device] : 0; }
