#pragma once
// The limits of a limit set and the verdicts of measured values against them, as report
// variables. Limits and values are in their base units (m/s², m/s³, m/s, dB); a limit of 0
// means "no limit" as everywhere else: it prints empty and gives no verdict (an empty
// deviation text and result 1). Names are composed as in ReportDefinitions.h; each function
// answers false for job 0 and when the engine refuses a definition.
#include <QString>

#include "projects/LimitSetDef.h"

// data.limitset with the set's name, and <name>.<key>.limit for 14 limits of the set, each in
// the user's unit as a magnitude, empty when 0: keys maxisohor, a95isohor, maxisover.const,
// a95isover.const, maxisover.nconst, a95isover.nconst, maxrawhor, a95rawhor, maxrawver,
// a95rawver (acceleration; the raw vertical ones are the constant-speed limits), Jerk (jerk),
// Acc, Dec (acceleration), SoundMax (sound). Every definition is attempted; true when all 15
// succeeded.
bool ReportDefineLimitFields(int job, const QString& prefix, const QString& name, const LIMITSETDEF& limitSet);

// <name>.deviation (text) and <name>.result (number) of a value against an upper limit.
// result is 1 when |value| / limit, in percent and rounded half up to one decimal, is at most
// 100, else 0. The text is, in percent mode, that rounded percentage with one decimal and a
// point ("87.3 %"); otherwise value − limit in the user's unit, "+" in front when positive,
// empty when exactly 0. Both definitions are attempted; true when both succeeded.
bool ReportDefineAccelDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                                bool percentMode);
bool ReportDefineJerkDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                               bool percentMode);
bool ReportDefineSoundDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                                bool percentMode);

// The same two variables for a speed that must lie between two bounds. The speed and the
// bounds are compared as the report prints them: in the user's speed unit, rounded to its
// report decimals. Below the lower bound: the shortfall (negative), result 0; above the upper
// bound: "+" and the excess, result 0; otherwise UI text 261 ("OK"), result 1. A bound of 0 is
// not checked; with both 0 the text is empty and the result 1.
bool ReportDefineSpeedDeviation(int job, const QString& prefix, const QString& name, double measured, double lower,
                                double upper);
