/*
 * Turns short scripts of a lift's motion, or recorded samples, into a folder of measurement files
 * plus a text of the values each script should yield. The Add methods queue tests, and the
 * scripted and recorded ones also queue their expected values; Write then lays out the folders,
 * the project file, the sync tables, the weighings and the files of each test. Phases fixes the
 * timing of a script, and the sample generators and the expected values draw on it, so they agree.
 * The free Sim functions each build one header, signal or file and report failure by returning
 * false.
 */
#include "sim/CSimNadrTestSet.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/COleDateTime.h"
#include "sim/SimNadrFileParts.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr double kG = 9.80665;
// Shared by Phases, the generated signal and the travel in SimGroundTruth, so a change here keeps
// all three in step.
constexpr double kStartAcceleration = 1.0;  // m/s² while the car gets up to speed
// Calibration of the simulated sensor unit: zero at 32768, 8192 counts for 2 g, identity axes.
constexpr std::uint16_t kOffset = 32768;
// One g is 4096 counts. SimAccelParameters writes the same 8192 into the header as a literal, so
// the two have to change together.
constexpr double kGain = 8192.0;
constexpr double kFastRate = 6000.0;
// At 6000 samples/s this gives 1000 records per second, the rate that the sync files of Write
// carry.
constexpr int kFastPerRecord = 6;
// Written out here rather than taken from the program: kind byte of each test code.
struct KINDNAME {
  std::uint8_t code;
  std::uint8_t storedKind;
  const char* folder;
};
// The stored kind does not identify a code: 32 and the letter codes share kind 0. Codes 2 and 64
// share a folder and therefore also its file numbering.
constexpr KINDNAME kKinds[] = {{2, 1, "EKARBE"},   {4, 2, "SEITEFAS"}, {8, 3, "NOITCART"},
                               {16, 4, "REFFUB"},  {32, 0, "ENIGNE"},  {64, 5, "EKARBE"},
                               {'A', 0, "REVO"},   {'B', 0, "FEILER"}, {'C', 0, "DNAH"},
                               {'D', 0, "GNILLEVELER"}, {'E', 0, "ERUTPUR"}, {'F', 0, "ROTCIRTSER"},
                               {'G', 0, "EPIP"},   {'H', 0, "ECNATSISER"}, {'I', 0, "TATS"},
                               {'J', 0, "THGIEW"}};

// Returns null for a code not in the table. The Add methods then store kind 6, and Write makes no
// files for the test.
const KINDNAME* Kind(std::uint8_t code) {
  for (const KINDNAME& k : kKinds)
    if (k.code == code) return &k;
  return nullptr;
}

// Phases of a script: times of the end of start-up, start of braking, standstill.
struct PHASES {
  double upTo, brake, stop, end;
};

// The sign of the speed does not matter for the times. With 1 s rest, speed -2, 2 s run,
// deceleration 5 and 1 s rest after: upTo 3.0, brake 5.0, stop 5.4, end 6.4. The deceleration
// divides, so it has to be above zero.
PHASES Phases(const SIMKINEMATICS& s) {
  PHASES p;
  p.upTo = s.restBefore + std::fabs(s.speed) / kStartAcceleration;
  p.brake = p.upTo + s.runTime;
  p.stop = p.brake + std::fabs(s.speed) / s.deceleration;
  p.end = p.stop + s.restAfter;
  return p;
}

// Header without serials or calibration dates; the ropes are still marked active.
bool SetDeviceHeader(CTMLFileTAV& file, float version, int ropes, bool correctionFlag) {
  return SimSetLoadHeader(file, version, ropes, correctionFlag, false);
}


// Splits the total evenly and rounds each share, so the sum can be slightly off: 1115 over 4 ropes
// gives 279 each, 1116 together. With 0 ropes the loop never runs and all twelve weights stay
// zero.
bool WriteWeighingFile(const QString& path, int ropes, double total) {
  CTMLFileTAVWeight file;
  std::array<std::int16_t, 12> weights{};
  for (int c = 0; c < ropes && c < 12; ++c) weights[static_cast<std::size_t>(c)] = SimClamp16(total / ropes);
  // Twelve signed 16-bit weights, low byte first; unused channels are written as zeros.
  std::uint8_t bytes[24];
  for (int c = 0; c < 12; ++c) {
    bytes[2 * c] = static_cast<std::uint8_t>(weights[static_cast<std::size_t>(c)] & 0xFF);
    bytes[2 * c + 1] = static_cast<std::uint8_t>((weights[static_cast<std::size_t>(c)] >> 8) & 0xFF);
  }
  return SetDeviceHeader(file, 3.67f, ropes, false) && file.m_SingleWeights.SetPayload(bytes, sizeof bytes) &&
         file.m_SingleWeights.Decode() && file.Save(path);
}

QString Path(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// QSaveFile replaces the target only on commit, so a failed write leaves the former file as it
// was. SimRemoveRecord relies on this when it rewrites the file it has just read.
bool WriteText(const QString& path, const QByteArray& text) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

}  // namespace

// Rounds halves away from zero before limiting, so 278.75 becomes 279 and 40000 becomes 32767.
std::int16_t SimClamp16(double v) {
  return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// The unsigned count is passed on with its bits unchanged in a signed type. At 1 g the count is
// 32768 + 4096 = 36864, which reads as -28672 when signed. The limits are reached at about 8 g
// either way.
std::int16_t SimAccelRawCount(double a) {
  const long raw = std::clamp(std::lround(kOffset + a * kGain / (2.0 * kG)), 0L, 65535L);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
}

// The range is only recorded in the block; it does not alter the scaling that SimAccelRawCount
// uses.
VR3CONFIGBLOCK SimAccelParameters(std::uint8_t rangeG) {
  VR3CONFIGBLOCK block;
  block.wOffset = {kOffset, kOffset, kOffset, kOffset};
  block.wGain = {8192, 8192, 8192, 8192};
  block.bySerial = {0x00, 0x37, 0x00, 0x00, 0x11, 0x22};
  block.byCalibDate = {1, 6, 26};
  block.byProdDate = {1, 1, 24};
  block.byReserved79 = {rangeG, rangeG, rangeG, rangeG};  // measuring ranges in g
  return block;
}

// Fills the header only; the caller adds the measurement and saves. The first `ropes` of the
// twelve sensor entries become active, and ropes beyond twelve are ignored.
bool SimSetLoadHeader(CTMLFileTAV& file, float version, int ropes, bool correctionFlag, bool withSensors) {
  TAVPARAMETERS block;
  // Flag word, uint32 little-endian at block byte 248; 0x20: rope correction.
  block.data[TAVPARAMETERS::kFlagWord] = correctionFlag ? 0x20 : 0x00;
  std::array<TAVSENSORENTRY, 12> sensors{};
  for (int c = 0; c < ropes && c < 12; ++c) {
    TAVSENSORENTRY& sensor = sensors[static_cast<std::size_t>(c)];
    sensor.byActive = 1;
    sensor.byType = 2;
    // Without this the identity and calibration fields keep the defaults of TAVSENSORENTRY.
    if (withSensors) {
      // A rope sensor of its own serial, calibrated on 1 March 2026.
      const std::uint8_t serial[TAVSENSORENTRY::kSerialSize] = {0x00, 0x07, 0x00, 0x00, 0x30, static_cast<std::uint8_t>(c + 1)};
      std::copy(std::begin(serial), std::end(serial), sensor.bySerial);
      sensor.byCalibDay = 1;
      sensor.byCalibMonth = 3;
      sensor.byCalibYear = 26;
      sensor.byFlag = 1;
    }
  }
  if (withSensors) {
    // The device: serial 0002 0000 0099, calibrated 1 February 2026, made 1 January 2022.
    const std::uint8_t serial[TAVPARAMETERS::kSerialSize] = {0x00, 0x02, 0x00, 0x00, 0x00, 0x99};
    std::copy(std::begin(serial), std::end(serial), block.data + TAVPARAMETERS::kSerial);
    // One copy sets both dates, which relies on the production date following the calibration date
    // directly in the block.
    const std::uint8_t dates[] = {1, 2, 26, 1, 1, 22};
    std::copy(std::begin(dates), std::end(dates), block.data + TAVPARAMETERS::kCalibDate);
  }
  return file.m_Version.SetVersion(version) && file.m_Parameters.SetParameters(block) &&
         file.m_SensorData.SetSensorData(sensors) &&
         file.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 9, 15, 0)) && file.m_Suspension.SetSuspension(1) &&
         file.m_ID.SetID("SIM LIFT");
}

DOVPARAMETERS SimControlParameters(std::uint8_t standard) {
  DOVPARAMETERS parameters;
  parameters.byStandard = standard;
  parameters.bySerial = {0x00, 0x31, 0x00, 0x00, 0x00, 0x07};
  parameters.byCalibDate = {1, 3, 26};
  parameters.byProdDate = {1, 1, 22};
  return parameters;
}

// The car and counterweight weights, 800 and 1115, match the totals Write puts into the weighing
// files; change them together.
DOVPROJECTDATA SimControlProject(int ropes) {
  DOVPROJECTDATA project;
  project.dwNumber = 7;
  project.byProjectName.fill(0xFF);
  project.byLiftSerialNo.fill(0xFF);
  project.wRatedLoad = 630;
  project.wRatedSpeed = 100;
  project.bySuspIn = 2;
  project.bySuspOut = 1;
  project.byRopeCount = static_cast<std::uint8_t>(ropes);
  project.wWeightCar = 800;
  project.wWeightCW = 1115;
  return project;
}

// The entries are encoded one after the other in the order given, without sorting or checking for
// duplicates. The overload at the end of the file builds a plain five-event table and calls this
// one.
bool SimWriteSyncFile(const QString& path, const std::array<std::uint8_t, 6>& itself, std::uint16_t rate,
                      const std::vector<SYNCITEMDEF>& entries) {
  std::vector<std::uint8_t> table;
  for (const SYNCITEMDEF& entry : entries) {
    std::uint8_t bytes[CTMLSyncItemTable::kEntrySize];
    CTMLSyncItemTable::EncodeEntry(entry, bytes);
    table.insert(table.end(), bytes, bytes + sizeof bytes);
  }
  CTMLFileSync file;
  return file.m_Version.SetVersion(1.0f) && file.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 9, 0, 0)) &&
         file.m_SyncTable.SetPayload(table.data(), static_cast<std::uint32_t>(table.size())) &&
         file.m_SyncTable.Decode() && file.m_ID.SetID("SIM") && file.m_Itself.SetID(itself) &&
         file.m_CounterRate.SetRate(rate) && file.Save(path);
}

// Copies every record except those carrying the tag, then rewrites the file. A missing tag or a
// damaged record returns false and leaves the file untouched. Example: a record at 0 with length 3
// and tag "ID" has its '>' at 7, so the next record starts at 7 + 1 + 3 = 11.
bool SimRemoveRecord(const QString& path, const char* tag) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  // Closed before the rewrite, since Windows does not let an open file be replaced.
  in.close();
  // Records: '<', uint32 little-endian payload length, tag, '>', payload.
  QByteArray out;
  qsizetype pos = 0;
  bool removed = false;
  while (pos + 5 < bytes.size() && bytes[pos] == '<') {
    quint32 length = 0;
    // The cast to quint8 stops a byte of 0x80 or more from being sign-extended into the higher
    // bytes of the length.
    for (int b = 0; b < 4; ++b) length |= static_cast<quint32>(static_cast<quint8>(bytes[pos + 1 + b])) << (8 * b);
    // The search starts behind the length field, because a length byte can itself be 0x3E, the
    // code of '>'.
    const qsizetype close = bytes.indexOf('>', pos + 5);
    if (close < 0) return false;
    const qsizetype next = close + 1 + static_cast<qsizetype>(length);
    if (next > bytes.size()) return false;
    if (bytes.mid(pos + 5, close - pos - 5) == tag) removed = true;
    else out += bytes.mid(pos, next - pos);
    pos = next;
  }
  // Whatever follows the last record that could be walked is kept byte for byte.
  out += bytes.mid(pos);
  return removed && WriteText(path, out);
}

// Gravity is not included; SimWriteAccelFile adds it. The same seed gives the same noise again, so
// a test set can be reproduced.
std::vector<double> SimVerticalAcceleration(const SIMKINEMATICS& s, double rate, unsigned seed) {
  const PHASES p = Phases(s);
  const auto n = static_cast<std::size_t>(std::ceil(p.end * rate));
  std::vector<double> a(n);
  std::mt19937 generator(seed);
  std::normal_distribution<double> noise(0.0, s.noise);
  // A car moving down starts with negative and brakes with positive acceleration. Speed 0 counts
  // as upward.
  const double direction = s.speed < 0.0 ? -1.0 : 1.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    double value = 0.0;
    // The intervals are half open, so a sample on a boundary belongs to one phase only. The steady
    // run and both rests stay at zero.
    if (t >= s.restBefore && t < p.upTo) value = direction * kStartAcceleration;
    else if (t >= p.brake && t < p.stop) value = -direction * s.deceleration;
    a[i] = value + (s.noise > 0.0 ? noise(generator) : 0.0);
  }
  return a;
}

// The load dips only while braking, following a raised cosine. With 800 kg and a dip of 150 it is
// 800 when braking starts, 725 after a quarter of the braking time and 650 at its middle.
std::vector<double> SimRopeLoad(const SIMKINEMATICS& s, double rate) {
  const PHASES p = Phases(s);
  const auto n = static_cast<std::size_t>(std::ceil(p.end * rate));
  std::vector<double> load(n, s.carLoad);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / rate;
    // When braking takes no time, no sample passes this test, so the division by its length is
    // never reached.
    if (t >= p.brake && t < p.stop)
      load[i] -= s.loadDip * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * (t - p.brake) / (p.stop - p.brake)));
  }
  return load;
}

// Calculated from the script by formula, not measured from the samples, so noise has no part in
// it. For speed 2, run 2 s and deceleration 5: stop distance 4 / 10 = 0.4, travel 2 + 4 + 0.4 =
// 6.4.
SIMGROUNDTRUTH SimGroundTruth(std::uint8_t code, const SIMKINEMATICS& s) {
  const PHASES p = Phases(s);
  SIMGROUNDTRUTH truth;
  truth.code = code;
  truth.tripSpeed = s.speed;
  truth.impactSpeed = code == 16 ? s.speed : 0.0;
  truth.deceleration = s.deceleration;
  truth.stopTime = p.stop;
  truth.stopDistance = s.speed * s.speed / (2.0 * s.deceleration);
  truth.travel = s.speed * s.speed / (2.0 * kStartAcceleration) + std::fabs(s.speed) * s.runTime + truth.stopDistance;
  // The lowest point of the curve; a sampled load may stay slightly above it when no sample falls
  // exactly on the middle.
  truth.minimumLoad = s.carLoad - s.loadDip;
  truth.duration = p.end;
  return truth;
}

// Six vertical samples make one record, and a remainder is dropped: 13 samples give 2 records. The
// lateral values count per record, not per sample.
bool SimWriteAccelFile(const QString& path, const SIMACCELFILE& spec) {
  const std::size_t records = spec.vertical.size() / kFastPerRecord;
  std::vector<std::int16_t> x(records), y(records), z(records), fast(records * kFastPerRecord);
  for (std::size_t r = 0; r < records; ++r) {
    // A lateral list that is empty or too short is continued with zeros.
    const double lateral = r < spec.lateral.size() ? spec.lateral[r] : 0.0;
    x[r] = SimAccelRawCount(lateral);
    y[r] = SimAccelRawCount(lateral);
    z[r] = SimAccelRawCount(kG);
  }
  // Channel 3 reads c3 - 1 g: the sensor at rest sees 1 g.
  for (std::size_t i = 0; i < fast.size(); ++i) fast[i] = SimAccelRawCount(spec.vertical[i] + kG);

  CTMLFileVR3 file;
  const VR3CONFIGBLOCK block = SimAccelParameters(spec.rangeG);
  if (!file.m_Version.SetVersion(1.10f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 9, 15, 0)) || !file.m_ID.SetID("SIM") ||
      !file.m_Measurement.SetData(x.data(), y.data(), z.data(), fast.data(), static_cast<std::uint32_t>(records)))
    return false;
  // An uncalibrated file is first saved complete, then its parameter record is cut out of the
  // finished file.
  return file.Save(path) && (spec.calibrated || SimRemoveRecord(path, "Parameters"));
}

// The samples are written as given: the rate in the spec only helps to choose the version and
// resamples nothing.
bool SimWriteLoadFile(const QString& path, const SIMLOADFILE& spec) {
  CTMLFileTAVContinousData file;
  const float version = spec.singleChannel || spec.rate < 1000.0 ? 3.67f : 3.20f;
  if (!SetDeviceHeader(file, version, spec.ropes, spec.ropeCorrectionFlag)) return false;
  // The measurement record gets the version separately from the header; one variable feeds both so
  // that they cannot differ.
  file.m_Measurement.m_fVersion = version;
  file.m_Measurement.m_bSingleChannel = spec.singleChannel;
  // A channel count of 0 or more overrides the ropes, so 0 really means no loaded channel; a
  // negative count means one per rope. A single-channel file carries the whole load on channel 0,
  // otherwise 800 kg on 4 channels becomes 200 each.
  const int loaded = spec.singleChannel ? 1 : (spec.loadedChannels >= 0 ? spec.loadedChannels : spec.ropes);
  std::vector<std::int16_t> values[12];
  std::array<const std::int16_t*, 12> channels{};
  for (int c = 0; c < 12; ++c) {
    // All twelve channels get the full length, so each pointer handed to SetData covers every
    // sample, loaded or not.
    values[c].resize(spec.load.size());
    for (std::size_t j = 0; j < spec.load.size(); ++j)
      values[c][j] = c < loaded ? SimClamp16(spec.load[j] / loaded) : std::int16_t{0};
    channels[static_cast<std::size_t>(c)] = values[c].data();
  }
  // With 0 ropes the file is saved first and then loses its sensor record.
  return file.m_Measurement.SetData(channels, static_cast<unsigned>(spec.load.size())) && file.Save(path) &&
         (spec.ropes > 0 || SimRemoveRecord(path, "Sensordata"));
}

bool SimWritePressureFile(const QString& path, const SIMPRESSUREFILE& spec) {
  constexpr int kPerFrame = 20;
  // Rounded up: 41 samples need 3 frames. No samples give no frames, so the size() - 1 below is
  // never evaluated on an empty list.
  const std::size_t frames = (spec.pressure.size() + kPerFrame - 1) / kPerFrame;
  QByteArray data;
  for (std::size_t f = 0; f < frames; ++f) {
    // 'D', frame word, 20 big-endian samples, CR LF.
    data.append('D');
    data.append(static_cast<char>((f >> 8) & 0xFF));
    data.append(static_cast<char>(f & 0xFF));
    for (int k = 0; k < kPerFrame; ++k) {
      // Past the end the last sample is repeated to fill the frame. A pressure of 1000 kPa becomes
      // 2104.96 + 4950, rounded to 7055.
      const std::size_t i = std::min(f * kPerFrame + k, spec.pressure.size() - 1);
      // kPa = (raw - 4950) × 250 / 52624 × 100
      const long raw = std::clamp(std::lround(spec.pressure[i] * 52624.0 / 25000.0 + 4950.0), 0L, 65535L);
      data.append(static_cast<char>((raw >> 8) & 0xFF));
      data.append(static_cast<char>(raw & 0xFF));
    }
    data.append("\r\n");
  }
  CTMLFileBQ1 file;
  if (!file.m_Version.SetVersion(2.0f) || !file.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 10, 0, 0)) ||
      !file.m_ID.SetID("SIM HYD") ||
      !file.m_Measurement.SetPayload(data.constData(), static_cast<std::uint32_t>(data.size())) ||
      !file.m_Measurement.Decode())
    return false;
  // The table is sized by the inputs, not by the pressure samples; it is marked valid once every
  // entry is set.
  if (spec.withInputs) {
    if (!file.m_Ombr4.SetSize(static_cast<int>(spec.inputs.size()))) return false;
    for (std::size_t i = 0; i < spec.inputs.size(); ++i) file.m_Ombr4.SetAt(static_cast<int>(i), spec.inputs[i]);
    file.m_Ombr4.SetValid(true);
  }
  return file.Save(path);
}

// Test and expected values are queued together. Kind 6, used for an unlisted code, occurs nowhere
// in kKinds.
void CSimNadrTestSet::AddTest(std::uint8_t code, const SIMKINEMATICS& script) {
  const KINDNAME* kind = Kind(code);
  m_tests.push_back({kind ? kind->storedKind : std::uint8_t{6}, code, script, {}, {}, {}});
  m_truth.push_back(SimGroundTruth(code, script));
}

// Only code and duration are known for a recording; the other expected values keep their defaults.
void CSimNadrTestSet::AddRecordedTest(std::uint8_t code, std::vector<double> vertical, std::vector<double> load) {
  const KINDNAME* kind = Kind(code);
  TEST test{kind ? kind->storedKind : std::uint8_t{6}, code, {}, {}, std::move(vertical), std::move(load)};
  SIMGROUNDTRUTH truth;
  truth.code = code;
  // Has to come before the move below, which empties the samples the duration is counted from.
  truth.duration = Duration(test);
  m_tests.push_back(std::move(test));
  m_truth.push_back(truth);
}

// The longer recording counts: 12000 vertical samples are 2 s, 2500 load samples 2.5 s, so the
// result is 2.5. With both lists empty the script decides.
double CSimNadrTestSet::Duration(const TEST& test) const {
  if (test.vertical.empty() && test.load.empty()) return SimGroundTruth(test.code, test.script).duration;
  return std::max(static_cast<double>(test.vertical.size()) / kFastRate, static_cast<double>(test.load.size()) / 1000.0);
}

// Kind 0xFF marks a test that gets a pressure file but no record in the project file. It adds no
// expected values either.
void CSimNadrTestSet::AddHydraulicTest(std::uint8_t code, std::vector<double> pressure) {
  m_tests.push_back({0xFF, code, {}, std::move(pressure), {}, {}});
}

// Code 0 is not in kKinds, so the record appears in the project file but no measurement files
// follow. Its length comes from a default script.
void CSimNadrTestSet::AddUnknownRecord(std::uint8_t storedKind) { m_tests.push_back({storedKind, 0, {}, {}, {}, {}}); }

// Stops at the first failure and leaves the files written so far in place. The last part of the
// folder's path names the sync files.
bool CSimNadrTestSet::Write(const QString& folder, const QString& truthPath) const {
  const QDir root(folder);
  for (const char* sub : {"DOV", "ACC/KL2", "Load/MEAS", "SEITEFAS", "NOITCART", "REFFUB", "ENIGNE", "EKARBE"})
    if (!root.mkpath(sub)) return false;
  const QString name = root.dirName();

  // Project file: the traction-lift tests as records, in the order added.
  CTMLFileDOV dov;
  const DOVPARAMETERS parameters = SimControlParameters(m_standard);
  const DOVPROJECTDATA project = SimControlProject(m_ropes);
  QByteArray records;
  // Counts milliseconds. A first test of 2.5 s runs from 1000 to 3500, and after the gap of 5000
  // the next one starts at 8500.
  std::int32_t counter = 1000;
  for (const TEST& test : m_tests) {
    if (test.storedKind == 0xFF) continue;
    const auto duration = static_cast<std::int32_t>(Duration(test) * 1000.0);
    const std::int32_t start = counter, end = counter + duration;
    counter = end + 5000;
    // Nine bytes per test: the kind, then start and end as 32-bit values, low byte first.
    records.append(static_cast<char>(test.storedKind));
    for (std::int32_t v : {start, end})
      for (int b = 0; b < 4; ++b) records.append(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  if (!dov.m_Version.SetVersion(1.22f) || !dov.m_Parameters.SetParameters(parameters) ||
      !dov.m_ProjectData.SetProjectData(project) ||
      !dov.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 9, 0, 0)) ||
      !dov.m_TestData.SetPayload(records.constData(), static_cast<std::uint32_t>(records.size())) ||
      !dov.m_TestData.Decode() || !dov.m_CompanyLine1.Set("Simulated Lifts Ltd") ||
      !dov.m_ConductorLine1.Set("Inspector") || !dov.m_WitnessLine1.Set("Witness") ||
      !dov.Save(Path(root.filePath("DOV"), "PROJDATA.TML")))
    return false;

  // All three units log the events at the same counts, so their clocks map onto each other without
  // any shift.
  if (!SimWriteSyncFile(Path(root.filePath("DOV"), name + ".SNC"), 1, 1000, 1000) ||
      !SimWriteSyncFile(Path(root.filePath("ACC/KL2"), name + ".SNC"), 2, 1000, 1000) ||
      !SimWriteSyncFile(Path(root.filePath("Load/MEAS"), name + ".SNC"), 3, 1000, 1000) ||
      !WriteWeighingFile(Path(root.filePath("Load/MEAS"), "carweigh.tml"), m_ropes, 800.0) ||
      !WriteWeighingFile(Path(root.filePath("Load/MEAS"), "cw_weigh.tml"), m_ropes, 1115.0))
    return false;

  // Per-test files, numbered per folder and file kind in test order, as the download does.
  std::map<QString, int> accelCounter, loadCounter;
  std::map<QString, int> pressureCounter;
  // Advances only for scripted acceleration files, so adding a recorded test does not change the
  // noise of the others.
  unsigned seed = 1;
  for (const TEST& test : m_tests) {
    const KINDNAME* kind = Kind(test.code);
    if (kind == nullptr) continue;
    const QString sub = QString::fromLatin1(kind->folder);
    const QString testFolder = root.filePath(sub);
    if (test.storedKind == 0xFF) {
      // The folder of a hydraulic test may not be among those made at the start.
      if (!root.mkpath(sub)) return false;
      SIMPRESSUREFILE pressure;
      pressure.pressure = test.pressure;
      // The input changes every 2000 samples: off for 0 to 1999, on for 2000 to 3999, and so on.
      for (std::size_t i = 0; i < test.pressure.size(); ++i) pressure.inputs.push_back((i / 2000) % 2 ? 0x1u : 0x0u);
      const int number = pressureCounter[sub]++;
      if (!SimWritePressureFile(Path(testFolder, QString::asprintf("%08X.TML", number)), pressure)) return false;
      continue;
    }
    const bool recorded = !test.vertical.empty() || !test.load.empty();
    // For scripts the code decides: 8 gets a load file only, 4 gets both, the others acceleration
    // only. A recording gets a file for each list that has samples.
    const bool accel = recorded ? !test.vertical.empty() : test.code != 8;
    const bool load = recorded ? !test.load.empty() : test.code == 4 || test.code == 8;
    if (accel) {
      SIMACCELFILE file;
      file.vertical = recorded ? test.vertical : SimVerticalAcceleration(test.script, kFastRate, seed++);
      // Cut to whole records, so the lateral list below has exactly one value per record written.
      file.vertical.resize(file.vertical.size() / kFastPerRecord * kFastPerRecord);
      if (!recorded && test.script.tilt != 0.0) {
        file.lateral.assign(file.vertical.size() / kFastPerRecord, 0.0);
        // The tilt sets in at the middle of the recording and lasts to its end.
        std::fill(file.lateral.begin() + static_cast<std::ptrdiff_t>(file.lateral.size() / 2), file.lateral.end(),
                  test.script.tilt);
      }
      // Counted per folder and apart from the load files, so the ACCEL and LOAD numbers of one
      // test can differ.
      if (!SimWriteAccelFile(Path(testFolder, QString::asprintf("ACCEL%03d.TML", accelCounter[sub]++)), file))
        return false;
    }
    if (load) {
      SIMLOADFILE file;
      file.load = recorded ? test.load : SimRopeLoad(test.script, 1000.0);
      // Here too 0 is a real value: it produces a file without sensor record, while a negative
      // number falls back to the ropes.
      file.ropes = m_loadSensors >= 0 ? m_loadSensors : m_ropes;
      file.ropeCorrectionFlag = m_ropeCorrection;
      if (!SimWriteLoadFile(Path(testFolder, QString::asprintf("LOAD%04d.TML", loadCounter[sub]++)), file))
        return false;
    }
  }

  QByteArray truth;
  // The number counts the expected values only. Hydraulic tests and unknown records have none, so
  // it can be lower than the test's position in the project file.
  for (std::size_t i = 0; i < m_truth.size(); ++i) {
    const SIMGROUNDTRUTH& t = m_truth[i];
    truth += QString::asprintf("test %d\ncode %d\ntripSpeed %.6f\nimpactSpeed %.6f\ndeceleration %.6f\n"
                               "stopTime %.6f\nstopDistance %.6f\nminimumLoad %.6f\nduration %.6f\n",
                               static_cast<int>(i), t.code, t.tripSpeed, t.impactSpeed, t.deceleration, t.stopTime,
                               t.stopDistance, t.minimumLoad, t.duration)
                 .toLatin1();
  }
  return WriteText(truthPath, truth);
}

// With first count 1000 and step 1000 the events lie at 1000, 2000 and so on up to 5000. The
// counter rate stays 1000 whatever the step is.
bool SimWriteSyncFile(const QString& path, std::uint8_t unit, std::uint32_t firstCounter, std::uint32_t step) {
  std::vector<SYNCITEMDEF> entries;
  // Five events sent by the test-control unit, logged `step` counts apart.
  for (int e = 0; e < 5; ++e) {
    SYNCITEMDEF entry;
    entry.wIndex = static_cast<std::uint16_t>(e);
    // Equal to the id this function gives unit 1, so that unit appears as the sender in every
    // table.
    entry.bySenderID = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    entry.nSenderIndex = static_cast<std::int16_t>(e);
    entry.dwCounter = firstCounter + step * static_cast<std::uint32_t>(e);
    entries.push_back(entry);
  }
  return SimWriteSyncFile(path, {unit, 0x02, 0x03, 0x04, 0x05, 0x06}, 1000, entries);
}
