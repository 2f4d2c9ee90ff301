#include "nadr/view/NadrTestCsvExport.h"

#include <QDir>

#include <array>
#include <cmath>
#include <memory>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// The vertical channel of the acceleration recording.
constexpr int kNadrCsvVerticalChannel = 3;
// A row without an interval counts as one sample per 10000 s.
constexpr double kNadrCsvNoInterval = 10000.0;

// One column: its samples (read through `value`), their interval and the next one due.
struct NADRCSVSOURCE {
  int count = 0;
  double interval = kNadrCsvNoInterval;
  std::function<double(int)> value;
  int next = 0;
  double current = 0.0;
  bool meaningless = false;  // its samples are written as "-"
  bool present() const { return count > 0; }
};

QString NadrCsvUnreadable(const QString& path) {
  return QStringLiteral("%1\n\nThe recording could not be read.").arg(QDir::toNativeSeparators(path));
}

}  // namespace

bool WriteNadrTestCsv(const QString& path, const SINGLENADRTESTITEM& test, const CNadrEval& eval, int accelRow,
                      int loadRow, int pressureRow, const CSVSEPARATORS& separators, QString& error) {
  std::array<NADRCSVSOURCE, 3> sources;
  const std::array<int, 3> rows = {accelRow, loadRow, pressureRow};
  for (size_t s = 0; s < 3; ++s) {
    const auto row = static_cast<size_t>(rows[s]);
    if (row >= eval.channels.rowCount.size()) continue;
    sources[s].count = eval.channels.rowCount[row];
    const double interval = eval.channels.rowInterval[row];
    sources[s].interval = std::isfinite(interval) && interval > 0.0 ? interval : kNadrCsvNoInterval;
  }

  // Acceleration: read sample by sample from the recording.
  CTMLFileVR3 accel;
  if (sources[0].present()) {
    if (!accel.Load(test.accelFile, kTMLAllRecords)) {
      error = NadrCsvUnreadable(test.accelFile);
      return false;
    }
    sources[0].value = [&accel](int k) {
      const auto i = static_cast<std::uint32_t>(k);
      const auto& data = accel.m_Measurement;
      const auto raw = [&](int c) { return static_cast<std::uint16_t>(data.GetValue(i, c)); };
      return accel.m_Parameters.RawToAcceleration(kNadrCsvVerticalChannel, raw(0), raw(1), raw(2), raw(3), false);
    };
  }
  // Load and pressure: the evaluation's loaders on a scratch object with the same lift values.
  auto scratch = std::make_unique<CNadrEval>();
  scratch->numbers = eval.numbers;
  scratch->suspensionRatio = eval.suspensionRatio;
  // Reads a source into row `row` of the scratch object; false when its file cannot be read.
  const auto readRow = [&](NADRCSVSOURCE& source, const QString& file, int row, bool (CNadrEval::*load)(const QString&, int)) {
    if (!source.present()) return true;
    if (!((*scratch).*load)(file, row)) {
      error = NadrCsvUnreadable(file);
      return false;
    }
    source.count = std::min(source.count, scratch->channels.rowCount[static_cast<size_t>(row)]);
    source.value = [&scratch, row](int k) { return scratch->Row(row)[k]; };
    return true;
  };
  if (!readRow(sources[1], test.loadFile, 1, &CNadrEval::LoadLoadFile)) return false;
  // A load scaled without the weight it needs is no load in kg.
  sources[1].meaningless = sources[1].present() && !NadrLoadInKg(*scratch);
  if (!readRow(sources[2], test.pressureFile, 19, &CNadrEval::LoadPressureFile)) return false;

  double step = kNadrCsvNoInterval;
  double longest = 0.0;
  for (const NADRCSVSOURCE& s : sources) {
    step = std::min(step, s.interval);
    if (s.present()) longest = std::max(longest, s.count * s.interval);
  }
  // Every sample of the longest source gets its line (the quotient is a whole number up to rounding).
  const auto lines = static_cast<long long>(std::ceil(longest / step - 1e-9));

  return WriteCsvTextFile(path, separators, [&](CCsvTextWriter& out) {
    out.Text(CsvTimeHeader());
    static constexpr std::array<const char16_t*, 3> kNames = {u"Z [m/s²]", u"Load [kg]", u"Pressure [kPa]"};
    for (size_t s = 0; s < 3; ++s)
      if (sources[s].present()) out.Text(QStringView(kNames[s]));
    bool ok = out.End();
    for (long long i = 0; ok && i < lines; ++i) {
      const double t = static_cast<double>(i) * step;
      // A sample due at this line's time is taken on it, whatever the rounding of i x step.
      const double due = t + step * 1e-6;
      out.Number(t);
      for (NADRCSVSOURCE& s : sources) {
        if (!s.present()) continue;
        if (s.next < s.count && due >= s.next * s.interval) s.current = s.value(s.next++);
        // After its last sample a source has no value: the field stays empty.
        if (s.next >= s.count && due >= s.count * s.interval)
          out.Empty();
        else if (s.meaningless)
          out.Text(u"-");
        else
          out.Number(s.current);
      }
      ok = out.End();
    }
    return ok;
  }, error);
}
