#pragma once
// An owner window for engine tests: records WM_EVAL_ERROR and WM_EVAL_PROGRESS as
// (message, wParam, lParam) in the order they arrive.
#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <thread>
#include <vector>

#include "evaluation/CRideEvaluator.h"
#include "platform/MessageMap.h"
#include "support/WaitUntil.h"

namespace evaltest {

inline constexpr unsigned kEvalError = 0x8026;
inline constexpr unsigned kEvalProgress = 0x8027;

class COwner : public QObject {
 public:
  struct MSG {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const MSG&) const = default;
  };
  LRESULT OnError(WPARAM w, LPARAM l) {
    m_received.push_back({kEvalError, w, l});
    return 0;
  }
  LRESULT OnProgress(WPARAM w, LPARAM l) {
    m_received.push_back({kEvalProgress, w, l});
    return 0;
  }
  // Delivers what has been posted so far.
  std::vector<MSG> Received() {
    QCoreApplication::sendPostedEvents(this);
    return m_received;
  }

  std::vector<MSG> m_received;
  CMessageMap m_messageMap{this,
                           {
                               {kEvalError, &COwner::OnError},
                               {kEvalProgress, &COwner::OnProgress},
                           }};
};

// Waits until the engine's worker is idle.
inline void WaitUntilIdle(const CRideEvaluator& engine) {
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&engine] { return !engine.m_bBusy; }));
}

}  // namespace evaltest
