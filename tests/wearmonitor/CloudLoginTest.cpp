// Endpoints, the device serial, the password-grant login and the trust of the cloud's peer.
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudTestCloud.h"

namespace {
// Blanks are dropped first; then exactly 12 letters or digits beginning with 0114 or 0146 must
// remain. The id is QZJ followed by them, with upper and lower case kept.
TEST(CloudDeviceSerial, OnlyTwelveLettersOrDigitsOfTheTwoFamiliesMakeAnId) {
  struct Case {
    const char* serial;
    const char* id;  // null: refused
  };
  // The tab case has 12 characters only if the tab counts, and a tab is not dropped as a blank is.
  // The last serial is 12 bytes in UTF-8 but 11 characters, and its final letter is not ASCII.
  const Case cases[] = {
      {"0114 1234 5678", "QZJ011412345678"},
      {"014612345678", "QZJ014612345678"},
      {" 0146 ab CD 12 34", "QZJ0146abCD1234"},
      {"011512345678", nullptr},
      {"01141234567", nullptr},     // 11 characters
      {"0114123456789", nullptr},   // 13 characters
      {"0114/../x", nullptr},
      {"0114/../../a", nullptr},    // 12 characters, but no letters and digits
      {"0114%2F123456", nullptr},
      {"0114\t1234567", nullptr},
      {"0114123456\xC3\xA4", nullptr},
  };
  for (const Case& c : cases) {
    CCloudClient client;
    // A valid serial is set first to show that a refused one leaves the former id in place.
    ASSERT_TRUE(client.SetDeviceSerial("0146 0000 0001"));
    EXPECT_EQ(client.SetDeviceSerial(QString::fromUtf8(c.serial)), c.id != nullptr) << c.serial;
    EXPECT_EQ(client.GetDeviceId(), c.id ? QString(c.id) : QString("QZJ014600000001")) << c.serial;
  }
}

TEST(CloudEndpoints, FiveRowsWithBuiltInDefaultsAndGuardedNumbers) {
  // Stored settings would override the built-in rows that this test compares.
  QSettings().remove("WearMonitor");
  CCloudClient client;
  EXPECT_EQ(client.GetEndpointCount(), 5);
  EXPECT_EQ(client.GetCurrentEndpoint(), 0);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(client.GetEndpointHost(i), DefaultCloudEndpointHost(i));
    EXPECT_FALSE(client.GetEndpointHost(i).isEmpty());
  }
  // An index outside 0 to 4 yields an empty host, on either side of the range.
  EXPECT_EQ(client.GetEndpointHost(5), QString());
  EXPECT_EQ(client.GetEndpointHost(-1), QString());
  ASSERT_TRUE(client.SelectEndpoint(2));
  // A refused selection leaves the current endpoint at 2.
  EXPECT_FALSE(client.SelectEndpoint(5));
  EXPECT_EQ(client.GetCurrentEndpoint(), 2);
  const QList<ENDPOINTDEF> rows = LoadCloudEndpoints();
  // The token and authorize addresses are derived from the row's host, so a changed host moves
  // them along.
  EXPECT_EQ(rows[0].strTokenUrl, "https://" + rows[0].strHost + "/oauth/token");
  EXPECT_EQ(rows[2].strAuthorizeUrl, "https://" + rows[2].strHost + "/oauth/authorize");
  EXPECT_EQ(rows[0].strClientSecret, "6b7f2d94-8c1e-4a07-b352-d9f08e6c471a");
  EXPECT_EQ(rows[2].strClientSecret, "d28e5a71-4f93-4b6c-8e05-7a1c39b2f6d4");
  EXPECT_EQ(rows[3].nKind, 1);
  // Row 3 has no token address, which fits the external endpoints' login that sends no request.
  EXPECT_TRUE(rows[3].strTokenUrl.isEmpty());
  EXPECT_EQ(rows[4].strApiPath, "/api/external");
}

// The client identifies itself in the Basic header while the user's name and password travel in
// the form body.
TEST_F(CloudTest, LoginSendsThePasswordGrantWithBasicClientAuthentication) {
  CCloudClient client;
  EXPECT_FALSE(client.IsLoggedIn());
  ASSERT_TRUE(client.Login("tech", "pass word")) << client.GetLastError().toStdString();
  EXPECT_TRUE(client.IsLoggedIn());
  const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/oauth/token");
  EXPECT_EQ(requests[0].Header("Authorization"), "Basic " + QByteArray("korvane-ui:test-client-secret").toBase64());
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // The blank in the password is sent as %20, not as a plus sign.
  EXPECT_EQ(requests[0].body, "grant_type=password&username=tech&password=pass%20word");
  // Nothing may be added to the address, where credentials would be easier to expose than in the
  // body.
  EXPECT_TRUE(requests[0].query.isEmpty());
}

// The simulated cloud accepts one secret at a time, so each login's outcome tells which secret the
// client sent.
TEST_F(CloudTest, BuiltInClientSecretIsTheDefaultOfItsSetting) {
  QSettings().remove("WearMonitor/Endpoint0ClientSecret");
  m_cloud.SetClient("korvane-ui", "6b7f2d94-8c1e-4a07-b352-d9f08e6c471a");
  EXPECT_TRUE(CCloudClient().Login("tech", "pass word"));
  QSettings().setValue("WearMonitor/Endpoint0ClientSecret", "another-secret");
  // The cloud still expects the built-in secret here, so this failure proves that the setting
  // takes precedence.
  EXPECT_FALSE(CCloudClient().Login("tech", "pass word"));
  m_cloud.SetClient("korvane-ui", "another-secret");
  EXPECT_TRUE(CCloudClient().Login("tech", "pass word"));
}

TEST_F(CloudTest, FailedLoginsLeaveTheClientLoggedOut) {
  // Without a fault, the cloud itself refuses the login because of the password.
  struct Case {
    const char* name;
    std::optional<SIMCLOUDFAULT> fault;
    const char* password;
  };
  // The oversized case shows that a login reply has a tighter limit than a download reply: 200,000
  // bytes are already too many here, while a content reply may reach 1,048,576.
  const Case cases[] = {
      {"wrong password", std::nullopt, "wrong"},
      {"401", SIMCLOUDFAULT{.kind = SimCloudFault::Status, .nStatus = 401}, "pass word"},
      {"500", SIMCLOUDFAULT{.kind = SimCloudFault::Status, .nStatus = 500}, "pass word"},
      {"200 with HTML", SIMCLOUDFAULT{.kind = SimCloudFault::Html}, "pass word"},
      {"redirect", SIMCLOUDFAULT{.kind = SimCloudFault::Redirect}, "pass word"},
      {"oversized", SIMCLOUDFAULT{.kind = SimCloudFault::Oversized, .nBytes = 200000}, "pass word"},
      // Last: a dropped request may be sent once more, so this fault stays.
      {"dropped", SIMCLOUDFAULT{.kind = SimCloudFault::Drop, .nTimes = -1}, "pass word"},
  };
  for (const Case& c : cases) {
    CCloudClient client;
    ASSERT_TRUE(client.Login("tech", "pass word")) << c.name;  // a failure must undo a good login
    // Drops the record of the good login, so the count below covers the failing one alone.
    m_cloud.ClearRequests();
    if (c.fault) {
      SIMCLOUDFAULT fault = *c.fault;
      fault.pathPart = "/oauth/token";
      // Faults are not cleared between cases, so each one must be used up by the login below;
      // otherwise the next case's first login would fail.
      m_cloud.AddFault(fault);
    }
    EXPECT_FALSE(client.Login("tech", c.password)) << c.name;
    EXPECT_FALSE(client.IsLoggedIn()) << c.name;
    EXPECT_FALSE(client.GetLastError().isEmpty()) << c.name;
    // In the first case the password is "wrong", so an error text that merely uses this word would
    // fail here as well.
    EXPECT_FALSE(client.GetLastError().contains(c.password)) << c.name;
    EXPECT_FALSE(client.GetLastError().contains("test-client-secret")) << c.name;
    // A dropped request is left out because it may be repeated, which makes its count uncertain.
    if (c.fault && c.fault->kind != SimCloudFault::Drop) {
      EXPECT_EQ(m_cloud.RequestCount(), 1) << c.name;  // a redirect is not followed
    }
  }
}

// Login succeeds on the reply's status even without a token; the lack shows only when the next
// read is refused.
TEST_F(CloudTest, TokenReplyWithoutAccessTokenIsALoginWithAnEmptyToken) {
  m_cloud.AddFault({.kind = SimCloudFault::Status, .pathPart = "/oauth/token", .nStatus = 200, .body = "{\"token_type\":\"bearer\"}"});
  CCloudClient client;
  client.SetDeviceSerial(kSerial);
  ASSERT_TRUE(client.Login("tech", "pass word"));
  EXPECT_TRUE(client.IsLoggedIn());
  QStringList labels;
  EXPECT_EQ(client.GetElevator(labels), kCloudReadStatus);  // the cloud refuses the empty token
  // One token request and one read: the refusal does not set off another login.
  ASSERT_EQ(m_cloud.RequestCount(), 2);
  // Trimmed because the empty token leaves nothing, or just a blank, after the scheme's name.
  EXPECT_EQ(m_cloud.Requests()[1].Header("Authorization").trimmed(), "Bearer");
}

// Covers both ways to name the endpoint, as Login's third argument and through SelectEndpoint.
// Login returns true here while IsLoggedIn stays false, so a caller must not take the one for the
// other.
TEST_F(CloudTest, ExternalApiEndpointsNeedNoLogin) {
  for (int endpoint : {3, 4}) {
    CCloudClient client;
    EXPECT_TRUE(client.Login("tech", "pass word", endpoint));
    EXPECT_FALSE(client.IsLoggedIn());
    ASSERT_TRUE(client.SelectEndpoint(endpoint));
    EXPECT_TRUE(client.Login("tech", "pass word"));
    EXPECT_TRUE(client.AuthorizeInteractive());
  }
  EXPECT_EQ(m_cloud.RequestCount(), 0);
  CCloudClient client;
  // With five endpoints the last index is 4, so 5 is refused without a request.
  EXPECT_FALSE(client.Login("tech", "pass word", 5));
  EXPECT_FALSE(client.AuthorizeInteractive());  // no browser flow on an OAuth2 endpoint
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}

// Changing the endpoint does not log the client out, so callers cannot rely on SelectEndpoint to
// reset the login.
TEST_F(CloudTest, SelectingAnEndpointKeepsTheLoginState) {
  CCloudClient client;
  ASSERT_TRUE(client.Login("tech", "pass word"));
  ASSERT_TRUE(client.SelectEndpoint(1));
  EXPECT_TRUE(client.IsLoggedIn());
}

TEST_F(CloudTest, UntrustedCertificateRefusesTheConnection) {
  // Without this setting the client has no reason to accept the simulated cloud's certificate.
  QSettings().remove("WearMonitor/CaCertificates");
  CCloudClient client;
  EXPECT_FALSE(client.Login("tech", "pass word"));
  EXPECT_EQ(m_cloud.RequestCount(), 0);  // no request went over the untrusted connection
  QStringList labels;
  client.SetDeviceSerial(kSerial);
  // The read reports a missing connection, not kCloudReadStatus, which stands for an answer that
  // refuses.
  EXPECT_EQ(client.GetElevator(labels), kCloudReadNoConnection);
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}

// The first two values contain the host of the running cloud, so a client that accepted them could
// reach it; the zero count shows that they were turned down before sending.
TEST_F(CloudTest, HostSettingThatIsMoreThanAHostIsRefused) {
  for (const QString& host : {m_cloud.Host() + "/oauth", "user@" + m_cloud.Host(), QString(), QString("a b")}) {
    QSettings().setValue("WearMonitor/Endpoint0Host", host);
    CCloudClient client;
    EXPECT_FALSE(client.Login("tech", "pass word")) << host.toStdString();
  }
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}

TEST_F(CloudTest, SilentCloudEndsTheLoginAtTheTimeOut) {
  // The login has a time-out setting of its own, apart from ReadTimeoutMs; the short value keeps
  // the test quick and reappears in the message.
  QSettings().setValue("WearMonitor/LoginTimeoutMs", 150);
  m_cloud.AddFault({.kind = SimCloudFault::Silence, .pathPart = "/oauth/token"});
  CCloudClient client;
  EXPECT_FALSE(client.Login("tech", "pass word"));
  EXPECT_TRUE(client.GetLastError().contains("no answer within 150 ms")) << client.GetLastError().toStdString();
}

TEST_F(CloudTest, RunFlagStopsAWaitingRequest) {
  m_cloud.AddFault({.kind = SimCloudFault::Silence, .pathPart = "/oauth/token"});
  // The client gets a pointer to the flag, so the flag is declared first and outlives it.
  std::atomic<bool> run = true;
  CCloudClient client;
  client.SetRunFlag(&run);
  // The flag is cleared once the request waits at the silent cloud, from the login's own event loop.
  const auto tokenAsked = [&] {
    const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
    return std::any_of(requests.begin(), requests.end(), [](const SIMCLOUDREQUEST& r) { return r.path.contains("/oauth/token"); });
  };
  // The timer belongs to this thread, so it fires during Login only because the login runs an
  // event loop while it waits.
  QTimer waiting;
  QObject::connect(&waiting, &QTimer::timeout, [&] {
    if (tokenAsked()) run = false;
  });
  waiting.start(1);
  EXPECT_FALSE(client.Login("tech", "pass word"));
  waiting.stop();
  // Proves that the request was already out when the stop came, so the failure is not the early
  // one checked below.
  EXPECT_TRUE(tokenAsked());
  EXPECT_EQ(client.GetLastError(), "login: stopped");
  m_cloud.ClearRequests();
  // The flag is still false, so this second login must end without a new request.
  EXPECT_FALSE(client.Login("tech", "pass word"));  // stopped before it goes out
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}
}  // namespace
