#pragma once
// A stand-in for the wear monitor's cloud service: HTTPS on 127.0.0.1 (any free port) with the
// test certificate of tests/data/tls, served from a thread of its own so that a client may
// block on any thread. It speaks the token service, the four reads, the device actions of
// both endpoint kinds and a scripted device behind them (ini file, raw data files), checks
// the client's credentials, and logs every request. Faults are scripted per path.
//
// Routes:
//   POST /oauth/token                                           Basic client auth, password grant
//   GET  /api/client-korvane-business-service/elevators/{id}    bearer
//   GET  /api/time-series-service/data-points/series/{id}/{key} bearer
//   GET  /api/time-series-service/messages/{id}                 bearer
//   GET  /api/time-series-service/collections/single-ride/{id}  bearer
//   PUT  /api/client-korvane-business-service/elevators/{id}/actions/{ZB_*}  bearer, {"payload"}
//   POST /api/external/{ZB_*}                                   "AppKey" header, {"content"}
// An action answer is Base64 of: u32LE N | N data bytes | MD5 of the first 4 + N bytes as
// lowercase hex.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

// One request as it arrived.
struct SIMCLOUDREQUEST {
  QByteArray method;
  QByteArray path;                          // as sent, percent-encoded
  QList<QPair<QString, QString>> query;     // decoded, in order
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body{};

  QByteArray Header(const QByteArray& name) const;  // first header of that name, any case
  QString Query(const QString& name) const;
  QString QueryText() const;                        // "name=value&..." decoded
};

// A file on the scripted device. Without content, its bytes are SimWearFileByte(offset).
struct SIMWEARFILE {
  QByteArray name;  // up to 14 bytes go on the wire
  quint32 nSize = 0;
  bool bInvalid = false;
  QByteArray content{};
};
char SimWearFileByte(quint64 offset);

enum class SimCloudFault {
  Status,        // answers nStatus with body (default: an HTML error page)
  Redirect,      // 302 to strLocation
  Html,          // status 200, an HTML page
  Drop,          // closes the connection without an answer
  Silence,       // never answers
  Delay,         // answers after nDelayMs of program time
  Oversized,     // status 200 with a body of nBytes bytes
  UppercaseMd5,  // the envelope's digest in uppercase
  BadMd5,        // one digit of the digest changed
  WrongLength,   // N one more than the data
  ShortData,     // the data one byte short (envelope valid)
  ExtraData,     // the data one byte longer (envelope valid)
  BadBase64,     // the answer member not Base64
  NoPayload,     // the JSON without its answer member
  VerboseJson,   // a good answer in other JSON: blanks, another member first, "/" escaped
};

struct SIMCLOUDFAULT {
  SimCloudFault kind = SimCloudFault::Status;
  QByteArray pathPart{};  // applies to requests whose path contains it; empty: all
  int nSkip = 0;        // matching requests that pass before it applies
  int nTimes = 1;       // how often it applies; -1: always
  int nStatus = 500;
  QByteArray body{};
  QByteArray location = "https://127.0.0.1:1/elsewhere";
  int nDelayMs = 0;
  qint64 nBytes = 0;
};

enum class SimCloudRead { Elevator, Series, Messages, SingleRides };

class CSimWearCloud {
public:
  CSimWearCloud();
  ~CSimWearCloud();
  CSimWearCloud(const CSimWearCloud&) = delete;
  CSimWearCloud& operator=(const CSimWearCloud&) = delete;

  bool Start();
  // Before Start: another certificate chain (PEM) and its RSA key than the test certificate,
  // e.g. one signed by an authority of its own.
  void SetCertificate(const QString& chainFile, const QString& keyFile);
  // "127.0.0.1:<port>", the host text a client is pointed at.
  QString Host() const;
  // The certificate a client must trust.
  static QString CertificateFile();

  // Who may log in. Defaults: client "korvane-ui" / "test-client-secret", user "tech" /
  // "pass word", token "tok-1", AppKey "app-key-1", device "QZJ011412345678".
  void SetClient(const QString& id, const QString& secret);
  void SetAccount(const QString& user, const QString& password, const QByteArray& token);
  void SetAppKey(const QByteArray& key);
  void SetDeviceId(const QString& id);

  // The JSON body of a read (default "{}").
  void SetReadReply(SimCloudRead read, const QByteArray& body);
  // Answers a read from the request (its path and query) in place of the fixed body; runs on
  // the server's thread and must not call back into the cloud. Null: the fixed body again.
  using ReadHandler = std::function<QByteArray(const SIMCLOUDREQUEST& request)>;
  void SetReadHandler(SimCloudRead read, ReadHandler handler);

  // The scripted device.
  void SetIniFile(const QByteArray& ini);
  void SetRawFiles(const QList<SIMWEARFILE>& files);
  // A list page holds at most this many entries (short pages); 0: as many as asked.
  void SetListPageLimit(int entries);
  // A list page holds this many entries more than asked.
  void SetListExtraEntries(int entries);
  // A damaged device: reports 0xFFFFFFFF files and answers every list page in full.
  void SetEndlessRawFileList(bool endless);

  void AddFault(const SIMCLOUDFAULT& fault);
  void ClearFaults();

  QList<SIMCLOUDREQUEST> Requests() const;
  int RequestCount() const;
  void ClearRequests();
  // Whether each request goes into the log (the default). A benchmark of the client's memory
  // switches it off: the log grows with every request and would count as the client's.
  void SetRequestLog(bool keep);

private:
  struct State;
  class Server;
  std::shared_ptr<State> m_state;
  std::unique_ptr<Server> m_server;
};
