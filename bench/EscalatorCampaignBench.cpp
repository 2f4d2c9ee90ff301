// A campaign of six 10-minute recordings at 1 kHz (four step, two handrail recordings), opened
// in the campaign tab and evaluated to the end, loading included. Target: below 2 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "EscalatorTestRecordings.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "evaluation/EvaluationThreads.h"

namespace {

// Writes a campaign to a temporary folder, then times how long a tab takes to open and evaluate
// it. The set is built on first use and held in a static, so its files stay in place for both
// iterations. A failed write empties the campaign path, which ends the writing loop and makes the
// benchmark skip with an error. Each pass builds a new tab and pumps events until its evaluation
// is done.
struct CAMPAIGNBENCHSET {
  QTemporaryDir dir;
  QString campaign;
  CAMPAIGNBENCHSET() {
    campaign = escalatortest::MakeCampaign(dir.path());
    escalatortest::RECORDING spec;
    spec.records = 600000;
    spec.standBefore = 200.0;
    spec.run = 200.0;
    for (int i = 0; i < 6 && !campaign.isEmpty(); ++i) {
      spec.mask = i < 4 ? 0x7 : 0x1;
      const QString name = QStringLiteral("%1/%2.TML").arg(i < 4 ? "Steps" : "Handrail").arg(i, 8, 10, QLatin1Char('0'));
      if (!escalatortest::WriteRecording(QDir(campaign).filePath(name), spec)) campaign.clear();
    }
  }
};

void BM_EvaluateSixTenMinuteRecordings(benchmark::State& state) {
  static const CAMPAIGNBENCHSET set;
  if (set.campaign.isEmpty()) return state.SkipWithError("the campaign could not be written");
  InstallEvaluationBodies();
  MEASUREMENTREF ref;
  ref.path = escalatortest::HeaderPath(set.campaign);
  ref.kind = 12;
  ref.project.escalator_angle = 30.0;
  int movements = 0;
  for (auto _ : state) {
    CEscalatorCampaignDlg tab(ref, 0);
    tab.OnInitDialog();
    while (!tab.IsEvaluationDone()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Counted anew in each pass, so the counter shows the movements of one evaluation, not the sum
    // over the iterations.
    movements = 0;
    for (const ESCALATOR_EVAL_TYPE& r : tab.Records()) movements += r.movementCount;
  }
  state.counters["movements"] = movements;
}
BENCHMARK(BM_EvaluateSixTenMinuteRecordings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
