#pragma once
// The peak values of one travel of one axis as report values: <name>.Pk2Pk (largest
// peak-to-peak), <name>.02Pk (largest 0-peak) and <name>.A95, each as an acceleration in the
// user's unit, a magnitude, "-" for 0. Defined in that order; the first refused definition
// ends the function with false. False for job 0 and a slot outside 0..kMaxTravels-1.
#include <QString>

#include "evaluation/RideResultStore.h"

// Fields (values of the current record) from the given travel slot, named as in
// ReportDefinitions.h (prefix.name, or the name alone).
bool ReportDefineAxisResultVariables(int job, int slot, const QString& prefix, const QString& name,
                                     const VIBRATIONRESULT& stats);

// Variables (values of the whole report) from slot 0, under the name as it stands.
bool ReportDefineAxisResultFields(int job, const QString& name, const VIBRATIONRESULT& stats);
