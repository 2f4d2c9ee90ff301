#pragma once
// "%.<decimals>f" as C's printf writes it: the exact binary value rounded to that many places,
// an exact tie to the even digit (1.25 -> "1.2", 0.375 -> "0.38"), with a point and without
// grouping; "nan" and "inf" as printf spells them. Decimals below 0 count as 0. Empty only when
// the text would not fit (a value beyond 1e300 with hundreds of places).
#include <string>

std::string PrintfFixedString(double value, int decimals);
