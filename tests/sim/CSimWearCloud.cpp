/*
 * Plays a cloud service over HTTPS on the local machine, with test-set accounts, device data and
 * faults. The server's own thread cuts requests out of each connection's bytes and hands them to
 * State::Handle, which logs the request, picks a fault, checks the credentials and builds the
 * whole reply. Device actions are answered with an envelope of length, data and MD5 digest, in
 * Base64 inside JSON. The setters of CSimWearCloud and Handle share one State under its lock, so a
 * setting may change while the server runs and counts from the next request handled. The
 * certificate is the exception: it is read once, when Start begins to listen.
 */
#include "sim/CSimWearCloud.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <future>
#include <optional>

#include "platform/CClock.h"
#include "platform/Endian.h"
#include "platform/ThreadHandOver.h"

namespace {
const QByteArray kHtmlPage = "<!DOCTYPE html><html><head><title>Error</title></head><body><h1>Service unavailable</h1></body></html>";

QByteArray Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Each header in `extraHeaders` must bring its own line end, because the blank line that closes
// the head follows directly. Content-Length is taken from the body, so the two agree.
QByteArray HttpResponse(int status, const QByteArray& body, const QByteArray& contentType = "application/json",
                        const QByteArray& extraHeaders = QByteArray()) {
  return "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// The text goes in unescaped, so it must hold no quotes or backslashes.
QByteArray JsonError(const char* text) { return QByteArray("{\"error\":\"") + text + "\"}"; }

// Serves both the query of a URL and the form body of the token request. The items keep their
// order, which Token checks. "a=1+2&b" gives ("a", "1 2") and ("b", "").
QList<QPair<QString, QString>> DecodeQuery(QByteArray text) {
  // Done before the percent decoding, so that an encoded plus ("%2B") stays a plus.
  text.replace('+', ' ');
  QList<QPair<QString, QString>> items;
  for (const QByteArray& pair : text.split('&')) {
    if (pair.isEmpty()) continue;
    // Only the first '=' divides, so a value may contain more of them.
    const qsizetype eq = pair.indexOf('=');
    items.append({QUrl::fromPercentEncoding(pair.left(eq < 0 ? pair.size() : eq)),
                  eq < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(eq + 1))});
  }
  return items;
}

QString TlsFolder() { return QStringLiteral(QUILLON_SIM_TLS_DIR); }

// Base64 with padding, as QByteArray::toBase64 writes it, three bytes at a time into `out`
// (SimBase64Size(n) characters); answers the end. Qt's encoder took most of the server's time
// in the download benchmarks, whose figure is to be the client's.
qsizetype SimBase64Size(qsizetype n) { return (n + 2) / 3 * 4; }

char* SimBase64Into(const char* in, qsizetype n, char* out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  qsizetype i = 0;
  for (; i + 3 <= n; i += 3, out += 4) {
    const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
    // The group has 24 bits, so the top six need no mask.
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 0x3F];
    out[2] = kAlphabet[(group >> 6) & 0x3F];
    out[3] = kAlphabet[group & 0x3F];
  }
  // One or two bytes are left over. The missing ones count as zero bits and '=' fills the group:
  // "M" gives "TQ==", "Ma" gives "TWE=".
  if (i < n) {
    const bool two = i + 1 < n;
    const std::uint32_t group = (std::uint32_t(bytes[i]) << 16) | (two ? std::uint32_t(bytes[i + 1]) << 8 : 0u);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 0x3F];
    out[2] = two ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}
}  // namespace

// The content of a file that has none of its own, computed from the offset so that any piece can
// be made or checked alone. The division keeps the pattern from repeating every 256 bytes: offset
// 0 gives 0, offset 256 gives 1.
char SimWearFileByte(quint64 offset) { return static_cast<char>((offset * 31 + offset / 251) & 0xFF); }

// Header names match in any case and the first match wins. A missing header gives a null array,
// which compares unequal to any credential that is not empty.
QByteArray SIMCLOUDREQUEST::Header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return QByteArray();
}

// Unlike header names, query names must match in case.
QString SIMCLOUDREQUEST::Query(const QString& name) const {
  for (const auto& [key, value] : query) {
    if (key == name) return value;
  }
  return QString();
}

// Joins the decoded items without encoding them again, so a '&' inside a value looks like a
// separator here.
QString SIMCLOUDREQUEST::QueryText() const {
  QStringList parts;
  for (const auto& [key, value] : query) parts.append(key + '=' + value);
  return parts.join('&');
}

// All that the tests set and the server reads, guarded by `lock`. Handle holds the lock for the
// whole request; the private methods count on that and must not lock again, since the mutex is not
// recursive.
struct CSimWearCloud::State {
  mutable QMutex lock;
  QString clientId = QStringLiteral("korvane-ui");
  QString clientSecret = QStringLiteral("test-client-secret");
  QString user = QStringLiteral("tech");
  QString password = QStringLiteral("pass word");
  QByteArray token = "tok-1";
  QByteArray appKey = "app-key-1";
  QString deviceId = QStringLiteral("QZJ011412345678");
  // Keyed by the number of a SimCloudRead, as `handlers` is.
  QHash<int, QByteArray> reads;
  QHash<int, CSimWearCloud::ReadHandler> handlers;
  QByteArray ini;
  QList<SIMWEARFILE> files;
  int nPageLimit = 0;
  int nExtraEntries = 0;
  bool bEndlessList = false;
  // Searched from the front, so the order in which faults were added decides which one a request
  // meets.
  QList<SIMCLOUDFAULT> faults;
  QList<SIMCLOUDREQUEST> log;
  bool bLog = true;
  // MD5 digests (hexadecimal) of the envelopes of file content answers without a fault, by
  // file name, start and count: the download benchmarks fetch the same pieces again and again,
  // and the server's own work is to stay small beside the client's. Emptied with the files.
  mutable QHash<QByteArray, QByteArray> contentDigests;

  // The digest of `envelope`, from contentDigests where that may hold it.
  QByteArray ContentDigest(const QString& action, const QJsonObject& parameters, bool faulty, const QByteArray& envelope) const {
    // A faulted envelope may differ from the regular one for the same piece, so it neither uses
    // nor fills the cache.
    if (faulty || action != "ZB_GetRawDataFileContent") return QCryptographicHash::hash(envelope, QCryptographicHash::Md5).toHex();
    // The zero bytes keep the parts apart: without them name "a1" with start "2" and name "a" with
    // start "12" would share a key.
    const QByteArray key = parameters.value("FileName").toString().toLatin1() + '\0' +
                           parameters.value("start").toString().toLatin1() + '\0' + parameters.value("count").toString().toLatin1();
    auto it = contentDigests.constFind(key);
    if (it == contentDigests.constEnd()) it = contentDigests.insert(key, QCryptographicHash::hash(envelope, QCryptographicHash::Md5).toHex());
    return *it;
  }

  // What the server does with one request.
  struct Answer {
    // Drop cuts the connection; Silence leaves it open without an answer.
    enum { Send, Drop, Silence } action = Send;
    QByteArray bytes;
    int nDelayRealMs = 0;
  };

  Answer Handle(const SIMCLOUDREQUEST& request);

private:
  std::optional<SIMCLOUDFAULT> TakeFault(const QByteArray& path);
  QByteArray Token(const SIMCLOUDREQUEST& request) const;
  QByteArray Read(const SIMCLOUDREQUEST& request, const QStringList& segments) const;
  QByteArray Action(const SIMCLOUDREQUEST& request, const QString& action, bool external,
                    const std::optional<SIMCLOUDFAULT>& fault) const;
  bool DeviceData(const QString& action, const QJsonObject& parameters, QByteArray& data) const;
  QList<SIMWEARFILE> Listed(const QJsonObject& parameters) const;
};

// Gives the first fault that applies to `path` and uses up one of its turns. An empty pathPart
// matches every path. With nSkip 2 and nTimes 1, two matching requests pass, the third is hit and
// the fault is gone.
std::optional<SIMCLOUDFAULT> CSimWearCloud::State::TakeFault(const QByteArray& path) {
  for (qsizetype i = 0; i < faults.size(); ++i) {
    SIMCLOUDFAULT& fault = faults[i];
    if (!fault.pathPart.isEmpty() && !path.contains(fault.pathPart)) continue;
    // A skipped fault only counts down; a later one in the list can still hit this same request.
    if (fault.nSkip > 0) {
      --fault.nSkip;
      continue;
    }
    // Copied first, because removeAt destroys the entry that `fault` refers to.
    const SIMCLOUDFAULT taken = fault;
    // A fault whose nTimes starts at 0 is never removed here and stays until ClearFaults.
    if (fault.nTimes > 0 && --fault.nTimes == 0) faults.removeAt(i);
    return taken;
  }
  return std::nullopt;
}

CSimWearCloud::State::Answer CSimWearCloud::State::Handle(const SIMCLOUDREQUEST& request) {
  const QMutexLocker locker(&lock);
  if (bLog) log.append(request);
  Answer answer;
  // Taken before any check of route or credentials, so even a request that would be refused uses
  // up a turn.
  const std::optional<SIMCLOUDFAULT> fault = TakeFault(request.path);
  if (fault) {
    switch (fault->kind) {
      case SimCloudFault::Status:
        // Only a null body is replaced by the HTML page; one that is empty but not null is sent as
        // it is.
        answer.bytes = HttpResponse(fault->nStatus, fault->body.isNull() ? kHtmlPage : fault->body, "text/html");
        return answer;
      case SimCloudFault::Redirect:
        answer.bytes = HttpResponse(302, kHtmlPage, "text/html", "Location: " + fault->location + "\r\n");
        return answer;
      case SimCloudFault::Html:
        answer.bytes = HttpResponse(200, kHtmlPage, "text/html");
        return answer;
      case SimCloudFault::Drop:
        answer.action = Answer::Drop;
        return answer;
      case SimCloudFault::Silence:
        answer.action = Answer::Silence;
        return answer;
      case SimCloudFault::Oversized:
        answer.bytes = HttpResponse(200, QByteArray(fault->nBytes, ' '));
        return answer;
      case SimCloudFault::Delay:
        // No return here: the regular answer is still built below and is only sent later.
        answer.nDelayRealMs = CClock::Get().RealMs(fault->nDelayMs);
        break;
      default:
        // These act in Action alone. A token or read request that draws one gets its normal
        // answer, and the turn is spent.
        break;  // faults of the answer envelope
    }
  }

  QStringList segments;
  // Split before decoding, so an encoded slash stays inside its segment. The leading '/' makes
  // segment 0 empty: in "/api/service/elevators/ID" the id is segment 4, and segments 0 to 3 form
  // the route.
  for (const QByteArray& segment : request.path.split('/')) segments.append(QUrl::fromPercentEncoding(segment));
  const QString route = segments.mid(0, 4).join('/');
  if (request.method == "POST" && request.path == "/oauth/token") {
    answer.bytes = Token(request);
  } else if (request.method == "GET" && (route == "/api/client-korvane-business-service/elevators" ||
                                         route == "/api/time-series-service/data-points" ||
                                         route == "/api/time-series-service/messages" ||
                                         route == "/api/time-series-service/collections")) {
    answer.bytes = Read(request, segments);
  } else if (request.method == "PUT" && route == "/api/client-korvane-business-service/elevators" &&
             segments.size() == 7 && segments[5] == "actions") {
    // The token is checked before the device id, so a bad token gets 401 even for an unknown
    // device.
    answer.bytes = request.Header("Authorization") != "Bearer " + token ? HttpResponse(401, JsonError("unauthorized"))
                   : segments[4] != deviceId                            ? HttpResponse(404, JsonError("unknown device"))
                                                                        : Action(request, segments[6], false, fault);
  } else if (request.method == "POST" && segments.size() == 4 && segments[1] == "api" && segments[2] == "external") {
    // This path carries no device id; Action looks for it in the body instead, hence the `true`.
    answer.bytes = request.Header("AppKey") != appKey ? HttpResponse(401, JsonError("unauthorized"))
                                                      : Action(request, segments[3], true, fault);
  } else {
    answer.bytes = HttpResponse(404, JsonError("no such route"));
  }
  return answer;
}

// Checks the client first, then the form, then the account, and each step has its own error: 401
// invalid_client, 400 invalid_request, 400 invalid_grant.
QByteArray CSimWearCloud::State::Token(const SIMCLOUDREQUEST& request) const {
  if (request.Header("Authorization") != "Basic " + (clientId + ':' + clientSecret).toUtf8().toBase64()) {
    return HttpResponse(401, JsonError("invalid_client"));
  }
  const QList<QPair<QString, QString>> form = DecodeQuery(request.body);
  // The form must have exactly these three fields in this order; the same fields in another order
  // are refused.
  const bool ordered = form.size() == 3 && form[0].first == "grant_type" && form[1].first == "username" &&
                       form[2].first == "password";
  if (!ordered || form[0].second != "password") return HttpResponse(400, JsonError("invalid_request"));
  if (form[1].second != user || form[2].second != password) return HttpResponse(400, JsonError("invalid_grant"));
  return HttpResponse(200, "{\"access_token\":\"" + token + "\",\"token_type\":\"bearer\",\"expires_in\":300}");
}

// Works out from the number of segments and a fixed word which kind of read is meant and where the
// device id stands. A path that starts with a known route but has another shape gets 404.
QByteArray CSimWearCloud::State::Read(const SIMCLOUDREQUEST& request, const QStringList& segments) const {
  if (request.Header("Authorization") != "Bearer " + token) return HttpResponse(401, JsonError("unauthorized"));
  SimCloudRead read;
  QString id;
  if (segments.size() == 5 && segments[3] == "elevators") {
    read = SimCloudRead::Elevator;
    id = segments[4];
  } else if (segments.size() == 7 && segments[4] == "series") {
    read = SimCloudRead::Series;
    id = segments[5];
  } else if (segments.size() == 5 && segments[3] == "messages") {
    read = SimCloudRead::Messages;
    id = segments[4];
  } else if (segments.size() == 6 && segments[4] == "single-ride") {
    read = SimCloudRead::SingleRides;
    id = segments[5];
  } else {
    return HttpResponse(404, JsonError("no such route"));
  }
  if (id != deviceId) return HttpResponse(404, JsonError("unknown device"));
  const auto handler = handlers.constFind(static_cast<int>(read));
  // A handler takes precedence over a fixed reply. It runs on the server's thread with the state
  // locked, so it must not call the setters or Requests of CSimWearCloud: they would wait for that
  // lock forever.
  if (handler != handlers.constEnd() && *handler) return HttpResponse(200, (*handler)(request));
  // A read for which nothing was set answers an empty JSON object.
  return HttpResponse(200, reads.value(static_cast<int>(read), "{}"));
}

QList<SIMWEARFILE> CSimWearCloud::State::Listed(const QJsonObject& parameters) const {
  // The value must be the string "true"; a JSON boolean reads as an empty string here and leaves
  // the invalid files out.
  const bool includeInvalid = parameters.value("includeInvalides").toString() == "true";
  QList<SIMWEARFILE> listed;
  for (const SIMWEARFILE& file : files) {
    if (includeInvalid || !file.bInvalid) listed.append(file);
  }
  return listed;
}

// Fills `data` with the bare bytes of the action's answer. False means an unknown action or file,
// which Action turns into a 404.
bool CSimWearCloud::State::DeviceData(const QString& action, const QJsonObject& parameters, QByteArray& data) const {
  // Numbers are expected as JSON strings. A missing value, or one sent as a JSON number, counts as
  // 0.
  const quint64 start = parameters.value("start").toString().toULongLong();
  const quint64 count = parameters.value("count").toString().toULongLong();
  if (action == "ZB_IniFileRequest") {
    data = ini;
  } else if (action == "ZB_GetNumberOfRawDataFiles") {
    data.resize(4);
    // The number counts the files this request may see, filtered by the same Listed as the list
    // itself, so number and list agree.
    const quint32 number = bEndlessList ? 0xFFFFFFFFu : static_cast<quint32>(Listed(parameters).size());
    endian::StoreU32LE(reinterpret_cast<std::uint8_t*>(data.data()), number);
  } else if (action == "ZB_GetRawDataFileList" && bEndlessList) {
    // Every page in full, a file "E<index>" of 1 byte per entry.
    for (quint64 i = start; i < start + count; ++i) {
      // A list entry has 18 bytes: the name in 14, filled up with zeros, then the size as 32 bits,
      // low byte first. Setting byte 14 to 1 therefore gives size 1.
      QByteArray entry(18, '\0');
      const QByteArray name = "E" + QByteArray::number(i);
      std::copy(name.begin(), name.end(), entry.begin());
      entry[14] = 1;
      data += entry;
    }
  } else if (action == "ZB_GetRawDataFileList") {
    const QList<SIMWEARFILE> listed = Listed(parameters);
    // The limit cuts the page first and the extra entries come on top: count 50, limit 10 and 2
    // extra give 12 entries, more than the limit yet fewer than asked for. Without a limit, 2
    // extra give 52.
    quint64 entries = nPageLimit > 0 ? qMin<quint64>(count, nPageLimit) : count;
    entries += nExtraEntries;
    // `start` counts within the filtered list, so a client must keep the same filter from page to
    // page.
    for (quint64 i = start; i < qMin<quint64>(start + entries, listed.size()); ++i) {
      QByteArray entry(18, '\0');
      // A longer name is cut to 14 bytes and then has no closing zero.
      const QByteArray name = listed[i].name.left(14);
      std::copy(name.begin(), name.end(), entry.begin());
      endian::StoreU32LE(reinterpret_cast<std::uint8_t*>(entry.data() + 14), listed[i].nSize);
      data += entry;
    }
  } else if (action == "ZB_GetRawDataFileContent") {
    const QByteArray name = parameters.value("FileName").toString().toLatin1();
    const auto file = std::find_if(files.begin(), files.end(), [&](const SIMWEARFILE& f) { return f.name == name; });
    if (file == files.end()) return false;
    // A piece is cut at the end of the file: size 1000, start 900 and count 200 give 100 bytes. A
    // start at or past the end gives an empty answer, not an error.
    const quint64 end = qMin<quint64>(start + count, file->nSize);
    data.resize(static_cast<qsizetype>(end > start ? end - start : 0));
    // A file's content is copied as one block: the server's own cost per byte stays far
    // below the client's, so that download benchmarks measure the client.
    char* out = data.data();
    if (!file->content.isEmpty() && static_cast<quint64>(file->content.size()) >= start + data.size()) {
      std::memcpy(out, file->content.constData() + start, static_cast<std::size_t>(data.size()));
    } else {
      for (qsizetype i = 0; i < data.size(); ++i) {
        // Generated bytes depend on the offset in the file, not in the piece, so pieces of any
        // size join up to the same content.
        out[i] = file->content.isEmpty() ? SimWearFileByte(start + i) : file->content.at(static_cast<qsizetype>(start) + i);
      }
    }
  } else {
    return false;
  }
  return true;
}

// Builds the reply to a device action: 4 bytes of length (low byte first), the data, then 32
// hexadecimal digits of MD5 over both. The order of the steps decides what each fault breaks.
// Internal and external calls differ in the JSON key, "payload" or "content", and in where the
// device id is checked.
QByteArray CSimWearCloud::State::Action(const SIMCLOUDREQUEST& request, const QString& action, bool external,
                                        const std::optional<SIMCLOUDFAULT>& fault) const {
  const QJsonDocument json = QJsonDocument::fromJson(request.body);
  if (!json.isObject()) return HttpResponse(400, JsonError("body is not JSON"));
  const QJsonObject parameters = json.object();
  if (external && parameters.value("deviceId").toString() != deviceId) return HttpResponse(404, JsonError("unknown device"));
  QByteArray data;
  if (!DeviceData(action, parameters, data)) return HttpResponse(404, JsonError("the device refused the action"));

  // Status can stand for "no fault" here, because Handle answers a real Status fault before it
  // gets this far.
  const SimCloudFault kind = fault ? fault->kind : SimCloudFault::Status;
  // The data changes before length and digest are made, so both still match it; only the amount of
  // data is wrong for the request.
  if (kind == SimCloudFault::ShortData) data.chop(1);
  if (kind == SimCloudFault::ExtraData) data += 'x';
  QByteArray envelope;
  // 36 is the length field plus the digest.
  envelope.reserve(data.size() + 36);
  envelope.resize(4);
  endian::StoreU32LE(reinterpret_cast<std::uint8_t*>(envelope.data()),
             static_cast<quint32>(data.size() + (kind == SimCloudFault::WrongLength ? 1 : 0)));
  envelope += data;
  QByteArray digest = ContentDigest(action, parameters, fault.has_value(), envelope);
  if (kind == SimCloudFault::UppercaseMd5) digest = digest.toUpper();
  // Swaps the first digit for another valid one, so the digest keeps its form and always differs.
  if (kind == SimCloudFault::BadMd5) digest[0] = digest[0] == '0' ? '1' : '0';
  envelope += digest;

  if (kind == SimCloudFault::NoPayload) return HttpResponse(200, "{\"status\":\"done\"}");
  // The same content in another legal JSON form: white space around the keys and every '/' of the
  // Base64 text escaped as "\/". A client that searches for fixed text instead of parsing fails on
  // it.
  if (kind == SimCloudFault::VerboseJson) {
    return HttpResponse(200, "{\n  \"status\" : \"done\",\n  \"" + (external ? QByteArray("content") : QByteArray("payload")) +
                                 "\" : \"" + envelope.toBase64().replace("/", "\\/") + "\"\n}\n");
  }
  // The reply built in one buffer, the envelope encoded straight into it: answers of 200 KB
  // are the common case.
  const QByteArray head = external ? "{\"content\":\"" : "{\"payload\":\"";
  const QByteArray badBase64 = "@@not*base64@@";
  // Must be the exact number of characters written below, as it sets both Content-Length and the
  // buffer size. An envelope without data has 36 bytes and gives 48 characters.
  const qsizetype encodedSize = kind == SimCloudFault::BadBase64 ? badBase64.size() : SimBase64Size(envelope.size());
  const QByteArray status = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(head.size() + encodedSize + 2) + "\r\n\r\n";
  // The buffer starts uninitialized, so the four parts copied below must fill it exactly; the 2 is
  // for the closing quote and brace.
  QByteArray response(status.size() + head.size() + encodedSize + 2, Qt::Uninitialized);
  char* out = std::copy(status.begin(), status.end(), response.data());
  out = std::copy(head.begin(), head.end(), out);
  if (kind == SimCloudFault::BadBase64) {
    out = std::copy(badBase64.begin(), badBase64.end(), out);
  } else {
    out = SimBase64Into(envelope.constData(), envelope.size(), out);
  }
  std::memcpy(out, "\"}", 2);
  return response;
}

// The listening server and its connections, all living on the server's own thread.
class CSimWearCloud::Server {
public:
  // The state is shared with CSimWearCloud, whose setters write to it from other threads.
  explicit Server(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  // Qt objects must be deleted on the thread they live on, so the server goes first, while its
  // event loop still runs, and takes the sockets with it as its children. The anchor can go from
  // here once the thread has ended.
  ~Server() {
    if (m_thread.isRunning()) {
      // Queued and awaited through a promise rather than a blocking call: Qt reads the blocking
      // caller's stack after the functor returned, which no hand-over can order.
      std::promise<void> deleted;
      std::future<void> done = deleted.get_future();
      HandOverTo(m_anchor, [this, &deleted] {
        delete m_server;
        deleted.set_value();
      });
      done.wait();
      m_thread.quit();
      m_thread.wait();
    }
    delete m_anchor;
  }

  // Call once. The anchor lives on the new thread and carries work over to it, so that the server
  // object is created there.
  bool Start() {
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    std::promise<bool> listening;
    std::future<bool> result = listening.get_future();
    // The reference to the local promise holds because result.get() below waits until it has been
    // set.
    HandOverTo(m_anchor, [this, &listening] {
      listening.set_value(Listen());
    });
    return result.get();
  }

  // 0 until Listen has succeeded. Atomic, since it is written on the server's thread and read from
  // others.
  quint16 Port() const { return m_nPort.load(); }

  // Before Start: the certificate chain and key the server shows.
  void SetCertificate(const QString& chainFile, const QString& keyFile) {
    m_strChainFile = chainFile;
    m_strKeyFile = keyFile;
  }

private:
  bool Listen() {
    m_server = new QSslServer;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile key(m_strKeyFile);
    if (key.open(QIODevice::ReadOnly)) tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    tls.setLocalCertificateChain(QSslCertificate::fromPath(m_strChainFile));
    m_server->setSslConfiguration(tls);
    // One signal may stand for several waiting connections, so the loop empties the queue.
    QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server, [this] {
      while (QTcpSocket* socket = m_server->nextPendingConnection()) Serve(socket);
    });
    // Port 0 lets the system choose a free one, so several servers can run side by side; only the
    // local machine can connect.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) return false;
    m_nPort = m_server->serverPort();
    return true;
  }

  void Serve(QTcpSocket* socket) {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);  // no Nagle pause between requests
    // Lives as long as the connection and keeps what is left between reads, so a request may
    // arrive in several parts.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      buffer->append(socket->readAll());
      SIMCLOUDREQUEST request;
      // One read can bring several requests; they are handled in the order they came.
      while (TakeRequest(*buffer, request)) {
        const State::Answer answer = m_state->Handle(request);
        if (answer.action == State::Answer::Drop) {
          // The connection is cut without an answer, and requests still in the buffer are given
          // up.
          socket->abort();
          return;
        }
        if (answer.action == State::Answer::Silence) continue;
        if (answer.nDelayRealMs > 0) {
          // With the socket as context, the late write is dropped when the connection has gone in
          // the meantime.
          QTimer::singleShot(answer.nDelayRealMs, socket, [socket, bytes = answer.bytes] { socket->write(bytes); });
        } else {
          socket->write(answer.bytes);
        }
      }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  // Takes one whole request off the front of `buffer`.
  static bool TakeRequest(QByteArray& buffer, SIMCLOUDREQUEST& request) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // False leaves the buffer untouched, here and below, so the next read tries again from the
    // start with more bytes.
    if (headEnd < 0) return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // trimmed also removes the '\r' that splitting at '\n' leaves behind.
    const QList<QByteArray> requestLine = lines[0].trimmed().split(' ');
    if (requestLine.size() < 2) return false;
    request = SIMCLOUDREQUEST();
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    request.path = target.left(question < 0 ? target.size() : question);
    if (question >= 0) request.query = DecodeQuery(target.mid(question + 1));
    // Stays 0 without a Content-Length header; the request then ends with its head.
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      request.headers.append({name, value});
      if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    // The 4 is the blank line after the head: a head of 100 bytes and a body of 20 need 124 bytes.
    if (buffer.size() < headEnd + 4 + length) return false;
    request.body = buffer.mid(headEnd + 4, length);
    // Removes just this request; the next one may already follow in the buffer.
    buffer.remove(0, headEnd + 4 + length);
    return true;
  }

  std::shared_ptr<State> m_state;
  QThread m_thread;
  QObject* m_anchor = nullptr;
  QSslServer* m_server = nullptr;
  std::atomic<quint16> m_nPort = 0;
  QString m_strChainFile = CertificateFile();
  QString m_strKeyFile = TlsFolder() + "/server.key";
};

// Both sides hold the same State, so settings can be made before Start as well as after it.
CSimWearCloud::CSimWearCloud() : m_state(std::make_shared<State>()), m_server(std::make_unique<Server>(m_state)) {}

// Defined here because State and Server are complete types only in this file.
CSimWearCloud::~CSimWearCloud() = default;

bool CSimWearCloud::Start() { return m_server->Start(); }

// Must come before Start, which reads both files.
void CSimWearCloud::SetCertificate(const QString& chainFile, const QString& keyFile) {
  m_server->SetCertificate(chainFile, keyFile);
}

// The port is known only after a successful Start; until then this ends in ":0".
QString CSimWearCloud::Host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->Port()); }

QString CSimWearCloud::CertificateFile() { return TlsFolder() + "/server.crt"; }

void CSimWearCloud::SetClient(const QString& id, const QString& secret) {
  const QMutexLocker locker(&m_state->lock);
  m_state->clientId = id;
  m_state->clientSecret = secret;
}

// The token is both what a login hands out and what later requests must show, so changing it turns
// an earlier login into a 401.
void CSimWearCloud::SetAccount(const QString& user, const QString& password, const QByteArray& token) {
  const QMutexLocker locker(&m_state->lock);
  m_state->user = user;
  m_state->password = password;
  m_state->token = token;
}

void CSimWearCloud::SetAppKey(const QByteArray& key) {
  const QMutexLocker locker(&m_state->lock);
  m_state->appKey = key;
}

void CSimWearCloud::SetDeviceId(const QString& id) {
  const QMutexLocker locker(&m_state->lock);
  m_state->deviceId = id;
}

// Sent as the whole body with status 200 and not checked to be JSON. It has no effect while a
// handler is set for the same read.
void CSimWearCloud::SetReadReply(SimCloudRead read, const QByteArray& body) {
  const QMutexLocker locker(&m_state->lock);
  m_state->reads.insert(static_cast<int>(read), body);
}

// An empty handler brings the fixed reply back.
void CSimWearCloud::SetReadHandler(SimCloudRead read, ReadHandler handler) {
  const QMutexLocker locker(&m_state->lock);
  m_state->handlers.insert(static_cast<int>(read), std::move(handler));
}

void CSimWearCloud::SetIniFile(const QByteArray& ini) {
  const QMutexLocker locker(&m_state->lock);
  m_state->ini = ini;
}

void CSimWearCloud::SetRawFiles(const QList<SIMWEARFILE>& files) {
  const QMutexLocker locker(&m_state->lock);
  m_state->files = files;
  // The digests are kept by name, start and count only; new content under an old name would
  // otherwise go out with the old MD5.
  m_state->contentDigests.clear();
}

// 0 means no limit. The endless list ignores it, as it does the extra entries.
void CSimWearCloud::SetListPageLimit(int entries) {
  const QMutexLocker locker(&m_state->lock);
  m_state->nPageLimit = entries;
}

void CSimWearCloud::SetListExtraEntries(int entries) {
  const QMutexLocker locker(&m_state->lock);
  m_state->nExtraEntries = entries;
}

// Affects the number of files and the list, but not the content: the names it makes up cannot be
// fetched unless SetRawFiles has them.
void CSimWearCloud::SetEndlessRawFileList(bool endless) {
  const QMutexLocker locker(&m_state->lock);
  m_state->bEndlessList = endless;
}

// Faults queue up; an earlier one that matches is used before a later one.
void CSimWearCloud::AddFault(const SIMCLOUDFAULT& fault) {
  const QMutexLocker locker(&m_state->lock);
  m_state->faults.append(fault);
}

void CSimWearCloud::ClearFaults() {
  const QMutexLocker locker(&m_state->lock);
  m_state->faults.clear();
}

QList<SIMCLOUDREQUEST> CSimWearCloud::Requests() const {
  const QMutexLocker locker(&m_state->lock);
  // A list of its own, not one sharing the server's: the caller may detach its copy (a loop
  // over it) while the server's thread appends to the log.
  return QList<SIMCLOUDREQUEST>(m_state->log.cbegin(), m_state->log.cend());
}

// Counts what the log holds, so requests made while the log is off are missing.
int CSimWearCloud::RequestCount() const {
  const QMutexLocker locker(&m_state->lock);
  return static_cast<int>(m_state->log.size());
}

void CSimWearCloud::ClearRequests() {
  const QMutexLocker locker(&m_state->lock);
  m_state->log.clear();
}

// Turning the log off keeps what it already holds; faults and answers go on as before.
void CSimWearCloud::SetRequestLog(bool keep) {
  const QMutexLocker locker(&m_state->lock);
  m_state->bLog = keep;
}
