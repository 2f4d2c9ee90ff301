/*
 * Keeps the latest raw acceleration samples in four fixed-length rings and turns a copy of one
 * into an amplitude spectrum. Prepare sizes the rings, Push overwrites their oldest samples, and
 * Snapshot copies one out in time order, all under one lock. The spectrum thread computes on its
 * copy after the lock is released, so the transform does not hold up the thread that pushes
 * samples.
 */
#include "pages/OnlineFrequencyAnalysis.h"

#include <algorithm>

#include "evaluation/FftAnalysis.h"
#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineStreamRecords.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
constexpr double kSpectrumGravity = 9.80665;
constexpr double kSpectrumSeconds = 10.0;
constexpr size_t kSpectrumRingSize[kSpectrumAxes] = {10000, 10000, 10000, 60000};
}  // namespace

void CSpectrumRings::Prepare(double nominalRate, double secondRate, const std::array<uint16_t, kSpectrumAxes>& offsets,
                             const std::array<uint16_t, kSpectrumAxes>& gains) {
  std::lock_guard lock(m_lock);
  for (size_t k = 0; k < m_rings.size(); ++k) {
    RING& ring = m_rings[k];
    const double rate = k < 3 ? nominalRate : secondRate;
    const double base = k < 3 ? 1000.0 : 6000.0;
    // Rates above the base rate (or none) would give no block at all.
    ring.block = rate > 0 ? std::max(1u, static_cast<unsigned>(base / rate)) : 1u;
    // The start value converts to 1 g: with offset 100 and gain 1000 it is 600, and (600 - 100) ×
    // 2 g / 1000 = 1 g. A z axis therefore starts at zero once gravity is taken off.
    ring.samples.assign(kSpectrumRingSize[k], static_cast<uint16_t>(offsets[k] + gains[k] / 2));
    ring.position = 0;
  }
}

// The caller must hold m_lock. Before Prepare the ring is empty and the sample is dropped.
void CSpectrumRings::PushLocked(RING& ring, uint16_t sample) {
  if (ring.samples.empty()) return;
  ring.samples[ring.position] = sample;
  if (++ring.position == ring.samples.size()) ring.position = 0;
}

void CSpectrumRings::Push(const ACCSTREAMREC& record) {
  std::lock_guard lock(m_lock);
  PushLocked(m_rings[0], record.x);
  PushLocked(m_rings[1], record.y);
  PushLocked(m_rings[2], record.z);
  for (const uint16_t sample : record.secondZ) PushLocked(m_rings[3], sample);
}

SPECTRUMRING CSpectrumRings::Snapshot(int axis) const {
  std::lock_guard lock(m_lock);
  const RING& ring = m_rings[static_cast<size_t>(std::clamp(axis, 0, kSpectrumAxes - 1))];
  SPECTRUMRING copy;
  copy.block = ring.block;
  copy.samples.reserve(ring.samples.size());
  // The oldest sample sits at the write position: with 5 samples and position 3 the copy takes 3,
  // 4 and then 0, 1, 2.
  const auto split = ring.samples.begin() + static_cast<std::ptrdiff_t>(ring.position);
  copy.samples.insert(copy.samples.end(), split, ring.samples.end());
  copy.samples.insert(copy.samples.end(), ring.samples.begin(), split);
  return copy;
}

std::optional<ONLINESPECTRUM> ComputeOnlineSpectrum(const SPECTRUMRING& ring, const SPECTRUMAXIS& axis) {
  if (axis.gain == 0 || ring.block == 0 || ring.samples.empty()) return std::nullopt;
  const size_t size = ring.samples.size();
  const unsigned block = ring.block;
  const double lessG = axis.axis >= 2 ? kSpectrumGravity : 0.0;
  std::vector<double> means;
  means.reserve(size / block);
  double sum = 0;
  unsigned inBlock = 0;
  for (const uint16_t s : ring.samples) {
    sum += ((double(s) - axis.offset) * 2.0 * kSpectrumGravity / axis.gain - lessG) * axis.unitFactor;
    if (++inBlock == block) {
      // Only full blocks count: 10000 samples in blocks of 3 give 3333 means, and the last sample
      // is left out.
      means.push_back(sum / block);
      sum = 0;
      inBlock = 0;
    }
  }
  const int n = static_cast<int>(means.size());
  // Doubling stops at the largest fitting power of two: 5000 means give 4096, 10000 give 8192.
  int window = 1;
  while (window * 2 <= n && window * 2 <= kSpectrumMaxWindow) window *= 2;
  if (window < 2) return std::nullopt;
  // The ring spans 10 seconds: 10000 samples in blocks of 2 give a step of 0.002 s, and fs below
  // becomes 500.
  const double dt = kSpectrumSeconds / static_cast<double>(size) * block;
  ONLINESPECTRUM spectrum;
  spectrum.values.resize(static_cast<size_t>(window / 2));
  if (ComputeWelchSpectrum(means.data(), n, window, spectrum.values.data(), SPECTRUM_AMPLITUDE, dt) < 0)
    return std::nullopt;
  spectrum.fs = static_cast<int>(static_cast<double>(size) / (kSpectrumSeconds * block));
  return spectrum;
}

void RunSpectrumThread(MEASSHARED& page, const SPECTRUMAXIS& axis) {
  std::optional<ONLINESPECTRUM> spectrum = ComputeOnlineSpectrum(page.rings.Snapshot(axis.axis), axis);
  if (spectrum) {
    const auto points = static_cast<WPARAM>(spectrum->values.size());
    const auto fs = static_cast<LPARAM>(spectrum->fs);
    PostMessage(page.receiver, WM_SPECTRUM_READY, points, fs, MakeMessagePayload(std::move(*spectrum)));
  }
  // Set on both outcomes and after the post, so a failed analysis also frees the page for the next
  // one.
  page.spectrumIdle = 1;
}
