/*
 * Carries out one HTTPS request synchronously and turns what Qt reports into a CLOUDREPLY with an
 * outcome, a status and body, or an error text. A bad host or a cleared run flag ends the request
 * before any network object is made. Otherwise a local event loop runs until the reply finishes or
 * is aborted for its size or by the run flag. Nested sessions share one QNetworkAccessManager
 * through a depth counter, so requests inside an outer session can reuse its connection, and a
 * lone request brings its own session.
 */
#include "wearmonitor/CCloudTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "platform/CClock.h"
#include "wearmonitor/CloudFailureTexts.h"

namespace {
// How often the run flag is looked at while a request waits, real time.
constexpr int kRunFlagPollMs = 20;

// "https://" + host + path + query, or an invalid URL when the host text is more than a host
// and an optional port (a user name, a path or a query smuggled into the host setting).
QUrl BuildUrl(const CLOUDREQUEST& request) {
  const QUrl origin(QStringLiteral("https://") + request.strHost, QUrl::StrictMode);
  // A port passes, as in "h:8443", but "h/" is refused because its path is already "/".
  if (!origin.isValid() || origin.host().isEmpty() || !origin.userInfo().isEmpty() || !origin.path().isEmpty() ||
      origin.hasQuery() || origin.hasFragment()) {
    return QUrl();
  }
  QByteArray encoded = origin.toEncoded() + request.strPath.toUtf8();
  for (qsizetype i = 0; i < request.query.size(); ++i) {
    encoded += (i == 0 ? '?' : '&') + QUrl::toPercentEncoding(request.query[i].first) + '=' +
               QUrl::toPercentEncoding(request.query[i].second);
  }
  return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// A whole reply came: no error, or the one Qt derives from the HTTP status (401, 404, 500 ...).
// A status with a transport error (dropped or timed out in the middle of the body) is none.
bool IsStatusReply(QNetworkReply::NetworkError error) {
  // The two range checks rely on the numeric order of Qt's enum, where content errors and server
  // errors form separate blocks.
  return error == QNetworkReply::NoError ||
         (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

bool IsConnectionError(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
      return true;
    default:
      return false;
  }
}

// What a request that brought no status failed on, in the UI language.
QString CloudNetworkFailure(QNetworkReply::NetworkError error, int timeoutMs) {
  switch (error) {
    case QNetworkReply::OperationCanceledError:  // the transfer time-out aborts the reply
    case QNetworkReply::TimeoutError:
      return CloudFailureText(kCloudFailNoAnswer).arg(CloudFailureNumber(timeoutMs));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
      return CloudFailureText(kCloudFailRefused);
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
      return CloudFailureText(kCloudFailHostNotFound);
    case QNetworkReply::SslHandshakeFailedError:
      return CloudFailureText(kCloudFailTls);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
      return CloudFailureText(kCloudFailClosed);
    default:
      return CloudFailureText(kCloudFailNetwork).arg(static_cast<int>(error));
  }
}
}  // namespace

// A slash inside the text becomes %2F, so "a/b" stays one segment. The encoded form is pure ASCII,
// which makes the Latin-1 conversion lossless.
QString CloudPathSegment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

bool IsCloudHeaderValue(const QString& value) {
  // Refusing CR and LF keeps a value from starting another header line. An empty value passes.
  return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

CCloudTransport::CCloudTransport() : m_tls(QSslConfiguration::defaultConfiguration()) {
  m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

CCloudTransport::~CCloudTransport() = default;

void CCloudTransport::AddAuthorities(const QList<QSslCertificate>& authorities) {
  // Adds to the authorities already configured instead of replacing them; each Send copies m_tls
  // into its request.
  if (!authorities.isEmpty()) m_tls.addCaCertificates(authorities);
}

CCloudTransport::Session::Session(CCloudTransport& transport) : m_transport(transport) {
  // Only the outermost session creates the manager. A Send within a caller's session takes the
  // depth from 1 to 2 and back, so the manager survives it.
  if (m_transport.m_nSessionDepth++ == 0) m_transport.m_pNetwork = std::make_unique<QNetworkAccessManager>();
}

CCloudTransport::Session::~Session() {
  if (--m_transport.m_nSessionDepth == 0) m_transport.m_pNetwork.reset();
}

CLOUDREPLY CCloudTransport::Send(const CLOUDREQUEST& request) {
  CLOUDREPLY result;
  const QUrl url = BuildUrl(request);
  if (!url.isValid()) {
    result.strError = CloudFailureText(kCloudFailBadHost).arg(request.strHost);
    return result;
  }
  if (IsStopped()) {
    result.outcome = CloudOutcome::Failed;
    result.strError = CloudFailureText(kCloudFailStopped);
    return result;
  }
  const Session session(*this);

  QNetworkRequest networkRequest(url);
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  // A redirect comes back as its own status, so the authorization headers are not sent on to
  // another address.
  networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Qt restarts this time-out whenever bytes move, so it limits silence, not the length of the
  // whole transfer.
  networkRequest.setTransferTimeout(CClock::Get().RealMs(request.nTimeoutMs));
  networkRequest.setSslConfiguration(m_tls);

  std::unique_ptr<QNetworkReply> reply(
      m_pNetwork->sendCustomRequest(networkRequest, request.method, request.body));
  bool tooLarge = false;
  bool stopped = false;
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
    // The total is -1 while the length is unknown, so the received count has to enforce the limit
    // too.
    if (received > request.nMaxReplyBytes || total > request.nMaxReplyBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QTimer runPoll;
  if (m_pRun) {
    QObject::connect(&runPoll, &QTimer::timeout, &loop, [&] {
      if (IsStopped()) {
        stopped = true;
        reply->abort();
      }
    });
    runPoll.start(kRunFlagPollMs);
  }
  // A reply that has already finished emits no further signal, and the loop would then never end.
  // User input is held back while waiting.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  runPoll.stop();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Both flags are tested before the reply's error, because abort() reports OperationCanceledError
  // just as the transfer time-out does. In the last branch that error therefore means no answer
  // came.
  if (tooLarge) {
    result.outcome = CloudOutcome::Failed;
    result.strError = CloudFailureText(kCloudFailTooLarge).arg(CloudFailureNumber(request.nMaxReplyBytes));
  } else if (stopped) {
    result.outcome = CloudOutcome::Failed;
    result.strError = CloudFailureText(kCloudFailStopped);
  } else if (status.isValid() && IsStatusReply(reply->error())) {
    result.outcome = CloudOutcome::Reply;
    result.nStatus = status.toInt();
    result.body = reply->readAll();
    if (result.nStatus != 200) result.strError = CloudFailureText(kCloudFailHttpStatus).arg(result.nStatus);
  } else {
    result.outcome = IsConnectionError(reply->error()) ? CloudOutcome::NoConnection : CloudOutcome::Failed;
    result.strError = CloudNetworkFailure(reply->error(), request.nTimeoutMs);
    result.bNoAnswer = reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
  }
  // The reply is a child of the manager, which the end of the session may delete, so it goes
  // first.
  reply.reset();
  return result;
}
