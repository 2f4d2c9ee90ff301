#pragma once
// Appends the samples of one recording to the quantities of an evaluation engine, the way
// every ride loader fills it: a value goes to index count and the count rises only while it
// is below the quantity's capacity (n samples; 6 n for the high-rate Z; the load-channel
// count × n for the interleaved load channels), so values beyond it are dropped.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "evaluation/CRideEvaluator.h"
#include "evaluation/RideEvalTypes.h"

// The engine holds at most this many interleaved load values per sample.
inline constexpr int kLoadValuesPerSample = 48;

class CRideQuantityWriter {
public:
  explicit CRideQuantityWriter(CRideEvaluator& engine) : m_engine(engine) {}

  void Append(int quantity, double value) {
    CRideEvaluator& e = m_engine;
    const uint32_t n = e.m_nAllocated;
    switch (quantity) {
      case RIDEQ_ACC_X: Put(e.m_pAccX.get(), e.m_nCountX, n, value); break;
      case RIDEQ_ACC_Y: Put(e.m_pAccY.get(), e.m_nCountY, n, value); break;
      case RIDEQ_ACC_Z: Put(e.m_pAccZ.get(), e.m_nCountZ, n, value); break;
      case RIDEQ_ACC_Z_FAST: Put(e.m_pAccZFast.get(), e.m_nCountZFast, 6 * n, value); break;
      case RIDEQ_SOUND: Put(e.m_pSound.get(), e.m_nCountSound, n, value); break;
      case RIDEQ_AUX27: Put(e.m_pAux27.get(), e.m_nCountAux27, n, value); break;
      case RIDEQ_AUX32: Put(e.m_pAux32.get(), e.m_nCountAux32, n, value); break;
      default: break;
    }
  }
  // Quantity 28: one input word per sample.
  void AppendInputs(int32_t word) {
    CRideEvaluator& e = m_engine;
    if (e.m_pAux28 && e.m_nCountAux28 < e.m_nAllocated) e.m_pAux28[e.m_nCountAux28++] = word;
  }
  // Quantity 31: one load-channel value, held to the signed 16-bit range.
  void AppendLoad(double value) {
    CRideEvaluator& e = m_engine;
    const uint64_t channels = static_cast<uint64_t>(std::clamp(e.m_nLoadChannels, 0, kLoadValuesPerSample));
    const uint64_t capacity = channels * e.m_nAllocated;
    if (!e.m_pLoadRaw || e.m_nCountLoadRaw >= capacity) return;
    e.m_pLoadRaw[e.m_nCountLoadRaw++] = SaturateToInt16(value);
  }
  // Writes a value at an index (the buffer simulation's speed and distance); the count
  // becomes index + 1 when that is larger. Nothing beyond the allocated samples.
  void SetAt(int quantity, uint32_t index, double value) {
    CRideEvaluator& e = m_engine;
    if (index >= e.m_nAllocated) return;
    double* array = quantity == RIDEQ_SPEED ? e.m_pSpeed.get() : quantity == RIDEQ_DISTANCE ? e.m_pDistance.get() : nullptr;
    if (array) array[index] = value;
  }

  // A value truncated toward zero into int16, held at the range's ends (a value that wrapped
  // would turn a large load into a negative one).
  static int16_t SaturateToInt16(double value) {
    if (!(value == value)) return 0;
    if (value >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (value <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(value);
  }

private:
  static void Put(double* array, uint32_t& count, uint64_t capacity, double value) {
    if (array && count < capacity) array[count++] = value;
  }
  CRideEvaluator& m_engine;
};
