#pragma once
// The current local date and time, from one place, so that tests can set "now".
#include <QDateTime>

#include <functional>

// The current local date and time (LocalNow), or the test clock's time when one is set.
QDateTime CurrentLocalDateTime();

// Replaces the clock; an empty function restores the system clock. Used by tests.
void SetWallClock(std::function<QDateTime()> clock);
