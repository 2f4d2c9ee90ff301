#pragma once
// Defining report values under composed names from inside the report callbacks. A name is the
// prefix, "." and the name ("data" + "project" gives data.project), or the name alone when the
// prefix is empty. Every function answers false at once for job 0 and false when the engine
// refuses a definition; nothing is shown to the user, the callbacks combine the results.
//
// The names of the single definitions say the opposite of what they define, and callers rely
// on it: the ...Variable functions define fields (values of the current record), the ...Field
// functions define variables (values of the whole report).
#include <QString>

// prefix.name, or name when the prefix is empty.
QString ReportName(const QString& prefix, const QString& name);

// A field: the text, a whole number ("%d") or a number with six decimals and a point ("%f").
bool ReportDefineTextVariable(int job, const QString& prefix, const QString& name, const QString& text);
bool ReportDefineIntVariable(int job, const QString& prefix, const QString& name, int value);
bool ReportDefineDoubleVariable(int job, const QString& prefix, const QString& name, double value);

// A variable: the text, a whole number ("%d") or a number with six decimals and a point ("%f").
bool ReportDefineTextField(int job, const QString& prefix, const QString& name, const QString& text);
bool ReportDefineIntField(int job, const QString& prefix, const QString& name, int value);
bool ReportDefineDoubleField(int job, const QString& prefix, const QString& name, double value);

// The text variables <name>.value and, once that succeeded, <name>.unit; true when both were
// defined. Callers always give a prefix.
bool ReportDefineValueUnitField(int job, const QString& prefix, const QString& name, const QString& valueText,
                                const QString& unitText);
