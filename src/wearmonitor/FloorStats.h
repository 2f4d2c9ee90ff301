#pragma once
// Floor ride statistics of one report period: the single rides of the cloud condensed into
// one record per floor (rides, loads, speeds, levelling per day; travel matrix; door
// movements; loads per levelling bin with their A95) and four period totals.
//
// Levelling bin k (0..20) stands for a deviation of k - 10 mm. -9999 marks a missing value in
// the inputs and in the averages. The individual loads of a bin are kept for its A95, at most
// kFloorStatsMaxBinValues per bin, direction and floor; the lists grow as loads arrive, so a
// quiet floor costs little.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

struct QVR_PERIODRESULTS;

inline constexpr int kFloorStatsBins = 21;
inline constexpr int kFloorStatsMaxBinValues = 10000;
inline constexpr int kFloorStatsMaxFloors = 255;
inline constexpr double kFloorStatsMissing = -9999.0;

struct QVR_FLOORSTATS {
  std::uint16_t days = 0;
  std::uint8_t startWeekday = 1;               // weekday of day 0, 1 = Sunday .. 7 = Saturday
  std::vector<std::int32_t> ridesPerDay;       // rides started at this floor
  std::vector<double> loadAvg;                 // load sum, after finishing the daily mean or -9999
  std::vector<std::int32_t> loadCount;
  std::vector<double> speedAvg;                // speeds of rides reaching 80 % of the rated speed
  std::vector<std::int32_t> speedCount;
  std::vector<double> levelAvg;                // |levelling deviation| of stops at this floor
  std::vector<std::int32_t> levelCount;
  std::vector<double> misLoadAvg;              // loads of mislevelled stops at this floor
  std::vector<std::int32_t> misCount;
  std::vector<std::int32_t> ridesTo;           // travel matrix row, one entry per floor
  std::int32_t doorMovements = 0;
  std::vector<double> distancePerDay;
  QString label;
  std::array<std::int32_t, 7> weekdayRides{};  // index 0 = Sunday, filled by finishing
  std::array<double, 7> weekdayDistance{};
  std::array<double, kFloorStatsBins> upLoad{};   // load sum, after finishing the mean or 0
  std::array<std::int32_t, kFloorStatsBins> upCount{};
  std::array<double, kFloorStatsBins> downLoad{};
  std::array<std::int32_t, kFloorStatsBins> downCount{};
  std::array<std::vector<double>, kFloorStatsBins> upValues;    // at most 10000 loads each
  std::array<std::vector<double>, kFloorStatsBins> downValues;
  std::array<double, kFloorStatsBins> upA95{};
  std::array<double, kFloorStatsBins> downA95{};
};

// Allocates `floorCount` (0..255) zeroed records into `array` (which must be null), each with
// `days` (1..65535) per-day entries, `startWeekday` (1..7) and label i. False, leaving the
// pointer null, when an argument is out of range or memory runs out.
bool AllocFloorStats(QVR_FLOORSTATS*& array, int floorCount, const QStringList& floorLabels, int days, int startWeekday);

// Frees the records and sets the pointer to null; nothing when it is null.
void FreeFloorStats(QVR_FLOORSTATS*& array, int floorCount);

// Adds one ride. A ride whose floor is not below `floorCount` or whose day is not below the
// records' number of days is ignored.
void AddRideToFloorStats(int floorCount, std::uint8_t startFloor, std::uint8_t stopFloor, double levelDeviation,
                         double distance, std::uint16_t doorMovements, double load, double speed,
                         QVR_FLOORSTATS* array, std::uint16_t day, float levelLimit, float ratedSpeed);

// Turns the sums into averages, fills the weekday totals and the A95 values, and writes the
// period totals avgSpeed, trips, milage and doorCycles into `results`.
void FinishFloorStats(QVR_FLOORSTATS* array, QVR_PERIODRESULTS& results, int floorCount, int days);
