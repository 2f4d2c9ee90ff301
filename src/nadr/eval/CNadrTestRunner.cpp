/*
 * Loads recordings and evaluates tests on one worker thread at a time, with a test and its
 * evaluation object kept under the same index in m_tests and m_evals. Loading fills the objects
 * that evaluation then works on, and both report their progress by posting states to the receiver.
 * Appending, removing and setting lift data are refused while a thread runs, whereas a new list
 * stops the thread first. Results of emergency-brake tests flow on to the unintended-movement
 * tests, which keep the lowest force lent to them.
 */
#include "nadr/eval/CNadrTestRunner.h"

#include <cmath>

#include "nadr/files/NadrTestTypes.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
// The valid byte of the result block of a test kind; false for a code without one.
bool NadrResultValid(const CNadrEval& eval, std::uint8_t code) {
  switch (code) {
    case NADRTEST_EMERGENCY_BRAKE:
    case NADRTEST_MACHINE_BRAKE: return eval.brake.valid;
    case NADRTEST_SAFETIES: return eval.safeties.valid;
    case NADRTEST_TRACTION: return eval.traction.valid;
    case NADRTEST_BUFFER: return eval.buffer.valid;
    case NADRTEST_UIM: return eval.uim.valid;
    case NADRTEST_OVER_PRESSURE_SWITCH: return eval.hydOverPressure.valid;
    case NADRTEST_PRESSURE_RELIEF_VALVE: return eval.hydReliefValve.valid;
    case NADRTEST_HAND_PUMP_RELIEF_VALVE: return eval.hydHandPump.valid;
    case NADRTEST_RELEVELLING: return eval.hydRelevelling.valid;
    case NADRTEST_RUPTURE_VALVE: return eval.hydRuptureValve.valid;
    case NADRTEST_ONE_WAY_RESTRICTOR: return eval.hydRestrictor.valid;
    case NADRTEST_PIPE_RUPTURE_SAFETY: return eval.hydPipeRupture.valid;
    case NADRTEST_SYSTEM_PRESSURE: return eval.hydSystemPressure.valid;
    case NADRTEST_STATIC_PRESSURE: return eval.hydStaticPressure.valid;
    case NADRTEST_WEIGHT_BY_PRESSURE: return eval.hydWeightByPressure.valid;
    default: return false;
  }
}
}  // namespace

CNadrTestRunner::CNadrTestRunner(QObject* receiver)
    : m_receiver(receiver), m_evaluator([](CNadrEval& eval, std::uint8_t code) { return eval.Evaluate(code); }) {}

CNadrTestRunner::~CNadrTestRunner() { Stop(); }

void CNadrTestRunner::SetTests(std::vector<SINGLENADRTESTITEM> tests) {
  Stop();
  m_tests = std::move(tests);
  // Tests beyond the fixed number of evaluation slots are dropped, so that each index left in the
  // list is also valid in m_evals.
  if (m_tests.size() > m_evals.size()) m_tests.resize(m_evals.size());
  // Slots past the end of the list are set to null as well, which frees the objects of a longer
  // earlier list.
  for (std::size_t i = 0; i < m_evals.size(); ++i)
    m_evals[i] = i < m_tests.size() && m_tests[i].dataValid ? std::make_unique<CNadrEval>() : nullptr;
}

void CNadrTestRunner::SetEvaluator(Evaluator evaluator) {
  // Only the evaluation thread uses it, and that is started after this returns.
  if (m_thread.joinable() && !m_finished && m_evaluating) return;
  m_evaluator = std::move(evaluator);
}

CNadrEval* CNadrTestRunner::Eval(int index) const noexcept {
  if (index < 0 || static_cast<std::size_t>(index) >= m_evals.size()) return nullptr;
  return m_evals[static_cast<std::size_t>(index)].get();
}

void CNadrTestRunner::ClearEvaluated() {
  if (IsRunning()) return;
  for (std::size_t i = 0; i < m_tests.size(); ++i) {
    m_tests[i].evaluated = false;
    // The brake tests evaluated again give the unintended-movement tests their brake force anew.
    if (m_tests[i].type == NADRTEST_UIM) ForgetUimBrakeForce(i);
  }
}

void CNadrTestRunner::ForgetUimBrakeForce(std::size_t index) {
  CNadrEval* uim = m_evals[index].get();
  if (uim == nullptr) return;
  uim->uim.brakeForceUsed = 0.0;
  uim->uim.brakeForceUsedSet = false;
}

bool CNadrTestRunner::RemoveTest(int index) {
  if (IsRunning()) return false;
  SINGLENADRTESTITEM* test = EditTest(index);
  if (test == nullptr) return false;
  test->dataValid = false;
  test->hasResult = false;
  test->evaluated = false;
  test->loaded = false;
  // The entry itself stays in the list, so the indices of the other tests do not shift.
  m_evals[static_cast<std::size_t>(index)].reset();
  if (test->type != NADRTEST_EMERGENCY_BRAKE) return true;
  // The forces are forgotten first because LowerUimBrakeForce can only lower a force already set:
  // with 900 and 700 lent, removing the test that gave 700 would otherwise leave 700 in place. The
  // second loop then arrives at 900; the removed test takes no part, as its result flag is cleared
  // and its object gone.
  for (std::size_t j = 0; j < m_tests.size(); ++j) {
    if (m_tests[j].type != NADRTEST_UIM || m_evals[j] == nullptr) continue;
    ForgetUimBrakeForce(j);
    m_tests[j].evaluated = false;
  }
  for (std::size_t j = 0; j < m_tests.size(); ++j) {
    const CNadrEval* brake = m_evals[j].get();
    if (m_tests[j].type == NADRTEST_EMERGENCY_BRAKE && m_tests[j].hasResult && brake != nullptr)
      LowerUimBrakeForce(*brake);
  }
  return true;
}

bool CNadrTestRunner::SetLiftParameters(const NADRLIFTPARAMETERS& lift) {
  if (IsRunning()) return false;
  for (const std::unique_ptr<CNadrEval>& eval : m_evals)
    if (eval != nullptr) ApplyNadrLiftParameters(*eval, lift);
  return true;
}

int CNadrTestRunner::AppendTest(SINGLENADRTESTITEM test, std::unique_ptr<CNadrEval> eval) {
  if (IsRunning() || m_tests.size() >= m_evals.size()) return -1;
  const std::size_t index = m_tests.size();
  m_tests.push_back(std::move(test));
  m_evals[index] = std::move(eval);
  return static_cast<int>(index);
}

bool CNadrTestRunner::StartLoading(const NADRLIFTPARAMETERS& lift) {
  if (IsRunning()) return false;
  m_evaluating = false;
  // The lift data is captured by value, since the caller's object may be gone before the thread
  // reads it.
  Start([this, lift] { LoadBody(lift); });
  return true;
}

bool CNadrTestRunner::StartEvaluation() {
  if (IsRunning()) return false;
  m_evaluating = true;
  Start([this] { EvaluateBody(); });
  return true;
}

void CNadrTestRunner::Start(std::function<void()> body) {
  // The old thread must be joined before m_finished is cleared: it sets that flag once more after
  // its body, which could otherwise mark the new run as finished. Assigning to a std::thread that
  // is still joinable would also terminate the program.
  if (m_thread.joinable()) m_thread.join();
  m_stop = false;
  m_finished = false;
  m_thread = std::thread([this, body = std::move(body)] {
    body();
    // This also covers a body that returned early on a stop request, which posts no last state.
    m_finished = true;
  });
}

void CNadrTestRunner::Stop() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  // Withdrawn only after the join, or the thread could miss the request and work through the
  // remaining tests.
  m_stop = false;
}

void CNadrTestRunner::Post(int state, WPARAM index) const {
  PostMessage(m_receiver, WM_NADR_EVAL_STATE, index, state);
}

void CNadrTestRunner::LoadBody(NADRLIFTPARAMETERS lift) {
  Post(NADREVAL_LOADING);
  for (std::size_t i = 0; i < m_tests.size(); ++i) {
    if (m_stop) return;
    SINGLENADRTESTITEM& test = m_tests[i];
    CNadrEval* eval = m_evals[i].get();
    if (eval == nullptr) continue;
    ApplyNadrLiftParameters(*eval, lift);
    if (!test.accelFile.isEmpty()) {
      bool overflow = false;
      // The overflow flag comes from this first read alone, as the second passes null for it, and
      // only a safeties test keeps it.
      eval->LoadAccelFile(test.accelFile, 0, 3, &overflow);
      if (test.type == NADRTEST_SAFETIES) eval->safeties.sensorOverflow = overflow;
      eval->LoadAccelFile(test.accelFile, 14, 1, nullptr);
    }
    if (!test.loadFile.isEmpty()) eval->LoadLoadFile(test.loadFile, 1);
    // The loaded flag is set whatever the load gave: an empty row makes the evaluation
    // report missing data.
    if (!test.pressureFile.isEmpty()) eval->LoadPressureFile(test.pressureFile, 19);
    test.loaded = true;
  }
  // Finished before the last state goes out: the receiver may start the next thread on it.
  m_finished = true;
  Post(m_tests.empty() ? NADREVAL_NO_TESTS : NADREVAL_LOADED);
}

void CNadrTestRunner::EvaluateBody() {
  Post(NADREVAL_EVALUATING);
  for (std::size_t i = 0; i < m_tests.size(); ++i) {
    if (m_stop) return;
    SINGLENADRTESTITEM& test = m_tests[i];
    CNadrEval* eval = m_evals[i].get();
    // A test has an evaluation object when its files could be read, or when it is a new
    // recording appended by its view, which is evaluated whatever its file held.
    if (eval == nullptr || test.evaluated) continue;
    bool hasResult = m_evaluator(*eval, test.type);
    // Set with or without a result, so a test that failed is not tried again by the next run
    // unless its flag is cleared.
    test.evaluated = true;
    // A true from the evaluator is not enough: the result block must be marked valid too, and a
    // code without a block ends up with no result.
    if (hasResult) hasResult = NadrResultValid(*eval, test.type);
    test.hasResult = hasResult;
    // Lent at once, so that unintended-movement tests later in the list have the force when their
    // turn comes in this run.
    if (hasResult && test.type == NADRTEST_EMERGENCY_BRAKE) LowerUimBrakeForce(*eval);
    Post(NADREVAL_TEST_EVALUATED, i);
  }
  m_finished = true;
  Post(NADREVAL_DONE);
}

void CNadrTestRunner::LowerUimBrakeForce(const CNadrEval& brakeTest) {
  if (brakeTest.brake.brakeForce.empty()) return;
  // A brake test without the weights its force needs has no force to lend.
  const double force = brakeTest.brake.brakeForce.front();
  // A stored not-a-number would stay for good, because the comparison below is false against it
  // and no later force could replace it.
  if (!std::isfinite(force)) return;
  for (std::size_t j = 0; j < m_tests.size(); ++j) {
    CNadrEval* uim = m_evals[j].get();
    if (m_tests[j].type != NADRTEST_UIM || !m_tests[j].dataValid || uim == nullptr) continue;
    // The first force is taken whatever its value, later ones only if smaller: 900, 700, 800
    // leaves 700. Without the flag, the initial 0.0 would keep out every positive force.
    if (!uim->uim.brakeForceUsedSet || uim->uim.brakeForceUsed > force) {
      uim->uim.brakeForceUsed = force;
      uim->uim.brakeForceUsedSet = true;
    }
  }
}
