// The reads of one device: requests on the wire, replies handed over, and the read codes.
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>

#include <memory>

#include "platform/CClock.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudTestCloud.h"

namespace {
// The tests drive one CCloudClient against the mock cloud that the base fixture starts, then
// compare three things: the code the read returns, the labels or JSON handed back, and the
// requests the mock recorded. A test first shapes the mock with a reply, an account or a fault,
// then reads. Credentials set in SetUp cause no traffic by themselves; the first read logs in and
// later reads reuse the token. Tests that count requests therefore log in explicitly and clear the
// recorded list before the read under test.
class CloudReadTest : public CloudTest {
protected:
  void SetUp() override {
    CloudTest::SetUp();
    m_client = std::make_unique<CCloudClient>();
    // kSerial is "0114 1234 5678"; the request paths below carry QZJ011412345678, so the spaces
    // are dropped and the prefix QZJ is put in front.
    ASSERT_TRUE(m_client->SetDeviceSerial(kSerial));
    m_client->SetCredentials("tech", "pass word");
  }

  std::unique_ptr<CCloudClient> m_client;  // made after the settings point at the mock
  // The period covers one day to its last second. On the wire it becomes 2024-03-08T00:00:00.000Z
  // to 2024-03-08T23:59:59.000Z.
  const COleDateTime m_from{2024, 3, 8, 0, 0, 0};
  const COleDateTime m_to{2024, 3, 8, 23, 59, 59};
};

// Labels are looked up by the keys "0", "1", "2" and so on, and the first gap ends the list. With
// keys 0, 1 and 3 the result is "EG" and "1. OG"; floor 3 is not reached because 2 is missing.
TEST_F(CloudReadTest, FloorLabelsAreReadUpToTheFirstMissingFloor) {
  struct Case {
    QByteArray reply;
    QStringList labels;
  };
  // Numeric labels become text, so -1 gives "-1". A reply without floorLabels, or with an array in
  // its place, gives an empty list, and the read still counts as successful.
  const Case cases[] = {
      {R"({"floorLabels":{"0":"EG","1":"1. OG","3":"3. OG"}})", {"EG", "1. OG"}},
      {R"({"floorLabels":{"1":"1"}})", {}},
      {R"({"floorLabels":{"0":-1,"1":2}})", {"-1", "2"}},
      {R"({"id":"x"})", {}},
      {R"({"floorLabels":["EG","1"]})", {}},
  };
  for (const Case& c : cases) {
    m_cloud.SetReadReply(SimCloudRead::Elevator, c.reply);
    // The list starts filled, so a read that only appended, or that left it alone when the reply
    // has no labels, would fail the comparison.
    QStringList labels{"left over"};
    EXPECT_EQ(m_client->GetElevator(labels), kCloudReadOk) << c.reply.constData();
    EXPECT_EQ(labels, c.labels) << c.reply.constData();
  }
}

TEST_F(CloudReadTest, RequestsCarryPathQueryAndHeadersInOrder) {
  QJsonObject reply;
  QStringList labels;
  EXPECT_EQ(m_client->GetElevator(labels), kCloudReadOk);
  EXPECT_EQ(m_client->GetTimeSeries(m_from, m_to, "tripCount", reply), kCloudReadOk);
  EXPECT_EQ(m_client->GetMessages(m_from, m_to, reply), kCloudReadOk);
  EXPECT_EQ(m_client->GetSingleRides(m_from, m_to, reply), kCloudReadOk);
  // The slash in the series name must be percent-encoded. It then stays one path segment,
  // "..%2Fx", and cannot climb to another path of the service.
  EXPECT_EQ(m_client->GetTimeSeries(m_from, m_to, "../x", reply), kCloudReadOk);

  const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
  // One token request plus five reads.
  ASSERT_EQ(requests.size(), 6);
  EXPECT_EQ(requests[0].path, "/oauth/token");  // the first read logs in, the others do not
  struct Expected {
    QByteArray path;
    QString query;
  };
  const Expected expected[] = {
      {"/api/client-korvane-business-service/elevators/QZJ011412345678", ""},
      {"/api/time-series-service/data-points/series/QZJ011412345678/tripCount",
       "from=2024-03-08T00:00:00.000Z&to=2024-03-08T23:59:59.000Z&resolution=RAW"},
      {"/api/time-series-service/messages/QZJ011412345678",
       "from=2024-03-08T00:00:00.000Z&to=2024-03-08T23:59:59.000Z&sort=timestamp,asc&size=10000&page=0"},
      {"/api/time-series-service/collections/single-ride/QZJ011412345678",
       "from=2024-03-08T00:00:00.000Z&to=2024-03-08T23:59:59.000Z"},
      {"/api/time-series-service/data-points/series/QZJ011412345678/..%2Fx",
       "from=2024-03-08T00:00:00.000Z&to=2024-03-08T23:59:59.000Z&resolution=RAW"},
  };
  for (int i = 0; i < 5; ++i) {
    // Index 0 is the login, so read i is found at i + 1.
    const SIMCLOUDREQUEST& request = requests[i + 1];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, expected[i].path);
    EXPECT_EQ(request.QueryText(), expected[i].query);
    EXPECT_EQ(request.Header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(request.Header("Content-Encoding"), "HTTP/1.1");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_TRUE(request.body.isEmpty());
  }
}

// The client hands over the parsed JSON without interpreting it: values such as "-9999" stay
// strings and the unit stays beside the series. The same reply object then serves a second read
// and must hold that read's messages.
TEST_F(CloudReadTest, ReplyIsHandedOverWhole) {
  const QByteArray series = R"({"series":{"2024-03-08T00:00:00Z":"12.5","2024-03-08T01:00:00Z":"-9999"},"unit":"s"})";
  m_cloud.SetReadReply(SimCloudRead::Series, series);
  m_cloud.SetReadReply(SimCloudRead::Messages, R"({"_embedded":{"messages":[{"severity":"WARNING"}]}})");
  QJsonObject reply;
  ASSERT_EQ(m_client->GetTimeSeries(m_from, m_to, "doorCycles", reply), kCloudReadOk);
  EXPECT_EQ(reply, QJsonDocument::fromJson(series).object());
  ASSERT_EQ(m_client->GetMessages(m_from, m_to, reply), kCloudReadOk);
  EXPECT_EQ(reply["_embedded"].toObject()["messages"].toArray().at(0).toObject()["severity"].toString(), "WARNING");
}

// The status is judged before the body: a 404 with valid JSON is still kCloudReadStatus, while
// kCloudReadNotJson needs a 200 whose body does not parse. Replies that never arrive whole,
// dropped or too large (3 << 20 is 3,145,728 bytes), give kCloudReadFailed.
TEST_F(CloudReadTest, ReadCodesTellWhereTheReadFailed) {
  struct Case {
    const char* name;
    SIMCLOUDFAULT fault;
    int code;
  };
  const Case cases[] = {
      {"HTML with 200", {.kind = SimCloudFault::Html}, kCloudReadNotJson},
      {"server error", {.kind = SimCloudFault::Status, .nStatus = 500}, kCloudReadStatus},
      {"not found with JSON", {.kind = SimCloudFault::Status, .nStatus = 404, .body = "{}"}, kCloudReadStatus},
      {"redirect", {.kind = SimCloudFault::Redirect}, kCloudReadStatus},
      {"oversized", {.kind = SimCloudFault::Oversized, .nBytes = 3 << 20}, kCloudReadFailed},
      {"dropped", {.kind = SimCloudFault::Drop, .nTimes = -1}, kCloudReadFailed},  // also when sent again
  };
  // Logging in first keeps the token request out of the loop; otherwise the redirect case would
  // count two requests instead of one.
  ASSERT_TRUE(m_client->Login("tech", "pass word"));
  for (const Case& c : cases) {
    SIMCLOUDFAULT fault = c.fault;
    // The fault is tied to the elevator path, so it meets only the read under test.
    fault.pathPart = "/elevators/";
    m_cloud.AddFault(fault);
    m_cloud.ClearRequests();
    QStringList labels;
    EXPECT_EQ(m_client->GetElevator(labels), c.code) << c.name;
    EXPECT_FALSE(m_client->GetLastError().isEmpty()) << c.name;
    if (c.fault.kind == SimCloudFault::Redirect) {
      EXPECT_EQ(m_cloud.RequestCount(), 1);  // not followed
    }
    // Removes what is left of this fault, so that the next case meets only its own.
    m_cloud.ClearFaults();
  }
}

// A refused login does not stop the read. The caller sees the status code of the read itself, not
// a separate login code, and the client stays logged out.
TEST_F(CloudReadTest, ReadAfterAFailedLoginIsStillSentAndRefused) {
  m_client->SetCredentials("tech", "wrong");
  QJsonObject reply;
  EXPECT_EQ(m_client->GetSingleRides(m_from, m_to, reply), kCloudReadStatus);
  EXPECT_EQ(RequestLines(), QStringList({"POST /oauth/token", "GET /api/time-series-service/collections/single-ride/QZJ011412345678"}));
  EXPECT_FALSE(m_client->IsLoggedIn());
}

// With both credentials empty the token request is skipped, so the single recorded request is the
// read, which the cloud refuses.
TEST_F(CloudReadTest, NoCredentialsMeansNoLoginButTheReadGoesOut) {
  m_client->SetCredentials("", "");
  QStringList labels;
  EXPECT_EQ(m_client->GetElevator(labels), kCloudReadStatus);
  EXPECT_EQ(RequestLines(), QStringList({"GET /api/client-korvane-business-service/elevators/QZJ011412345678"}));
}

TEST_F(CloudReadTest, ClosedPortIsNoConnection) {
  QTcpServer free;  // a port that was free a moment ago and listens no more
  ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
  const quint16 port = free.serverPort();
  free.close();
  QSettings().setValue("WearMonitor/Endpoint0Host", QStringLiteral("127.0.0.1:%1").arg(port));
  // A client of its own is needed here: m_client was made while the setting still named the mock.
  CCloudClient client;
  client.SetDeviceSerial(kSerial);
  client.SetCredentials("tech", "pass word");
  QStringList labels;
  EXPECT_EQ(client.GetElevator(labels), kCloudReadNoConnection);
  EXPECT_FALSE(client.GetLastError().isEmpty());
}

// A CR LF inside the token would end the Authorization line and start another header. The client
// gives up with kCloudReadNoBearer after the login, and the read never reaches the cloud.
TEST_F(CloudReadTest, TokenThatCannotBeAHeaderIsNotSent) {
  m_cloud.SetAccount("tech", "pass word", "tok\\r\\nX-Injected: 1");  // JSON escapes: CR LF in the token
  QStringList labels;
  EXPECT_EQ(m_client->GetElevator(labels), kCloudReadNoBearer);
  EXPECT_EQ(RequestLines(), QStringList({"POST /oauth/token"}));
}

TEST_F(CloudReadTest, SlowAnswerCountsUpToTheReadTimeOutInProgramTime) {
  // Logged in on the real clock: a busy machine may take longer than a sped-up connect allows.
  ASSERT_TRUE(m_client->Login("tech", "pass word"));
  // Program time runs a hundred times faster from here to the end of the test, so the delays and
  // time-outs below are program milliseconds.
  const CClockSpeedScope fast(100);
  QStringList labels;
  // The answer comes after 50 ms of real time; the read's time-out (60 s real) only a hang reaches.
  QSettings().setValue("WearMonitor/ReadTimeoutMs", 6000000);
  m_cloud.AddFault({.kind = SimCloudFault::Delay, .pathPart = "/elevators/", .nDelayMs = 5000});
  EXPECT_EQ(m_client->GetElevator(labels), kCloudReadOk);
  // The same client obeys the changed setting at its next read. The time-out is now 200 ms of real
  // time, and the answer would take 600 ms.
  QSettings().setValue("WearMonitor/ReadTimeoutMs", 20000);
  m_cloud.AddFault({.kind = SimCloudFault::Delay, .pathPart = "/elevators/", .nDelayMs = 60000});
  EXPECT_EQ(m_client->GetElevator(labels), kCloudReadFailed);
  // The message gives the time-out in program time, as set, not the real time waited.
  EXPECT_EQ(m_client->GetLastError(), "no answer within 20,000 ms");
}

// An invalid date is caught before anything is sent. The login comes first and its request is
// cleared, so a count of 0 speaks for the read alone.
TEST_F(CloudReadTest, InvalidPeriodIsNotSent) {
  COleDateTime invalid;
  invalid.SetStatus(COleDateTime::invalid);
  QJsonObject reply;
  ASSERT_TRUE(m_client->Login("tech", "pass word"));
  m_cloud.ClearRequests();
  EXPECT_EQ(m_client->GetMessages(invalid, m_to, reply), kCloudReadFailed);
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}
}  // namespace
