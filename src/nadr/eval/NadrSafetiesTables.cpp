/*
 * Answers the limit questions of a safeties test from fixed tables: whether a stopping distance
 * lies in the range for its speed, and how fast a governor may trip. The three public functions
 * pick their row through NadrSafetiesRowOf, which takes the first match, so the tables must stay
 * sorted by ascending speed. Nothing is stored between calls.
 */
#include "nadr/eval/NadrSafetiesTables.h"

#include <span>

namespace {

struct NADRDISTANCEROW {
  double speed;
  double minimum;
  double maximum;
};

// ft/min, inches.
constexpr NADRDISTANCEROW kNadrA17Distances[] = {
    {125, 1, 12},     {150, 1, 13},     {175, 2, 15},     {200, 2, 16},     {225, 3, 18},     {250, 3, 19},
    {300, 5, 23},     {350, 7, 28},     {400, 9, 34},     {450, 11, 40},    {500, 13, 47},    {600, 19, 63},
    {700, 26, 82},    {800, 33, 105},   {900, 42, 130},   {1000, 52, 158},  {1100, 62, 189},  {1200, 74, 223},
    {1300, 87, 260},  {1400, 101, 300}, {1500, 116, 343}, {1600, 132, 389}, {1700, 149, 437}, {1800, 167, 489},
};

// m/s, mm.
constexpr NADRDISTANCEROW kNadrSS550Distances[] = {
    {0.65, 30, 380},     {0.75, 50, 410},     {0.9, 80, 480},      {1.0, 100, 560},     {1.15, 130, 610},
    {1.25, 150, 690},    {1.5, 200, 840},     {1.75, 250, 1020},   {2.0, 330, 1220},    {2.25, 430, 1470},
    {2.5, 510, 1730},    {3.0, 710, 2310},    {3.5, 970, 3000},    {4.0, 1240, 3810},   {4.5, 1550, 4650},
    {5.0, 1910, 5640},   {5.5, 2290, 6810},   {6.0, 2720, 8030},   {6.5, 3290, 9420},   {7.0, 3710, 10850},
    {7.5, 4270, 12450},  {8.0, 4850, 14100},  {8.5, 5460, 15900},  {9.0, 6120, 17780},  {9.5, 6830, 19780},
    {10.0, 7570, 21900},
};

struct NADRGOVERNORROW {
  double speed;
  double tripping;
};

constexpr NADRGOVERNORROW kNadrGovernorSpeeds[] = {
    {0.63, 0.9}, {0.75, 1.05}, {0.87, 1.25}, {1.0, 1.4},  {1.12, 1.55}, {1.25, 1.7}, {1.5, 2.0},
    {1.75, 2.3}, {2.0, 2.55},  {2.25, 2.9},  {2.5, 3.15}, {3.0, 3.7},   {3.5, 4.3},  {4.0, 4.85},
    {4.5, 5.5},  {5.0, 6.0},   {5.5, 6.6},   {6.0, 7.2},  {6.5, 7.8},   {7.0, 8.4},  {7.5, 9.0},
    {8.0, 9.6},  {8.5, 10.2},  {9.0, 10.8},  {9.5, 11.4}, {10.0, 12.0},
};

// The first row whose 1.1 × row speed is not below `speed`; null without one (also for NaN,
// which compares false).
template <class Row>
const Row* NadrSafetiesRowOf(std::span<const Row> table, double speed) {
  // The factor lets a speed slightly above a row still use it: 1.6 m/s finds the governor row 1.5,
  // since 1.5 × 1.1 = 1.65. Zero and negative speeds get the first row.
  for (const Row& row : table)
    if (row.speed * 1.1 >= speed) return &row;
  return nullptr;
}

bool NadrDistanceWithin(std::span<const NADRDISTANCEROW> table, double distance, double speed) {
  const NADRDISTANCEROW* row = NadrSafetiesRowOf(table, speed);
  // Both limits count as within. A speed beyond the table fails whatever the distance.
  return row != nullptr && distance >= row->minimum && distance <= row->maximum;
}

}  // namespace

bool CheckStoppingDistanceA17(double distanceMm, double speed) {
  // 1.0 m/s is about 196.9 ft/min; 175 × 1.1 = 192.5 is too low, so row 200 applies and allows 2
  // to 16 in, or 50.8 to 406.4 mm.
  return NadrDistanceWithin(kNadrA17Distances, distanceMm / 25.4, speed / 0.00508);
}

bool CheckStoppingDistanceSS550(double distanceMm, double speed) {
  return NadrDistanceWithin(kNadrSS550Distances, distanceMm, speed);
}

double MaxGovernorTrippingSpeed(double speed) {
  const NADRGOVERNORROW* row = NadrSafetiesRowOf(std::span<const NADRGOVERNORROW>(kNadrGovernorSpeeds), speed);
  // Speeds above about 11 m/s have no row and get 999.9, far beyond the table's largest tripping
  // speed of 12.0.
  return row != nullptr ? row->tripping : 999.9;
}
