#pragma once
// One project (lift or escalator installation): one row of table Projekte in memory.
// Every field except limitSet is read from and written to the column of the same name.
// A plain value record: copying and assignment copy every field, texts and limit set included.
#include <QString>

#include "projects/LimitSetDef.h"

struct PROJECTRECORD {
  int DataID = -1;            // project number, unique per row; -1 = no project
  QString Name;               // installation name, also the text of the project's tree node
  QString DataDir;            // project folder below the data root's "Projects" folder
  QString aFabriknummer;      // serial number of the lift
  QString aStrasse;           // street
  QString aPLZ;               // postcode
  QString aOrt;               // city
  QString aCountry;           // country
  QString Bemerkung;          // comment; holds no '@' and no 'µ' after a read
  int SuspIn = 0;             // suspension (roping) ratio in : out
  int SuspOut = 0;
  int GearIn = 0;             // gear ratio in : out
  int GearOut = 0;
  double DiaTraction = 0.0;   // sheave and roller diameters
  double Dia2Traction = 0.0;
  double DiaCWRoller = 0.0;
  double DiaCarRoller = 0.0;
  double DiaOptCar = 0.0;
  double DiaOptRope = 0.0;
  double ratedSpeed = 0.0;    // m/s
  int limitID = -1;           // limit set of table Limits; -1 for none
  LIMITSETDEF limitSet;       // that limit set, as stored (not a column)
  double ratedLoad = 0.0;     // kg
  int ropeCount = 0;          // number of suspension ropes
  int typeCompensation = 0;   // 1 compensation chain, 2 compensation ropes, other values none
  int typeRope = 0;           // rope kind code
  double ropeDia_mm = 0.0;    // rope diameter in mm
  int ropeDiaZaehl = 0;       // rope diameter: inch fraction numerator, or whole millimetres
  int ropeDiaNenn = 0;        // rope diameter: inch fraction denominator, or hundredths of mm
  int typeBelt = 0;           // belt kind code
  double chainWeight = 0.0;   // compensation chain, kg/m
  double hoistingHeight = 0.0;  // travel height, m
  int tiedownRopeCount = 0;   // number of compensation (tie-down) ropes
  int tiedownropeDiaZaehl = 0;
  int tiedownropeDiaNenn = 0;
  int tiedownropeDia_mm = 0;  // whole millimetres (a FLOAT column: read truncated toward zero)
  int typeEmergencyBrake = 0;
  int typeSafeties = 0;
  double weightCar = 0.0;     // kg
  double weightCW = 0.0;      // counterweight, kg
  double weightTieComp = 0.0; // total weight of the compensation ropes, kg
  double stichmass = 0.0;     // distance between the guide rails, mm
  int Installation_Type = 0;  // 0 lift, 1 escalator
  double escalator_length = 0.0;  // m
  double escalator_width = 0.0;   // m
  double escalator_angle = 0.0;   // inclination, degrees
  int escalator_direction = 0;    // 0 up, 1 down, 2 both (a FLOAT column: read truncated)
  int Elevator_Type = 0;          // lift kind code (1 direct hydraulic, 2 indirect hydraulic)
  int hyd_static_pressure = 0;    // documented static pressure at rated load, kPa
  int hyd_static_meas_pressure = 0;  // measured static pressure at rated load, kPa
  int hyd_noof_pistons = 0;
  int hyd_eff_area_piston = 0;    // mm²
  int hyd_eff_area_total = 0;     // mm²
  int hyd_dia_piston = 0;         // mm

  friend bool operator==(const PROJECTRECORD&, const PROJECTRECORD&) = default;
};
