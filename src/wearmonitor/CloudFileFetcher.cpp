/*
 * Creates the client at the first file and reuses it afterwards, swapping its run flag and
 * dropping its login for each one.
 */
#include "wearmonitor/CloudFileFetcher.h"

CCloudFileFetcher::CCloudFileFetcher() = default;

CCloudFileFetcher::~CCloudFileFetcher() { Close(); }

CCloudClient* CCloudFileFetcher::ClientFor(int DataID, std::shared_ptr<const std::atomic<bool>> run,
                                           OSTRELSETTINGS& settings) {
  if (!m_pClient) {
    m_pClient = std::make_unique<CCloudClient>();
    m_session.emplace(*m_pClient);
  }
  m_pRun = std::move(run);
  m_pClient->SetRunFlag(m_pRun.get());
  m_pClient->ForgetLogin();
  settings = OSTRELSETTINGS();
  return ReadOstrelSettings(DataID, *m_pClient, settings) ? m_pClient.get() : nullptr;
}

void CCloudFileFetcher::Close() {
  // The session is built on the client and the client points at the flag, so they go in this
  // order.
  m_session.reset();
  m_pClient.reset();
  m_pRun.reset();
}
