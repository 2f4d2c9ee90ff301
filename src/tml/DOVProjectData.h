#pragma once
// The project record held by the inspection system's test-control unit, 72 bytes, integers
// little-endian; quantities are in the unit system of the unit's parameter block. The
// names in brackets are the project record's columns that the project page fills from
// and compares with these fields.
//   0..3   uint32 number of the data set
//   4..19  16 device character codes, 0xFF = blank: the project name as the test file
//          names it (the project page calls this field the user id)
//   20..35 16 device character codes: the lift serial number (the project page's project name)
//   36..37 uint16 rated load [ratedLoad]
//   38..39 uint16 rated speed x 100 [ratedSpeed]
//   40, 41 suspension, first and second number [SuspIn, SuspOut]
//   42     number of ropes [ropeCount]
//   43     compensation type [typeCompensation]
//   44     option bits (values 1, 2, 4 given meaning by the inspection views and reports)
//   45     rope type [typeRope]
//   46, 47 rope diameter, first and second number [ropeDiaZaehl, ropeDiaNenn]
//   48     belt type [typeBelt]
//   49..50 int16, not interpreted
//   51     not interpreted
//   52..55 float32 compensation weight per length [chainWeight]
//   56..59 float32 hoisting height [hoistingHeight]
//   60     not interpreted
//   61     number of tie-down ropes [tiedownRopeCount]
//   62, 63 tie-down rope diameter, first and second number [tiedownropeDiaZaehl, tiedownropeDiaNenn]
//   64     emergency brake type [typeEmergencyBrake]
//   65     safeties type [typeSafeties]
//   66..67 uint16 car weight [weightCar]
//   68..69 uint16 counterweight weight [weightCW]
//   70..71 uint16 tie-down and compensation weight [weightTieComp]
#include <array>
#include <cstdint>

struct DOVPROJECTDATA {
  static constexpr std::size_t kSize = 72;
  static constexpr std::size_t kNameLength = 16;

  std::uint32_t dwNumber = 0;
  std::array<std::uint8_t, kNameLength> byProjectName{};   // bytes 4..19
  std::array<std::uint8_t, kNameLength> byLiftSerialNo{};  // bytes 20..35
  std::uint16_t wRatedLoad = 0;
  std::uint16_t wRatedSpeed = 0;
  std::uint8_t bySuspIn = 0;
  std::uint8_t bySuspOut = 0;
  std::uint8_t byRopeCount = 0;
  std::uint8_t byTypeCompensation = 0;
  std::uint8_t byFlags = 0;
  std::uint8_t byTypeRope = 0;
  std::uint8_t byRopeDiaZaehl = 0;
  std::uint8_t byRopeDiaNenn = 0;
  std::uint8_t byTypeBelt = 0;
  std::int16_t nReserved49 = 0;
  std::uint8_t byReserved51 = 0;
  float fChainWeight = 0.0f;
  float fHoistingHeight = 0.0f;
  std::uint8_t byReserved60 = 0;
  std::uint8_t byTiedownRopeCount = 0;
  std::uint8_t byTiedownRopeDiaZaehl = 0;
  std::uint8_t byTiedownRopeDiaNenn = 0;
  std::uint8_t byTypeEmergencyBrake = 0;
  std::uint8_t byTypeSafeties = 0;
  std::uint16_t wWeightCar = 0;
  std::uint16_t wWeightCW = 0;
  std::uint16_t wWeightTieComp = 0;
};

// Option bit of byte 44: the car and counterweight weights are to be taken times
// SuspIn / SuspOut and the tie-down weight times 2.
inline constexpr std::uint8_t kDOVProjectWeightsPerRope = 0x1;
