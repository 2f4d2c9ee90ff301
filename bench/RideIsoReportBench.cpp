// The ISO ride-quality report of a one-hour acceleration recording (1000 Hz) with 98 travels
// and the averages of both directions, printed from the ride view to PDF; the counter "reads"
// says how often the job read the recording (once).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

#include "core/Profile.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/RideResultStore.h"
#include "platform/report/CReportDocument.h"
#include "projects/MeasKind.h"
#include "reports/ReportTemplates.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideReportCallbacks.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr std::uint32_t kIsoBenchRecords = 3600u * 1000u;
constexpr int kIsoBenchTravels = 98;

// The ride view, counting its reads of the recording for a report.
class CIsoBenchView : public CMorvaskViewDlg {
public:
  using CMorvaskViewDlg::CMorvaskViewDlg;
  // Mutable because LoadReportRecording is const and still has to count.
  mutable int reads = 0;

protected:
  // Counts the request before handing it to the base class, so one that yields no recording is
  // counted too; the result passes through unchanged.
  std::optional<RIDEREPORTRECORDING> LoadReportRecording(RIDEREPORTFAMILY family) const override {
    ++reads;
    return CMorvaskViewDlg::LoadReportRecording(family);
  }
};

bool WriteIsoBenchRecording(const QString& path) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {6553, 6553, 6553, 6553};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  block.wReserved64 = 0x7;
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 8, 0, 0)) || !file.m_ID.SetID("HOUR"))
    return false;
  std::vector<std::int16_t> counts(kIsoBenchRecords);
  // A sawtooth of 200 samples around the offset 32768: i = 0 gives 32668, i = 100 gives 32768 and
  // i = 199 gives 32867. Values from 32768 up do not fit a signed 16-bit integer and wrap, 32768
  // to -32768, which keeps the bits of the unsigned count.
  for (std::uint32_t i = 0; i < kIsoBenchRecords; ++i) counts[i] = static_cast<std::int16_t>(32768 + (i % 200) - 100);
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  // One buffer serves all three axes, and the fourth channel is passed as null. Save runs only if
  // SetData succeeded.
  return file.m_Measurement.SetData(counts.data(), counts.data(), counts.data(), nullptr, kIsoBenchRecords) &&
         file.Save(path);
}

// 98 travels, alternately up and down, with values in every result the record prints.
void FillIsoBenchResults(CRideEvaluator& e) {
  e.m_nTravels = kIsoBenchTravels;
  for (int value : {TV_PEAK_SPEED, TV_V95, TV_PEAK_JERK, TV_MAX_ACC, TV_A95_ACC, TV_MEAN_ACC, TV_MAX_DEC, TV_A95_DEC,
                    TV_MEAN_DEC, TV_TRAVEL_DISTANCE}) {
    double* values = TravelValueArray(e.m_stats, value);
    // Even slots are positive and odd ones negative, growing by 0.01 a slot: 1.00, -1.01, 1.02,
    // down to -1.97 in slot 97.
    for (int slot = 0; slot < kMaxTravels; ++slot) values[slot] = (slot % 2 ? -1.0 : 1.0) * (1.0 + slot / 100.0);
  }
  for (auto& block : e.m_vibration)
    for (int slot = 0; slot < kMaxTravels; ++slot) block.dMaxPkPk[slot] = block.dA95PkPk[slot] = 0.1 + slot / 1000.0;
  e.m_bValid = true;
}

void BM_RideIsoReportOfAnHourToPdf(benchmark::State& state) {
  static QTemporaryDir dir;
  // Static, so the 3.6 M records are written once per process even if the library calls this
  // function again; dir is static too because the file must outlive a single call.
  static const bool written = WriteIsoBenchRecording(dir.filePath(QStringLiteral("hour.TML")));
  if (!written) return state.SkipWithError("the recording could not be written");
  // QSettings applies a new path only to objects created afterwards, so this stands before the
  // profile write.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("profile")));
  WriteProfileInt(QStringLiteral("Report"), QStringLiteral("PrintISO18738Averages"), 1);
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  RegisterRideReportCallbacks();

  QWidget main;
  auto* view = new CIsoBenchView(&main);
  MEASUREMENTREF ref;
  ref.path = dir.filePath(QStringLiteral("hour.TML"));
  ref.kind = MEASKIND_RIDE;
  view->SetMeasurement(ref);
  FillIsoBenchResults(view->Engine());
  const QString pdf = dir.filePath(QStringLiteral("iso.pdf"));
  int pages = 0;
  // Captures pages and pdf by reference, so the handler may run only while this function is
  // active.
  view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
    pages = static_cast<int>(document.Pages().size());
    document.WritePdf(pdf, QStringLiteral("Report"));
  });
  for (auto _ : state) {
    // Reset in each iteration, so the counter shows the reads of the last report and not the sum
    // of three.
    view->reads = 0;
    view->PrintIsoReport();
  }
  state.counters["pages"] = pages;
  state.counters["reads"] = view->reads;
  SetReportTemplateFolder({});
}
BENCHMARK(BM_RideIsoReportOfAnHourToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
