#pragma once
// A small HTTPS server on 127.0.0.1 for tests: answers every request with a scripted raw
// HTTP response, using the test certificate in tests/data/tls.
#include <QByteArray>
#include <QSslServer>
#include <QString>

class LocalHttpsServer : public QObject {
  Q_OBJECT
public:
  explicit LocalHttpsServer(QObject* parent = nullptr);
  bool Listen();
  quint16 Port() const { return m_server.serverPort(); }
  QString Url(const QString& path) const;
  // The certificate file that clients must trust.
  static QString CertificateFile();

  // Replies with status `status` and `body`.
  void SetReply(int status, const QByteArray& body);
  int RequestCount() const noexcept { return m_nRequests; }

private:
  QSslServer m_server;
  QByteArray m_response;
  int m_nRequests = 0;
};
