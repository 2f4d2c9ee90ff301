#pragma once
// The wear monitor's cloud endpoints: five fixed rows whose host, OAuth2 client id and client
// secret come from the profile section "WearMonitor" with the built-in values as defaults
// ("Endpoint<n>Host", "Endpoint<n>ClientId", "Endpoint<n>ClientSecret"). A host may carry a
// port ("127.0.0.1:8443").
//
// Further settings of the section: "CaCertificates", an optional PEM file of further trusted
// authorities; "ReadTimeoutMs" (reads and device actions, 180000) and "LoginTimeoutMs" (the
// token request, 60000), both in program time.
#include <QList>
#include <QString>

// One cloud endpoint.
struct ENDPOINTDEF {
  QString strHost;          // host name, optionally ":port"; TLS goes there, port 443 by default
  QString strAuthorizeUrl;  // "https://" + host + "/oauth/authorize"; empty for kind 1
  QString strTokenUrl;      // "https://" + host + "/oauth/token"; empty for kind 1
  QString strClientId;      // OAuth2 client id; empty for kind 1
  QString strClientSecret;  // OAuth2 client secret; on kind 1 the AppKey once one is set
  QString strScope;         // empty in every row
  QString strApiPath;       // base path of the device actions
  int nKind = 0;            // 0 OAuth2 (password grant, bearer token), 1 external API (AppKey)
  bool bBasicAuth = true;   // client id and secret go as HTTP basic authentication
};

inline constexpr int kCloudEndpointCount = 5;
inline constexpr int kCloudEndpointOAuth = 0;
inline constexpr int kCloudEndpointExternal = 1;

// The five rows in their fixed order, hosts and client credentials from the profile.
QList<ENDPOINTDEF> LoadCloudEndpoints();

// The built-in host of row `i` (0..4), the default of its setting.
QString DefaultCloudEndpointHost(int i);

// Time-outs of the cloud requests in program time.
int CloudReadTimeoutMs();
int CloudLoginTimeoutMs();
// The PEM file of further trusted authorities; empty when none is set.
QString CloudCaCertificatesFile();
