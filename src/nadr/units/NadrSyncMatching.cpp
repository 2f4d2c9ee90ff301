/*
 * Converts each test's counter values on the test-control unit into sample windows on the other
 * two units. NadrMatchRow loads the project file, has NadrSyncClocks gather rates and mappings
 * once, and passes each readable test record through NadrMatchTest. That in turn calls
 * NadrMatchWindow per unit the test type uses and derives the expected bytes from the window.
 * Failures come back as flags, which NadrMatchRow turns into messages and a lower sync percent.
 */
#include "nadr/units/NadrSyncMatching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "core/LanguageStrings.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/eval/NadrTestList.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"

namespace {

double NadrMatchCounterRate(const CSyncFileSet& set, int device) {
  std::uint16_t rate = 0;
  // The fallback of 1 keeps the later divisions by the control rate defined; counts are then taken
  // as seconds.
  return set.GetSyncFile(device).m_CounterRate.GetRate(rate) ? rate : 1.0;
}

bool NadrMatchUsesSensor(std::uint8_t code) {
  return code == NADRTEST_EMERGENCY_BRAKE || code == NADRTEST_SAFETIES || code == NADRTEST_BUFFER ||
         code == NADRTEST_MACHINE_BRAKE || code == NADRTEST_UIM;
}

bool NadrMatchUsesLoad(std::uint8_t code) { return code == NADRTEST_SAFETIES || code == NADRTEST_TRACTION; }

// The window of [ts, ts + duration] (control seconds) in samples of a unit counting
// `samplesPerSecond`; the state says why there is none.
struct NADRMATCHWINDOW {
  NADRWINDOWSTATE state = NADRWINDOW_NO_MAPPING;
  std::int32_t start = 0;
  std::int32_t end = 0;
};

NADRMATCHWINDOW NadrMatchWindow(const SYNCTIMEMAPPING& mapping, double ts, double duration, bool ordered,
                                double samplesPerSecond) {
  NADRMATCHWINDOW window;
  // Written as a negated comparison so that a NaN factor is refused along with zero and negative
  // ones, before the division below.
  if (!mapping.bValid || !(mapping.dFactor > 0.0) || !std::isfinite(mapping.dOffset)) return window;
  window.state = NADRWINDOW_OUT_OF_RANGE;
  // With offset 5, factor 1, ts 105 and duration 20, t0 is 100 and t1 is 120; at 100 samples per
  // second the window is 10000 to 12000.
  const double t0 = (ts - mapping.dOffset) / mapping.dFactor;
  const double t1 = duration / mapping.dFactor + t0;
  if (!ordered || !(t0 >= 0.0) || !(t1 >= t0)) return window;
  const double first = std::trunc(t0 * samplesPerSecond);
  const double last = std::trunc(t1 * samplesPerSecond);
  // Since first is not above last, this one limit covers both casts to 32 bits.
  if (!(last <= static_cast<double>(std::numeric_limits<std::int32_t>::max()))) return window;
  window = {NADRWINDOW_MAPPED, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
  return window;
}

}  // namespace

NADRSYNCCLOCKS NadrSyncClocks(const CSyncFileSet& set) {
  NADRSYNCCLOCKS clocks;
  clocks.controlRate = NadrMatchCounterRate(set, CSyncFileSet::TestControl);
  clocks.sensorRate = NadrMatchCounterRate(set, CSyncFileSet::SensorUnit);
  clocks.loadRate = NadrMatchCounterRate(set, CSyncFileSet::Load);
  clocks.sensor = set.GetMapping(CSyncFileSet::TestControl, CSyncFileSet::SensorUnit);
  clocks.load = set.GetMapping(CSyncFileSet::TestControl, CSyncFileSet::Load);
  return clocks;
}

NADRTESTMATCH NadrMatchTest(const NADRSYNCCLOCKS& clocks, SINGLENADRTESTITEM& test) {
  NADRTESTMATCH result;
  const double rD = clocks.controlRate;
  const bool sensor = NadrMatchUsesSensor(test.type);
  // Taken as unsigned so that counts past the signed 32-bit range keep their order and difference.
  auto start = static_cast<std::uint32_t>(test.start[NADRMARK_CONTROL]);
  const auto end = static_cast<std::uint32_t>(test.end[NADRMARK_CONTROL]);
  if (sensor) {
    const double leadIn = kNadrLeadInSeconds * rD;
    // At 100 counts per second the lead-in is 200 counts: a start of 10700 becomes 10500, and one
    // of 150 becomes 0 instead of wrapping around. The end stays, so the duration grows by the
    // lead-in. The new start is written back to the test, so matching the same item again without
    // rereading its counts would shift it twice.
    start = start > leadIn ? static_cast<std::uint32_t>(start - leadIn) : 0u;
    test.start[NADRMARK_CONTROL] = static_cast<std::int32_t>(start);
  }
  // A test whose end count lies before its start is no window on any unit.
  const bool ordered = end >= start;
  test.duration = ordered ? (end - start) / rD : 0.0;
  const double ts = start / rD;

  // Clears states and counts of an earlier match, since a unit this type does not use is skipped
  // below.
  test.window = {};
  test.start[NADRMARK_SENSOR] = test.end[NADRMARK_SENSOR] = 0;
  test.start[NADRMARK_LOAD] = test.end[NADRMARK_LOAD] = 0;
  if (sensor) {
    const NADRMATCHWINDOW w = NadrMatchWindow(clocks.sensor, ts, test.duration, ordered,
                                              kNadrFastSamplesPerTick * clocks.sensorRate);
    test.window[NADRMARK_SENSOR] = w.state;
    result.sensorFailed = w.state != NADRWINDOW_MAPPED;
    if (!result.sensorFailed) {
      test.start[NADRMARK_SENSOR] = w.start;
      test.end[NADRMARK_SENSOR] = w.end;
      const auto samples = static_cast<std::uint64_t>(w.end - w.start);
      // Dividing first drops a partial tick: 12000 to 12005 samples all make 2000 ticks, hence
      // 2000 × 24 + 373 = 48373 bytes.
      result.sensorBytes = samples / kNadrFastSamplesPerTick * kNadrSensorBytesPerTick + kNadrSensorHeaderBytes;
    }
  }
  if (NadrMatchUsesLoad(test.type)) {
    const NADRMATCHWINDOW w = NadrMatchWindow(clocks.load, ts, test.duration, ordered, clocks.loadRate);
    test.window[NADRMARK_LOAD] = w.state;
    result.loadFailed = w.state != NADRWINDOW_MAPPED;
    if (!result.loadFailed) {
      test.start[NADRMARK_LOAD] = w.start;
      test.end[NADRMARK_LOAD] = w.end;
      // A window of 2000 samples gives 2000 × 7 + 619 = 14619 bytes.
      result.loadBytes = static_cast<std::uint64_t>(w.end - w.start) * kNadrLoadBytesPerSample + kNadrLoadHeaderBytes;
    }
  }
  return result;
}

NADRROWMATCH NadrMatchRow(const CNadrMeasurementFolder& folder, NADRMEASLISTITEM& row) {
  NADRROWMATCH result;
  const CSyncFileSet set(folder.Path(), folder.Name());
  CTMLFileDOV file;
  if (!file.Load(folder.ProjectFile(), kTMLAllRecords)) return result;
  result.loaded = true;

  const NADRSYNCCLOCKS clocks = NadrSyncClocks(set);
  // Stops at 0 instead of going negative. A safeties test that fails on both units costs 20, and
  // one failure takes a row from 100 to 90, below what NadrRowStorable accepts.
  const auto lower = [&row] { row.nSyncPercent = row.nSyncPercent < kNadrUnmappedPenalty ? 0 : row.nSyncPercent - kNadrUnmappedPenalty; };
  row.nTestCount = 0;
  const int records = std::min(file.m_TestData.GetTestCount(0), kNadrMaxTests);
  for (int j = 0; j < records; ++j) {
    // The slot follows nTestCount, not j, so an unreadable record leaves no gap: if record 1 is
    // passed over, record 2 fills slot 1 and keeps recordIndex 2.
    SINGLENADRTESTITEM& test = row.aTests[static_cast<std::size_t>(row.nTestCount)];
    test = SINGLENADRTESTITEM{};
    if (!file.m_TestData.GetTest(j, test.type, test.start[NADRMARK_CONTROL], test.end[NADRMARK_CONTROL])) continue;
    test.recordIndex = j;
    const NADRTESTMATCH match = NadrMatchTest(clocks, test);
    result.sensorBytes += match.sensorBytes;
    result.loadBytes += match.loadBytes;
    if (match.sensorFailed) {
      lower();
      result.messages << UiTextOfId(656);
    }
    if (match.loadFailed) {
      lower();
      result.messages << UiTextOfId(657);
    }
    ++row.nTestCount;
  }
  // This matching's sums: matching a row again does not count its tests twice.
  row.qwSensorBytesExpected = result.sensorBytes;
  row.qwLoadBytesExpected = result.loadBytes;

  // Saving is tried only after the mark was set. If either fails, the row keeps its matched
  // windows and sums, and only markSaved tells of it.
  result.markSaved = file.m_TimeOffset.Set(1) && file.Save(folder.ProjectFile());
  return result;
}
