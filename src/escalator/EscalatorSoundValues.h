#pragma once
// The numbers of the escalator sound tab: how typed text becomes a level, a position or a
// position count, the position format of the distance unit, and the resizing of the sound
// file's nine per-position arrays.
#include <QString>

class CTMLFileEscalatorSound;

// The most additional measuring positions the tab accepts (a count read from a file is
// capped to this as well).
inline constexpr int kMaxAdditionalSoundPositions = 1000;

// Reads a single-precision number as typed: leading blanks and a sign are allowed, a decimal
// comma counts as a point, and text after the number is ignored. Not a number, an infinite
// value or no number at all is refused. The same in every locale.
bool ParseSoundNumber(const QString& text, double* value);

// Reads the number of additional positions: an integer as typed (text after it ignored),
// accepted from 0 to kMaxAdditionalSoundPositions.
bool ParseAdditionalPositions(const QString& text, int* count);

// Decimals of a position in distance unit `unit` of the profile (m 2, ft 1, mm 0, in. 1,
// any other 0) and the text of a position in that format, with a point.
int SoundPositionDecimals(int unit);
QString SoundPositionText(double position, int decimals);
// A level, correction or level difference: one decimal, with a point.
QString SoundLevelText(double value);

// Resizes "PositionArray", "AmbientArray", "RQupArray", "RQdownArray", "ISO11201upArray",
// "ISO11201downArray", "ISO11205upArray", "ISO11205downArray" and "RQCorrectionArray", in
// this order, to `count` entries (old values kept, new ones 0), stopping at the first that
// fails; then sets "NoOfMeasPos" to `count`. False, with "NoOfMeasPos" unchanged, when one
// of them failed.
bool ResizeSoundArrays(CTMLFileEscalatorSound& file, int count);

// How many positions the tab lists for a file: "NoOfMeasPos" (0 when not valid), but no
// more than the longest array holds (valid or just resized) nor than the landings and the accepted additional
// positions.
int ListedSoundPositions(const CTMLFileEscalatorSound& file);
