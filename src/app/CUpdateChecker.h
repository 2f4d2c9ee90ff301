#pragma once
// Checks once, some time after start, whether the maker's server offers a newer version.
// The version file is fetched over HTTPS into memory; the result reaches the main window
// through a queued signal, so nothing here touches a widget.
//
// Settings (section "Update"): "Address" of the version file, "ProductPage" opened by the
// update link, "CaCertificates" an optional PEM file of further trusted authorities.
#include <QObject>
#include <QString>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

class CUpdateChecker : public QObject {
  Q_OBJECT
public:
  explicit CUpdateChecker(QObject* parent = nullptr);

  // Starts the check after `delay`.
  void Start(std::chrono::milliseconds delay);

  static QString DefaultAddress();
  static QString DefaultProductPage();

signals:
  // A newer version exists: the link's text and the address it opens.
  void UpdateAvailable(const QString& text, const QString& address);
  // The check has ended, with or without a newer version.
  void Finished(bool newer);

private:
  void Fetch();
  void OnReply(QNetworkReply* reply);

  QNetworkAccessManager* m_pNetwork;
};
