#pragma once
// The program's version, held as a float and always printed with two decimals ("1.99").
inline constexpr float kProgramVersion = 1.985f;
