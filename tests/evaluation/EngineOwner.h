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

// Waits (at most about 60 s on a loaded machine) until the engine's worker is idle.
inline void WaitUntilIdle(const CRideEvaluator& engine) {
  for (int i = 0; i < 60000 && engine.m_bBusy; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace evaltest
