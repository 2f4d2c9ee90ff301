#pragma once
// The ride analyser's limit matrix: six named columns of sixteen limits, in m/s², and the
// text in which the device answers "get_limitmatrix":
//
//   name0;name1;name2;name3;name4;name5;<white space>
//   v;v;v;v;v;v;<white space>          16 rows (row 0 first), six columns each
//
// Each name holds at least one character and no ";"; numbers may be preceded by white space
// and are followed directly by ";". On the wire the values travel row by row (index
// r × 6 + c); the dialog holds them column by column (index c × 16 + r).
#include <QString>

#include <array>
#include <string>
#include <string_view>

constexpr int kLimitColumns = 6;
constexpr int kLimitRows = 16;
constexpr int kLimitCells = kLimitColumns * kLimitRows;
// A name field has room for this many characters.
constexpr int kLimitNameRoom = 255;

using LIMITNAMES = std::array<QString, kLimitColumns>;
using LIMITVALUES = std::array<float, kLimitCells>;

// The labels of the sixteen rows, row 0 first; the vertical rows 8 to 15 name their phase
// (constant or non-constant travel) as %1 (LimitRowLabel).
extern const std::array<const char*, kLimitRows> kLimitRowLabels;
// The label of a row in the UI language.
QString LimitRowLabel(int row);

enum class LIMITPARSE {
  Complete,    // all 6 names and 96 numbers were read
  Incomplete,  // the text so far does not hold them (yet)
  Refused,     // a name field is longer than kLimitNameRoom: no later byte can mend that
};

// Parses an answer (NUL and CR already dropped). On Complete, `names` and `rowValues` (row
// order) hold the fields read; otherwise they are left as they were. Names are 8-bit text:
// each byte becomes the character of the same code.
LIMITPARSE ParseLimitMatrixAnswer(std::string_view text, LIMITNAMES& names, LIMITVALUES& rowValues);

// True when `name` can travel as a name field: at most kLimitNameRoom characters, each a
// printable Latin-1 character other than ";" (no control characters, nothing above 255).
bool IsLimitNameText(const QString& name);

// A value in the device's "%f" form: six decimals, a point, whatever the process locale.
std::string FormatLimitValue(double value);

// A value rounded half up to three decimals in double precision, the precision at which
// the device's read-back is compared.
double RoundLimitToThousandths(float value);
