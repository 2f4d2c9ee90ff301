#pragma once
// Numbers as C's printf writes them with "%.<decimals>f": the exact binary value rounded to
// that many places, an exact tie to the even digit (1.25 -> "1.2", 0.375 -> "0.38"), in the
// C form (a point, no grouping), "nan" and "inf" as printf spells them. Qt's own formatting
// rounds a tie away from zero, so every text the program builds with a printf format goes
// through here.
#include <QString>

#include <string>

// "%.<decimals>f" of value; decimals below 0 count as 0. Empty only when the text would not
// fit (a value beyond 1e300 with hundreds of places).
std::string PrintfFixedString(double value, int decimals);
QString PrintfFixed(double value, int decimals);

// The user's decimal separator (the system locale's); "." when the locale names none.
QString UserDecimalSeparator();
// "%.<decimals>f" of value as above, its point replaced by the user's decimal separator: a
// figure shown on screen or printed in a report.
QString PrintfFixedForUser(double value, int decimals);
