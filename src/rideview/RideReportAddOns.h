#pragma once
// The variables of the ride view's two add-on reports: the vibration analysis (report kind 4)
// and the emergency stop (report kind 5), and the texts they print.
#include <QString>

#include "evaluation/EStopResult.h"
#include "rideview/RideReportRecording.h"

class CRideEvaluator;

// Kind 4: units, captions, the sensor, the raw-axis statistics of the vibration run and its
// 60 peak variables (data0.X.Frequenz .. data9.Z.Amplitude, peak by peak).
bool DefineRideVibrationVariables(int job, const CRideEvaluator& engine, const RIDEREPORTSENSOR& sensor);
// Kind 5: the captions and values of the emergency stop.
bool DefineRideEStopVariables(int job, const ESTOPRESULT& result);

// A number with `decimals` places as printf writes it ("%.<decimals>f"), with the user's decimal
// separator.
QString RideReportNumber(int decimals, double value);
// "0.6° / 10 mm/m", or imperial "0.6° / 0.12 in./ft" (the slope converted to inch per foot).
QString RideEStopPlatformText(double angleDegrees, double slopeMmPerM, bool imperial);
// "1234 ms"; a negative duration (the stop window lay outside the record) prints "-".
QString RideEStopMillisecondsText(double ms);
