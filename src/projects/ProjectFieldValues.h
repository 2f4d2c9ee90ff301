#pragma once
// Numbers typed into the project page's fields: reading them into stored units, and turning
// them over to another display unit. A field is read whole, as the UI language writes numbers
// and failing that in the point form (ReadUiNumber): German "1.260" is 1260, "1,26" 1.26 and
// "1.6" 1.6.
#include <QString>

#include <map>
#include <optional>

#include "projects/CProjectRecordWriter.h"

// The number text holds (blanks around it allowed), or none when it holds anything else. Only
// finite single-precision values count.
std::optional<float> ParseFieldNumber(const QString& text);

// A rope diameter typed as an inch fraction "n/d" (blanks anywhere are ignored), in mm:
// (n / d) x 25.4 in single precision. None when the text is not two whole numbers around a
// slash or the denominator is 0.
std::optional<float> ParseInchFractionMm(const QString& text);

// value with `decimals` decimals, in the user's locale, without group separators.
QString FormatFieldNumber(double value, int decimals);

// A field's text after its unit changed: the number times factor, shown with `decimals`
// decimals; a text that holds no number comes back unchanged.
QString ConvertFieldText(const QString& text, double factor, int decimals);

// The display units of the project page's number fields (profile section "Units", each
// defaulting to 0).
struct PROJECTFIELDUNITS {
  int speed = 0;         // "Speed"
  int load = 0;          // "Load"
  int diameter = 0;      // "Diameter": the distance between the guide rails
  int ropeDiameter = 0;  // "RopeDiameter": 0 mm, 1 inch fraction
  int distance = 0;      // "Distance": escalator length and width

  static PROJECTFIELDUNITS FromProfile();
};

// The number fields of the page, for naming one that could not be saved.
enum class PROJECTFIELD { RatedSpeed, Inclination, RatedLoad, EscalatorLength, EscalatorWidth, RopeDiameter, RailDistance };

// The texts and buttons of the project page that the Save command reads. A number field
// without a text is one the user did not change: its column is left as stored.
struct PROJECTFIELDTEXTS {
  QString Name, aFabriknummer, aStrasse, aPLZ, aOrt, aCountry, Bemerkung;
  std::optional<QString> ratedSpeed, ratedLoad, stichmass, ropeDia;
  std::optional<int> limitID;  // item data of the selected limit set
  bool liftButton = false, escalatorButton = false;
  std::optional<QString> escalatorAngle, escalatorLength, escalatorWidth;
  bool upButton = false, downButton = false, bothButton = false;
  // Values typed and since shown in another unit, in stored units: taken as typed, whatever
  // the rounded text of the other unit reads as.
  std::map<PROJECTFIELD, double> typed;
};


// The text the page shows for the stored value `stored` of `field` in the display units: the
// number with the decimals of its unit in the user's locale; a rope diameter in inch fractions
// as "n/d", and none (empty) for 0 or a diameter unit of neither kind.
QString ProjectFieldShownText(PROJECTFIELD field, double stored, const PROJECTFIELDUNITS& units);
// The value typed into `field` in `units`, in stored units as the Save command reads it; none
// for an empty text, a text the rule of the project's numbers refuses, or a rope diameter in a
// unit the page does not read.
std::optional<double> ReadProjectField(PROJECTFIELD field, const QString& text, const PROJECTFIELDUNITS& units);
// The record's value behind `field`, in stored units.
double ProjectFieldStored(const PROJECTRECORD& record, PROJECTFIELD field);
enum class PROJECTFIELDREFUSAL { NotANumber, Negative };
struct PROJECTFIELDREFUSED {
  PROJECTFIELD field;
  PROJECTFIELDREFUSAL reason;
  QString text;  // as typed
};

// One typed number field judged by the rule of the project's numbers, `value` being what its
// text reads as (nothing when it holds no number): an empty text gives 0, a value not entered;
// a text that holds no number, or a negative value where only zero or more makes sense, is
// refused. The inspection views' panels type project numbers by the same rule.
struct PROJECTFIELDNUMBER {
  double value = 0.0;
  std::optional<PROJECTFIELDREFUSAL> refusal;
};
PROJECTFIELDNUMBER JudgeFieldNumber(const QString& text, std::optional<double> value, bool negativeAllowed);
// The message that refuses `text` typed into the field captioned `caption`; it says that
// nothing was saved.
QString FieldRefusalText(PROJECTFIELDREFUSAL reason, const QString& caption, const QString& text);

// What the Save command writes, or why it writes nothing.
struct PROJECTFIELDSREAD {
  PROJECTEDITS edits;
  std::optional<PROJECTFIELDREFUSED> refused;  // the topmost field refused; nothing is saved then
};

// The values the Save command writes: numbers in stored units; a number field the user did
// not change leaves its column as stored. An empty number field stores 0,
// a value not entered. A field that holds no number, or a negative speed, load, length or
// diameter (the inclination may be negative), is refused. A field of the installation type
// not chosen is hidden and is never refused: what it cannot give leaves its column as stored.
// The rope diameter is read for the units mm and inch fraction; with any other unit index it is
// left as stored.
PROJECTFIELDSREAD ProjectEditsFromFields(const PROJECTFIELDTEXTS& fields, const PROJECTFIELDUNITS& units);
