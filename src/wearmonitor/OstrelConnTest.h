#pragma once
// The connection test of the online settings: pick the endpoint whose host equals the entered
// server exactly (case counts; with equal hosts the last one), log in with the entered
// credentials (in AppKey mode the key is also the client's AppKey) and fetch the device's ini
// file into the device folder. Runs on any thread; a cleared run flag stops the requests.
#include <QString>

#include <atomic>

#include "wearmonitor/OstrelSettings.h"

enum class OSTRELCONNRESULT {
  NoServer,       // no endpoint has the entered host; nothing was sent
  LoginFailed,
  RequestFailed,  // the ini file could not be fetched (a wrong serial included)
  Connected,      // qv.ini was written
};

OSTRELCONNRESULT RunOstrelConnTest(const OSTRELSETTINGS& s, const QString& deviceFolder,
                                   const std::atomic<bool>* run = nullptr);
