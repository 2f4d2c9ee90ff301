/*
 * Turns a lift held as plain lists into the JSON answers of the mock wear cloud. A test fills the
 * public lists by hand or through LoadFixture, then calls InstallOn, which copies them and
 * registers one handler for each of the four reads. The handlers for rides, series and messages
 * take the period from the request, keep the elements inside it and build the reply anew on each
 * call. They work on the copy, so a later change to the lists shows only after another InstallOn.
 * IniFile stands apart: it just builds text and hands nothing to the cloud.
 */
#include "sim/CSimWearLift.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

#include "sim/CSimWearCloud.h"

// The lift's data as the server thread sees it: a copy taken at InstallOn.
struct CSimWearLift::Shared {
  // The position in the list is the floor number: the first label goes out under the key "0".
  QStringList labels;
  QList<SIMWEARRIDE> rides;
  QMap<QString, QList<QPair<qint64, QJsonValue>>> series;
  // Sorted by time after the copy is taken; the lift's own list keeps its order.
  QList<SIMWEARMESSAGE> messages;
};

namespace {
// Returns false, with from and to untouched, when either time does not parse; the handlers then
// answer a bare "{}".
bool SimLiftRange(const SIMCLOUDREQUEST& request, qint64& from, qint64& to) {
  const QDateTime a = QDateTime::fromString(request.Query("from"), Qt::ISODateWithMs);
  const QDateTime b = QDateTime::fromString(request.Query("to"), Qt::ISODateWithMs);
  if (!a.isValid() || !b.isValid()) return false;
  from = a.toMSecsSinceEpoch();
  to = b.toMSecsSinceEpoch();
  return true;
}

QByteArray SimLiftJson(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }
}  // namespace

CSimWearLift::CSimWearLift() = default;
CSimWearLift::~CSimWearLift() = default;

QString CSimWearLift::CloudTime(qint64 utcMs) {
  return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 CSimWearLift::UtcMs(int year, int month, int day, int hour, int minute, int second, int ms) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch();
}

QByteArray CSimWearLift::IniFile(int floorCount, const QString& leave) {
  const QList<QPair<QString, QStringList>> sections = {
      {"floor_settings", {"floor_count=" + QString::number(floorCount)}},
      {"evaluation", {"kpistatsspan=7", "ucm_min_distance=20.0", "max_ucm_time=1.5"}},
      {"engine", {"rated_speed=1.6"}},
      {"messaging",
       {"speed_lower_limit_percentage=90.0", "speed_upper_limit_percentage=110.0", "load_tensioning_level=15.0",
        "levelling_max_deviation=5.0", "load_tensioning_commonness=3", "load_tensioning_commonness_interval=24",
        "max_door_revision=4", "max_door_revision_commonness=2", "max_door_revision_commonness_interval=12",
        "max_door_cycles=900", "max_door_cycles_commonness=1", "max_door_cycles_commonness_interval=24"}},
      {"cabin", {"real_car_weight=1200"}},
      {"suspension_means", {"suspension=2"}},
      {"shaft", {"main_entrance=0.0"}},
  };
  QByteArray ini;
  for (const auto& [section, keys] : sections) {
    ini += '[' + section.toUtf8() + "]\r\n";
    for (const QString& line : keys) {
      // `leave` must match section and key exactly: "engine/rated_speed" drops that line, yet the
      // [engine] header stays.
      if (section + '/' + line.section('=', 0, 0) == leave) continue;
      ini += line.toUtf8() + "\r\n";
    }
  }
  return ini;
}

// Appends to what the lift already holds, so loading twice doubles the data. A missing "rides" or
// "series" counts as empty, not as a failure.
bool CSimWearLift::LoadFixture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
  if (!json.isObject()) return false;
  for (const QJsonValue& element : json.object().value("rides").toArray()) {
    const QJsonObject entry = element.toObject();
    // JSON numbers arrive as doubles, which hold whole milliseconds exactly up to 2^53, far beyond
    // present-day times.
    rides.append({static_cast<qint64>(entry.value("t").toDouble()), entry.value("ride").toObject()});
  }
  const QJsonObject keys = json.object().value("series").toObject();
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    for (const QJsonValue& sample : it.value().toArray())
      series[it.key()].append({static_cast<qint64>(sample.toArray().at(0).toDouble()), sample.toArray().at(1)});
  }
  return true;
}

void CSimWearLift::InstallOn(CSimWearCloud& cloud) {
  m_shared = std::make_shared<Shared>(Shared{labels, rides, series, messages});
  // Paging counts positions in this order. Sorting once here, not per request, keeps the order the
  // same from page to page, even among messages of equal time.
  std::sort(m_shared->messages.begin(), m_shared->messages.end(),
            [](const SIMWEARMESSAGE& a, const SIMWEARMESSAGE& b) { return a.utcMs < b.utcMs; });
  // The handlers hold this pointer and not the lift itself, so the copy lives on when the lift is
  // destroyed or installed again.
  const std::shared_ptr<Shared> data = m_shared;
  cloud.SetReadHandler(SimCloudRead::Elevator, [data](const SIMCLOUDREQUEST&) {
    QJsonObject floors;
    for (int i = 0; i < data->labels.size(); ++i) floors.insert(QString::number(i), data->labels[i]);
    return SimLiftJson({{"floorLabels", floors}});
  });
  cloud.SetReadHandler(SimCloudRead::SingleRides, [data](const SIMCLOUDREQUEST& request) {
    qint64 from = 0, to = 0;
    if (!SimLiftRange(request, from, to)) return QByteArray("{}");
    QJsonArray entries;
    for (const SIMWEARRIDE& ride : data->rides) {
      if (ride.utcMs < from || ride.utcMs > to) continue;
      QJsonObject entry = ride.fields;
      // Replaces a "timestamp" already among the ride's fields, so the time sent is the one the
      // period was checked against.
      entry.insert("timestamp", CloudTime(ride.utcMs));
      entries.append(entry);
    }
    return SimLiftJson({{"_embedded", QJsonObject{{"collectionEntry", entries}}}});
  });
  cloud.SetReadHandler(SimCloudRead::Series, [data](const SIMCLOUDREQUEST& request) {
    qint64 from = 0, to = 0;
    if (!SimLiftRange(request, from, to)) return QByteArray("{}");
    // Cut at the last slash before decoding, so an encoded slash stays in the key: ".../7/a%2Fb"
    // gives "a/b".
    const QString key = QUrl::fromPercentEncoding(request.path.mid(request.path.lastIndexOf('/') + 1));
    QJsonObject samples;
    for (const auto& [at, value] : data->series.value(key)) {
      // The time is the member name, so of several samples at the same millisecond the last in the
      // list wins.
      if (at >= from && at <= to) samples.insert(CloudTime(at), value);
    }
    return SimLiftJson({{"series", samples}});
  });
  cloud.SetReadHandler(SimCloudRead::Messages, [data](const SIMCLOUDREQUEST& request) {
    qint64 from = 0, to = 0;
    if (!SimLiftRange(request, from, to)) return QByteArray("{}");
    // toInt gives 0 for text that is no number; the minimum of 1 keeps the division below valid.
    const int size = std::max(1, request.Query("size").toInt());
    const int page = std::max(0, request.Query("page").toInt());
    QJsonArray list;
    int index = 0;
    for (const SIMWEARMESSAGE& m : data->messages) {
      if (m.utcMs < from || m.utcMs > to) continue;
      // Counts each message within the period, also those of other pages. With size 2 and page 1,
      // indexes 0 and 1 are skipped, 2 and 3 are sent. A page past the end gives an empty list.
      if (index++ / size != page) continue;
      list.append(QJsonObject{{"timestamp", CloudTime(m.utcMs)},
                              {"severity", m.severity},
                              {"properties", QJsonObject{{"floor", m.floor},
                                                         {"componentError", m.componentError},
                                                         {"component", m.component},
                                                         {"drivingSituation", m.drivingSituation}}}});
    }
    return SimLiftJson({{"_embedded", QJsonObject{{"messages", list}}}});
  });
}
