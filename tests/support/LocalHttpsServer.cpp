/*
 * Serves one stored HTTP response over TLS on the loopback address. The constructor loads the key
 * and certificate and hooks up every accepted socket, whose handler counts the request, writes the
 * stored bytes and closes the connection. SetReply replaces those bytes for later requests; until
 * it is called, the answer is an empty 404. Listen must succeed before Url is used, as the port is
 * known only then.
 */
#include "support/LocalHttpsServer.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {
QString TlsFolder() { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tls"; }
}  // namespace

LocalHttpsServer::LocalHttpsServer(QObject* parent) : QObject(parent) {
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  QFile key(TlsFolder() + "/server.key");
  if (key.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
  tls.setLocalCertificateChain(QSslCertificate::fromPath(CertificateFile()));
  m_server.setSslConfiguration(tls);
  SetReply(404, QByteArray());
  connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (!socket->readAll().contains("\r\n\r\n")) return;
        ++m_nRequests;
        socket->write(m_response);
        socket->flush();
        socket->disconnectFromHost();
      });
      // The sockets belong to m_server, so without this they would pile up until the server is
      // destroyed.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

QString LocalHttpsServer::CertificateFile() { return TlsFolder() + "/server.crt"; }

bool LocalHttpsServer::Listen() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString LocalHttpsServer::Url(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void LocalHttpsServer::SetReply(int status, const QByteArray& body) {
  m_response = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") +
               "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
