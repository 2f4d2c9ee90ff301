#pragma once
// A cloud client whose replies come from a fuzz input (FuzzLink.h's reply sequence): every
// request takes the next reply. A reply's first byte picks its form (0, 1: status 200 with the
// rest as the body; 2: status 404; 3: no complete reply), the rest is the body. With
// `wrapped`, a status-200 body is taken as the data of a device action's answer and sent
// the way the cloud sends it: in the answer envelope, Base64, as {"payload": ...} (or
// "content" on the external API), so that the fuzzer reaches what the data says. No reply
// left: no complete reply.
#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <span>
#include <vector>

#include "FuzzLink.h"
#include "wearmonitor/CCloudClient.h"

// An application object (the network classes expect one), with the program's settings in a
// folder of its own.
inline void UseFuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static QTemporaryDir folder;
  static const bool set = [] {
    QCoreApplication::setOrganizationName(QStringLiteral("QuillonFuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillonFuzz"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    return true;
  }();
  (void)set;
}

// The answer envelope around `data`: its length, the data and the lowercase MD5 in hex.
inline QByteArray FuzzCloudEnvelope(const QByteArray& data) {
  QByteArray envelope(4, '\0');
  const auto n = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) envelope[i] = static_cast<char>(n >> (8 * i));
  envelope += data;
  return envelope + QCryptographicHash::hash(envelope, QCryptographicHash::Md5).toHex();
}

class CFuzzCloudClient : public CCloudClient {
public:
  // An endpoint row of the external API.
  static constexpr int kFuzzExternalRow = 3;

  CFuzzCloudClient(std::span<const std::uint8_t> replies, bool wrapped) : m_replies(replies), m_bWrapped(wrapped) {}
  int Requests() const { return m_nRequests; }

protected:
  CLOUDREPLY Exchange(const CLOUDREQUEST&) override {
    ++m_nRequests;
    CLOUDREPLY reply;
    m_replies.Release();
    std::vector<std::uint8_t> bytes(m_replies.Pending());
    m_replies.Read(bytes.data(), bytes.size(), 0);
    if (bytes.empty() || bytes[0] % 4 == 3) {
      reply.outcome = CloudOutcome::Failed;
      reply.strError = QStringLiteral("no reply");
      return reply;
    }
    reply.outcome = CloudOutcome::Reply;
    reply.nStatus = bytes[0] % 4 == 2 ? 404 : 200;
    reply.body = QByteArray(reinterpret_cast<const char*>(bytes.data() + 1), static_cast<qsizetype>(bytes.size() - 1));
    if (m_bWrapped && reply.nStatus == 200) {
      const QByteArray member = GetCurrentEndpoint() == kFuzzExternalRow ? "content" : "payload";
      reply.body = "{\"" + member + "\":\"" + FuzzCloudEnvelope(reply.body).toBase64() + "\"}";
    }
    return reply;
  }

private:
  CFuzzReplies m_replies;
  bool m_bWrapped;
  int m_nRequests = 0;
};
