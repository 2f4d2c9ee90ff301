#pragma once
// The live spectrum of the online page: the last 10 seconds of each acceleration axis in a
// ring of raw samples (x, y, z at 1000 and the second z axis at 6000 samples a second), and
// the averaged spectrum of one axis computed from its ring.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

struct ACCSTREAMREC;
class MEASSHARED;

inline constexpr int kSpectrumAxes = 4;        // x, y, z, second z
inline constexpr int kSpectrumMaxWindow = 8192;  // the longest transform

// What a ring holds of one axis: its raw samples, oldest first, and how many of them make
// one sample at the device's configured rate.
struct SPECTRUMRING {
  std::vector<uint16_t> samples;
  unsigned block = 1;
};

// The four rings. The acceleration thread writes them while the spectrum thread copies one
// out; the lock keeps a copy whole.
class CSpectrumRings {
public:
  // Sets the rings up for a device: block lengths from its rates (at least 1), 10 seconds
  // of samples each, every sample the raw value of +1 g (offset + gain / 2, 16 bits).
  void Prepare(double nominalRate, double secondRate, const std::array<uint16_t, kSpectrumAxes>& offsets,
               const std::array<uint16_t, kSpectrumAxes>& gains);
  // The samples of one record: x, y, z, then the six samples of the second z axis.
  void Push(const ACCSTREAMREC& record);
  // A copy of an axis's ring, oldest sample first; empty before Prepare.
  SPECTRUMRING Snapshot(int axis) const;

private:
  struct RING {
    std::vector<uint16_t> samples;
    size_t position = 0;  // the oldest sample, overwritten next
    unsigned block = 1;
  };
  void PushLocked(RING& ring, uint16_t sample);

  mutable std::mutex m_lock;
  std::array<RING, kSpectrumAxes> m_rings;
};

// The calibration of the analysed axis as the page shows it.
struct SPECTRUMAXIS {
  int axis = 2;
  uint16_t offset = 0;
  uint16_t gain = 0;
  double unitFactor = 1.0;
};

// A computed spectrum: `values` holds the L / 2 bins, bin i at i × fs / L.
struct ONLINESPECTRUM {
  std::vector<double> values;
  int fs = 0;  // sampling rate of the analysed values, whole Hz
};

// The averaged spectrum of a ring: each raw sample s becomes (s − offset) × 2 g / gain (less
// 1 g on the z axes) in the display unit, blocks of `block` samples are averaged, and the N
// block means (10 seconds) are analysed with windows of L = min(8192, the largest power of
// two not above N). Nothing when L < 2, the gain is 0 or the analysis fails.
std::optional<ONLINESPECTRUM> ComputeOnlineSpectrum(const SPECTRUMRING& ring, const SPECTRUMAXIS& axis);

// The spectrum thread: the axis's ring analysed, WM_SPECTRUM_READY posted to the page (wParam
// the number of bins, lParam fs, the ONLINESPECTRUM as payload), then the page's spectrum
// idle flag set again.
void RunSpectrumThread(MEASSHARED& page, const SPECTRUMAXIS& axis);
