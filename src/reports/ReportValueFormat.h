#pragma once
// Numbers as reports print them: converted from the stored base unit into the unit the user
// chose in the profile section "Units", with fixed report decimals per unit (acceleration one
// decimal more than on screen) and the decimal separator of the user's locale. An exact 0
// stands for "no value" and prints as a fixed text instead. QtCore only: the workbook report
// prints its numbers with the same formatters.
#include <QString>

// The quantities reports print in a unit of the user's choice.
enum REPORTQUANTITY : int {
  RQ_ACCELERATION,  // base m/s², profile key "Acceleration"
  RQ_SPEED,         // base m/s, profile key "Speed"
  RQ_JERK,          // base m/s³, profile key "Jerk"
  RQ_DISTANCE,      // base m, profile key "Distance"
  RQ_SOUND,         // dB, printed as it stands
};

// The unit a report prints a quantity in, as the profile holds it now.
struct REPORTUNIT {
  int nUnit = 0;           // the unit index of the profile (sound: 0)
  double dFactor = 1.0;    // from the base unit to that unit
  int nDecimals = 0;       // report decimals of that unit
};
REPORTUNIT GetReportUnit(REPORTQUANTITY quantity);

// While one lives, GetReportUnit answers on this thread from the units the profile held
// when it was made: a report job reads each unit once instead of once for every figure it
// prints (each profile read opens the settings anew).
class CReportUnitsSnapshot {
public:
  CReportUnitsSnapshot();
  ~CReportUnitsSnapshot();
  CReportUnitsSnapshot(const CReportUnitsSnapshot&) = delete;
  CReportUnitsSnapshot& operator=(const CReportUnitsSnapshot&) = delete;

private:
  const CReportUnitsSnapshot* m_pOuter;
  REPORTUNIT m_units[RQ_SOUND + 1];
  friend REPORTUNIT GetReportUnit(REPORTQUANTITY quantity);
};

// The decimals a report prints a quantity with in unit index `unit`: acceleration m/s² 3,
// mg 1, g 4, Gal 1, cm/s² 1, ft/s² 2, another index 1; speed m/s 2, fps 1, m/min 0, fpm 0,
// km/h 3, mph 3; jerk m/s³ 2, ft/s³ 1, cm/s³ 0; distance m 2, ft 1, mm 0, in. 1 (another
// index of these three: 0); sound always 1.
int GetReportDecimals(REPORTQUANTITY quantity, int unit);

// The user's decimal separator (the system locale's); "." when the locale names none.
QString ReportDecimalSeparator();
// A number as printf's "%.<decimals>f" writes it (a tie rounds to even), its point replaced by
// the user's decimal separator.
QString FormatReportNumber(double value, int decimals);
// A figure and its unit ("12.50 m"); a figure without meaning ("-") or none stands alone.
QString ReportFigureWithUnit(const QString& figure, const QString& unit);

// How the unit formatters treat an exact 0 and the sign. With bZerosWhenZero an exact 0 is
// "0.000000" with the user's decimal separator; otherwise with bEmptyWhenZero it is empty; otherwise "-".
// bFullPrecision prints six decimals ("%f") instead of the unit's report decimals.
struct REPORTFORMAT {
  bool bEmptyWhenZero = false;
  bool bAbsolute = false;
  bool bFullPrecision = false;
  bool bZerosWhenZero = false;
};

// A value of a quantity in its base unit, printed in the user's unit; the unit text is not
// added. The zero test comes before any conversion.
QString FormatQuantityValue(REPORTQUANTITY quantity, double value, const REPORTFORMAT& format);

// The formatters by quantity, each with the flags in the order the report callbacks pass them.
QString FormatAccelerationValue(double value, bool emptyWhenZero = false, bool absolute = false,
                                bool fullPrecision = false, bool zerosWhenZero = false);
QString FormatSpeedValue(double value, bool emptyWhenZero = false, bool absolute = false, bool fullPrecision = false,
                         bool zerosWhenZero = false);
QString FormatJerkValue(double value, bool emptyWhenZero = false, bool absolute = false, bool fullPrecision = false,
                        bool zerosWhenZero = false);
QString FormatDistanceValue(double value, bool emptyWhenZero = false, bool absolute = false,
                            bool fullPrecision = false, bool zerosWhenZero = false);
// A sound level in dB: no conversion, one decimal.
QString FormatSoundValue(double value, bool emptyWhenZero = false, bool absolute = false, bool fullPrecision = false,
                         bool zerosWhenZero = false);

// Six decimals; "-" for an exact 0.
QString FormatDecimal6(double value);
// Three decimals, or six with full precision; an exact 0 prints as a number too.
QString FormatDecimal3(double value, bool fullPrecision = false);
