#pragma once
// The wear monitor's combined samples ("QV_AccDistanceWeightIO"): one record per sample
// holding every channel, split by the file into the separate items. Fields of a sample:
//   0..5    acceleration X, Y, Z (3 x uint16)
//   6..9    distance (uint32)
//   10..11  car load (int16)
//   12      port states (1 byte)
//   13..16  sample time (uint32)                      firmware 4.1226 and later
//   17..96  five traction entries of 16 bytes         firmware 5.132 and later
//   97..    rope loads, 6 x int16                     firmware 5.1321 and later
// so a sample has 13, 17, 97 or 109 bytes by the firmware version. The 12-rope form
// (CTMLQVItemCombinedContinousData12Ropes) always has 121 bytes, the rope loads 12 x int16.
// The file stores its version in m_fVersion before Decode (-1 without a valid version).
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLQVItemCombinedContinousData : public CTMLItem {
public:
  static constexpr std::uint32_t kAccOffset = 0;
  static constexpr std::uint32_t kDistanceOffset = 6;
  static constexpr std::uint32_t kLoadOffset = 10;
  static constexpr std::uint32_t kPortOffset = 12;
  static constexpr std::uint32_t kTimeOffset = 13;
  static constexpr std::uint32_t kTractionOffset = 17;
  static constexpr std::uint32_t kTractionSize = 80;
  static constexpr std::uint32_t kRopeOffset = 97;

  CTMLQVItemCombinedContinousData() : CTMLQVItemCombinedContinousData("QV_AccDistanceWeightIO", 6, 13) {}

  // Sets the sample size for m_fVersion; valid when a payload buffer exists.
  bool Decode() override;

  // The 6-rope sample size of a firmware version.
  static std::int32_t RecordSizeFor(float version) noexcept;
  // Which parts the samples carry, by m_fVersion.
  bool HasSampleTime() const noexcept;
  bool HasTraction() const noexcept;
  bool HasRopes() const noexcept;
  int GetRopeCount() const noexcept { return m_nRopes; }
  // Whole samples held; 0 when not valid.
  std::uint32_t GetSampleCount() const noexcept;

  std::int32_t m_nRecordSize;
  float m_fVersion = -1.0f;

protected:
  CTMLQVItemCombinedContinousData(std::string_view tag, int ropes, std::int32_t recordSize)
      : CTMLItem(tag), m_nRecordSize(recordSize), m_nRopes(ropes) {}
  virtual std::int32_t ComputeRecordSize() const noexcept { return RecordSizeFor(m_fVersion); }

private:
  int m_nRopes;
};

class CTMLQVItemCombinedContinousData12Ropes : public CTMLQVItemCombinedContinousData {
public:
  static constexpr std::int32_t kRecordSize = 121;

  CTMLQVItemCombinedContinousData12Ropes()
      : CTMLQVItemCombinedContinousData("QV_AccDistanceWeight12IO", 12, kRecordSize) {}

protected:
  std::int32_t ComputeRecordSize() const noexcept override { return kRecordSize; }
};
