#pragma once
// Numbers typed into the project page's fields: reading them into stored units, and turning
// them over to another display unit. Fields follow the user's locale: its decimal separator
// and the point are both taken, group separators are not; reading stops at the first
// character that does not belong to the number, so a leading number is enough.
#include <QString>

#include <optional>

#include "projects/CProjectRecordWriter.h"

// The leading number of text, or none when text does not begin with one (blanks before it
// are skipped). Only finite values count.
std::optional<float> ParseFieldNumber(const QString& text);

// A rope diameter typed as an inch fraction "n/d" (blanks anywhere are ignored), in mm:
// (n / d) x 25.4 in single precision. None when the text does not give both numbers or the
// denominator is 0.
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

// The texts and buttons of the project page that the Save command reads.
struct PROJECTFIELDTEXTS {
  QString Name, aFabriknummer, aStrasse, aPLZ, aOrt, aCountry, Bemerkung;
  QString ratedSpeed, ratedLoad, stichmass, ropeDia;
  std::optional<int> limitID;  // item data of the selected limit set
  bool liftButton = false, escalatorButton = false;
  QString escalatorAngle, escalatorLength, escalatorWidth;
  bool upButton = false, downButton = false, bothButton = false;
};

// The values the Save command writes: numbers in stored units; a number field that holds no
// number leaves its column alone. The rope diameter is written in any case (0 when it does not
// read) for the units mm and inch; with any other unit index it is left as stored.
// Elevator_Type is taken from the stored row.
PROJECTEDITS ProjectEditsFromFields(const PROJECTFIELDTEXTS& fields, const PROJECTFIELDUNITS& units,
                                    const PROJECTRECORD& stored);
