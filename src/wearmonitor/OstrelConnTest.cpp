/*
 * Tries the entered settings step by step, each step running only when the one before it worked,
 * and answers with the first that failed.
 */
#include "wearmonitor/OstrelConnTest.h"

#include <QDir>

#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/QvIniKeys.h"

OSTRELCONNRESULT RunOstrelConnTest(const OSTRELSETTINGS& s, const QString& deviceFolder, const std::atomic<bool>* run) {
  CCloudClient client;
  client.SetRunFlag(run);
  const int endpoint = PointClientAtServer(client, s, true);
  if (endpoint < 0) return OSTRELCONNRESULT::NoServer;
  if (!client.Login(s.strUser, s.strPassword, endpoint)) return OSTRELCONNRESULT::LoginFailed;
  // An empty folder counts as a failed request; otherwise the path would point into the current
  // directory.
  if (deviceFolder.isEmpty() || !client.RequestIniFile(s.strSerial, QDir(deviceFolder).filePath(QvIniFileName())))
    return OSTRELCONNRESULT::RequestFailed;
  return OSTRELCONNRESULT::Connected;
}
