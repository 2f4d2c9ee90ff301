#pragma once
// A simulated device that answers requests from a script: when the bytes the host sent
// begin with a rule's request, the request is taken and the rule's reply is sent. Rules are
// tried in the order they were added; bytes that can start no request are dropped.
#include "sim/CSimDevice.h"

class CSimScriptedDevice : public CSimDevice {
public:
  // Answers `request` with `reply`, `times` times (0: every time).
  void OnRequest(std::vector<uint8_t> request, std::vector<uint8_t> reply, int times = 0);
  // Number of requests answered so far.
  int Answered() const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  struct Rule {
    std::vector<uint8_t> request;
    std::vector<uint8_t> reply;
    int left = 0;  // 0: unlimited
    bool active = true;
  };
  mutable std::mutex m_scriptLock;
  std::vector<Rule> m_rules;
  std::vector<uint8_t> m_pending;
  int m_nAnswered = 0;
};
