#pragma once
// The result of the emergency-stop evaluation of a ride recording (CRideEvaluator::EvaluateEStop):
// the stop of the first travel measured on the FIR low-passed vertical acceleration.

struct ESTOPRESULT {
  bool bValid = false;              // the record was filled
  double dStopSpeed = 0.0;          // |speed| at the start of the stop window, m/s
  double dStopDistance = 0.0;       // |distance at the end − at the start|, m
  double dStopTime = 0.0;           // window length, ms
  double dPeakDeceleration = 0.0;   // FIR Z of largest magnitude in the window (signed), m/s²
  double dMeanDeceleration = 0.0;   // mean FIR Z over the window, m/s²
  double dTiltXMmPerM = 0.0;        // tilt change from the 10 Hz X, mm/m
  double dTiltYMmPerM = 0.0;        // tilt change from the 10 Hz Y, mm/m
  double dTiltXDegrees = 0.0;
  double dTiltYDegrees = 0.0;
  double dPeakLimit = 0.0;          // limit passed in, g
  double dTimeBeyondLimit = 0.0;    // longest closed run beyond ±limit, ms; −1000: bad window
  double dFilterFrequency = 0.0;    // cutoff passed in, Hz
};
