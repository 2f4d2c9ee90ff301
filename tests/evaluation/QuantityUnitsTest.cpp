/*
 * Checks the factor and the number of decimals that each quantity gets from the unit chosen in the
 * profile. The fixture clears the "Units" section around each test, so the first sees the defaults
 * and the second writes its own choices.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "ReferenceData.h"
#include "evaluation/QuantityUnits.h"

using QuantityUnits = evaltest::UnitsProfileTest;

TEST_F(QuantityUnits, SiUnitsWithoutAProfile) {
  struct Case { int quantity; double factor; int decimals; };
  // The numbers 0, 33 and -4 get factor 1 and no decimals.
  for (const Case c : {Case{1, 1.0, 2}, Case{6, 1.0, 2}, Case{7, 1.0, 2}, Case{8, 1.0, 2}, Case{13, 1.0, 2},
                       Case{25, 1.0, 1}, Case{27, 1.0, 0}, Case{31, 1.0, 0}, Case{32, 1.0, 2},
                       Case{0, 1.0, 0}, Case{33, 1.0, 0}, Case{-4, 1.0, 0}}) {
    EXPECT_EQ(GetQuantityUnitFactor(c.quantity), c.factor) << c.quantity;
    EXPECT_EQ(GetQuantityDecimals(c.quantity), c.decimals) << c.quantity;
  }
}

TEST_F(QuantityUnits, ChosenUnitsAreReadOnEveryCall) {
  struct Case { const char* key; int unit; int quantity; double factor; int decimals; };
  const Case cases[] = {
      {"Units/Acceleration", 1, 3, 101.97162129779284, 0},
      {"Units/Acceleration", 2, 21, 0.10197162129779283, 3},
      {"Units/Acceleration", 3, 24, 100.0, 0},
      {"Units/Acceleration", 5, 9, 3.280839895013123, 1},
      {"Units/Acceleration", 6, 1, 1.0, 0},  // outside the list
      {"Units/Speed", 2, 7, 60.0, 0},
      {"Units/Speed", 5, 7, 2.2369362920544, 3},
      {"Units/Distance", 2, 8, 1000.0, 0},
      {"Units/Distance", 3, 32, 39.3700787, 1},
      {"Units/Jerk", 1, 13, 3.2808399, 1},
      {"Units/Acceleration", 1, 25, 1.0, 1},  // sound keeps its unit
  };
  for (const Case& c : cases) {
    // Choices stay in the profile from row to row, and the acceleration unit changes several
    // times, so a factor remembered from an earlier call would fail here.
    QSettings().setValue(c.key, c.unit);
    EXPECT_EQ(GetQuantityUnitFactor(c.quantity), c.factor) << c.key << " " << c.unit;
    EXPECT_EQ(GetQuantityDecimals(c.quantity), c.decimals) << c.key << " " << c.unit;
  }
}
