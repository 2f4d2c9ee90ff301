/*
 * Takes recorded travels through scaling, evaluation and publication, using one global state with
 * paired slots and outputs. RideMonEvalInit must succeed first; it sizes the buffers from the
 * sample rate and the longest recording. RideMonFeedTravel then fills a free slot and returns its
 * number, RideMonEvaluateSlot computes figures and band spectra for that slot, and
 * RideMonPublishResults copies the spectra to the output with the same number. Feeding and
 * publishing set busy flags that the caller has to release before the slot or output can be used
 * again. Nothing is locked, so the calls belong on one thread.
 */
#include "rideanalyser/RideMonEval.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "rideanalyser/RideMonBands.h"
#include "rideanalyser/RideMonStatistics.h"
#include "rideanalyser/RideMonTravel.h"

// Keeps the code of the last failure. A successful feed or publish does not clear it, so it is
// meaningful only after a call has reported failure. RideMonEvalFree sets it back to RIDEMON_OK,
// and so does a successful RideMonEvalInit through it.
std::int16_t RideMonStatus = RIDEMON_OK;

namespace {

// Starts zeroed: evalReady is false, and freeing before the first initialisation only passes null
// pointers to std::free.
RIDEMONEVALSTATE g_rideMonEval{};
RIDEMONALLOCATOR g_rideMonAllocator = &std::calloc;

// The slot arrays of doubles, in the order of RIDEMONSLOT. Each is one allocation of
// 2 × capacity values split between the slots: slot 0 owns the first half.
constexpr double* RIDEMONSLOT::*kRideMonSlotArrays[] = {
    &RIDEMONSLOT::x,          &RIDEMONSLOT::y,          &RIDEMONSLOT::z,
    &RIDEMONSLOT::workA,      &RIDEMONSLOT::workB,      &RIDEMONSLOT::workC,
    &RIDEMONSLOT::f1tZ,       &RIDEMONSLOT::f10tX,      &RIDEMONSLOT::f10tY,
    &RIDEMONSLOT::f10tZ,      &RIDEMONSLOT::isoX,       &RIDEMONSLOT::isoY,
    &RIDEMONSLOT::isoZ,       &RIDEMONSLOT::deviationXYZ, &RIDEMONSLOT::deviationX,
    &RIDEMONSLOT::deviationY, &RIDEMONSLOT::deviationZ, &RIDEMONSLOT::time,
    &RIDEMONSLOT::jerk10,     &RIDEMONSLOT::jerk1,      &RIDEMONSLOT::speed,
    &RIDEMONSLOT::distance,   &RIDEMONSLOT::lateralX,   &RIDEMONSLOT::lateralY,
    &RIDEMONSLOT::peakToPeak, &RIDEMONSLOT::spare1,     &RIDEMONSLOT::spare2,
    &RIDEMONSLOT::spare3,     &RIDEMONSLOT::fourth,     &RIDEMONSLOT::sortWork,
};

// The spectrum work arrays, each one allocation split between the two spectrum records.
constexpr double* RIDEMONSPECTRA::*kRideMonSpectraArrays[] = {
    &RIDEMONSPECTRA::accumulator, &RIDEMONSPECTRA::work, &RIDEMONSPECTRA::window,
    &RIDEMONSPECTRA::ones};

// One zero-filled allocation of 2 × perRecord values of T, split between first and second.
// Sizes are computed in 64 bits; a count the allocator cannot be asked for fails.
template <class T>
bool RideMonAllocatePair(T*& first, T*& second, std::uint64_t perRecord) {
  // A pair of 8192 doubles per record asks for 16384 values, 131072 bytes. The limit is tested by
  // division because the product with sizeof(T) could itself overflow size_t.
  const std::uint64_t count = 2 * perRecord;
  if (count > SIZE_MAX / sizeof(T)) return false;
  T* block = static_cast<T*>(g_rideMonAllocator(static_cast<std::size_t>(count), sizeof(T)));
  if (block == nullptr) return false;
  first = block;
  // Points into the middle of the block, so it must never be freed on its own.
  second = block + perRecord;
  g_rideMonEval.bytesAllocated += static_cast<std::int64_t>(count * sizeof(T));
  return true;
}

bool RideMonSlotNumberValid(int slot) { return slot >= 0 && slot < RIDEMON_SLOTS; }

// True when initialised; else status 2.
bool RideMonReadyOrStatus() {
  if (g_rideMonEval.evalReady) return true;
  RideMonStatus = RIDEMON_NOT_READY;
  return false;
}

}  // namespace

namespace ridemon {

TRAVELDETECTPARAMS MakeRideMonDetectParams(std::uint16_t sampleRate) {
  TRAVELDETECTPARAMS p{};
  p.device1 = 4.0;
  p.device2 = 28.0;
  // The subtraction is done in int, so rates below 150 give a negative term rather than wrapping.
  // 200 Hz gives 4.35 + 25.5 = 29.85, cut to 29; 100 Hz gives 21.
  p.device3 = static_cast<int>((sampleRate - 150) * 0.087 + 25.5);
  p.phaseMargin = 0.5;
  p.deviationWindow = 0.5;
  p.device7 = 30.0;
  // The limits belong to the longer length: 199 Hz uses 256 points, 200 Hz uses 512 and 600 Hz
  // uses 1024.
  p.fftLength = sampleRate < 200 ? 256 : sampleRate < 600 ? 512 : 1024;
  p.jerkRunMinTime = 0.0;
  p.device10 = 3.0;
  p.device11 = 0.125;
  p.device12 = 1156254.0;
  p.speedTrim = 1.0;
  p.jerkThreshold = 0.3;
  p.floorTolerance = 0.5;
  p.device17 = 1.0 / 6.0;
  p.device18 = 1.0 / 3.0;
  p.device19 = 0.1;
  p.device20 = 0;
  p.deviationAxes = 2;
  return p;
}

}  // namespace ridemon

RIDEMONEVALSTATE& RideMonEval() { return g_rideMonEval; }

// Null brings back std::calloc. Blocks are released with std::free and expected to be zero-filled,
// so a replacement has to meet both conditions.
void RideMonSetAllocator(RIDEMONALLOCATOR allocator) {
  g_rideMonAllocator = allocator != nullptr ? allocator : &std::calloc;
}

// Stops at the first failed allocation and leaves the earlier blocks in place, so the caller must
// run RideMonEvalFree after false. The pointers are overwritten without being freed, so existing
// buffers have to be released beforehand.
bool RideMonEvalAllocate(std::uint32_t capacity, int resultLength) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  const std::uint64_t length = resultLength > 0 ? static_cast<std::uint64_t>(resultLength) : 0;
  RIDEMONOUTPUT& out0 = s.outputs[0];
  RIDEMONOUTPUT& out1 = s.outputs[1];
  // Output vectors: eight of resultLength values and a ninth of capacity values.
  for (int v = 0; v < RIDEMON_VECTORS; ++v) {
    const std::uint64_t perRecord = v < RIDEMON_VECTORS - 1 ? length : capacity;
    if (!RideMonAllocatePair(out0.vectors[v], out1.vectors[v], perRecord)) return false;
  }
  for (int v = 0; v < RIDEMON_VECTORS; ++v)
    if (!RideMonAllocatePair(s.spectra[0].vectors[v], s.spectra[1].vectors[v], length)) return false;
  for (double* RIDEMONSPECTRA::*array : kRideMonSpectraArrays) {
    // The accumulator holds one value per bin, half a segment, while the other arrays hold a whole
    // segment.
    const std::uint64_t perRecord =
        array == &RIDEMONSPECTRA::accumulator ? RIDEMON_ACCUMULATOR : RIDEMON_MAX_SEGMENT;
    if (!RideMonAllocatePair(s.spectra[0].*array, s.spectra[1].*array, perRecord)) return false;
  }
  for (double* RIDEMONSLOT::*array : kRideMonSlotArrays)
    if (!RideMonAllocatePair(s.evalSlots[0].*array, s.evalSlots[1].*array, capacity)) return false;
  return RideMonAllocatePair(s.evalSlots[0].flags, s.evalSlots[1].flags, capacity);
}

// Works after a partly failed allocation too, because pointers not yet set are null. Data in slots
// that are still busy is discarded, and the nulled pointers make a second call harmless.
void RideMonEvalFree() {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  // Each pair is one block owned by record 0.
  for (int v = 0; v < RIDEMON_VECTORS; ++v) {
    std::free(s.outputs[0].vectors[v]);
    std::free(s.spectra[0].vectors[v]);
  }
  for (double* RIDEMONSPECTRA::*array : kRideMonSpectraArrays) std::free(s.spectra[0].*array);
  for (double* RIDEMONSLOT::*array : kRideMonSlotArrays) std::free(s.evalSlots[0].*array);
  std::free(s.evalSlots[0].flags);

  // The sample rate is carried over the reset; the other settings fall back to the defaults below.
  const std::uint16_t sampleRate = s.sampleRate;
  s = RIDEMONEVALSTATE{};  // every pointer null, evalReady cleared
  s.sampleRate = sampleRate;
  s.samplePeriod = 0.005;
  s.bandWidth = 10.0;
  s.spectrumMode = RIDEMON_SPECTRUM_AMPLITUDE;
  s.resultLength = 10;
  RideMonStatus = RIDEMON_OK;
}

bool RideMonEvalInit(std::uint16_t sampleRate, std::uint16_t maxSeconds, double detectSeconds,
                     double bandWidth, double inclination) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  // Cleared before the arguments are checked, so a rejected call also leaves the evaluation
  // unavailable until a later initialisation succeeds.
  s.evalReady = false;
  if (sampleRate == 0 || maxSeconds == 0) {
    RideMonStatus = RIDEMON_BAD_ARGUMENT;
    return false;
  }
  // Resets the whole state, so the settings have to be stored after it.
  RideMonEvalFree();
  s.sampleRate = sampleRate;
  s.samplePeriod = 1.0 / sampleRate;
  // Widened before multiplying, because two 16-bit values would be multiplied as int and could
  // overflow. 200 Hz for 300 s gives 60000 samples.
  s.capacity = static_cast<std::uint32_t>(sampleRate) * maxSeconds;
  s.detectSeconds = detectSeconds;
  s.detectSamples = static_cast<int>(sampleRate * detectSeconds);
  s.bandWidth = bandWidth;
  s.inclination = inclination;
  s.spectrumMode = RIDEMON_SPECTRUM_AMPLITUDE;
  s.resultLength = 10;
  s.params = ridemon::MakeRideMonDetectParams(sampleRate);
  RideMonDesignFilters(s.filters, sampleRate);
  if (!RideMonEvalAllocate(s.capacity, s.resultLength)) {
    RideMonEvalFree();
    // Set after the clean-up, which would otherwise overwrite it with RIDEMON_OK.
    RideMonStatus = RIDEMON_NOT_READY;
    return false;
  }
  for (int k = 0; k < RIDEMON_SLOTS; ++k) {
    RIDEMONSLOT& slot = s.evalSlots[k];
    // Each time is a product, not a running sum, so rounding errors do not build up: at 200 Hz
    // sample 3 is at 0.015 s.
    for (std::uint32_t j = 0; j < s.capacity; ++j) slot.time[j] = j * s.samplePeriod;
    slot.sampleRate = sampleRate;
    slot.samplePeriod = s.samplePeriod;
    slot.busy = 0;
    s.outputs[k].busy = 0;
  }
  s.evalReady = true;
  return true;
}

// Returns the number of the slot it filled, or RIDEMON_NO_SLOT with the reason in RideMonStatus.
// The checks come before a slot is chosen, so a rejected record leaves both slots unchanged.
std::uint8_t RideMonFeedTravel(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                               std::span<const std::int16_t> z, std::span<const std::int16_t> fourth,
                               std::uint16_t recordStart, std::uint16_t doorsClosed,
                               std::uint16_t travelStart, std::uint16_t travelStop,
                               std::uint16_t doorOpening, std::uint16_t recordEnd) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  if (!RideMonReadyOrStatus()) return RIDEMON_NO_SLOT;
  // Computed in int, so an end before the start comes out negative and is rejected as empty.
  const int n = recordEnd - recordStart;
  if (n < 1) {
    RideMonStatus = RIDEMON_EMPTY_RECORD;
    return RIDEMON_NO_SLOT;
  }
  // The count must stay below the capacity: room for 60000 samples accepts at most 59999.
  if (static_cast<std::uint32_t>(n) >= s.capacity) {
    RideMonStatus = RIDEMON_RECORD_TOO_LONG;
    return RIDEMON_NO_SLOT;
  }
  // Every mark must lie within the source arrays (recordEnd is one past the last sample).
  const std::size_t sourceLength = std::min({x.size(), y.size(), z.size(), fourth.size()});
  const std::uint16_t marks[] = {recordStart, doorsClosed, travelStart, travelStop, doorOpening, recordEnd};
  const bool marksInside = std::all_of(std::begin(marks), std::end(marks),
                                       [&](std::uint16_t mark) { return mark <= sourceLength; });
  // Of the inner marks only travel start and stop are checked for order. A door mark may lie
  // outside the record, which RideMonEvaluateSlot handles by skipping that segment.
  if (travelStart >= travelStop || !marksInside) {
    RideMonStatus = RIDEMON_BAD_ARGUMENT;
    return RIDEMON_NO_SLOT;
  }
  // All calls come from one thread, so a slot that is still busy will not be released while
  // we wait: both busy is the caller's failure to release them.
  int k = 0;
  while (k < RIDEMON_SLOTS && s.evalSlots[k].busy != 0) ++k;
  if (k == RIDEMON_SLOTS) {
    RideMonStatus = RIDEMON_SLOT_BUSY;
    return RIDEMON_NO_SLOT;
  }
  RIDEMONSLOT& slot = s.evalSlots[k];
  slot.recordStart = recordStart;
  slot.doorsClosed = doorsClosed;
  slot.travelStart = travelStart;
  slot.travelStop = travelStop;
  slot.doorOpening = doorOpening;
  slot.recordEnd = recordEnd;
  slot.count = n;
  // From here on the slot belongs to this travel until the caller releases it.
  slot.busy = 1;
  for (int i = 0; i < n; ++i) {
    const int src = recordStart + i;
    // A raw count equal to RIDEMON_ACCEL_COUNTS becomes RIDEMON_ACCEL_FULL_SCALE. The fourth
    // channel is in hundredths, so 250 becomes 2.5.
    slot.x[i] = x[src] * RIDEMON_ACCEL_FULL_SCALE / RIDEMON_ACCEL_COUNTS;
    slot.y[i] = y[src] * RIDEMON_ACCEL_FULL_SCALE / RIDEMON_ACCEL_COUNTS;
    slot.z[i] = z[src] * RIDEMON_ACCEL_FULL_SCALE / RIDEMON_ACCEL_COUNTS;
    slot.fourth[i] = fourth[src] / 100.0;
  }
  return static_cast<std::uint8_t>(k);
}

// Only the valid flags of the spectra are cleared, not their values; publishing looks at the flags
// and writes zeros for unset ones.
void RideMonClearSlotResults(int slot) {
  if (!RideMonSlotNumberValid(slot)) return;
  RIDEMONEVALSTATE& s = g_rideMonEval;
  std::fill(std::begin(s.spectra[slot].valid), std::end(s.spectra[slot].valid), std::uint8_t{0});
  s.travelEval[slot] = RIDEMONTRAVELEVAL{};
}

// Fills three consecutive vectors, one per axis, from samples begin up to but not including end.
// Vectors 0 to 2 hold the door closing, 3 to 5 the door opening and 6 to 8 the constant speed. The
// axes run one after another because they share the slot's work arrays.
void RideMonSegmentSpectra(int slot, int firstVector, int begin, int end) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  if (!s.evalReady || !RideMonSlotNumberValid(slot) || firstVector < 0 ||
      firstVector + 3 > RIDEMON_VECTORS)
    return;
  const RIDEMONSLOT& record = s.evalSlots[slot];
  RIDEMONSPECTRA& spectra = s.spectra[slot];
  // An empty or outside segment is not an error: its three vectors are just marked invalid.
  const bool inside = begin >= 0 && begin < end && end <= record.count;
  const double* axes[3] = {record.x, record.y, record.z};
  for (int axis = 0; axis < 3; ++axis) {
    const int v = firstVector + axis;
    spectra.valid[v] = 0;
    if (!inside) continue;
    const int result = RideMonWelchSpectrum(axes[axis] + begin, end - begin, s.spectrumMode,
                                            spectra.vectors[v], s.resultLength, spectra.accumulator,
                                            spectra.work, spectra.window, spectra.ones,
                                            record.samplePeriod, s.bandWidth);
    // A segment of a single sample ends up invalid as well, since the spectrum needs at least two.
    spectra.valid[v] = result == 0 ? 1 : 0;
  }
}

// Evaluates the travel window first, then the door segments around it. False means not ready, a
// bad slot number or a failed travel evaluation.
bool RideMonEvaluateSlot(int slot) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  if (!RideMonReadyOrStatus() || !RideMonSlotNumberValid(slot)) return false;
  const RIDEMONSLOT& record = s.evalSlots[slot];
  int offset = 0, length = 0;
  RideMonEvaluationWindow(record, offset, length);
  // A shallow copy: x, y, z and fourth are shifted to the window, while the other arrays are still
  // the slot's own. Indices found in the window therefore need the offset added before they are
  // used on the record, as for the phases at the end.
  RIDEMONSLOT window = record;
  window.count = length;
  window.x = record.x + offset;
  window.y = record.y + offset;
  window.z = record.z + offset;
  window.fourth = record.fourth + offset;

  // Done before the evaluation, so a failure cannot leave the previous travel's results looking
  // current.
  RideMonClearSlotResults(slot);
  if (!RideMonEvaluateTravel(window, slot)) return false;
  RIDEMONTRAVELEVAL& ev = s.travelEval[slot];
  // Door closing before the travel and door opening after it, in slot samples, with the 95 %
  // values of their three axes.
  const int segments[2][2] = {{0, record.doorsClosed - record.recordStart},
                              {record.doorOpening - record.recordStart, record.count}};
  double (*a95[2])[RIDEMON_PHASES] = {ev.a95LeadIn, ev.a95RunOut};
  for (int k = 0; k < 2; ++k) {
    const int begin = segments[k][0], segmentEnd = segments[k][1];
    RideMonSegmentSpectra(slot, 3 * k, begin, segmentEnd);
    // The same limits as in RideMonSegmentSpectra; a skipped segment leaves its 95 % values
    // untouched.
    if (begin < 0 || segmentEnd > record.count || begin >= segmentEnd) continue;
    const double* axes[3] = {record.x, record.y, record.z};
    for (int axis = 0; axis < 3; ++axis) {
      double peak = 0.0;
      // Only the percentile is kept, in entry 0 of the axis; the peak is discarded.
      RideMonPercentile(axes[axis] + begin, segmentEnd - begin, a95[k][axis][0], peak, record.sortWork);
    }
  }
  // The constant speed of the first motion.
  RideMonSegmentSpectra(slot, 6, offset + ev.phases[0][2], offset + ev.phases[0][3]);
  return true;
}

// Copies the band vectors only; the travel figures stay in travelEval. It does not check that the
// slot was evaluated: with no valid flags set it publishes zeros.
bool RideMonPublishResults(int slot) {
  RIDEMONEVALSTATE& s = g_rideMonEval;
  if (!RideMonReadyOrStatus() || !RideMonSlotNumberValid(slot)) return false;
  RIDEMONOUTPUT& output = s.outputs[slot];
  // One thread: an output still marked busy will not be released while we wait.
  if (output.busy != 0) {
    RideMonStatus = RIDEMON_SLOT_BUSY;
    return false;
  }
  output.busy = 1;
  const RIDEMONSPECTRA& spectra = s.spectra[slot];
  for (int v = 0; v < RIDEMON_VECTORS; ++v) {
    // Invalid vectors are overwritten with zeros, so nothing from an earlier travel remains in a
    // reused output.
    if (spectra.valid[v] != 0)
      std::copy_n(spectra.vectors[v], s.resultLength, output.vectors[v]);
    else
      std::fill_n(output.vectors[v], s.resultLength, 0.0);
  }
  return true;
}
