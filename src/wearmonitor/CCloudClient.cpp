/*
 * Reads device data from a cloud service over HTTPS and keeps the login and the last failure
 * between calls. The Get functions build a path and query and go through Read, which logs in when
 * needed, sends the request and unpacks a JSON object. Login and Read both send through Exchange.
 * Failures pass through Fail, which resets the failure state before FailReply or FailLocal refines
 * it. A device serial has to be set before the Get functions, as their paths contain the device
 * id.
 */
#include "wearmonitor/CCloudClient.h"

#include <QJsonDocument>
#include <QSslCertificate>
#include <QUrl>

#include "wearmonitor/CloudFailureTexts.h"

namespace {
// Caps of the reply bodies: a token reply and the floor labels are small; series, messages
// (up to 10000 per page) and single rides of one slice may be large.
constexpr qint64 kMaxTokenReplyBytes = 64 * 1024;
constexpr qint64 kMaxElevatorReplyBytes = 1 << 20;
// 64 MiB; the product still fits an int before it is widened.
constexpr qint64 kMaxSeriesReplyBytes = 64 << 20;

// Times go out as the value's own wall-clock fields, not converted to UTC.
QString CloudTime(const COleDateTime& time) {
  // Fields are zero-padded and the milliseconds fixed: 5 March 2024, 7:08:09 becomes
  // "2024-03-05T07:08:09.000Z".
  return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.000Z", time.GetYear(), time.GetMonth(), time.GetDay(),
                           time.GetHour(), time.GetMinute(), time.GetSecond());
}
}  // namespace

CCloudClient::CCloudClient() {
  // The endpoints have to be loaded before SelectEndpoint(0), which refuses an index outside the
  // list.
  InitEndpoints();
  const QString authorities = CloudCaCertificatesFile();
  if (!authorities.isEmpty()) m_transport.AddAuthorities(QSslCertificate::fromPath(authorities, QSsl::Pem));
  SelectEndpoint(0);
}

CCloudClient::~CCloudClient() = default;

CLOUDREPLY CCloudClient::Exchange(const CLOUDREQUEST& request) { return m_transport.Send(request); }

// Appends to the list, so a second call would add the rows again.
void CCloudClient::InitEndpoints() { m_arrEndpoints.append(LoadCloudEndpoints()); }

QString CCloudClient::GetEndpointHost(int i) const {
  return i >= 0 && i < GetEndpointCount() ? m_arrEndpoints[i].strHost : QString();
}

// Copies the row's OAuth settings into m_oauth. The access token and the logged-in flag stay as
// they are; ForgetLogin drops them.
bool CCloudClient::SelectEndpoint(int i) {
  if (i < 0 || i >= GetEndpointCount()) return false;
  const ENDPOINTDEF& row = m_arrEndpoints[i];
  m_oauth.strAuthorizeUrl = row.strAuthorizeUrl;
  m_oauth.strTokenUrl = row.strTokenUrl;
  m_oauth.strClientId = row.strClientId;
  m_oauth.strClientSecret = row.strClientSecret;
  m_oauth.strScope = row.strScope;
  m_oauth.bBasicAuth = row.bBasicAuth;
  m_nEndpoint = i;
  return true;
}

// Only stores the values; LoginIfNeeded uses them at the next read that finds no login.
void CCloudClient::SetCredentials(const QString& user, const QString& password) {
  m_strUser = user;
  m_strPassword = password;
}

bool CCloudClient::SetAppKey(const QString& key) {
  if (m_nEndpoint < 0 || key.isEmpty()) return false;
  // Login takes the secret from this row, so the next login uses the new key. The copy in m_oauth
  // follows only with SelectEndpoint.
  m_arrEndpoints[m_nEndpoint].strClientSecret = key;
  return true;
}

// Blanks are allowed for grouping: "0114 0000 1234" gives the id "QZJ011400001234". A refused
// serial leaves the earlier device id in place.
bool CCloudClient::SetDeviceSerial(const QString& serial) {
  QString compact = serial;
  compact.remove(QLatin1Char(' '));
  if (compact.size() != 12 || !(compact.startsWith(QLatin1String("0114")) || compact.startsWith(QLatin1String("0146")))) {
    return Fail(CloudFailureText(kCloudFailSerial).arg(serial));
  }
  // The id becomes part of request paths: letters and digits only.
  for (const QChar c : compact) {
    // isLetterOrNumber also accepts letters and digits of other scripts, hence the separate ASCII
    // limit.
    if (c.unicode() > 0x7F || !c.isLetterOrNumber()) {
      return Fail(CloudFailureText(kCloudFailSerial).arg(serial));
    }
  }
  m_strDeviceId = QStringLiteral("QZJ") + compact;
  return true;
}

// Resets the whole failure state so that nothing of an earlier failure remains, and returns false
// so that callers can return its result directly.
bool CCloudClient::Fail(const QString& error) {
  m_strLastError = error;
  m_bLocalFailure = false;
  m_failureKind = CloudFailureKind::Other;
  m_nFailureFigure = 0;
  return false;
}

// Sorts a failed exchange into a failure kind. `login` makes a 400 count as a refusal, which for a
// read it is not. A status that fits no case keeps the kind Other set by Fail.
bool CCloudClient::FailReply(const QString& error, const CLOUDREQUEST& request, const CLOUDREPLY& reply, bool login) {
  Fail(error);
  if (reply.outcome == CloudOutcome::Reply) {
    const int status = reply.nStatus;
    // The token service refuses a wrong user name or password with 400 (invalid grant) or 401;
    // a read or action refuses a missing or wrong token or AppKey with 401 or 403.
    const bool refused = status == 401 || status == 403 || (login && status == 400);
    // If the login got no answer and the read is then refused with 401, the failure reported is
    // NoAnswer with the login's seconds, not LoginRefused.
    if (refused && !login && m_loginFailureKind != CloudFailureKind::Other) {
      m_failureKind = m_loginFailureKind;  // the token never came: that failure is the cause
      m_nFailureFigure = m_nLoginFailureFigure;
    } else if (refused) {
      m_failureKind = CloudFailureKind::LoginRefused;
    } else if (status >= 500 && status <= 599) {
      m_failureKind = CloudFailureKind::ServerError;
      m_nFailureFigure = status;
    }
  } else if (reply.bNoAnswer) {
    m_failureKind = CloudFailureKind::NoAnswer;
    // The timeout in seconds, rounded up: 1500 ms gives 2, and 0 ms is raised to 1.
    m_nFailureFigure = qMax(1, (request.nTimeoutMs + 999) / 1000);
  }
  return false;
}

bool CCloudClient::FailLocal(const QString& path, const QString& error) {
  // Fail clears m_bLocalFailure, so the flag can only be set after it.
  Fail(path + ": " + error);
  m_bLocalFailure = true;
  return false;
}

bool CCloudClient::Login(const QString& user, const QString& password, int endpoint) {
  // -1 stands for the selected endpoint; another index logs in there without selecting it.
  const int index = endpoint == -1 ? m_nEndpoint : endpoint;
  if (index < 0 || index >= GetEndpointCount()) return Fail(CloudFailureText(kCloudFailNoEndpoint).arg(endpoint));
  const ENDPOINTDEF& row = m_arrEndpoints[index];
  if (row.nKind != kCloudEndpointOAuth) return true;  // the external API needs no login
  // Cleared before the attempt, so each failure return below leaves the client logged out.
  m_bLoggedIn = false;
  m_strLastError.clear();

  const QString origin = QStringLiteral("https://") + row.strHost;
  if (!row.strTokenUrl.startsWith(origin)) return Fail(CloudFailureText(kCloudFailLogin).arg(CloudFailureText(kCloudFailTokenAddress)));
  CLOUDREQUEST request;
  request.method = "POST";
  request.strHost = row.strHost;
  request.strPath = row.strTokenUrl.mid(origin.size());
  request.headers = {
      {"Authorization", "Basic " + (row.strClientId + ':' + row.strClientSecret).toUtf8().toBase64()},
      {"Content-Type", "application/x-www-form-urlencoded"},
  };
  // Encoding keeps '&', '=' or '+' in a name or password from changing the form fields: "a&b" is
  // sent as "a%26b".
  request.body = "grant_type=password&username=" + QUrl::toPercentEncoding(user) +
                 "&password=" + QUrl::toPercentEncoding(password);
  request.nTimeoutMs = CloudLoginTimeoutMs();
  request.nMaxReplyBytes = kMaxTokenReplyBytes;
  const CLOUDREPLY reply = Exchange(request);
  if (reply.outcome != CloudOutcome::Reply) return FailReply(CloudFailureText(kCloudFailLogin).arg(reply.strError), request, reply, true);
  // 400 and above refuse the login; a redirect is not followed and brings no token either.
  if (reply.nStatus >= 300)
    return FailReply(CloudFailureText(kCloudFailLogin).arg(CloudFailureText(kCloudFailHttpStatus).arg(reply.nStatus)), request,
                     reply, true);
  const QJsonDocument json = QJsonDocument::fromJson(reply.body);
  if (!json.isObject()) return Fail(CloudFailureText(kCloudFailLogin).arg(CloudFailureText(kCloudFailNotJson)));
  m_oauth.strAccessToken = json.object().value(QLatin1String("access_token")).toString();
  m_bLoggedIn = true;
  return true;
}

// Reached from LoginIfNeeded when the user name or password is empty. An OAuth endpoint then gets
// a failure at once, without a request.
bool CCloudClient::AuthorizeInteractive() {
  if (Current().nKind != kCloudEndpointOAuth) return true;
  m_bLoggedIn = false;
  // No program part opens the browser for the authorization-code flow.
  return Fail(CloudFailureText(kCloudFailLogin).arg(CloudFailureText(kCloudFailNoCredentials)));
}

// The stored user name and password stay, so the next Read can log in again.
void CCloudClient::ForgetLogin() {
  m_bLoggedIn = false;
  m_oauth.strAccessToken.clear();
}

// Answers nothing: Read goes on after a failed login too, and the failure is kept for FailReply.
void CCloudClient::LoginIfNeeded() {
  if (m_bLoggedIn) {
    // With a login in place, a later 401 must not be blamed on an earlier login failure.
    m_loginFailureKind = CloudFailureKind::Other;
    return;
  }
  if (!m_strPassword.isEmpty() && !m_strUser.isEmpty()) {
    Login(m_strUser, m_strPassword);
  } else {
    AuthorizeInteractive();
  }
  // Kept apart from m_failureKind, which a failing read sets anew. Missing credentials leave the
  // kind Other here, so a read refused afterwards counts as LoginRefused.
  m_loginFailureKind = m_bLoggedIn ? CloudFailureKind::Other : m_failureKind;
  m_nLoginFailureFigure = m_bLoggedIn ? 0 : m_nFailureFigure;
}

bool CCloudClient::BearerHeader(QByteArray& header) const {
  // A token is sent as it came, unless it would break out of its header line.
  if (!IsCloudHeaderValue(m_oauth.strAccessToken)) return false;
  header = "Bearer " + m_oauth.strAccessToken.toLatin1();
  return true;
}

// `reply` is set only when kCloudReadOk is returned; the other codes tell at which step the read
// failed, with the text in m_strLastError.
int CCloudClient::Read(const QString& path, const QList<QPair<QString, QString>>& query, qint64 maxReplyBytes,
                       QJsonObject& reply) {
  // Lives until Read returns, so it spans the login as well as the request itself.
  const CCloudTransport::Session session(m_transport);
  LoginIfNeeded();  // the outcome shows in the reply's status
  // A failed login leaves its text here; without this, a read that succeeds anyway would end with
  // an error text.
  m_strLastError.clear();
  QByteArray bearer;
  if (!BearerHeader(bearer)) {
    Fail(CloudFailureText(kCloudFailAuthorization).arg(QStringLiteral("Bearer")));
    return kCloudReadNoBearer;
  }
  CLOUDREQUEST request;
  request.method = "GET";
  request.strHost = Current().strHost;
  request.strPath = path;
  request.query = query;
  request.headers = {
      {"Authorization", bearer},
      {"Content-Encoding", "HTTP/1.1"},
      {"Content-Type", "application/json"},
  };
  request.nTimeoutMs = CloudReadTimeoutMs();
  request.nMaxReplyBytes = maxReplyBytes;
  const CLOUDREPLY answer = Exchange(request);
  if (answer.outcome == CloudOutcome::NoConnection) {
    FailReply(answer.strError, request, answer);
    return kCloudReadNoConnection;
  }
  if (answer.outcome == CloudOutcome::Failed) {
    FailReply(answer.strError, request, answer);
    return kCloudReadFailed;
  }
  // Only 200 is taken as success, so other 2xx replies count as failures too.
  if (answer.nStatus != 200) {
    FailReply(answer.strError, request, answer);
    return kCloudReadStatus;
  }
  const QJsonDocument json = QJsonDocument::fromJson(answer.body);
  // Broken JSON and a valid array at the top level both end here.
  if (!json.isObject()) {
    Fail(CloudFailureText(kCloudFailNotJson));
    return kCloudReadNotJson;
  }
  reply = json.object();
  return kCloudReadOk;
}

int CCloudClient::ReadPeriod(const QString& path, const COleDateTime& from, const COleDateTime& to,
                             QList<QPair<QString, QString>> extraQuery, QJsonObject& reply) {
  // Checked before Read, so an invalid period causes neither a login nor a request.
  if (!from.IsValid() || !to.IsValid()) {
    Fail(CloudFailureText(kCloudFailPeriod));
    return kCloudReadFailed;
  }
  // Prepended in reverse, so the query reads from, to and then the extra items.
  extraQuery.prepend({QStringLiteral("to"), CloudTime(to)});
  extraQuery.prepend({QStringLiteral("from"), CloudTime(from)});
  return Read(path, extraQuery, kMaxSeriesReplyBytes, reply);
}

int CCloudClient::GetElevator(QStringList& labels) {
  // Cleared first, so a failed read leaves no labels of an earlier call.
  labels.clear();
  QJsonObject reply;
  const int code = Read(QStringLiteral("/api/client-korvane-business-service/elevators/") + CloudPathSegment(m_strDeviceId), {},
                        kMaxElevatorReplyBytes, reply);
  if (code != kCloudReadOk) return code;
  const QJsonObject floors = reply.value(QLatin1String("floorLabels")).toObject();
  // Floors are looked up by number from 0 until the first gap, so that list index and floor number
  // agree: keys "0", "1" and "3" give two labels.
  for (int floor = 0; floors.contains(QString::number(floor)); ++floor) {
    const QJsonValue label = floors.value(QString::number(floor));
    // A label sent as a number is accepted as well: 5 becomes "5".
    labels.append(label.isString() ? label.toString() : label.toVariant().toString());
  }
  return kCloudReadOk;
}

int CCloudClient::GetTimeSeries(const COleDateTime& from, const COleDateTime& to, const QString& seriesKey,
                                QJsonObject& reply) {
  return ReadPeriod(QStringLiteral("/api/time-series-service/data-points/series/") + CloudPathSegment(m_strDeviceId) + '/' +
                        CloudPathSegment(seriesKey),
                    from, to, {{QStringLiteral("resolution"), QStringLiteral("RAW")}}, reply);
}

// Fetches a single page of at most 10000 messages, oldest first; a longer period needs further
// calls with other page numbers.
int CCloudClient::GetMessages(const COleDateTime& from, const COleDateTime& to, QJsonObject& reply, int page) {
  return ReadPeriod(QStringLiteral("/api/time-series-service/messages/") + CloudPathSegment(m_strDeviceId), from, to,
                    {{QStringLiteral("sort"), QStringLiteral("timestamp,asc")},
                     {QStringLiteral("size"), QStringLiteral("10000")},
                     {QStringLiteral("page"), QString::number(page)}},
                    reply);
}

// No page or size is sent, so the reply for the whole period has to stay within
// kMaxSeriesReplyBytes.
int CCloudClient::GetSingleRides(const COleDateTime& from, const COleDateTime& to, QJsonObject& reply) {
  return ReadPeriod(QStringLiteral("/api/time-series-service/collections/single-ride/") + CloudPathSegment(m_strDeviceId), from,
                    to, {}, reply);
}
