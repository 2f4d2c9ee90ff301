#pragma once
// The unit system. Values are held and computed in one base unit per quantity; the user picks
// a display unit per quantity, stored as an index in the profile section "Units". These free
// functions turn an index into its text and number of decimals and give the factor between
// two units. An index outside a table has the empty text, 0 decimals (rope diameter: 1) and
// factor 1. Stateless; only IsImperialDistance reads the profile.
//
// The constants are the ones the program has always shown and stored with, and stay as they
// are: kN uses 206/21 m/s² as the acceleration of gravity, the pound is 44/97 kg, and the
// foot of acceleration (0.3048 m) differs from the foot of the other quantities (1/3.2808399 m).
#include <QString>

// Each quantity's chosen unit is an index stored in the profile under "Units/<key>", default 0.
// Acceleration, base m/s²; profile key "Acceleration".
enum AccelerationUnit : int { ACC_MS2 = 0, ACC_MG = 1, ACC_G = 2, ACC_GAL = 3, ACC_CMS2 = 4, ACC_FTS2 = 5 };
// Jerk, base m/s³; profile key "Jerk".
enum JerkUnit : int { JERK_MS3 = 0, JERK_FTS3 = 1, JERK_CMS3 = 2 };
// Speed, base m/s; profile key "Speed".
enum SpeedUnit : int { SPEED_MS = 0, SPEED_FPS = 1, SPEED_MMIN = 2, SPEED_FPM = 3, SPEED_KMH = 4, SPEED_MPH = 5 };
// Distance, base m; profile key "Distance".
enum DistanceUnit : int { DIST_M = 0, DIST_FT = 1, DIST_MM = 2, DIST_IN = 3 };
// Load (mass or force), base kg; profile key "Load".
enum LoadUnit : int { LOAD_KG = 0, LOAD_KN = 1, LOAD_LBS = 2, LOAD_TNSH = 3, LOAD_TNL = 4 };
// Pressure, base kPa; profile key "Pressure".
enum PressureUnit : int { PRESS_KPA = 0, PRESS_BAR = 1, PRESS_TORR = 2, PRESS_PSI = 3, PRESS_KSI = 4 };
// Diameter, base mm; profile key "Diameter".
enum DiameterUnit : int { DIA_MM = 0, DIA_IN = 1, DIA_M = 2 };
// Rope diameter, base mm; profile key "RopeDiameter". Inches are shown as a fraction.
enum RopeDiameterUnit : int { ROPEDIA_MM = 0, ROPEDIA_IN = 1 };
// Piston area, base mm²; profile key "PistonArea".
enum PistonAreaUnit : int { AREA_MM2 = 0, AREA_CM2 = 1, AREA_IN2 = 2 };

QString GetAccUnitName(int unit);
QString GetJerkUnitName(int unit);
QString GetSpeedUnitName(int unit);
QString GetDistanceUnitName(int unit);
QString GetLoadUnitName(int unit);
QString GetPressureUnitName(int unit);
QString GetDiameterUnitName(int unit);
QString GetRopeDiaUnitName(int unit);
QString GetAreaUnitName(int unit);

int GetAccUnitDecimals(int unit);
int GetSpeedUnitDecimals(int unit);
int GetDistanceUnitDecimals(int unit);
int GetLoadUnitDecimals(int unit);
int GetDiameterUnitDecimals(int unit);
int GetRopeDiaUnitDecimals(int unit);

// The factor by which a value in unit `from` is multiplied to give the value in unit `to`.
// The conversion always runs through the base unit.
double GetAccUnitFactor(int from, int to);
double GetJerkUnitFactor(int from, int to);
double GetSpeedUnitFactor(int from, int to);
double GetDistanceUnitFactor(int from, int to);
double GetLoadUnitFactor(int from, int to);
double GetDiameterUnitFactor(int from, int to);

// Factor from kPa to the unit.
double GetPressureUnitFactor(int unit);
// Factor from mm² to the unit.
double GetAreaUnitFactor(int unit);

// True when the profile's distance unit ("Units"/"Distance", default 0) is ft or in.
bool IsImperialDistance();
// 25.4.
double GetMmPerInch();

// The fraction of an inch with a denominator of 1, 2, 4, ..., 64 closest to a rope diameter
// in mm; ropes of an inch or more give 1/1, and among equally close fractions the one with
// the smallest denominator wins. False (outputs unchanged) for exactly 0 mm.
bool RopeDiaToInchFraction(double mm, int& numerator, int& denominator);
