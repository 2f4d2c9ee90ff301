// A 30 MB raw data file from the wear monitor's cloud: 205 chunks of at most 153500 bytes, each
// an action with its Base64 envelope and MD5 check, through the mock cloud on loopback.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "sim/CSimWearCloud.h"
#include "wearmonitor/CCloudClient.h"

namespace {
constexpr quint32 kFileBytes = 30u << 20;

void BM_DownloadRawDataFile30MB(benchmark::State& state) {
  CSimWearCloud cloud;
  if (!cloud.Start()) {
    state.SkipWithError("the mock cloud does not listen");
    return;
  }
  cloud.SetRawFiles({{"BIG.QVR", kFileBytes, false}});
  QSettings settings;
  settings.setValue("WearMonitor/Endpoint0Host", cloud.Host());
  settings.setValue("WearMonitor/Endpoint0ClientSecret", "test-client-secret");
  settings.setValue("WearMonitor/CaCertificates", CSimWearCloud::CertificateFile());
  QTemporaryDir folder;
  CCloudClient client;
  client.SetCredentials("tech", "pass word");
  if (!client.Login("tech", "pass word")) {
    state.SkipWithError("login failed");
    return;
  }
  for (auto _ : state) {
    if (!client.DownloadRawDataFile("0114 1234 5678", kFileBytes, "BIG.QVR", folder.filePath("big"))) {
      state.SkipWithError(qPrintable(client.GetLastError()));
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileBytes);
  if (QFile(folder.filePath("big")).size() != kFileBytes) state.SkipWithError("the file is incomplete");
}
BENCHMARK(BM_DownloadRawDataFile30MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
}  // namespace
