#pragma once
// Codes shared by the inspection-system test file and the inspection test views.
//
// Tests: the views and the test file's operations speak in test codes (one bit each, so
// that a set of tests is a mask); the test-control unit stores a kind code 0..5 in each
// test entry instead:
//   kind 0 machine brake (32), 1 emergency brake (2), 2 safeties (4), 3 traction (8),
//   4 buffer (16), 5 unintended car movement (64).
// Standards: the lift standard the tests are judged by, byte 223 of the unit's parameter
// block: 0 "EN 81", 1 "A17.1/B44", 2 "SS 550".
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum NADRTESTTYPE : std::uint8_t {
  NADRTEST_EMERGENCY_BRAKE = 2,
  NADRTEST_SAFETIES = 4,
  NADRTEST_TRACTION = 8,
  NADRTEST_BUFFER = 16,
  NADRTEST_MACHINE_BRAKE = 32,
  NADRTEST_UIM = 64,
};

// The test code of each stored kind, indexed by the kind.
inline constexpr std::array<NADRTESTTYPE, 6> kNadrTestOfStoredKind{
    NADRTEST_MACHINE_BRAKE, NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES,
    NADRTEST_TRACTION,      NADRTEST_BUFFER,          NADRTEST_UIM};

// The test code of a stored kind; nothing for a kind above 5.
constexpr std::optional<NADRTESTTYPE> NadrTestFromStoredKind(std::uint8_t kind) noexcept {
  if (kind >= kNadrTestOfStoredKind.size()) return std::nullopt;
  return kNadrTestOfStoredKind[kind];
}

// The stored kind of a test code; nothing for a value that is not one of the six codes.
constexpr std::optional<std::uint8_t> NadrStoredKindFromTest(std::uint8_t code) noexcept {
  for (std::uint8_t kind = 0; kind < kNadrTestOfStoredKind.size(); ++kind) {
    if (kNadrTestOfStoredKind[kind] == code) return kind;
  }
  return std::nullopt;
}

enum NADRSTANDARD : int {
  NADRSTANDARD_EN81 = 0,
  NADRSTANDARD_A17 = 1,
  NADRSTANDARD_SS550 = 2,
};

// The name of a standard code as the reports print it; empty for an unknown code.
constexpr std::string_view NadrStandardName(int standard) noexcept {
  switch (standard) {
    case NADRSTANDARD_EN81: return "EN 81";
    case NADRSTANDARD_A17: return "A17.1/B44";
    case NADRSTANDARD_SS550: return "SS 550";
    default: return {};
  }
}
