/*
 * Downloads a short version file and announces a newer version by signal. Start arms a timer that
 * runs Fetch, Fetch sends the request, and OnReply parses the answer when the request ends.
 * Finished is emitted for each reply, also after a network error or an unreadable file, and
 * follows UpdateAvailable when there is one.
 */
#include "app/CUpdateChecker.h"

#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include "core/PrintfNumber.h"
#include "core/UpdateVersionFile.h"

namespace {
// Nothing larger than this is a version file.
constexpr qint64 kMaxReplyBytes = 64 * 1024;
}  // namespace

CUpdateChecker::CUpdateChecker(QObject* parent) : QObject(parent), m_pNetwork(new QNetworkAccessManager(this)) {}

QString CUpdateChecker::DefaultAddress() {
  return QStringLiteral("https://www.korvane-telvar.com/update/quillon_version.txt");
}

QString CUpdateChecker::DefaultProductPage() { return QStringLiteral("https://www.korvane-telvar.com/quillon"); }

void CUpdateChecker::Start(std::chrono::milliseconds delay) {
  // The timer is tied to this object, so no call comes if the checker is destroyed first.
  QTimer::singleShot(delay, this, &CUpdateChecker::Fetch);
}

void CUpdateChecker::Fetch() {
  QSettings settings;
  QNetworkRequest request(QUrl(settings.value("Update/Address", DefaultAddress()).toString()));
  // The cache is bypassed, as an old copy of the file would hide a new version.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // A redirect may not lead from HTTPS down to HTTP.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(30000);
  const QString caFile = settings.value("Update/CaCertificates").toString();
  if (!caFile.isEmpty()) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Adds to the default authorities and does not replace them.
    tls.addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    request.setSslConfiguration(tls);
  }
  QNetworkReply* reply = m_pNetwork->get(request);
  // abort still leads to the finished signal, with an error set, so an oversized reply ends in
  // OnReply as a failed check.
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
    if (received > kMaxReplyBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] { OnReply(reply); });
}

void CUpdateChecker::OnReply(QNetworkReply* reply) {
  // Deletion is deferred because this runs inside a signal of the reply itself.
  reply->deleteLater();
  bool newer = false;
  if (reply->error() == QNetworkReply::NoError) {
    // The parser gets at most the first 16 bytes; text it cannot read counts as no newer version.
    const std::optional<UPDATEVERSION> version = ParseUpdateVersionFile(reply->read(16));
    if (version && IsNewerVersion(version->fVersion)) {
      newer = true;
      const QString text = QStringLiteral("%1: Version %2 available...")
                               .arg(UiDateText(version->date),
                                    PrintfFixed(static_cast<double>(version->fVersion), 2));
      emit UpdateAvailable(text, QSettings().value("Update/ProductPage", DefaultProductPage()).toString());
    }
  }
  emit Finished(newer);
}
