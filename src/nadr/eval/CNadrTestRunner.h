#pragma once
// The loader and evaluation threads of an inspection test view, and the data they work on:
// the test list and one evaluation object per usable test.
//
// The loader puts every test's recordings into its evaluation object; the evaluation
// thread then evaluates each loaded test that has not been evaluated. Both post
// WM_NADR_EVAL_STATE to the receiver (lParam the state, wParam the test index of state 4)
// and touch nothing else of it. Only one of them runs at a time. The receiver reads a
// test and its evaluation object once the state that finished it has arrived.
//
// Stop asks the running thread to end before its next test and joins it; the destructor
// stops too, so the objects never go away under a thread.
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/eval/NadrTestList.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "platform/ProgramMessage.h"

// The evaluation states (lParam of WM_NADR_EVAL_STATE).
enum NADREVALSTATE : int {
  NADREVAL_LOADING = 0,
  NADREVAL_LOADED = 1,
  NADREVAL_EVALUATING = 2,
  NADREVAL_DONE = 3,
  NADREVAL_TEST_EVALUATED = 4,
  NADREVAL_NO_TESTS = 5,
};

class CNadrTestRunner {
public:
  // Evaluates one test; CNadrEval::Evaluate unless a test replaces it.
  using Evaluator = std::function<bool(CNadrEval& eval, std::uint8_t code)>;

  explicit CNadrTestRunner(QObject* receiver);
  ~CNadrTestRunner();
  CNadrTestRunner(const CNadrTestRunner&) = delete;
  CNadrTestRunner& operator=(const CNadrTestRunner&) = delete;

  // Takes the test list (not while a thread runs) and makes an evaluation object for every
  // test with dataValid.
  void SetTests(std::vector<SINGLENADRTESTITEM> tests);
  // Replaces the evaluation of one test (tests use doubles of the kinds); ignored while the
  // evaluation thread runs.
  void SetEvaluator(Evaluator evaluator);

  // Appends a test with its evaluation object, prepared by the caller (a new recording
  // loaded on the user-interface thread); the next evaluation run evaluates it once. Answers
  // its index, or -1 (nothing appended) while a thread runs or when every slot is taken.
  int AppendTest(SINGLENADRTESTITEM test, std::unique_ptr<CNadrEval> eval);

  // Starts the loader with the lift data; false while a thread runs. The loader puts each
  // test's acceleration, load and pressure recordings into its evaluation object.
  bool StartLoading(const NADRLIFTPARAMETERS& lift);
  // Starts the evaluation thread; false while a thread runs.
  bool StartEvaluation();
  // Asks the running thread to stop after its current test and waits for it.
  void Stop();
  // Whether a thread works: started and has not yet posted its last state.
  // Whether Stop has asked the running thread to end (an evaluation may look, too).
  bool StopRequested() const noexcept { return m_stop.load(); }
  bool IsRunning() const noexcept { return m_thread.joinable() && !m_finished.load(); }

  const std::vector<SINGLENADRTESTITEM>& Tests() const noexcept { return m_tests; }
  // The evaluation object of test `index`; null when it has none.
  CNadrEval* Eval(int index) const noexcept;
  // Test `index` for the owner to change while no thread runs; null for another index.
  SINGLENADRTESTITEM* EditTest(int index) noexcept {
    return index >= 0 && static_cast<size_t>(index) < m_tests.size() ? &m_tests[static_cast<size_t>(index)] : nullptr;
  }

  // Takes test `index` out of every evaluation (not while a thread runs): its flags are
  // cleared and its evaluation object goes. A deleted emergency-brake test no longer lowers
  // the brake force of the unintended-movement tests: theirs starts again from the remaining
  // brake tests, and they are evaluated again by the next run. False for another index or
  // while a thread runs.
  bool RemoveTest(int index);

  // Clears the evaluated flags, so that the next evaluation runs every test again; the
  // unintended-movement tests take their brake force from the brake tests of that run.
  void ClearEvaluated();
  // Puts the lift data into every evaluation object, as the loader does; false (nothing
  // changed) while a thread runs.
  bool SetLiftParameters(const NADRLIFTPARAMETERS& lift);

private:
  void Start(std::function<void()> body);
  void Post(int state, WPARAM index = 0) const;
  void LoadBody(NADRLIFTPARAMETERS lift);
  void EvaluateBody();
  // The brake result's first-run force of an emergency-brake test lowers the brake force
  // used of every valid unintended-movement test.
  void LowerUimBrakeForce(const CNadrEval& brakeTest);
  // Test `index` (an unintended-movement test) has no brake force from a brake test yet.
  void ForgetUimBrakeForce(std::size_t index);

  QObject* m_receiver;  // outlives the runner (the view owns it)
  std::vector<SINGLENADRTESTITEM> m_tests;
  std::array<std::unique_ptr<CNadrEval>, kNadrMaxTests> m_evals;
  Evaluator m_evaluator;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_finished{true};
  bool m_evaluating = false;  // the thread started last is the evaluation thread
};
