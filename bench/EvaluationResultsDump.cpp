// Writes every result of the ride evaluation (modes 1 and 2) on a set of rides to a file, so
// that the results of two builds can be compared byte for byte after a change that must not
// alter them:
//   evaluation_results_dump FILE
// The rides: the benchmark ride, then variants with other noise, lengths, evaluated ranges,
// inclinations and horizontal inputs. Per ride the file holds the evaluation's answer, every
// per-sample array but the scratch arrays, and the per-travel result store. A line per part
// with its hash goes to standard output, to tell which part differs.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/FftAnalysis.h"
#include "evaluation/SignalStatistics.h"

namespace {

struct VARIANT {
  const char* name;
  int mode;
  int samples;       // of the recording
  double start, end;  // evaluated range in s
  unsigned seed;      // 0: the ride as it is
  double inclination;
  bool rawHorizontal;
};

uint64_t Fnv(const void* data, std::size_t bytes) {
  uint64_t h = 1469598103934665603ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void Part(std::FILE* file, const char* ride, const char* name, const void* data, std::size_t bytes) {
  std::fwrite(data, 1, bytes, file);
  std::printf("%-22s %-18s %016llx\n", ride, name, static_cast<unsigned long long>(Fnv(data, bytes)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  const benchride::RIDE base = benchride::MakeRide();
  const int n = benchride::kSamples;
  const VARIANT variants[] = {
      {"bench-mode2", RIDEEVAL_RIDE_PEAKS, n, 0.0, 600.0, 0, 0.0, true},
      {"bench-mode1", 1, n, 0.0, 600.0, 0, 0.0, true},
      {"noise1-mode2", RIDEEVAL_RIDE_PEAKS, n, 0.0, 600.0, 1, 0.0, true},
      {"noise2-lowpassed", RIDEEVAL_RIDE_PEAKS, n, 0.0, 600.0, 2, 3.5, false},
      {"range-mode2", RIDEEVAL_RIDE_PEAKS, n, 31.7, 412.3, 3, 0.0, true},
      {"short-mode2", RIDEEVAL_RIDE_PEAKS, 97311, 0.0, 97.311, 4, -1.0, true},
  };
  for (const VARIANT& v : variants) {
    CRideEvaluator e;
    e.Allocate(v.samples);
    benchride::RIDE ride = base;
    if (v.seed != 0) {
      unsigned state = v.seed * 2654435761u;
      auto noise = [&state] {
        state = 1664525u * state + 1013904223u;
        return state / 4294967296.0 - 0.5;
      };
      for (auto* axis : {&ride.x, &ride.y, &ride.z})
        for (double& s : *axis) s += 0.03 * noise();
    }
    std::copy_n(ride.x.begin(), v.samples, e.m_pAccX.get());
    std::copy_n(ride.y.begin(), v.samples, e.m_pAccY.get());
    std::copy_n(ride.z.begin(), v.samples, e.m_pAccZ.get());
    e.m_nCountX = e.m_nCountY = e.m_nCountZ = static_cast<uint32_t>(v.samples);
    e.m_dSamplePeriod = 1.0 / benchride::kRate;
    e.m_nMode = v.mode;
    e.m_dStart = v.start;
    e.m_dEnd = v.end;
    e.m_dInclination = v.inclination;
    e.m_bRawHorizontal = v.rawHorizontal;
    const int answer = RideEvaluationThread(&e);
    Part(file, v.name, "answer", &answer, sizeof answer);
    const std::size_t bytes = sizeof(double) * e.m_nAllocated;
    const std::pair<const char*, const double*> arrays[] = {
        {"accX", e.m_pAccX.get()},         {"accY", e.m_pAccY.get()},
        {"accZ", e.m_pAccZ.get()},         {"weightedX", e.m_pWeightedX.get()},
        {"weightedY", e.m_pWeightedY.get()}, {"weightedZ", e.m_pWeightedZ.get()},
        {"lowPass1Z", e.m_pLowPass1Z.get()}, {"lowPass10X", e.m_pLowPass10X.get()},
        {"lowPass10Y", e.m_pLowPass10Y.get()}, {"lowPass10Z", e.m_pLowPass10Z.get()},
        {"runningDevXYZ", e.m_pRunningDevXYZ.get()}, {"runningRmsX", e.m_pRunningRmsX.get()},
        {"runningRmsY", e.m_pRunningRmsY.get()}, {"runningRmsZ", e.m_pRunningRmsZ.get()},
        {"time", e.m_pTime.get()},         {"jerk", e.m_pJerk.get()},
        {"jerk1", e.m_pJerk1.get()},       {"speed", e.m_pSpeed.get()},
        {"distance", e.m_pDistance.get()}, {"displacementX", e.m_pDisplacementX.get()},
        {"displacementY", e.m_pDisplacementY.get()}, {"firX", e.m_pFirX.get()},
        {"firY", e.m_pFirY.get()},         {"firZ", e.m_pFirZ.get()},
    };
    for (const auto& [name, data] : arrays) Part(file, v.name, name, data, bytes);
    Part(file, v.name, "jerkFlags", e.m_pJerkFlags.get(), sizeof(int32_t) * e.m_nAllocated);
    const uint32_t counts[] = {e.m_nCountWeightedX, e.m_nCountWeightedY, e.m_nCountWeightedZ,
                               e.m_nCountFirX,      e.m_nCountFirY,      e.m_nCountFirZ};
    Part(file, v.name, "counts", counts, sizeof counts);
    Part(file, v.name, "travels", &e.m_nTravels, sizeof e.m_nTravels);
    Part(file, v.name, "travel", e.m_travel, sizeof e.m_travel);
    Part(file, v.name, "phases", e.m_phases, sizeof e.m_phases);
    Part(file, v.name, "zones", e.m_zones, sizeof e.m_zones);
    Part(file, v.name, "stopWindow", e.m_stopWindow, sizeof e.m_stopWindow);
    Part(file, v.name, "stats", &e.m_stats, sizeof e.m_stats);
    Part(file, v.name, "vibration", e.m_vibration, sizeof e.m_vibration);
    Part(file, v.name, "sound", e.m_sound, sizeof e.m_sound);
    Part(file, v.name, "spectralPeaks", e.m_fSpectralPeaks, sizeof e.m_fSpectralPeaks);
    Part(file, v.name, "incomplete", e.m_incompleteResults.data(), sizeof(int) * e.m_incompleteResults.size());
    // The running statistics of the ISO evaluation and the views, on the offset-free axes.
    {
      const int count = static_cast<int>(e.m_nAllocated);
      std::vector<double> out(count);
      for (const int kind : {1, 2, 3, 4}) {
        RunningRms(e.m_pAccX.get(), e.m_pAccY.get(), e.m_pAccZ.get(), count, out.data(), kind, 0.5, e.m_dSamplePeriod);
        Part(file, v.name, ("runningRms" + std::to_string(kind)).c_str(), out.data(), sizeof(double) * count);
      }
      for (const int kind : {0, 1, 2, 10, 11, 12}) {
        RunningIsoRms(e.m_pAccX.get(), e.m_pAccY.get(), e.m_pAccZ.get(), count, out.data(), kind, 1.0,
                      e.m_dSamplePeriod);
        Part(file, v.name, ("runningIsoRms" + std::to_string(kind)).c_str(), out.data(), sizeof(double) * count);
      }
      MovingAverage(e.m_pAccZ.get(), out.data(), count, 250);
      Part(file, v.name, "movingAverage", out.data(), sizeof(double) * count);
    }
    // Spectra in full precision (the peaks above are floats): the weighted Z over the whole
    // recording and over stretches of several lengths.
    for (const int length : {8192, 4096, 1000, 64, 2}) {
      std::vector<double> spectrum(4096);
      CWelchWorkspace workspace;
      const int count = length == 8192 ? v.samples : 3 * length + 17;
      const int code = ComputeWelchSpectrum(e.m_pWeightedZ.get(), count, length, spectrum.data(), SPECTRUM_AMPLITUDE,
                                            e.m_dSamplePeriod, workspace);
      spectrum.push_back(code);
      Part(file, v.name, ("welch" + std::to_string(length)).c_str(), spectrum.data(), sizeof(double) * spectrum.size());
    }
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
