/*
 * Builds the endpoint rows from a constant table overlaid with stored settings, and reads the
 * time-outs and the certificate file name. Each read opens the settings anew, so a changed value
 * counts from the next call on. They are the default QSettings, found by the organisation and
 * application names, which must therefore be set first.
 */
#include "wearmonitor/CloudEndpoints.h"

#include <QSettings>

namespace {
struct BUILTINENDPOINT {
  const char* host;
  const char* clientId;
  const char* clientSecret;
  const char* apiPath;
  int kind;
};

// The built-in rows; the hosts and client credentials are only the defaults of their settings.
constexpr BUILTINENDPOINT kBuiltIn[kCloudEndpointCount] = {
    {"cloud.korvane-telvar.com", "korvane-ui", "6b7f2d94-8c1e-4a07-b352-d9f08e6c471a",
     "/api/client-korvane-business-service/elevators", kCloudEndpointOAuth},
    {"korvane-staging.orbenhall-it.com", "korvane-ui", "6b7f2d94-8c1e-4a07-b352-d9f08e6c471a",
     "/api/client-korvane-business-service/elevators", kCloudEndpointOAuth},
    {"cloud.korvane-telvar.cn", "korvane-ui", "d28e5a71-4f93-4b6c-8e05-7a1c39b2f6d4",
     "/api/client-korvane-business-service/elevators", kCloudEndpointOAuth},
    {"api.korvane-telvar.com", "", "", "/api/external", kCloudEndpointExternal},
    {"korvane-demo.orbenhall-it.com", "", "", "/api/external", kCloudEndpointExternal},
};

// Rows count from 0: row 2 and "Host" give "WearMonitor/Endpoint2Host".
QString Key(int row, const char* name) { return QStringLiteral("WearMonitor/Endpoint%1%2").arg(row).arg(QLatin1String(name)); }
}  // namespace

QString DefaultCloudEndpointHost(int i) {
  return i >= 0 && i < kCloudEndpointCount ? QString::fromLatin1(kBuiltIn[i].host) : QString();
}

QList<ENDPOINTDEF> LoadCloudEndpoints() {
  const QSettings settings;
  QList<ENDPOINTDEF> rows;
  for (int i = 0; i < kCloudEndpointCount; ++i) {
    const BUILTINENDPOINT& b = kBuiltIn[i];
    ENDPOINTDEF row;
    // The default stands in only for a missing key. Outer blanks are cut because the host is
    // pasted into the URLs below.
    row.strHost = settings.value(Key(i, "Host"), QString::fromLatin1(b.host)).toString().trimmed();
    row.nKind = b.kind;
    row.strApiPath = QString::fromLatin1(b.apiPath);
    // Other rows keep empty URLs and credentials, even when settings for them are stored.
    if (b.kind == kCloudEndpointOAuth) {
      row.strAuthorizeUrl = "https://" + row.strHost + "/oauth/authorize";
      row.strTokenUrl = "https://" + row.strHost + "/oauth/token";
      row.strClientId = settings.value(Key(i, "ClientId"), QString::fromLatin1(b.clientId)).toString();
      row.strClientSecret = settings.value(Key(i, "ClientSecret"), QString::fromLatin1(b.clientSecret)).toString();
    }
    rows.append(row);
  }
  return rows;
}

namespace {
// A time-out setting; one that is not a positive number keeps the default (0 would mean no
// time-out at all).
int TimeoutSetting(const char* key, int defaultMs) {
  bool ok = false;
  // "250" gives 250; "abc" does not convert and "-5" is not positive, so both give the default.
  const int ms = QSettings().value(QLatin1String(key), defaultMs).toInt(&ok);
  return ok && ms > 0 ? ms : defaultMs;
}
}  // namespace

int CloudReadTimeoutMs() { return TimeoutSetting("WearMonitor/ReadTimeoutMs", 180000); }

int CloudLoginTimeoutMs() { return TimeoutSetting("WearMonitor/LoginTimeoutMs", 60000); }

// Only the stored text is returned; whether the file exists is not checked here.
QString CloudCaCertificatesFile() { return QSettings().value("WearMonitor/CaCertificates").toString(); }
