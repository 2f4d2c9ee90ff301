#pragma once
// The record "DateTime" of the acceleration, sound and sync files: the same 12 digit
// values as the load device's date-time record (year - 2000, month, day, hour, minute,
// second, two digits each, each byte a number 0..9).
#include "tml/CTMLTAVItemDateTime.h"

class CTMLVR3ItemDateTime : public CTMLTAVItemDateTime {};
