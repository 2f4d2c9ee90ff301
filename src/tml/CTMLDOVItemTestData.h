#pragma once
// The record "TestData" of the inspection-system test file: one 9-byte entry per test in
// recording order, used as stored:
//   0     kind code 0..5 (NadrCodes.h)
//   1..4  int32 start counter on the test-control unit's clock, little-endian
//   5..8  int32 end counter
// The operations take and give test codes (NADRTESTTYPE), never the stored kinds.
#include <cstdint>

#include "tml/CTMLItem.h"

class CTMLDOVItemTestData : public CTMLItem {
public:
  static constexpr std::uint32_t kEntrySize = 9;

  CTMLDOVItemTestData() : CTMLItem("TestData") {}

  // The payload is used as stored: valid.
  bool Decode() override;

  // For 0 the number of whole entries; for a test code the number of entries of that
  // kind, counting the kind byte of a partial last entry too; 0 for any other value.
  int GetTestCount(std::uint8_t code) const noexcept;
  // Entry `index`: its test code and its two counters. False when the index is not that
  // of a whole entry or the stored kind is not one of the six.
  bool GetTest(int index, std::uint8_t& code, std::int32_t& start, std::int32_t& end) const noexcept;
  // Changes the kind of entry `index` to that of test `code`. False when the index is not
  // that of a whole entry or `code` is not a test code.
  bool SetTestType(int index, std::uint8_t code) noexcept;

private:
  const std::uint8_t* Entry(int index) const noexcept;
};
