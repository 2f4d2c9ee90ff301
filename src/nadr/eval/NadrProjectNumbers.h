#pragma once
// The one way the inspection tests read a project number. A new project holds 0 in every
// number and an emptied field stores 0, so a stored 0 (or a value that is no number) was never
// entered: the accessor gives it as std::nullopt, and every formula, verdict, stored figure,
// chart line and note has to decide what it does without it instead of computing with 0.
#include <optional>

struct PROJECTRECORD;

// A project number the user entered, or nothing.
using NADRNUMBER = std::optional<double>;

// The stored value as entered: empty for 0 and for a value that is no number.
NADRNUMBER NadrEnteredNumber(double stored) noexcept;

// The project numbers the inspection tests' figures are computed from, each in the unit the
// project stores it in.
struct NADRPROJECTNUMBERS {
  NADRNUMBER weightCar;               // kg, the empty car
  NADRNUMBER weightCW;                // kg, the counterweight
  NADRNUMBER ratedLoad;               // kg
  NADRNUMBER ratedSpeed;              // m/s
  NADRNUMBER railDistance;            // mm, between the guide rails
  NADRNUMBER ropeCount;               // suspension ropes
  NADRNUMBER staticPressure;          // kPa at rated load, as documented
  // The static pressure measured at rated load is no project number: it belongs to the test set
  // that measured it (NADRHYDNUMBERS), and the project's column only keeps a copy.
  NADRNUMBER pistonArea;              // mm², total effective
  NADRNUMBER suspensionIn;            // suspension (in:out); 1:1 for a direct hydraulic lift
  NADRNUMBER suspensionOut;

  friend bool operator==(const NADRPROJECTNUMBERS&, const NADRPROJECTNUMBERS&) = default;
};

// The numbers of a project record.
NADRPROJECTNUMBERS NadrProjectNumbersOf(const PROJECTRECORD& record) noexcept;
