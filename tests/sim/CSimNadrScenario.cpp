/*
 * Builds the files that three simulated units would hold after a set of tests: project file, sync
 * tables, acceleration recording, load recording and weighings. Everything hangs on one scenario
 * time in seconds, which each unit's clock turns into its own counter with an offset and a drift.
 * Projects are added and filled in first; Fill then samples Acceleration and Load at every counter
 * tick and stores the results in the units' file systems. TrueWindow uses the same clocks, so it
 * gives the counter values that an evaluation of those files can be compared with.
 */
#include "sim/CSimNadrScenario.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/DeviceCharTable.h"
#include "platform/COleDateTime.h"
#include "sim/CSimFileSystem.h"
#include "sim/SimNadrFileParts.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"
#include "tml/NadrCodes.h"

namespace {

constexpr double kScenarioG = 9.80665;
// Vertical samples in each acceleration record. At 1000 ticks per second this makes 6000 samples
// per second, the rate at which Acceleration indexes a recorded row.
constexpr int kScenarioFastPerTick = 6;
// The record no reader takes, which fills a header up to the unit's size.
constexpr char kPadTag[] = "R";
// The bytes of a padding record without payload: '<', four length bytes, the one-character tag and
// '>', so 7.
constexpr int kPadOverhead = 1 + 4 + static_cast<int>(sizeof kPadTag - 1) + 1;

// Low byte first: 1000 becomes E8 03 00 00.
void AppendU32(QByteArray& bytes, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) bytes.append(static_cast<char>((v >> (8 * b)) & 0xFF));
}

void AppendU16(QByteArray& bytes, std::uint16_t v) {
  bytes.append(static_cast<char>(v & 0xFF));
  bytes.append(static_cast<char>(v >> 8));
}

// A file that cannot be opened gives the same empty result as an empty one, so callers that care
// check the content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of a streamed file before its sample record, padded to `size` bytes; empty
// when the records are longer or leave less room than a padding record needs.
QByteArray PaddedHeader(const QByteArray& streamed, int size) {
  // A record starts with '<' and a four-byte length before its tag, so the sample record begins
  // five bytes ahead of the name. Without that '<' the match is not a record start.
  const qsizetype tag = streamed.indexOf("Measurement>");
  if (tag < 5 || streamed[tag - 5] != '<') return {};
  QByteArray header = streamed.left(tag - 5);
  // Negative when the records are already too long, which the overhead check below also catches.
  // An exact fit has to be let through first, as it needs no padding.
  const qsizetype room = size - header.size();
  if (room == 0) return header;
  if (room < kPadOverhead) return {};
  header.append('<');
  // The length counts the payload only. With a size of 512 and 500 bytes of records, the room is
  // 12: 7 bytes of overhead and 5 zeros.
  AppendU32(header, static_cast<std::uint32_t>(room - kPadOverhead));
  header.append(kPadTag);
  header.append('>');
  header.append(QByteArray(room - kPadOverhead, '\0'));
  return header;
}

// A recording as the units keep it: header, sample record, end record.
QByteArray Recording(const QByteArray& header, const QByteArray& samples) {
  QByteArray bytes = header;
  bytes.append('<');
  // The sample length is known here, so it is written directly in front of the tag; the end record
  // has length 0 and no payload.
  AppendU32(bytes, static_cast<std::uint32_t>(samples.size()));
  bytes.append("Measurement>");
  bytes.append(samples);
  bytes.append('<');
  AppendU32(bytes, 0);
  bytes.append("EndOfFile>");
  return bytes;
}

QString ScenarioStem(const QString& d) {
  QString p = d;
  // Removes every exact, upper-case ".TML", so "A001.TML" gives "A001" and "a001.tml" stays as it
  // is.
  return p.remove(QStringLiteral(".TML"));
}

// Ticks per second of a unit's counter with its drift.
// The value of a recorded row at a fractional index; the last value past its end.
double ScenarioRowAt(const std::vector<double>& row, double index) {
  // Takes the sample at or before the index without interpolating: 2.9 reads element 2, and a
  // negative index reads element 0. The row must not be empty, since size() - 1 would wrap;
  // callers test for that.
  const auto i = static_cast<std::size_t>(std::max(0.0, index));
  return row[std::min(i, row.size() - 1)];
}

// Drift is in parts per million: 1000 ticks per second with 40 ppm run at 1000.04.
double EffectiveRate(const SIMUNITCLOCK& clock) { return clock.rate * (1.0 + clock.driftPpm * 1e-6); }

}  // namespace

std::uint32_t SIMUNITCLOCK::CounterAt(double t) const {
  // Rounds down to the last full tick: offset 20000 at 1000.04 per second gives 30000 after 10 s.
  // The value must lie within 32 bits before the cast.
  return static_cast<std::uint32_t>(std::floor(offset + EffectiveRate(*this) * t));
}

// Offsets and drifts differ so that one instant has another counter value in each unit: at 10 s
// the control unit is at 15000, the sensor at 30000 and the load device at 16999.
CSimNadrScenario::CSimNadrScenario() {
  Clock(SIMUNIT_CONTROL) = SIMUNITCLOCK{1000, 5000.0, 0.0, {}};
  Clock(SIMUNIT_SENSOR) = SIMUNITCLOCK{1000, 20000.0, 40.0, {}};
  // One load record per counter tick: the default firmware records at 1000 Hz.
  Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 7000.0, -25.0, {}};
}

// The 29-byte size covers two ranges, up to 0.41 and from 3.139 to below 3.34; version 3.2, for
// example, gets 29. Fill derives the sample layout from this size, so a new size needs a layout
// there too.
int CSimNadrScenario::LoadRecordSize() const {
  if (m_fLoadFirmware >= 3.34f) return 7;
  if (m_fLoadFirmware > 0.41f && m_fLoadFirmware < 3.139f) return 24;
  return 29;
}

SIMSCENARIOPROJECT& CSimNadrScenario::AddProject(const QString& d) {
  // Names are not checked for duplicates. The caller fills in the rest through the returned
  // reference before calling Fill.
  m_projects.push_back(SIMSCENARIOPROJECT{});
  m_projects.back().name = d;
  return m_projects.back();
}

const SIMSCENARIOPROJECT* CSimNadrScenario::Find(const QString& d) const {
  // The comparison is exact, and among equal names the first one added wins.
  for (const SIMSCENARIOPROJECT& project : m_projects)
    if (project.name == d) return &project;
  return nullptr;
}

// These ids both mark the owner of a sync file and name the receiver in each sync entry, so the
// tables of different units can be matched.
std::array<std::uint8_t, 6> CSimNadrScenario::UnitId(SIMNADRUNIT unit) {
  switch (unit) {
    case SIMUNIT_CONTROL: return {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
    case SIMUNIT_SENSOR: return {0x20, 0x26, 0x00, 0x00, 0x07, 0x42};
    default: return {0x12, 0x00, 0x00, 0x00, 0x00, 0x99};
  }
}

double CSimNadrScenario::RecordingEnd(const SIMSCENARIOPROJECT& project) {
  double end = 0.0;
  // Takes the latest end whatever the order of the tests; without tests the recording is just the
  // tail.
  for (const SIMSCENARIOTEST& test : project.tests) end = std::max(end, test.start + test.duration);
  return end + kRecordingTail;
}

double CSimNadrScenario::Acceleration(const SIMSCENARIOPROJECT& project, double t) {
  for (const SIMSCENARIOTEST& test : project.tests) {
    // A recorded row replaces the synthetic profile and is read at 6000 values per second: 0.5 s
    // into the test is index 3000.
    if (!test.vertical.empty() && t >= test.start && t < test.start + test.duration)
      return ScenarioRowAt(test.vertical, (t - test.start) * kScenarioFastPerTick * 1000.0);
    // The synthetic profile is a constant deceleration over the middle half: a test from 10 s
    // lasting 8 s has it from 12 s up to, but not including, 16 s.
    if (test.vertical.empty() && t >= test.start + test.duration / 4 && t < test.start + 3 * test.duration / 4) return -test.deceleration;
  }
  return 0.0;
}

double CSimNadrScenario::Load(const SIMSCENARIOPROJECT& project, double t) {
  // The load between tests is the first test's car load, or 800 without tests.
  double base = project.tests.empty() ? 800.0 : project.tests.front().carLoad;
  for (const SIMSCENARIOTEST& test : project.tests) {
    // Also skips tests of zero duration, which keeps the phase below from dividing by zero.
    if (t < test.start || t >= test.start + test.duration) continue;
    if (!test.load.empty()) return ScenarioRowAt(test.load, (t - test.start) * 1000.0);
    const double phase = (t - test.start) / test.duration;
    // A smooth dip that starts and ends at the car load: with 800 and a dip of 100 it gives 750 at
    // a quarter of the test and 700 in the middle.
    return test.carLoad - test.loadDip * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * phase));
  }
  return base;
}

SIMTESTWINDOW CSimNadrScenario::TrueWindow(const QString& d, int test) const {
  SIMTESTWINDOW window;
  const SIMSCENARIOPROJECT* project = Find(d);
  // An unknown project or a test index out of range gives the default window, not an error.
  if (!project || test < 0 || test >= static_cast<int>(project->tests.size())) return window;
  const SIMSCENARIOTEST& t = project->tests[static_cast<std::size_t>(test)];
  window.start = t.start;
  window.end = t.start + t.duration;
  for (std::size_t unit = 0; unit < m_clocks.size(); ++unit) {
    // Each unit's own clock converts the same two instants, so the counter ranges differ between
    // units though the time is one.
    window.from[unit] = m_clocks[unit].CounterAt(window.start);
    window.to[unit] = m_clocks[unit].CounterAt(window.end);
  }
  return window;
}

// Stops at the first failure and returns false; files added before that stay in the file systems.
// `error` may be null. Without projects it only makes the "PR" folders and succeeds.
bool CSimNadrScenario::Fill(CSimFileSystem& control, CSimFileSystem& sensor, CSimFileSystem& load,
                            QString* error) const {
  QTemporaryDir work;
  const auto fail = [error](const QString& what) {
    if (error) *error = what;
    return false;
  };
  if (!work.isValid()) return fail(QStringLiteral("no temporary folder"));
  // The project and lift names are stored as key codes.
  FillDeviceCharTable();
  // The file classes save to disk, so each file is written to the temporary folder and read back
  // as bytes. The temporary names are reused for each project, so a file must be taken before the
  // next save.
  const auto take = [&work](const QString& name) { return ReadAll(work.filePath(name)); };

  for (CSimFileSystem* unit : {&control, &sensor, &load})
    if (!unit->Exists(QStringLiteral("PR"))) unit->AddFolder(QStringLiteral("PR"));

  for (const SIMSCENARIOPROJECT& project : m_projects) {
    const QString folder = QStringLiteral("PR/") + project.name;
    const double end = RecordingEnd(project);

    // ---- test-control unit: project file
    CTMLFileDOV dov;
    DOVPROJECTDATA record = SimControlProject(m_nRopes);
    // Byte 44 bit 0: car and counterweight weighed; byte 43 bit 1: tie-down weighed.
    record.byFlags = project.weighings ? 0x01 : 0x00;
    record.byTypeCompensation = project.tieWeighing ? 0x02 : 0x00;
    // A rated load of 0 keeps the value that SimControlProject supplied.
    if (project.ratedLoad != 0) record.wRatedLoad = project.ratedLoad;
    QByteArray tests;
    for (const SIMSCENARIOTEST& test : project.tests) {
      const std::optional<std::uint8_t> kind = NadrStoredKindFromTest(test.code);
      // Each test takes 9 bytes: the stored kind (6 when the code has none), then the start and
      // end counters. With the default clock, a test from 10 s to 15 s is stored as 15000 and
      // 20000.
      tests.append(static_cast<char>(kind.value_or(6)));
      AppendU32(tests, Clock(SIMUNIT_CONTROL).CounterAt(test.start));
      AppendU32(tests, Clock(SIMUNIT_CONTROL).CounterAt(test.start + test.duration));
    }
    // Without tests the test record is left unset, since there is no payload to decode.
    if (!dov.m_Version.SetVersion(1.22f) || !dov.m_Parameters.SetParameters(SimControlParameters(0)) ||
        !dov.m_ProjectData.SetProjectData(record) || !dov.m_ProjectData.SetProjectName(project.projectName) ||
        !dov.m_ProjectData.SetLiftSerialNo(project.liftSerial) ||
        !dov.m_DateTime.SetDateTime(m_recordingStart) ||
        (!tests.isEmpty() && (!dov.m_TestData.SetPayload(tests.constData(), static_cast<std::uint32_t>(tests.size())) ||
                              !dov.m_TestData.Decode())) ||
        !dov.m_CompanyLine1.Set(QStringLiteral("Simulated Lifts Ltd")) ||
        !dov.Save(work.filePath(QStringLiteral("project.TML"))))
      return fail(QStringLiteral("project file of ") + project.name);
    // The folder keeps the full project name and only the file name is rebuilt from the stem, so
    // project "A.TML" becomes "PR/A.TML/A.TML".
    control.AddFile(folder + QLatin1Char('/') + ScenarioStem(project.name) + QStringLiteral(".TML"), take("project.TML"));

    // ---- sync tables: events every syncInterval from 0.5 s over the recording
    std::vector<SYNCITEMDEF> controlTable;
    std::array<std::vector<SYNCITEMDEF>, 3> receiverTables;
    int event = 0;
    // The interval must be above zero, or the loop would never reach the end. The event number
    // advances for dropped events too.
    for (double t = 0.5; t < end; t += project.syncInterval, ++event) {
      for (SIMNADRUNIT receiver : {SIMUNIT_SENSOR, SIMUNIT_LOAD}) {
        SYNCITEMDEF sent;
        // The control unit writes one entry per receiver, so event 3 has the indexes 6 and 7, both
        // with sender index 3.
        sent.wIndex = static_cast<std::uint16_t>(controlTable.size());
        sent.bySenderID = UnitId(receiver);
        sent.nSenderIndex = static_cast<std::int16_t>(event);
        sent.dwCounter = Clock(SIMUNIT_CONTROL).CounterAt(t);
        controlTable.push_back(sent);
        // The control unit has already logged the event, so a drop leaves a gap only in the
        // receiver's table: with event 2 dropped, rows 0, 1, 2 carry the sender indexes 0, 1, 3.
        if (Clock(receiver).dropped.count(event) != 0) continue;
        std::vector<SYNCITEMDEF>& table = receiverTables[static_cast<std::size_t>(receiver)];
        SYNCITEMDEF got = sent;
        got.wIndex = static_cast<std::uint16_t>(table.size());
        got.dwCounter = Clock(receiver).CounterAt(t);
        table.push_back(got);
      }
    }
    const QString syncTable = folder + QStringLiteral("/SYNCTABL.TML");
    const std::pair<SIMNADRUNIT, CSimFileSystem*> units[] = {
        {SIMUNIT_CONTROL, &control}, {SIMUNIT_SENSOR, &sensor}, {SIMUNIT_LOAD, &load}};
    for (const auto& [unit, files] : units) {
      const std::vector<SYNCITEMDEF>& table =
          unit == SIMUNIT_CONTROL ? controlTable : receiverTables[static_cast<std::size_t>(unit)];
      // The nominal rate is passed on here; the drift shows only in the counter values of the
      // table.
      if (!SimWriteSyncFile(work.filePath(QStringLiteral("sync.SNC")), UnitId(unit), Clock(unit).rate, table))
        return fail(QStringLiteral("sync table of ") + project.name);
      files->AddFile(syncTable, take("sync.SNC"));
    }

    // ---- sensor unit: acc_data.tml, one record per tick of its counter
    CTMLFileVR3 accel;
    // A streaming save ended without samples yields just the header records; PaddedHeader cuts off
    // the empty sample record and Recording adds the real one.
    if (!accel.m_Version.SetVersion(1.10f) || !accel.m_Parameters.SetParameters(SimAccelParameters(4)) ||
        !accel.m_DateTime.SetDateTime(m_recordingStart) || !accel.m_ID.SetID(QStringLiteral("KL2")) ||
        !accel.BeginStreamingSave(work.filePath(QStringLiteral("acc.TML"))) || !accel.EndStreamingSave(0))
      return fail(QStringLiteral("acceleration header of ") + project.name);
    const QByteArray accelHeader = PaddedHeader(take("acc.TML"), kAccelHeaderSize);
    if (accelHeader.isEmpty()) return fail(QStringLiteral("acceleration header size"));
    const SIMUNITCLOCK& sensorClock = Clock(SIMUNIT_SENSOR);
    const std::uint32_t firstCounter = sensorClock.CounterAt(0.0);
    const std::uint32_t ticks = sensorClock.CounterAt(end) - firstCounter;
    // An override changes only the tick numbers written into the records; the sample times below
    // still follow the unit's clock.
    const std::uint32_t firstTick = m_firstAccelTick.value_or(firstCounter);
    const double sensorRate = EffectiveRate(sensorClock);
    QByteArray samples;
    samples.reserve(static_cast<qsizetype>(ticks) * kAccelRecordSize);
    for (std::uint32_t k = 0; k < ticks; ++k) {
      // The inverse of CounterAt, with the drift included: counter 20000 at offset 20000 is time
      // 0.
      const double t = (firstCounter + k - sensorClock.offset) / sensorRate;
      // A record is 24 bytes: 'S', the tick, three 16-bit values, six vertical samples and 0x13.
      // The reserve above and readers of the file depend on this layout.
      samples.append('S');
      AppendU32(samples, firstTick + k);
      AppendU16(samples, static_cast<std::uint16_t>(SimAccelRawCount(0.0)));
      AppendU16(samples, static_cast<std::uint16_t>(SimAccelRawCount(0.0)));
      AppendU16(samples, static_cast<std::uint16_t>(SimAccelRawCount(kScenarioG)));
      for (int j = 0; j < kScenarioFastPerTick; ++j) {
        // The six samples are spread evenly over the tick. Gravity is added afterwards, so a car
        // at rest reads 1 g and not 0.
        const double a = Acceleration(project, t + j / (kScenarioFastPerTick * sensorRate));
        AppendU16(samples, static_cast<std::uint16_t>(SimAccelRawCount(a + kScenarioG)));
      }
      samples.append('\x13');
    }
    sensor.AddFile(folder + QStringLiteral("/ACC_DATA.TML"), Recording(accelHeader, samples));

    // ---- load device: weighing files and loaddata.tml, one record per tick of its counter
    const int recordSize = LoadRecordSize();
    const auto weighing = [&](const char* name, double total) {
      CTMLFileTAVWeight file;
      std::uint8_t weights[24] = {};
      for (int c = 0; c < m_nRopes && c < 12; ++c) {
        // The total is shared evenly: 800 on 4 ropes stores 200 in each, as C8 00. The payload has
        // 12 slots, and those without a rope stay zero.
        const auto v = static_cast<std::uint16_t>(SimClamp16(total / m_nRopes));
        weights[2 * c] = static_cast<std::uint8_t>(v & 0xFF);
        weights[2 * c + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      if (!SimSetLoadHeader(file, m_fLoadFirmware, m_nRopes, false, true) ||
          !file.m_SingleWeights.SetPayload(weights, sizeof weights) || !file.m_SingleWeights.Decode() ||
          !file.Save(work.filePath(QStringLiteral("weigh.tml"))))
        return false;
      load.AddFile(folder + QLatin1Char('/') + QLatin1String(name), take("weigh.tml"));
      return true;
    };
    if (project.weighings && (!weighing("CW_WEIGH.TML", 1115.0) || !weighing("CARWEIGH.TML", 800.0)))
      return fail(QStringLiteral("weighing files of ") + project.name);
    if (project.tieWeighing && !weighing("TIEWEIGH.TML", 240.0))
      return fail(QStringLiteral("tie-down weighing of ") + project.name);

    CTMLFileTAVContinousData loadFile;
    // Version and channel mode are set before the header is saved and must agree with the record
    // size that the samples use.
    loadFile.m_Measurement.m_fVersion = m_fLoadFirmware;
    loadFile.m_Measurement.m_bSingleChannel = recordSize == 7;
    // The device writes its id as 16 key codes (blanks here), not as UTF-16 text.
    const std::uint8_t blankId[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // The recording starts at scenario time 0, as the other units' do.
    if (!SimSetLoadHeader(loadFile, m_fLoadFirmware, m_nRopes, false, true) ||
        !loadFile.m_DateTime.SetDateTime(m_recordingStart) ||
        !loadFile.m_ID.SetPayload(blankId, sizeof blankId) || !loadFile.m_ID.Decode() ||
        !loadFile.BeginStreamingSave(work.filePath(QStringLiteral("load.TML"))) || !loadFile.EndStreamingSave(0))
      return fail(QStringLiteral("load header of ") + project.name);
    const QByteArray loadHeader = PaddedHeader(take("load.TML"), kLoadHeaderSize);
    if (loadHeader.isEmpty()) return fail(QStringLiteral("load header size"));
    // Layout and record size must match, because WriteSample fills a record by its layout while
    // the loop steps by the size.
    const CTMLTAVItemContinousData::Layout layout = recordSize == 7    ? CTMLTAVItemContinousData::Layout::C
                                                    : recordSize == 24 ? CTMLTAVItemContinousData::Layout::B
                                                                       : CTMLTAVItemContinousData::Layout::A;
    const SIMUNITCLOCK& loadClock = Clock(SIMUNIT_LOAD);
    const std::uint32_t loadFirst = loadClock.CounterAt(0.0);
    const std::uint32_t loadTicks = loadClock.CounterAt(end) - loadFirst;
    QByteArray loadSamples(static_cast<qsizetype>(loadTicks) * recordSize, '\0');
    for (std::uint32_t k = 0; k < loadTicks; ++k) {
      // Time is taken back from the counter as for the sensor, so both recordings show the same
      // scenario instant despite different offsets and drifts.
      const double kg = Load(project, (loadFirst + k - loadClock.offset) / EffectiveRate(loadClock));
      std::int16_t values[12] = {};
      // The 7-byte record holds the whole load in one value, the others an equal share per rope:
      // 800 on 4 ropes is one 800 or four times 200.
      const int channels = recordSize == 7 ? 1 : m_nRopes;
      for (int c = 0; c < channels && c < 12; ++c) values[c] = SimClamp16(kg / channels);
      CTMLTAVItemContinousData::WriteSample(layout, loadFirst + k, values,
                                            reinterpret_cast<std::uint8_t*>(loadSamples.data()) +
                                                static_cast<qsizetype>(k) * recordSize);
    }
    load.AddFile(folder + QStringLiteral("/LOADDATA.TML"), Recording(loadHeader, loadSamples));
  }
  return true;
}
