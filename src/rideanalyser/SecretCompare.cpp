/*
 * Folds the length mismatch and the XOR of each character pair into one accumulator, without an
 * early exit; zero means equal.
 */
#include "rideanalyser/SecretCompare.h"

#include <algorithm>

bool SecretEquals(const QString& typed, const QString& secret) {
  const qsizetype n = std::max(typed.size(), secret.size());
  unsigned diff = typed.size() == secret.size() ? 0u : 1u;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned a = i < typed.size() ? typed.at(i).unicode() : 0u;
    const unsigned b = i < secret.size() ? secret.at(i).unicode() : 0u;
    diff |= a ^ b;
  }
  return diff == 0;
}
