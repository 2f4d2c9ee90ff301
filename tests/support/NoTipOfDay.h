#pragma once
// The tip of the day switched off in the profile. The main window offers it from a timer one
// second after it opens, in a modal box: a test whose main window outlives that second while
// it runs the events (a slow or loaded machine) would wait in the box for ever.
#include <QSettings>

namespace testsupport {

inline void SwitchOffTipOfDay() { QSettings().setValue("TipOfDay/Newsletter", 0); }

}  // namespace testsupport
