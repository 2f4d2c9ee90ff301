#pragma once
// A lift behind the mock wear cloud: floors and their labels, single rides, KPI samples and
// messages, each with its UTC time. Installed on a CSimWearCloud, it answers the reads of a
// period inclusively at both ends (an element at a boundary second belongs to both slices),
// the messages sorted by time and paged by the request's "size" and "page".
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class CSimWearCloud;

struct SIMWEARRIDE {
  qint64 utcMs = 0;
  QJsonObject fields;  // startFloor, stopFloor, leveledPrecision, ... as the cloud sends them
};

struct SIMWEARMESSAGE {
  qint64 utcMs = 0;
  QString severity = QStringLiteral("WARNING");
  QString component = QStringLiteral("CABIN");
  int componentError = 1;
  int floor = 0;
  QString drivingSituation = QStringLiteral("LEVELING");
};

class CSimWearLift {
public:
  CSimWearLift();
  ~CSimWearLift();

  QStringList labels;
  QList<SIMWEARRIDE> rides;
  QMap<QString, QList<QPair<qint64, QJsonValue>>> series;  // per key: sample time and value
  QList<SIMWEARMESSAGE> messages;

  // qv.ini of the lift with every key the report reads; `leave` names a "section/key" to omit.
  static QByteArray IniFile(int floorCount, const QString& leave = QString());
  // "2019-08-20T11:59:05.400Z"
  static QString CloudTime(qint64 utcMs);
  static qint64 UtcMs(int year, int month, int day, int hour, int minute, int second, int ms = 0);
  // Reads rides and series of a reference fixture: {"rides": [{"t": UTC ms, "ride": {...}}],
  // "series": {key: [[UTC ms, value], ...]}}.
  bool LoadFixture(const QString& path);

  // Answers the cloud's floor labels, series, messages and single rides from this lift.
  void InstallOn(CSimWearCloud& cloud);

private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
};
