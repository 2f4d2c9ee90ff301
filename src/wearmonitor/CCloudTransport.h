#pragma once
// One HTTPS request to the cloud at a time, answered synchronously: the request runs in a
// local event loop on the calling thread (user input is held back meanwhile).
//
// - TLS peers are always verified: the system's authorities plus the further ones given.
// - Redirects are never followed (they would carry the authorization elsewhere); a redirect
//   comes back as its status.
// - The transfer time-out is in program time (CClock); a reply body above its cap, and the
//   caller's run flag turning false, abort the request.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <atomic>
#include <memory>

class QNetworkAccessManager;

// One path segment percent-encoded: a "/" or ".." in it stays inside the segment.
QString CloudPathSegment(const QString& text);
// Whether a value (token, AppKey) can go into a header: printable ASCII only, so that it
// cannot end its line and start a header of its own.
bool IsCloudHeaderValue(const QString& value);

struct CLOUDREQUEST {
  QByteArray method;                              // "GET", "POST" or "PUT"
  QString strHost;                                // host, optionally ":port"
  QString strPath;                                // percent-encoded path
  QList<QPair<QString, QString>> query;           // names and values as text, in order
  QList<QPair<QByteArray, QByteArray>> headers;   // in order
  QByteArray body;
  int nTimeoutMs = 180000;                        // longest wait for data, program time
  qint64 nMaxReplyBytes = 1 << 20;
};

enum class CloudOutcome {
  NoConnection,  // no TLS connection to the host (name, refusal, certificate, bad host text)
  Failed,        // connected, but no complete HTTP reply (dropped, timed out, stopped, too large)
  Reply,         // an HTTP reply with a status
};

struct CLOUDREPLY {
  CloudOutcome outcome = CloudOutcome::NoConnection;
  int nStatus = 0;
  QByteArray body;
  QString strError;  // what failed, in the UI language, for the caller's message; never holds a secret
  bool bNoAnswer = false;  // Failed because no answer came within the request's time-out
};

class CCloudTransport {
public:
  // Trusts the system's authorities.
  CCloudTransport();
  ~CCloudTransport();
  CCloudTransport(const CCloudTransport&) = delete;
  CCloudTransport& operator=(const CCloudTransport&) = delete;

  // Trusts these authorities as well.
  void AddAuthorities(const QList<QSslCertificate>& authorities);
  // The request in progress is aborted as soon as `*run` is false; null: never.
  void SetRunFlag(const std::atomic<bool>* run) noexcept { m_pRun = run; }
  bool IsStopped() const noexcept { return m_pRun && !m_pRun->load(); }

  CLOUDREPLY Send(const CLOUDREQUEST& request);

  // While a session lives, the requests of this transport share one network manager and so
  // may reuse their connection; without one, every request has its own.
  class Session {
  public:
    explicit Session(CCloudTransport& transport);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

  private:
    CCloudTransport& m_transport;
  };

private:
  QSslConfiguration m_tls;  // built once: collecting the system's authorities is slow
  const std::atomic<bool>* m_pRun = nullptr;
  std::unique_ptr<QNetworkAccessManager> m_pNetwork;
  int m_nSessionDepth = 0;
};
