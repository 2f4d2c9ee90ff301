// The loader and evaluation threads: the states they post, the brake force the
// unintended-movement test starts from, and stopping them in the middle.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/MessageRecorder.h"
#include "NadrViewDataFixture.h"
#include "nadr/eval/CNadrTestRunner.h"
#include "nadr/eval/NadrTestSetup.h"
#include "platform/WindowMessages.h"
#include "support/WaitUntil.h"

namespace {

using namespace nadrviewtest;
using testsupport::CMessageRecorder;

// The states posted to `receiver` so far.
std::vector<int> States(CMessageRecorder& recorder) {
  std::vector<int> states;
  for (const auto& m : recorder.Messages())
    if (m.message == WM_NADR_EVAL_STATE) states.push_back(static_cast<int>(m.lParam));
  return states;
}

// Delivers posted events until `state` arrived.
bool WaitForState(CMessageRecorder& recorder, int state) {
  return testsupport::WaitUntil([&] {
    const std::vector<int> states = States(recorder);
    return std::find(states.begin(), states.end(), state) != states.end();
  });
}

// Waits for a state that ends the runner's thread, and until that thread is seen finished: the
// finished flag, set after the last write to the test list, hands the list to this thread.
bool WaitForEnd(CMessageRecorder& recorder, const CNadrTestRunner& runner, int state) {
  return WaitForState(recorder, state) && testsupport::WaitUntil([&runner] { return !runner.IsRunning(); });
}

// Stands in for the kind evaluations: every result valid and passed under EN 81; the
// emergency-brake tests measure -5000 N and -3000 N in that order.
CNadrTestRunner::Evaluator PassingKinds() {
  auto brakes = std::make_shared<int>(0);
  return [brakes](CNadrEval& eval, std::uint8_t code) {
    eval.traction.valid = eval.safeties.valid = eval.brake.valid = eval.buffer.valid = eval.uim.valid = true;
    eval.verdictEN81 = true;
    if (code == NADRTEST_EMERGENCY_BRAKE) eval.brake.brakeForce = {(*brakes)++ == 0 ? -5000.0 : -3000.0};
    return true;
  };
}

TEST(NadrTestRunner, LoadsThenEvaluatesEveryTestInListOrder) {
  CNadrMeasurementFolder m;
  ASSERT_TRUE(m.Write(FullTractionSet()));
  QObject receiver;
  CMessageRecorder recorder(&receiver);
  CNadrTestRunner runner(&receiver);
  NADRTESTSETUP setup = PrepareNadrTests(m.m_folder, m.m_DataID, true);
  runner.SetTests(std::move(setup.tests));
  runner.SetEvaluator(PassingKinds());
  NADRLIFTPARAMETERS lift;
  lift.suspIn = 2;
  lift.numbers.ratedLoad = 630.0;
  ASSERT_TRUE(runner.StartLoading(lift));
  ASSERT_TRUE(WaitForEnd(recorder, runner, NADREVAL_LOADED));
  EXPECT_EQ(States(recorder), (std::vector<int>{NADREVAL_LOADING, NADREVAL_LOADED}));
  for (std::size_t i = 0; i < runner.Tests().size(); ++i) {
    EXPECT_TRUE(runner.Tests()[i].loaded) << i;
    ASSERT_NE(runner.Eval(static_cast<int>(i)), nullptr);
    EXPECT_DOUBLE_EQ(runner.Eval(static_cast<int>(i))->suspensionRatio, 2.0);
  }
  EXPECT_GT(runner.Eval(0)->channels.rowCount[0], 0);  // the brake test's acceleration

  recorder.Clear();
  ASSERT_TRUE(runner.StartEvaluation());
  ASSERT_TRUE(WaitForEnd(recorder, runner, NADREVAL_DONE));
  std::vector<int> expected{NADREVAL_EVALUATING};
  for (int i = 0; i < 7; ++i) expected.push_back(NADREVAL_TEST_EVALUATED);
  expected.push_back(NADREVAL_DONE);
  EXPECT_EQ(States(recorder), expected);
  // The list puts the unintended-movement test last; it starts from the smaller force.
  const int uim = 6;
  ASSERT_EQ(runner.Tests()[uim].type, NADRTEST_UIM);
  EXPECT_TRUE(runner.Eval(uim)->uim.brakeForceUsedSet);
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, -5000.0);
  for (const SINGLENADRTESTITEM& test : runner.Tests()) EXPECT_TRUE(test.evaluated && test.hasResult);
}

TEST(NadrTestRunner, ATestWhoseResultBlockStaysInvalidHasNoResult) {
  CNadrMeasurementFolder m;
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_TRACTION, ShortRun());
  set.AddTest(NADRTEST_BUFFER, ShortRun());
  ASSERT_TRUE(m.Write(set));
  QObject receiver;
  CMessageRecorder recorder(&receiver);
  CNadrTestRunner runner(&receiver);
  runner.SetTests(PrepareNadrTests(m.m_folder, m.m_DataID, true).tests);
  runner.SetEvaluator([](CNadrEval& eval, std::uint8_t code) {
    eval.traction.valid = code == NADRTEST_TRACTION;
    return true;  // the buffer's block stays invalid
  });
  ASSERT_TRUE(runner.StartLoading({}));
  ASSERT_TRUE(WaitForEnd(recorder, runner, NADREVAL_LOADED));
  ASSERT_TRUE(runner.StartEvaluation());
  ASSERT_TRUE(WaitForEnd(recorder, runner, NADREVAL_DONE));
  EXPECT_TRUE(runner.Tests()[0].hasResult);
  EXPECT_TRUE(runner.Tests()[1].evaluated);
  EXPECT_FALSE(runner.Tests()[1].hasResult);
}

TEST(NadrTestRunner, WithoutTestsTheLoaderSaysSo) {
  QObject receiver;
  CMessageRecorder recorder(&receiver);
  CNadrTestRunner runner(&receiver);
  runner.SetTests({});
  ASSERT_TRUE(runner.StartLoading({}));
  ASSERT_TRUE(WaitForEnd(recorder, runner, NADREVAL_NO_TESTS));
  EXPECT_EQ(States(recorder), (std::vector<int>{NADREVAL_LOADING, NADREVAL_NO_TESTS}));
}

TEST(NadrTestRunner, StopEndsTheEvaluationBeforeItsNextTest) {
  CNadrMeasurementFolder m;
  ASSERT_TRUE(m.Write(FullTractionSet()));
  QObject receiver;
  CMessageRecorder recorder(&receiver);
  auto runner = std::make_unique<CNadrTestRunner>(&receiver);
  runner->SetTests(PrepareNadrTests(m.m_folder, m.m_DataID, true).tests);
  std::atomic<int> calls{0};
  CNadrTestRunner* self = runner.get();
  // The first evaluation holds on until the stop request comes.
  runner->SetEvaluator([&calls, self](CNadrEval&, std::uint8_t) {
    ++calls;
    testsupport::WaitUntilWithoutEvents([self] { return self->StopRequested(); });
    return false;
  });
  ASSERT_TRUE(runner->StartLoading({}));
  ASSERT_TRUE(WaitForEnd(recorder, *runner, NADREVAL_LOADED));
  ASSERT_TRUE(runner->StartEvaluation());
  ASSERT_TRUE(WaitForState(recorder, NADREVAL_EVALUATING));
  // The state is posted before the first test's evaluation begins: stop only once it runs.
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&calls] { return calls.load() > 0; }));
  runner.reset();  // stops and joins
  EXPECT_EQ(calls.load(), 1);
  const std::vector<int> states = States(recorder);
  EXPECT_EQ(std::count(states.begin(), states.end(), NADREVAL_DONE), 0);
}

}  // namespace
