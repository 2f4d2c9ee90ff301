// Standstill intervals per hour of the week and the empty-car counting.
#include "rideanalyser/RideMonTimeStatistics.h"

#include <chrono>
#include <ctime>
#include <limits>
#include <thread>

namespace {

constexpr int kRideMonBusyWaitSteps = 10;  // 5 ms each; the flag is set only while a record is read
constexpr std::int64_t kRideMonSecondsPerDay = 86400;

// Weekday (0 Sunday) and hour of a UTC time; false when the calendar conversion rejects it.
bool RideMonWeekHour(std::int64_t time, int& weekday, int& hour) {
  // The range is tested before the cast, because a narrower time_t would otherwise turn a large
  // time into a different date.
  if (time < 0 || time > std::numeric_limits<std::time_t>::max()) return false;
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  if (gmtime_r(&t, &parts) == nullptr) return false;
  if (parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_hour < 0 || parts.tm_hour > 23) return false;
  weekday = parts.tm_wday;
  hour = parts.tm_hour;
  return true;
}

// Returns at once when the flag is clear, and gives up after ten sleeps, about 50 ms, so the
// caller is not held up by a long read.
bool RideMonWaitForRecords() {
  RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  for (int step = 0; t.busy; ++step) {
    if (step == kRideMonBusyWaitSteps) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void RideMonCountEmptyCar(std::int64_t time, double load) {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONTIMESTATS& t = s.timeStats;
  if (!t.emptyCounting) return;
  if (t.travels == 0 && t.countStart == 0) t.countStart = time;  // the first count starts here
  ++t.travels;
  if (load < s.emptyCarLimit) ++t.emptyTravels;
  // The travel just counted belongs to the period it closes, so travels is at least 1 in the
  // division below: 3 empty travels of 12 give 0.25. Either limit, number of travels or age in
  // days, closes the period.
  const bool enough = t.travels >= s.statsRestartTravels;
  const bool old = time - t.countStart >= std::int64_t{s.statsRestartDays} * kRideMonSecondsPerDay;
  if (!enough && !old) return;
  t.lastRatio = static_cast<float>(static_cast<double>(t.emptyTravels) / t.travels);
  t.travels = t.emptyTravels = 0;
  t.countStart = time;
}

// Drops the slot's oldest week, appends (mean, longest) and averages the weeks with values.
void RideMonCloseHourSlot(int slot, float mean, float longest) {
  RIDEMONHOURSTAT& h = RideMonRun().timeStats.hours[slot];
  for (int w = 0; w < 3; ++w) {
    h.weeks[w][0] = h.weeks[w + 1][0];
    h.weeks[w][1] = h.weeks[w + 1][1];
  }
  h.weeks[3][0] = mean;
  h.weeks[3][1] = longest;
  double sums[2] = {0.0, 0.0};
  int counts[2] = {0, 0};
  for (const auto& week : h.weeks) {
    for (int k = 0; k < 2; ++k) {
      // −1 marks a week without a value. It is left out of both sum and divisor, so −1, −1, 100,
      // 200 averages to 150.
      if (week[k] == -1.0f) continue;
      sums[k] += week[k];
      ++counts[k];
    }
  }
  h.mean = counts[0] == 0 ? -1.0f : static_cast<float>(sums[0] / counts[0]);
  h.longest = counts[1] == 0 ? -1.0f : static_cast<float>(sums[1] / counts[1]);
  if (counts[0] != 0 || counts[1] != 0) h.valid = 1;
  RideMonSpreadHourStatistics(slot, h);
}

}  // namespace

void RideMonUpdateTimeStatistics(std::int64_t time, double load) {
  RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  // Nothing has been changed up to here, so a travel refused by the wait or by the calendar
  // conversion leaves the statistics as they were.
  if (!RideMonWaitForRecords()) return;
  int weekday = 0, hour = 0;
  if (!RideMonWeekHour(time, weekday, hour)) return;
  RideMonCountEmptyCar(time, load);
  if (t.started && time >= t.lastTime) {
    const double interval = static_cast<double>(time - t.lastTime);
    if (weekday == t.weekday && hour == t.hour) {
      t.sum += interval;
      if (interval > t.longest) t.longest = interval;
      ++t.count;
    } else {
      // The interval that leads out of the hour counts only when the hour collected none of its
      // own; otherwise the collected mean and longest are used.
      const float mean = static_cast<float>(t.count == 0 ? interval : t.sum / t.count);
      const float longest = static_cast<float>(t.longest > 0.0 ? t.longest : interval);
      const int current = weekday * 24 + hour;
      // Every hour passed through gets the same figures: from Monday 10 h to Monday 13 h the slots
      // 34, 35 and 36 are closed and 37 stays open. The modulo leads from Saturday 23 h, slot 167,
      // to slot 0.
      for (int slot = t.weekday * 24 + t.hour; slot != current; slot = (slot + 1) % RIDEMON_WEEK_HOURS) {
        RideMonCloseHourSlot(slot, mean, longest);
      }
      t.sum = t.longest = 0.0;
      t.count = 0;
    }
  }
  t.weekday = weekday;
  t.hour = hour;
  // A travel with an earlier time does not move the reference back, so intervals are not counted
  // twice.
  if (time >= t.lastTime || !t.started) t.lastTime = time;
  t.started = true;
}

void RideMonSpreadHourStatistics(int slot, const RIDEMONHOURSTAT& values) {
  if (slot < 0 || slot >= RIDEMON_WEEK_HOURS) return;
  RIDEMONHOURSTAT* hours = RideMonRun().timeStats.hours;
  for (int day = 1; day <= 5; ++day) {
    // Five days reach at most 120 slots ahead, so the walk does not come back to the source slot;
    // slot 130 plus two days is slot 10. The valid flag stays 0, so that later spreads may replace
    // these borrowed values.
    RIDEMONHOURSTAT& h = hours[(slot + 24 * day) % RIDEMON_WEEK_HOURS];
    if (h.valid != 0) continue;
    h.mean = values.mean;
    h.longest = values.longest;
  }
}

float RideMonStandstillScore() {
  return RideMonRun().standstillScoreOn ? -9999.0f : 1.0f;
}
