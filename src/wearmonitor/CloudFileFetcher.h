#pragma once
// One download worker's cloud client, kept from one file to the next: the files then share
// its connection (kept alive between requests), its trusted authorities and its set-up.
// Every file still reads its project's settings afresh and logs in afresh, as a client of its
// own would. The client belongs to the thread that uses it.
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/OstrelSettings.h"

class CCloudFileFetcher {
public:
  CCloudFileFetcher();
  ~CCloudFileFetcher();
  CCloudFileFetcher(const CCloudFileFetcher&) = delete;
  CCloudFileFetcher& operator=(const CCloudFileFetcher&) = delete;

  // The client pointed at project DataID's settings (into `settings`), its requests watching
  // `run`; null when the project has no usable settings.
  CCloudClient* ClientFor(int DataID, std::shared_ptr<const std::atomic<bool>> run, OSTRELSETTINGS& settings);
  // Closes the connection and drops the client (nothing left to download).
  void Close();

private:
  std::unique_ptr<CCloudClient> m_pClient;
  std::optional<CCloudClient::Session> m_session;  // keeps the connection between files
  std::shared_ptr<const std::atomic<bool>> m_pRun;  // kept while the client points at it
};
