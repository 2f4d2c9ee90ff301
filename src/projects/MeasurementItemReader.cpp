#include "projects/MeasurementItemReader.h"

#include <QLocale>

#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/SensorRegistry.h"
#include "platform/COleDateTime.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "tml/CTMLFileCaldrix.h"
#include "tml/CTMLFileCaldrixRawData.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"
#include "core/PrintfNumber.h"

namespace {

// Images of the page's tree image list that measurement nodes use.
constexpr int kImageEscalatorSound = 14;
constexpr int kImageOstrelFile = 19;
constexpr int kImageOstrelRemote = 18;

// UI string "Sound Level".
constexpr int kTextSoundLevel = 358;

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;

// The day group of a wear-monitoring recording: its date as the rows show it, "(UTC)" after it.
QString DayCaption(const QDateTime& recorded) { return QStringLiteral("%1 (UTC)").arg(UiDateText(recorded.date())); }

// The caption's date and time of a file's date record, and the node's sort time with it; an
// invalid record counts as the date value 0.
QDateTime CaptionDateTimeOf(const COleDateTime& dateTime) {
  return dateTime.IsValid() ? dateTime.ToQDateTime() : COleDateTime(0.0).ToQDateTime();
}

// A caption "<date and time><rest>" with the sort time of that date and time.
MEASITEMREAD DatedCaption(const QDateTime& when, const QString& rest) {
  MEASITEMREAD read;
  read.caption = FormatCaptionDateTime(when) + rest;
  read.sortTime = MeasurementSortTime(when);
  return read;
}

// "<date and time> ID: <id>", the file name (without ".TML") standing in for an empty id.
MEASITEMREAD IdCaption(const QString& path, const COleDateTime& dateTime, const QString& id,
                       const QString& fallback = QString()) {
  const QString name = fallback.isEmpty() ? CaptionFileName(path) : fallback;
  MEASITEMREAD read = DatedCaption(CaptionDateTimeOf(dateTime), QStringLiteral(" ID: ") + (id.isEmpty() ? name : id));
  read.entryPath = path;
  return read;
}

// Load-device files: the extended id when there is one, else the 16-character id.
template <class TFile>
std::optional<MEASITEMREAD> ReadTAV(const QString& path, TMLRecordFlag flags) {
  TFile file;
  if (!file.Load(path, flags)) return std::nullopt;
  return IdCaption(path, file.m_DateTime.GetDateTime(), file.m_ID.GetID());
}

std::optional<MEASITEMREAD> ReadVR3(const QString& path) {
  CTMLFileVR3 file;
  if (!file.Load(path, TMLVR3Record::Header)) return std::nullopt;
  return IdCaption(path, file.m_DateTime.GetDateTime(), file.m_ID.GetID());
}

// A ride recording: the acceleration device's file, else the older lift-ride file.
std::optional<MEASITEMREAD> ReadRide(const QString& path) {
  if (std::optional<MEASITEMREAD> read = ReadVR3(path)) return read;
  CTMLFile file;
  if (!file.Load(path, TMLFileRecord::All)) return std::nullopt;
  return IdCaption(path, file.m_DateTime.GetDateTime(), file.m_ID.GetID());
}

// An inspection test set (a folder): its test file's date and the user id of its project record.
std::optional<MEASITEMREAD> ReadTestSet(const QString& path) {
  CTMLFileDOV file;
  if (!file.Load(JoinPathNoCase(path, QStringLiteral("DOV/PROJDATA.TML")), 0xFFFF)) return std::nullopt;
  MEASITEMREAD read = DatedCaption(CaptionDateTimeOf(file.m_DateTime.GetDateTime()),
                                   QLatin1Char(' ') + file.m_ProjectData.GetProjectName());
  read.entryPath = path;
  return read;
}

// An escalator measurement set (a folder): the campaign name of its header file, which the
// entry keeps as its path.
std::optional<MEASITEMREAD> ReadEscalatorSet(const QString& path) {
  const QString header = JoinPathNoCase(path, QStringLiteral("PROJDATA.TML"));
  CTMLFileEscalator file;
  if (!file.Load(header, 0xFFFF)) return std::nullopt;
  MEASITEMREAD read;
  read.caption = file.m_CampaignName.Get();
  read.entryPath = header;
  return read;
}

std::optional<MEASITEMREAD> ReadEscalatorSound(const QString& path) {
  CTMLFileEscalatorSound file;
  if (!file.Load(path, kTMLAllRecords)) return std::nullopt;
  MEASITEMREAD read;
  read.caption = UiTextOfId(kTextSoundLevel);
  read.image = kImageEscalatorSound;
  read.entryPath = path;
  return read;
}

std::optional<MEASITEMREAD> ReadSound(const QString& path) {
  CTMLFileSound file;
  if (!file.Load(path, 0x209)) return std::nullopt;
  return IdCaption(path, file.m_DateTime.GetDateTime(), file.m_ID.GetID());
}

std::optional<MEASITEMREAD> ReadBuffer(const QString& path) {
  CTMLFileBufferSimulation file;
  if (!file.Load(path)) return std::nullopt;
  const COleDateTime date = file.m_Date.IsValid() ? file.m_Date.Get() : COleDateTime(0.0);
  return IdCaption(path, date, QString());
}

// A wear-monitoring recording on disk: below the day of its recording, with its floors.
std::optional<MEASITEMREAD> ReadOstrel(const QString& path) {
  CTMLFileOstrel file;
  if (!file.Load(path, 0x231)) return std::nullopt;
  const COleDateTime date = file.m_Date.IsValid() ? file.m_Date.GetDateTime() : COleDateTime(0.0);
  const int start = file.m_StartFloor.IsValid() ? file.m_StartFloor.Get() : -1;
  const int stop = file.m_StopFloor.IsValid() ? file.m_StopFloor.Get() : -1;
  const bool reference = file.m_Reference.IsValid() && file.m_Reference.Get() == 1;
  return OstrelItem(path, date.ToQDateTime(), start, stop, reference);
}

// A ride-analyser recording: its id record; the file name loses ".TML" and ".tml".
std::optional<MEASITEMREAD> ReadFenwyn(const QString& path) {
  CTMLFileFenwyn file;
  if (!file.Load(path, kTMLAllRecords)) return std::nullopt;
  const COleDateTime date = file.m_Date.IsValid() ? file.m_Date.GetDateTime() : COleDateTime(0.0);
  return IdCaption(path, date, file.m_ID.Get(), CaptionFileName(path).remove(QLatin1String(".tml")));
}


std::optional<MEASITEMREAD> ReadForce(const QString& path) {
  CTMLFileBRKForce file;
  if (!file.Load(path)) return std::nullopt;
  return IdCaption(path, file.m_DateTime.GetDateTime(), file.m_ID.GetID());
}

// A lift inspection measuring device file: the recording ("<date and time> <name>", its
// sensor entered in the sensor registry), else its raw-data text (the file name).
std::optional<MEASITEMREAD> ReadInspectionDevice(const QString& path) {
  MEASITEMREAD read;
  read.entryPath = path;
  CTMLFileCaldrix file;
  if (file.Load(path)) {
    for (const SENSORREPORTITEM& s : file.m_arrSensorItems.Snapshot()) {
      AddSensorReportItem(g_arrSensors, s.serial, s.calibDate, s.prodDate, s.lastUseDate, s.version, s.calibPeriod);
    }
    MEASITEMREAD dated = DatedCaption(CaptionDateTimeOf(file.GetDateTime()), QLatin1Char(' ') + file.GetName());
    dated.entryPath = path;
    return dated;
  }
  CTMLFileCaldrixRawData raw;
  if (!raw.Load(path)) return std::nullopt;
  read.caption = raw.GetFileName();
  return read;
}

// A wear-monitoring file listed in the cloud: named after its recording second.
std::optional<MEASITEMREAD> ReadCloudEntry(const QString& path) {
  const std::optional<int> number = CloudNameNumber(path);
  if (!number) return std::nullopt;
  const QDateTime time = DateTimeFromUnixSeconds(static_cast<std::uint32_t>(*number));
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toUpper();
  QString form = QStringLiteral("%1 (UTC)");
  if (name.contains(QLatin1String(".INV")) || name.contains(QLatin1String(".RGZ"))) {
    form = QStringLiteral("%1 raw (UTC)");
  } else if (name.contains(QLatin1String(".TC1")) || name.contains(QLatin1String(".TC2")) ||
             name.contains(QLatin1String(".TC3"))) {
    form = QStringLiteral("%1 T&C (UTC)");
  }
  MEASITEMREAD read;
  read.caption = form.arg(FormatCaptionDateTime(time));
  read.sortTime = MeasurementSortTime(time);
  read.image = kImageOstrelRemote;
  read.entryPath = path;
  read.dayCaption = DayCaption(time);
  return read;
}

}  // namespace

MEASITEMREAD OstrelItem(const QString& path, const QDateTime& recorded, int startFloor, int stopFloor, bool reference) {
  QString form = QStringLiteral("%1 (UTC) | %2");
  if (path.contains(QLatin1String(".INV"), Qt::CaseInsensitive)) {
    form = QStringLiteral("%1 raw (UTC) | %2");
  } else if (path.contains(QLatin1String(".TC1"), Qt::CaseInsensitive) ||
             path.contains(QLatin1String(".TC2"), Qt::CaseInsensitive) ||
             path.contains(QLatin1String(".TC3"), Qt::CaseInsensitive)) {
    form = QStringLiteral("%1 T&C (UTC) | %2");
  }
  // Floors are counted from 0; a floor the file does not hold (-1) is shown as "-", and a ride
  // without both floors as a single "-".
  const QString floors = startFloor >= 0 && stopFloor >= 0 ? QStringLiteral("%1-%2").arg(startFloor).arg(stopFloor)
                                                           : QStringLiteral("-");
  MEASITEMREAD read;
  read.caption = form.arg(FormatCaptionDateTime(recorded), floors);
  if (reference) read.caption += QLatin1Char('*');
  read.sortTime = MeasurementSortTime(recorded);
  read.image = kImageOstrelFile;
  read.entryPath = path;
  read.dayCaption = DayCaption(recorded);
  return read;
}

QString FormatCaptionDateTime(const QDateTime& dateTime) { return UiDateTimeText(dateTime); }

qint64 MeasurementSortTime(const QDateTime& dateTime) {
  // From the date and the time of day as they stand, so that no time zone is consulted.
  if (!dateTime.date().isValid()) return 0;
  return dateTime.date().toJulianDay() * kMsPerDay + dateTime.time().msecsSinceStartOfDay();
}

qint64 MeasurementSortDay(qint64 sortTime) { return sortTime - sortTime % kMsPerDay; }

QString CaptionFileName(const QString& path, const QString& remove) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  QString name = slash >= 0 ? path.mid(slash + 1) : path.right(12);
  name.remove(remove, Qt::CaseSensitive);
  return name;
}

std::optional<int> CloudNameNumber(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  qsizetype i = 0;
  while (i < name.size() && name.at(i).isSpace()) ++i;
  const qsizetype start = i;
  if (i < name.size() && (name.at(i) == QLatin1Char('+') || name.at(i) == QLatin1Char('-'))) ++i;
  const qsizetype digits = i;
  while (i < name.size() && name.at(i) >= QLatin1Char('0') && name.at(i) <= QLatin1Char('9')) ++i;
  if (i == digits) return std::nullopt;
  bool ok = false;
  const int number = QLocale::c().toInt(QStringView(name).mid(start, i - start), &ok);
  if (!ok) return std::nullopt;  // beyond the range of a seconds count
  return number;
}

std::optional<MEASITEMREAD> ReadMeasurementItem(const QString& path, int kind) {
  if (!IsMeasurementKind(kind)) return std::nullopt;
  switch (kind) {
    case MEASKIND_LOAD_SINGLE: return ReadTAV<CTMLFileTAVWeight>(path, 0x83F);
    case MEASKIND_LOAD_ADJUST: return ReadTAV<CTMLFileTAVTensioning>(path, 0x103F);
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_TRACTION: return ReadTAV<CTMLFileTAVCWBalance>(path, 0x23F);
    case MEASKIND_LOAD_MEAS: return ReadTAV<CTMLFileTAVContinousData>(path, 0x43F);
    case MEASKIND_LOAD_COMBPLATE: return ReadTAV<CTMLFileTAVCombPlate>(path, 0x3F);
    case MEASKIND_RIDE: return ReadRide(path);
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS: return ReadVR3(path);
    case MEASKIND_SOUND: return ReadSound(path);
    case MEASKIND_BUFFER: return ReadBuffer(path);
    case MEASKIND_OSTREL_REMOTE: return ReadCloudEntry(path);
    case MEASKIND_NADR: return ReadTestSet(path);
    case MEASKIND_ESCALATOR: return ReadEscalatorSet(path);
    case MEASKIND_ESC_SOUND: return ReadEscalatorSound(path);
    case MEASKIND_OSTREL: return ReadOstrel(path);
    case MEASKIND_FENWYN: return ReadFenwyn(path);
    case MEASKIND_CALDRIX: return ReadInspectionDevice(path);
    case MEASKIND_FORCE: return ReadForce(path);
    default: return std::nullopt;
  }
}
