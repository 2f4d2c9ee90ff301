#pragma once
// Display unit of every evaluator quantity: the factor from its stored SI value to the unit the
// user chose in the profile section "Units", and the decimals shown in that unit. The profile
// is read again on every call.

// Factor from the SI value of a quantity (1..32) to its display unit; 1 for a quantity
// without a display unit, outside 1..32, or a unit index outside the quantity's list.
double GetQuantityUnitFactor(int quantity);

// Decimals of a quantity's display unit; 0 outside 1..32 or for an unknown unit index.
int GetQuantityDecimals(int quantity);

// The display unit index the profile holds for a quantity's unit ("Units/Acceleration",
// "Speed", "Distance" or "Jerk"); 0 for a quantity with a fixed unit or outside 1..32.
int GetQuantityUnitIndex(int quantity);
