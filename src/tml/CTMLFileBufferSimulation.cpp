#include "tml/CTMLFileBufferSimulation.h"

#include <QBuffer>
#include <QFile>

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/COleDateTime.h"
#include "platform/Windows1252.h"
#include "tml/TMLText.h"
#include "platform/ReadableFile.h"

namespace {
constexpr double kGravity = 9.80665;

struct Row {
  double distance;  // mm
  double speed;     // m/s
  double force;
  double accel;     // g
  double time;      // s
};

// "%f;%f;%f;%f;%f;": true when all five numbers were read (the last ';' is not needed).
bool ScanRow(std::string_view line, Row& row) {
  double* const fields[] = {&row.distance, &row.speed, &row.force, &row.accel, &row.time};
  std::size_t pos = 0;
  for (int i = 0; i < 5; ++i) {
    const auto value = tmltext::ScanNumber(line, pos);
    if (!value) return false;
    *fields[i] = *value;
    if (i < 4 && !tmltext::ScanLiteral(line, pos, ";")) return false;
  }
  return true;
}

// "... Version %d.%d.%d vom %s": the version a + b/100 + c/10000, or 0. The maker's name
// and address in front of "Version" are not checked.
float ScanVersionLine(std::string_view line) {
  for (std::size_t at = line.find("Version"); at != std::string_view::npos; at = line.find("Version", at + 1)) {
    std::size_t pos = at;
    if (!tmltext::ScanLiteral(line, pos, "Version ")) continue;
    const auto a = tmltext::ScanInt(line, pos);
    if (!a || !tmltext::ScanLiteral(line, pos, ".")) continue;
    const auto b = tmltext::ScanInt(line, pos);
    if (!b || !tmltext::ScanLiteral(line, pos, ".")) continue;
    const auto c = tmltext::ScanInt(line, pos);
    if (!c || !tmltext::ScanLiteral(line, pos, " vom ")) continue;
    if (pos >= line.size()) continue;  // "%s" needs at least one character
    return static_cast<float>(*a + *b / 100.0 + *c / 10000.0);
  }
  return 0.0f;
}

// "... am %d.%d.%d" (day, month, four-digit year): that day at 00:00, or the zero date.
// The program title in front of "am" is not checked.
COleDateTime ScanDateLine(std::string_view line) {
  for (std::size_t at = line.find("am"); at != std::string_view::npos; at = line.find("am", at + 1)) {
    if (at > 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    std::size_t pos = at;
    if (!tmltext::ScanLiteral(line, pos, "am")) continue;
    const auto day = tmltext::ScanInt(line, pos);
    if (!day || !tmltext::ScanLiteral(line, pos, ".")) continue;
    const auto month = tmltext::ScanInt(line, pos);
    if (!month || !tmltext::ScanLiteral(line, pos, ".")) continue;
    const auto year = tmltext::ScanInt(line, pos);
    if (!year) continue;
    COleDateTime date;
    if (date.SetDate(*year, *month, *day) == 0) return date;
    return COleDateTime(0.0);
  }
  return COleDateTime(0.0);
}

// The whole milliseconds of `seconds`: t x 1000 cut to an integer, where a product that
// misses a whole number only by the rounding of the decimal text counts as that number
// (1.001 s is millisecond 1001, although 1.001 x 1000 is 1000.99999... in binary).
std::int64_t Milliseconds(double seconds) {
  const double ms = seconds * 1000.0;
  const double nearest = std::round(ms);
  if (std::fabs(ms - nearest) < 1e-6) return static_cast<std::int64_t>(nearest);
  return static_cast<std::int64_t>(std::floor(ms));
}

bool SetArray(CTMLItemDoubleArrayEx& item, const std::vector<double>& values) {
  if (!item.SetSize(static_cast<int>(values.size()))) return false;
  for (std::size_t i = 0; i < values.size(); ++i) item.SetAt(static_cast<int>(i), values[i]);
  item.SetValid(true);
  return true;
}
}  // namespace

CTMLFileBufferSimulation::CTMLFileBufferSimulation() {
  // Read whenever they occur, in this order of matching.
  AddRecord(m_Version, 0);
  AddRecord(m_Date, 0);
  AddRecord(m_Comment, 0);
  AddRecord(m_SampleRate, 0);
  AddRecord(m_Distance, 0);
  AddRecord(m_Speed, 0);
  AddRecord(m_Force, 0);
  AddRecord(m_Accel, 0);
  SetVersionItem(m_Version);
}

CTMLFileBufferSimulation::~CTMLFileBufferSimulation() = default;

bool CTMLFileBufferSimulation::Load(const QString& path) { return CTMLFileBase::Load(path, kTMLAllRecords); }

bool CTMLFileBufferSimulation::Parse() { return CTMLFileBase::Parse(kTMLAllRecords); }

bool CTMLFileBufferSimulation::Save(const QString& path) {
  return SaveItems(path, {&m_Version, &m_Date}, {&m_Comment, &m_SampleRate, &m_Distance, &m_Speed, &m_Force, &m_Accel});
}

bool CTMLFileBufferSimulation::ImportText(const QString& path) {
  QFile file(path);
  QString reason;
  if (!OpenFileForReading(file, &reason)) {
    SetLastError(QStringLiteral("%1: %2").arg(path, reason));
    return false;
  }
  return ImportFrom(file);
}

bool CTMLFileBufferSimulation::ImportTextData(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return ImportFrom(buffer);
}

bool CTMLFileBufferSimulation::ImportFrom(QIODevice& device) {
  SetLastError(QString());
  QString comment;
  float version = 0.0f;
  COleDateTime date(0.0);

  // Rows are taken at one per millisecond: a row is used when its time is not below
  // j / 1000 s, j counting the samples of the stroke; a used row lands at sample j, after
  // j has moved on to the row's millisecond - 1 when that is larger (the samples between
  // repeat the row before). Later rows of the same millisecond are dropped.
  struct UsedRow {
    Row row;
    std::int64_t sample;
  };
  std::vector<UsedRow> used;
  std::int64_t rowCount = 0;
  std::int64_t j = 0;
  double lastTime = 0.0;

  for (int lineNo = 0; !device.atEnd(); ++lineNo) {
    QByteArray line = device.readLine(kMaxLineBytes + 1);
    if (line.size() > kMaxLineBytes) {
      SetLastError(QStringLiteral("line %1 is longer than %2 bytes").arg(lineNo + 1).arg(kMaxLineBytes));
      return false;
    }
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    const std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));

    if (lineNo >= 1 && lineNo <= 13) {
      comment += DecodeWindows1252(line) + QStringLiteral("\r\n");
      if (lineNo == 1) version = ScanVersionLine(text);
      if (lineNo == 2) date = ScanDateLine(text);
      continue;
    }
    if (lineNo < 15) continue;

    Row row{};
    if (!ScanRow(text, row)) continue;
    const QString where = QStringLiteral("line %1: ").arg(lineNo + 1);
    for (const double value : {row.distance, row.speed, row.force, row.accel, row.time}) {
      if (!std::isfinite(value)) {
        SetLastError(where + QStringLiteral("a value is not a number"));
        return false;
      }
    }
    if (row.time < 0.0) {
      SetLastError(where + QStringLiteral("negative time"));
      return false;
    }
    if (rowCount > 0 && row.time < lastTime) {
      SetLastError(where + QStringLiteral("the time is earlier than in the row before"));
      return false;
    }
    if (row.time > kMaxRowTime) {
      SetLastError(where + QStringLiteral("a time of more than %1 s").arg(kMaxRowTime));
      return false;
    }
    ++rowCount;
    lastTime = row.time;

    const std::int64_t n = Milliseconds(row.time);
    if (n < j) continue;
    if (j > 0 && n - 1 > j) j = n - 1;
    used.push_back(UsedRow{row, j});
    ++j;
  }

  if (rowCount < 2) {
    SetLastError(QStringLiteral("the export holds %1 data rows; at least two are needed").arg(rowCount));
    return false;
  }

  const std::size_t total = static_cast<std::size_t>(j) + kApproachSamples;
  std::vector<double> distance(total, 0.0);
  std::vector<double> speed(total, 0.0);
  std::vector<double> force(total, 0.0);
  std::vector<double> accel(total, 0.0);

  // Approach run at 1 kHz: the car stands for the first second, then accelerates downwards
  // in steps of 0.01 m/s^2 per sample down to -1.0 m/s^2 until it has half the speed V of
  // the first row, eases off near V and coasts once it has reached it.
  //   v += a / 1000 (m/s),   s += v / 1000 (m)
  const double target = used.front().row.speed;
  double s = 0.0;
  double v = 0.0;
  int aHundredths = 0;  // a in steps of 0.01 m/s^2, so that -1.0 is met exactly
  for (int k = 0; k < kApproachSamples; ++k) {
    if (target > -v && k >= 1000) {
      if (-v < 0.5 * target) {
        if (aHundredths > -100) --aHundredths;
      } else if (-v > target - 0.049 && aHundredths < 0) {
        ++aHundredths;
      }
    } else {
      aHundredths = 0;
    }
    const double a = aHundredths / 100.0;
    v += a / 1000.0;
    s += v / 1000.0;
    distance[static_cast<std::size_t>(k)] = s;
    speed[static_cast<std::size_t>(k)] = v;
    accel[static_cast<std::size_t>(k)] = a;
  }

  // The stroke: each used row at its sample, earlier samples without a row repeat the
  // sample before them.
  std::size_t next = kApproachSamples;
  for (const UsedRow& u : used) {
    const std::size_t at = kApproachSamples + static_cast<std::size_t>(u.sample);
    for (; next < at; ++next) {
      distance[next] = distance[next - 1];
      speed[next] = speed[next - 1];
      force[next] = force[next - 1];
      accel[next] = accel[next - 1];
    }
    distance[at] = -u.row.distance / 1000.0;
    speed[at] = -u.row.speed;
    force[at] = u.row.force / kGravity;
    accel[at] = u.row.accel * kGravity;
    next = at + 1;
  }

  if (!SetArray(m_Distance, distance) || !SetArray(m_Speed, speed) || !SetArray(m_Force, force) ||
      !SetArray(m_Accel, accel)) {
    SetLastError(QStringLiteral("out of memory for %1 samples").arg(total));
    return false;
  }
  m_Date.Set(date);
  m_Comment.Set(comment);
  m_SampleRate.Set(kSampleRate);
  // Versions from 10 on do not fit the record; the item stays invalid and Save refuses.
  m_Version.SetVersion(version);
  m_bModified = true;
  return true;
}
