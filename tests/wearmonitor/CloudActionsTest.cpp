// Device actions through the cloud: the requests of both endpoint kinds, the answer envelope,
// the ini file, the raw data file list in pages and downloads in chunks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <memory>

#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudTestCloud.h"

namespace {
// Runs the client's device actions against the simulated cloud of the base fixture and checks both
// what goes out and what lands on disk. The usual path is to give the mock its files, ini text or
// faults, call the client, then read the mock's recorded requests, the client's last error and the
// files in a temporary folder. The recorded requests add up over a test, so counts and page lists
// cover everything since its start or the last ClearRequests. On the OAuth endpoint the client
// logs in by itself before its first action, and that login is recorded too.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // The marker keeps a file that cannot be opened apart from one that is there but empty.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves only this helper, not the test that called it. The file is closed when
// the helper returns, so the bytes are on disk before the client looks at them.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Builds what a download of this range must hold, byte by byte from the mock's own function of the
// offset. Pattern(0, 100) is thus also what chunks 0 to 39 and 40 to 99 must give when joined.
QByteArray Pattern(quint64 from, quint64 count) {
  QByteArray bytes;
  for (quint64 i = from; i < from + count; ++i) bytes += SimWearFileByte(i);
  return bytes;
}

// The index can be read back from both fields: entry 19999 is R19999.QVR with 59997 bytes, so a
// list that is shifted or has a gap shows at once.
QList<SIMWEARFILE> NumberedFiles(int count) {
  QList<SIMWEARFILE> files;
  for (int i = 0; i < count; ++i) files.append({QByteArray("R") + QByteArray::number(i).rightJustified(5, '0') + ".QVR", quint32(i) * 3});
  return files;
}

class CloudActionTest : public CloudTest {
protected:
  void SetUp() override {
    CloudTest::SetUp();
    m_client = std::make_unique<CCloudClient>();
    m_client->SetCredentials("tech", "pass word");
    ASSERT_TRUE(m_folder.isValid());
  }

  QString Path(const char* name) const { return m_folder.filePath(name); }

  // start and count of the list or content requests, in order.
  QStringList Pages(const char* action) const {
    QStringList pages;
    for (const SIMCLOUDREQUEST& request : m_cloud.Requests()) {
      // Matching the end of the path fits both endpoint kinds and skips the login.
      if (!request.path.endsWith(action)) continue;
      const QJsonObject body = QJsonDocument::fromJson(request.body).object();
      // The numbers travel as JSON strings. toString() gives an empty text for a JSON number, so a
      // change of type would show here as a bare "/".
      pages.append(body["start"].toString() + '/' + body["count"].toString());
    }
    return pages;
  }

  std::unique_ptr<CCloudClient> m_client;  // made after the settings point at the mock
  // Removes itself with its files when the test ends.
  QTemporaryDir m_folder;
};

TEST_F(CloudActionTest, OAuthActionGoesAsPutWithTheDeviceInThePath) {
  m_cloud.SetIniFile("[Lift]\r\nFloors=7\r\n");
  ASSERT_TRUE(m_client->RequestIniFile(kSerial, Path("qv.ini"))) << m_client->GetLastError().toStdString();
  EXPECT_EQ(ReadFile(Path("qv.ini")), "[Lift]\r\nFloors=7\r\n");
  const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
  ASSERT_EQ(requests.size(), 2);  // it logs in first
  EXPECT_EQ(requests[0].path, "/oauth/token");
  const SIMCLOUDREQUEST& action = requests[1];
  EXPECT_EQ(action.method, "PUT");
  EXPECT_EQ(action.path, "/api/client-korvane-business-service/elevators/QZJ011412345678/actions/ZB_IniFileRequest");
  EXPECT_EQ(action.QueryText(), "waitForResponse=true&timeout=180");
  EXPECT_EQ(action.body, "{}");
  EXPECT_EQ(action.Header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(action.Header("Content-Type"), "application/json");
  EXPECT_EQ(action.Header("Content-Encoding"), "HTTP/1.1");
  EXPECT_TRUE(action.Header("AppKey").isEmpty());
}

TEST_F(CloudActionTest, ExternalActionGoesAsPostWithAppKeyAndDeviceIdFirst) {
  ASSERT_TRUE(m_client->SelectEndpoint(3));
  // The external endpoint has no user: the second argument carries the app key.
  m_client->SetCredentials("", "app-key-1");
  // A start value other than the answer shows that the call really wrote the count.
  quint32 count = 99;
  m_cloud.SetRawFiles(NumberedFiles(4));
  ASSERT_TRUE(m_client->GetNumberOfRawDataFiles(kSerial, true, &count)) << m_client->GetLastError().toStdString();
  EXPECT_EQ(count, 4u);
  const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
  ASSERT_EQ(requests.size(), 1);  // no login
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/api/external/ZB_GetNumberOfRawDataFiles");
  EXPECT_EQ(requests[0].QueryText(), "waitForResponse=true&timeout=180");
  // Compared as raw text, not as parsed JSON, because the order of the members is part of the
  // check.
  EXPECT_EQ(requests[0].body, R"({"deviceId":"QZJ011412345678","includeInvalides":"true"})");
  EXPECT_EQ(requests[0].Header("AppKey"), "app-key-1");
  EXPECT_EQ(requests[0].Header("Accept"), "application/json");
  EXPECT_TRUE(requests[0].Header("Authorization").isEmpty());

  m_client->SetCredentials("", "wrong-key");
  EXPECT_FALSE(m_client->GetNumberOfRawDataFiles(kSerial, true, &count));
  // An error text may be shown or logged, so it must not repeat the key.
  EXPECT_FALSE(m_client->GetLastError().contains("wrong-key"));
}

TEST_F(CloudActionTest, ParametersSplitAtTheFirstColonAndWithoutOneAreLeftOut) {
  QByteArray data;
  // Only the first colon splits: "a:b:c" becomes a with the value b:c. An empty value or an empty
  // name is still sent, "no colon" is dropped, and the quote and backslash of q arrive escaped.
  ASSERT_TRUE(m_client->PerformDeviceAction(kSerial, "ZB_IniFileRequest", {"a:b:c", "no colon", "x:", ":y", "q:\"\\"}, data));
  EXPECT_EQ(m_cloud.Requests().last().body, R"({"a":"b:c","x":"","":"y","q":"\"\\"})");
  EXPECT_EQ(m_client->BuildActionPath("/api/p", ""), QString());
  // BuildActionPath takes no serial; the one in the path is left from the PerformDeviceAction call
  // above, so that call has to come first.
  EXPECT_EQ(m_client->BuildActionPath("/api/p", "ZB_A b"), "/api/p/QZJ011412345678/actions/ZB_A%20b");
}

TEST_F(CloudActionTest, BadSerialFailsEveryActionBeforeAnyTraffic) {
  QByteArray data;
  quint32 count = 0;
  for (const char* serial : {"0115 1234 5678", "0114/../../a", "01141234567"}) {
    EXPECT_FALSE(m_client->PerformDeviceAction(serial, "ZB_IniFileRequest", {}, data)) << serial;
    EXPECT_FALSE(m_client->RequestIniFile(serial, Path("qv.ini"))) << serial;
    EXPECT_FALSE(m_client->GetRawDataFileList(serial, true, &count)) << serial;
    EXPECT_FALSE(m_client->DownloadRawDataFile(serial, 10, "R00001.QVR", Path("f"))) << serial;
  }
  // Not even a login went out, so the serial is checked before the client connects.
  EXPECT_EQ(m_cloud.RequestCount(), 0);
  EXPECT_FALSE(QFile::exists(Path("qv.ini")));
  EXPECT_FALSE(QFile::exists(Path("f")));
}

TEST_F(CloudActionTest, BrokenAnswersFailAndKeepTheIniFile) {
  m_cloud.SetIniFile("[new]\r\n");
  struct Case {
    const char* name;
    SIMCLOUDFAULT fault;
    // A part of the error text that tells this failure from the others.
    const char* reason;
  };
  const Case cases[] = {
      {"uppercase digest", {.kind = SimCloudFault::UppercaseMd5}, "MD5"},
      {"wrong digest", {.kind = SimCloudFault::BadMd5}, "MD5"},
      {"length field", {.kind = SimCloudFault::WrongLength}, "announces"},
      {"not Base64", {.kind = SimCloudFault::BadBase64}, "Base64"},
      {"no payload", {.kind = SimCloudFault::NoPayload}, "no answer"},
      {"HTML", {.kind = SimCloudFault::Html}, "no answer"},
      {"500", {.kind = SimCloudFault::Status, .nStatus = 500}, "HTTP status 500"},
      {"redirect", {.kind = SimCloudFault::Redirect}, "HTTP status 302"},
      {"oversized", {.kind = SimCloudFault::Oversized, .nBytes = 2 << 20}, "larger than"},
      {"dropped", {.kind = SimCloudFault::Drop, .nTimes = -1}, ""},  // also when sent again
  };
  ASSERT_TRUE(m_client->Login("tech", "pass word"));
  for (const Case& c : cases) {
    // Written anew for each case, so that a file spoilt by one case cannot hide behind the next.
    WriteFile(Path("qv.ini"), "[good]\r\n");
    SIMCLOUDFAULT fault = c.fault;
    // Tied to the action's path, so that a login request cannot use the fault up.
    fault.pathPart = "ZB_IniFileRequest";
    m_cloud.AddFault(fault);
    EXPECT_FALSE(m_client->RequestIniFile(kSerial, Path("qv.ini"))) << c.name;
    EXPECT_TRUE(m_client->GetLastError().contains(c.reason)) << c.name << ": " << m_client->GetLastError().toStdString();
    EXPECT_EQ(ReadFile(Path("qv.ini")), "[good]\r\n") << c.name;
    // A fault with nTimes = -1 does not run out and would spoil the following cases and the good
    // request at the end.
    m_cloud.ClearFaults();
  }
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"qv.ini"});  // nothing left beside it
  // The same client must still work after all these failures, and now the file is replaced.
  ASSERT_TRUE(m_client->RequestIniFile(kSerial, Path("qv.ini")));
  EXPECT_EQ(ReadFile(Path("qv.ini")), "[new]\r\n");
}

TEST_F(CloudActionTest, AnswerInAnyJsonFormIsRead) {
  // Data whose Base64 holds "/", which the verbose reply escapes.
  m_cloud.SetIniFile(QByteArray("\xFF\xFF\xFF[Lift]\r\n", 11));
  for (int endpoint : {0, 3}) {
    ASSERT_TRUE(m_client->SelectEndpoint(endpoint));
    if (endpoint == 3) m_client->SetCredentials("", "app-key-1");
    m_cloud.AddFault({.kind = SimCloudFault::VerboseJson, .pathPart = "ZB_IniFileRequest"});
    ASSERT_TRUE(m_client->RequestIniFile(kSerial, Path("qv.ini"))) << m_client->GetLastError().toStdString();
    EXPECT_EQ(ReadFile(Path("qv.ini")), QByteArray("\xFF\xFF\xFF[Lift]\r\n", 11));
    // Counted over both passes: login and action make 2, and the external action adds one without
    // a login.
    EXPECT_EQ(m_cloud.RequestCount(), endpoint == 0 ? 2 : 3);  // the fault was used
  }
}

TEST_F(CloudActionTest, NumberOfFilesMustBeFourBytes) {
  m_cloud.SetRawFiles({{"A", 1, false}, {"B", 2, true}, {"C", 3, false}});
  quint32 count = 0;
  ASSERT_TRUE(m_client->GetNumberOfRawDataFiles(kSerial, false, &count));
  // B carries the flag that leaves it out here, so A and C remain.
  EXPECT_EQ(count, 2u);
  // A caller that does not want the number may pass null.
  ASSERT_TRUE(m_client->GetNumberOfRawDataFiles(kSerial, true, nullptr));
  for (SimCloudFault kind : {SimCloudFault::ShortData, SimCloudFault::ExtraData}) {
    m_cloud.AddFault({.kind = kind});
    count = 7;
    EXPECT_FALSE(m_client->GetNumberOfRawDataFiles(kSerial, true, &count));
    // An answer of the wrong length must leave the caller's value alone.
    EXPECT_EQ(count, 7u);
  }
}

TEST_F(CloudActionTest, LongListComesInFullPagesAndOnlyTheFirstEmptiesTheList) {
  m_cloud.SetRawFiles(NumberedFiles(20000));
  quint32 count = 0;
  // The second run would end with 40000 entries if its first page did not empty the list.
  for (int run = 0; run < 2; ++run) {
    m_cloud.ClearRequests();
    ASSERT_TRUE(m_client->GetRawDataFileList(kSerial, true, &count)) << m_client->GetLastError().toStdString();
    EXPECT_EQ(count, 20000u);
    // 8527 entries of 18 bytes are 153486 bytes; one more would pass the 153500 bytes a download
    // asks for at once. The last page asks only for the rest, 20000 - 17054 = 2946.
    EXPECT_EQ(Pages("ZB_GetRawDataFileList"), QStringList({"0/8527", "8527/8527", "17054/2946"}));
    EXPECT_EQ(m_client->GetRawDataFile(0).strFileName, "R00000.QVR");
    EXPECT_EQ(m_client->GetRawDataFile(19999).strFileName, "R19999.QVR");
    EXPECT_EQ(m_client->GetRawDataFile(19999).nSize, 59997u);
    EXPECT_EQ(m_client->GetRawDataFile(20000).strFileName, QString());
  }
}

TEST_F(CloudActionTest, ShortPageMovesTheNextPageOnAndIsNotAskedAgain) {
  m_cloud.SetRawFiles(NumberedFiles(20000));
  m_cloud.SetListPageLimit(8000);
  quint32 count = 0;
  ASSERT_TRUE(m_client->GetRawDataFileList(kSerial, true, &count));
  EXPECT_EQ(count, 20000u);  // what the device reported
  // The next start follows the entries that came, but the number of pages and their counts follow
  // the reported total. The third page still asks for 2946, so the list ends at 16000 + 2946 =
  // 18946 entries.
  EXPECT_EQ(Pages("ZB_GetRawDataFileList"), QStringList({"0/8527", "8000/8527", "16000/2946"}));
  EXPECT_EQ(m_client->GetRawDataFile(18945).strFileName, "R18945.QVR");
  // The list can be shorter than the count returned above. An index outside it gives an entry with
  // no name and size 0, so a loop up to the count stays in bounds.
  EXPECT_EQ(m_client->GetRawDataFile(18946).strFileName, QString());
  EXPECT_EQ(m_client->GetRawDataFile(18946).nSize, 0u);
  EXPECT_EQ(m_client->GetRawDataFile(-1).strFileName, QString());
}

// A damaged count (0xFFFFFFFF) with a device that fills every page: the list stops at 2^18
// entries, fetched in 31 requests of at most 8527 entries each.
TEST_F(CloudActionTest, ADamagedFileCountListsAtMostTheBoundInFewRequests) {
  m_cloud.SetEndlessRawFileList(true);
  quint32 count = 0;
  ASSERT_TRUE(m_client->GetRawDataFileList(kSerial, true, &count)) << m_client->GetLastError().toStdString();
  EXPECT_EQ(count, 0xFFFFFFFFu);  // what the device reported
  const QStringList pages = Pages("ZB_GetRawDataFileList");
  ASSERT_EQ(pages.size(), 31);
  EXPECT_EQ(pages.first(), "0/8527");
  // 30 full pages are 255810 entries, which leaves 262144 - 255810 = 6334 for the last.
  EXPECT_EQ(pages.last(), "255810/6334");
  EXPECT_EQ(m_client->GetRawDataFile(262143).strFileName, "E262143");
  EXPECT_EQ(m_client->GetRawDataFile(262144).strFileName, QString());
}

TEST_F(CloudActionTest, ListPagesKeepOnlyTheEntriesAsked) {
  m_cloud.SetRawFiles(NumberedFiles(30));
  m_cloud.SetListExtraEntries(5);
  // The mock sends five entries too many; the result counts those kept, not those received.
  EXPECT_EQ(m_client->RequestRawDataFileList(kSerial, 0, 10, false, true), 10);
  EXPECT_EQ(m_client->RequestRawDataFileList(kSerial, 10, 10, true, true), 10);
  EXPECT_EQ(m_client->GetRawDataFile(19).strFileName, "R00019.QVR");
  // Had the extra entries been kept, the second page would not start at index 10 and the list
  // would run past 19.
  EXPECT_EQ(m_client->GetRawDataFile(20).strFileName, QString());
  EXPECT_EQ(m_client->RequestRawDataFileList(kSerial, 0, 3, false, true), 3);  // not appending: emptied
  EXPECT_EQ(m_client->GetRawDataFile(3).strFileName, QString());
}

TEST_F(CloudActionTest, EntryNamesAreUpToFourteenBytesAndGoBackUnchanged) {
  m_cloud.SetRawFiles({{"ABCDEFGHIJKLMNOPQ", 5, false}, {"..\\a\"b", 6, false}, {QByteArray("x\xE4", 2), 1, false}});
  ASSERT_TRUE(m_client->GetRawDataFileList(kSerial, true));
  // Seventeen characters are cut to the 14 bytes of the name field.
  EXPECT_EQ(m_client->GetRawDataFile(0).strFileName, "ABCDEFGHIJKLMN");
  EXPECT_EQ(m_client->GetRawDataFile(1).strFileName, "..\\a\"b");
  // The single byte E4 is read as one character, U+00E4, and not as UTF-8.
  EXPECT_EQ(m_client->GetRawDataFile(2).strFileName, QString::fromUtf8("x\xC3\xA4"));
  // The hostile name travels in the JSON body and the device finds the file by it.
  ASSERT_TRUE(m_client->DownloadRawDataFile(kSerial, 6, m_client->GetRawDataFile(1).strFileName, Path("b")));
  EXPECT_EQ(ReadFile(Path("b")), Pattern(0, 6));
}

TEST_F(CloudActionTest, DownloadsComeInChunksOfAtMost153500Bytes) {
  struct Case {
    quint32 size;
    QStringList pages;
  };
  // Sizes around the limit: exactly 153500 bytes must not cause a further request for nothing, and
  // one byte more needs a second one.
  const Case cases[] = {
      {1, {"0/1"}},
      {153500, {"0/153500"}},
      {153501, {"0/153500", "153500/1"}},
      {400000, {"0/153500", "153500/153500", "307000/93000"}},
  };
  for (const Case& c : cases) {
    m_cloud.SetRawFiles({{"R.QVR", c.size, false}});
    m_cloud.ClearRequests();
    ASSERT_TRUE(m_client->DownloadRawDataFile(kSerial, c.size, "R.QVR", Path("r"))) << m_client->GetLastError().toStdString();
    EXPECT_EQ(Pages("ZB_GetRawDataFileContent"), c.pages) << c.size;
    // The file of the case before is still there, so the download also has to replace it.
    EXPECT_EQ(ReadFile(Path("r")), Pattern(0, c.size)) << c.size;
  }
}

TEST_F(CloudActionTest, EmptyFileNeedsNoRequestAndLeavesNoFile) {
  // Success does not mean that a file exists: callers must allow for this when the size is 0.
  ASSERT_TRUE(m_client->DownloadRawDataFile(kSerial, 0, "R.QVR", Path("r")));
  EXPECT_FALSE(QFile::exists(Path("r")));
  EXPECT_EQ(m_cloud.RequestCount(), 0);
}

TEST_F(CloudActionTest, FailedLaterChunkKeepsTheEarlierGoodCopy) {
  m_cloud.SetRawFiles({{"R.QVR", 400000, false}});
  ASSERT_TRUE(m_client->Login("tech", "pass word"));
  // The 400000 bytes take three chunks. nSkip lets that many through first, so the faults hit the
  // second, the third and again the second; the dropped one lasts, so sending again does not help.
  const SIMCLOUDFAULT faults[] = {
      {.kind = SimCloudFault::ShortData, .pathPart = "ZB_GetRawDataFileContent", .nSkip = 1},
      {.kind = SimCloudFault::BadMd5, .pathPart = "ZB_GetRawDataFileContent", .nSkip = 2},
      {.kind = SimCloudFault::Drop, .pathPart = "ZB_GetRawDataFileContent", .nSkip = 1, .nTimes = -1},
  };
  for (const SIMCLOUDFAULT& fault : faults) {
    WriteFile(Path("r"), "the good copy");
    m_cloud.AddFault(fault);
    EXPECT_FALSE(m_client->DownloadRawDataFile(kSerial, 400000, "R.QVR", Path("r")));
    EXPECT_FALSE(m_client->GetLastError().isEmpty());
    EXPECT_EQ(ReadFile(Path("r")), "the good copy");
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"r"});  // no partial file beside it
    m_cloud.ClearFaults();
  }
}

TEST_F(CloudActionTest, FileShorterThanAskedFails) {
  m_cloud.SetRawFiles({{"R.QVR", 1000, false}});
  // The answer itself is well formed; only comparing the bytes received with those asked for finds
  // the missing one.
  EXPECT_FALSE(m_client->DownloadRawDataFile(kSerial, 1001, "R.QVR", Path("r")));
  EXPECT_TRUE(m_client->GetLastError().contains("1,000 bytes from offset 0 came instead of 1,001"))
      << m_client->GetLastError().toStdString();
  EXPECT_FALSE(QFile::exists(Path("r")));
}

TEST_F(CloudActionTest, SingleChunksReplaceOrAppend) {
  m_cloud.SetRawFiles({{"R.QVR", 100, false}});
  WriteFile(Path("r"), "old");
  // The last argument selects appending; without it the old content goes.
  ASSERT_TRUE(m_client->RequestRawDataFileContent(kSerial, 0, 40, "R.QVR", Path("r"), false));
  ASSERT_TRUE(m_client->RequestRawDataFileContent(kSerial, 40, 60, "R.QVR", Path("r"), true));
  EXPECT_EQ(ReadFile(Path("r")), Pattern(0, 100));
  // Only 10 of the 20 bytes exist from offset 90. The chunk is refused whole, so those 10 are not
  // appended either.
  EXPECT_FALSE(m_client->RequestRawDataFileContent(kSerial, 90, 20, "R.QVR", Path("r"), true));
  EXPECT_EQ(ReadFile(Path("r")), Pattern(0, 100));
}

// A chunk appended to a link joins what the link names in a file of its own, which replaces
// the link; the file the link named stays as it was. A pipe is refused by name at once.
TEST_F(CloudActionTest, AnAppendedChunkNeverGoesThroughALinkNorIntoAPipe) {
  m_cloud.SetRawFiles({{"R.QVR", 100, false}});
  WriteFile(Path("other"), Pattern(0, 40));
  ASSERT_TRUE(QFile::link(Path("other"), Path("link")));
  ASSERT_TRUE(m_client->RequestRawDataFileContent(kSerial, 40, 60, "R.QVR", Path("link"), true));
  EXPECT_FALSE(QFileInfo(Path("link")).isSymLink());
  // The 40 bytes read through the link and the 60 of the chunk.
  EXPECT_EQ(ReadFile(Path("link")), Pattern(0, 100));
  EXPECT_EQ(ReadFile(Path("other")), Pattern(0, 40));
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0644), 0);
  // Opening a pipe normally waits for its other end, which nobody holds here, so the refusal has
  // to come before the open or the test would hang.
  EXPECT_FALSE(m_client->RequestRawDataFileContent(kSerial, 40, 60, "R.QVR", Path("pipe"), true));
  EXPECT_TRUE(m_client->GetLastError().contains("it is a device or a pipe, not a file")) << m_client->GetLastError().toStdString();
  // The pipe is neither removed nor replaced by an ordinary file.
  EXPECT_TRUE(QFileInfo(Path("pipe")).exists());
  EXPECT_EQ(QFileInfo(Path("pipe")).size(), 0);
}
}  // namespace
