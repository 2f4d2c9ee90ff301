#pragma once
// The client of the wear monitor's cloud service: endpoints and login (OAuth2 password grant
// or an AppKey), the REST reads of one device (floor labels, KPI series, messages, single
// rides) and the device actions relayed by the cloud (ini file, raw data file list and
// contents).
//
// A client is used by one thread at a time; every request runs synchronously on it
// (CCloudTransport). Nothing here shows or logs anything: operations answer true/false or a
// read code, and GetLastError() says what went wrong in the UI language, never with a password, secret, AppKey
// or token in it. Secrets live in memory only.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

#include "platform/COleDateTime.h"
#include "wearmonitor/CCloudTransport.h"
#include "wearmonitor/CloudAnswer.h"
#include "wearmonitor/CloudEndpoints.h"

// Codes of the reads.
enum CLOUDREADCODE : int {
  kCloudReadOk = 0,
  kCloudReadNoBearer = 1,      // the access token cannot be sent as bearer authorization
  kCloudReadNoConnection = 2,  // no TLS connection to the endpoint's host
  kCloudReadFailed = 3,        // no (complete) HTTP reply
  kCloudReadStatus = 4,        // a status other than 200 (a redirect included)
  kCloudReadNotJson = 5,       // status 200, but the body is not a JSON object
};

// The failures a user can act on, told apart from the rest: the cloud refused the login (wrong
// user name, password or AppKey), the cloud's server had an error (HTTP 5xx), the cloud did not
// answer within the time-out.
enum class CloudFailureKind { Other, LoginRefused, ServerError, NoAnswer };

class CCloudClient {
public:
  // Largest data of one list page (8527 entries) and of one content chunk.
  static constexpr int kMaxListEntriesPerRequest = 8527;
  static constexpr int kMaxContentBytesPerRequest = 153500;
  // Most entries a file list holds: 2^18, fetched in at most 31 requests. The device names
  // its files in 8.3 form (14 bytes on the wire) on a FAT volume, whose folder holds at most
  // 65,536 entries; a count above this bound is a damaged one, and only its first entries are
  // asked for.
  static constexpr qint64 kMaxRawFileListEntries = 262144;

  // Endpoint 0 current, logged out, no credentials, no device.
  CCloudClient();
  virtual ~CCloudClient();
  CCloudClient(const CCloudClient&) = delete;
  CCloudClient& operator=(const CCloudClient&) = delete;

  // Endpoints -------------------------------------------------------------------------------
  // Loads the five endpoint rows (hosts and client credentials from the profile).
  void InitEndpoints();
  int GetEndpointCount() const { return static_cast<int>(m_arrEndpoints.size()); }
  // Host of row `i`; empty outside the table.
  QString GetEndpointHost(int i) const;
  // Makes row `i` current; false, keeping the current one, outside the table. The login
  // state is kept.
  bool SelectEndpoint(int i);
  int GetCurrentEndpoint() const noexcept { return m_nEndpoint; }

  // Credentials and device ------------------------------------------------------------------
  void SetCredentials(const QString& user, const QString& password);
  // Writes a non-empty key as the current row's client secret (on an external-API row: its
  // AppKey); false for an empty key.
  bool SetAppKey(const QString& key);
  // Blanks removed, the serial must be 12 letters or digits beginning with "0114" or "0146";
  // the device id is then "QZJ" + serial. Otherwise false and the device id is kept.
  bool SetDeviceSerial(const QString& serial);
  QString GetDeviceId() const { return m_strDeviceId; }

  // Login -----------------------------------------------------------------------------------
  // OAuth2 password grant on endpoint `endpoint` (-1: the current one); true at once on an
  // external-API endpoint. A reply that is JSON without "access_token" counts as a login with
  // an empty token.
  bool Login(const QString& user, const QString& password, int endpoint = -1);
  // The browser authorization flow is not offered: true on an external-API endpoint, else
  // the client is logged out and the answer is false.
  bool AuthorizeInteractive();
  bool IsLoggedIn() const noexcept { return m_bLoggedIn; }
  // Forgets the login and its token: the next request logs in afresh, as a new client would.
  void ForgetLogin();

  // Reads (log in first when not logged in; the request goes out whatever the login gave) --
  // The floor labels 0, 1, ... up to the first missing one; emptied first.
  int GetElevator(QStringList& labels);
  int GetTimeSeries(const COleDateTime& from, const COleDateTime& to, const QString& seriesKey, QJsonObject& reply);
  // Page `page` (from 0) of the messages, up to 10000 per page.
  int GetMessages(const COleDateTime& from, const COleDateTime& to, QJsonObject& reply, int page = 0);
  int GetSingleRides(const COleDateTime& from, const COleDateTime& to, QJsonObject& reply);

  // Device actions --------------------------------------------------------------------------
  // Sends `action` with the parameters "name:value" (the first colon splits; a text without
  // one is left out) and puts the data of the verified answer envelope into `data`.
  bool PerformDeviceAction(const QString& serial, const QString& action, const QStringList& parameters, QByteArray& data);
  // API path, device id and action as "%s/%s/actions/%s" (path segments percent-encoded);
  // empty when the action is empty.
  QString BuildActionPath(const QString& apiPath, const QString& action) const;
  // Fetches the device's ini file and replaces `path` with it; an existing file stays as it
  // was when anything fails.
  bool RequestIniFile(const QString& serial, const QString& path);
  bool GetNumberOfRawDataFiles(const QString& serial, bool includeInvalid, quint32* count = nullptr);
  // Fetches the whole list in pages into the client's list; `count` gets the number the
  // device reported (the list holds fewer when the device sent short pages or reported more
  // than kMaxRawFileListEntries).
  bool GetRawDataFileList(const QString& serial, bool includeInvalid, quint32* count = nullptr);
  // One page: empties the list first unless appending; answers the entries appended, at most
  // `count` (0 on failure).
  int RequestRawDataFileList(const QString& serial, quint32 first, quint32 count, bool append, bool includeInvalid);
  // Entry `index` of the list; an empty entry outside it.
  RAWDATAFILEDEF GetRawDataFile(qsizetype index) const;
  // Downloads a file in chunks into a file beside `localPath` that replaces it only when
  // every chunk has come; on failure nothing is left behind and an existing file is kept.
  // Size 0: true, and no request and no file.
  bool DownloadRawDataFile(const QString& serial, quint64 size, const QString& fileName, const QString& localPath);
  // One chunk of `count` bytes from `offset`, appended to `localPath` or replacing it.
  bool RequestRawDataFileContent(const QString& serial, quint64 offset, quint32 count, const QString& fileName,
                                 const QString& localPath, bool append);

  // While a session lives, the client's requests may share their connection (a series of
  // reads on one thread).
  class Session {
  public:
    explicit Session(CCloudClient& client) : m_session(client.m_transport) {}

  private:
    CCloudTransport::Session m_session;
  };

  // Requests stop as soon as `*run` is false (null: never).
  void SetRunFlag(const std::atomic<bool>* run) noexcept { m_transport.SetRunFlag(run); }
  // What the last failed operation failed on, in the UI language (catalogue texts; action
  // names, file names and the system's reasons for local files as they are).
  QString GetLastError() const { return m_strLastError; }
  // Whether it failed on writing a local file (a full disk, say) rather than on the cloud.
  bool LastFailureWasLocal() const noexcept { return m_bLocalFailure; }
  // What kind of cloud failure that was, for a message that names it, and its figure: the HTTP
  // status of a server error, the seconds waited for a cloud that did not answer.
  CloudFailureKind LastFailureKind() const noexcept { return m_failureKind; }
  int LastFailureFigure() const noexcept { return m_nFailureFigure; }

protected:
  // Sends one request and answers its reply: the transport's, or a test's replies from memory.
  virtual CLOUDREPLY Exchange(const CLOUDREQUEST& request);

private:
  // The token and client settings of the current login (the OAuth2 facility).
  struct OAUTH2STATE {
    QString strAuthorizeUrl;
    QString strTokenUrl;
    QString strClientId;
    QString strClientSecret;
    QString strScope;
    bool bBasicAuth = true;
    QString strAccessToken;
  };

  void LoginIfNeeded();
  bool BearerHeader(QByteArray& header) const;
  int Read(const QString& path, const QList<QPair<QString, QString>>& query, qint64 maxReplyBytes, QJsonObject& reply);
  int ReadPeriod(const QString& path, const COleDateTime& from, const COleDateTime& to,
                 QList<QPair<QString, QString>> extraQuery, QJsonObject& reply);
  bool FetchContent(const QString& serial, quint64 offset, quint32 count, const QString& fileName, QByteArray& data);
  bool Fail(const QString& error);
  // Fail for a request that brought no usable reply, noting its kind: a login the cloud refused
  // (`login`: the token request), an error of the cloud's server, no answer in time.
  bool FailReply(const QString& error, const CLOUDREQUEST& request, const CLOUDREPLY& reply, bool login = false);
  // Fail for a local file that could not be written: "<path>: <the system's reason>".
  bool FailLocal(const QString& path, const QString& error);
  const ENDPOINTDEF& Current() const { return m_arrEndpoints[m_nEndpoint]; }

  CCloudTransport m_transport;
  OAUTH2STATE m_oauth;
  QList<ENDPOINTDEF> m_arrEndpoints;
  QList<RAWDATAFILEDEF> m_arrRawFiles;
  bool m_bLoggedIn = false;
  int m_nEndpoint = -1;
  QString m_strUser;
  QString m_strPassword;  // on an external-API endpoint the AppKey
  QString m_strDeviceId;
  QString m_strLastError;
  bool m_bLocalFailure = false;
  CloudFailureKind m_failureKind = CloudFailureKind::Other;
  int m_nFailureFigure = 0;
  // How the last login of LoginIfNeeded failed: a read refused for want of its token then
  // names that failure, not a refused login.
  CloudFailureKind m_loginFailureKind = CloudFailureKind::Other;
  int m_nLoginFailureFigure = 0;
};
