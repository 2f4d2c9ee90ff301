#pragma once
// The vocabulary of the inspection tests beside the traction-lift codes of tml/NadrCodes.h:
// the hydraulic test codes, the "no standard" value, the folder of each test kind inside a
// measurement folder, which files a kind records and the text the test list shows for it.
//
// Traction-lift codes are powers of two (2 .. 64); the hydraulic codes are the letters
// 'A' .. 'J', so a code of 65 or above is a hydraulic test.
#include <QString>

#include <cstdint>
#include <string_view>

#include "tml/NadrCodes.h"

inline constexpr NADRTESTTYPE NADRTEST_OVER_PRESSURE_SWITCH = static_cast<NADRTESTTYPE>('A');
inline constexpr NADRTESTTYPE NADRTEST_PRESSURE_RELIEF_VALVE = static_cast<NADRTESTTYPE>('B');
inline constexpr NADRTESTTYPE NADRTEST_HAND_PUMP_RELIEF_VALVE = static_cast<NADRTESTTYPE>('C');
inline constexpr NADRTESTTYPE NADRTEST_RELEVELLING = static_cast<NADRTESTTYPE>('D');
inline constexpr NADRTESTTYPE NADRTEST_RUPTURE_VALVE = static_cast<NADRTESTTYPE>('E');
inline constexpr NADRTESTTYPE NADRTEST_ONE_WAY_RESTRICTOR = static_cast<NADRTESTTYPE>('F');
inline constexpr NADRTESTTYPE NADRTEST_PIPE_RUPTURE_SAFETY = static_cast<NADRTESTTYPE>('G');
inline constexpr NADRTESTTYPE NADRTEST_SYSTEM_PRESSURE = static_cast<NADRTESTTYPE>('H');
inline constexpr NADRTESTTYPE NADRTEST_STATIC_PRESSURE = static_cast<NADRTESTTYPE>('I');
inline constexpr NADRTESTTYPE NADRTEST_WEIGHT_BY_PRESSURE = static_cast<NADRTESTTYPE>('J');

constexpr bool IsHydraulicNadrTest(std::uint8_t code) noexcept {
  return code >= NADRTEST_OVER_PRESSURE_SWITCH && code <= NADRTEST_WEIGHT_BY_PRESSURE;
}

// The standard a view holds when the measurement has no valid parameter block: it matches
// none of the three, so every verdict reads "failed".
inline constexpr std::uint8_t NADRSTANDARD_NONE = 255;

// The suffix of the results column header for a standard ("EN81", "A17", "SS550"); empty
// for any other value.
std::string_view NadrStandardSuffix(int standard) noexcept;

// The folder of a test kind inside the measurement folder ("EKARBE", "REVO", ...); empty
// for a code that is no test kind.
std::string_view NadrTestFolder(std::uint8_t code) noexcept;

// Whether a traction-lift test records an acceleration file (2, 4, 16, 32, 64) and a load
// file (4, 8) in its folder.
bool NadrTestHasAccelFile(std::uint8_t code) noexcept;
bool NadrTestHasLoadFile(std::uint8_t code) noexcept;

// The UI string id of a kind's list text; -1 for the unintended-movement test (its text is
// the literal "UIM") and for a code that is no test kind.
int NadrTestTextId(std::uint8_t code) noexcept;
// The list text of a kind: its UI text, "UIM" for code 64, empty for a code without text.
QString NadrTestListText(std::uint8_t code);
