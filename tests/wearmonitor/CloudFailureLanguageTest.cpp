// What a failed download reports is the detail a failure box shows after its own sentence: it
// reads in the UI language throughout, numbers written as that language writes them; only the
// action's and the file's names stay as they are.
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <utility>

#include "platform/CClock.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudFileUnpack.h"
#include "wearmonitor/CloudTestCloud.h"

namespace {
// Opens the expected messages of the simulated faults and, as a fault's path part, aims the fault
// at the content request rather than at the login.
constexpr const char* kContentAction = "ZB_GetRawDataFileContent";
}  // namespace

// Gives these tests a suite name of their own; the simulated cloud m_cloud comes from CloudTest.
class CloudFailureLanguageTest : public CloudTest {};

// Runs each fault once per language and compares the whole message, so a changed word, separator
// or file name fails the case.
TEST_F(CloudFailureLanguageTest, DownloadFailuresReadInTheUiLanguage) {
  struct Case {
    const char* name;
    SIMCLOUDFAULT fault;
    const char* english;
    const char* german;
  };
  // The numbers in the texts follow from the 2,000-byte file below. The wrong length announces one
  // byte too many (2,001) in an envelope 36 bytes longer than the data (2,036), and the short data
  // is one byte less (1,999). The oversized reply has 2 << 20 = 2,097,152 bytes, twice the limit
  // that the message names.
  const Case cases[] = {
      {"silent cloud", {.kind = SimCloudFault::Silence},
       "ZB_GetRawDataFileContent: no answer within 15,000 ms",
       "ZB_GetRawDataFileContent: keine Antwort innerhalb von 15.000 ms"},
      {"status", {.kind = SimCloudFault::Status, .nStatus = 503},
       "ZB_GetRawDataFileContent: HTTP status 503", "ZB_GetRawDataFileContent: HTTP-Status 503"},
      {"oversized reply", {.kind = SimCloudFault::Oversized, .nBytes = 2 << 20},
       "ZB_GetRawDataFileContent: the reply is larger than 1,048,576 bytes",
       "ZB_GetRawDataFileContent: die Antwort ist größer als 1.048.576 Byte"},
      {"no answer member", {.kind = SimCloudFault::NoPayload},
       "ZB_GetRawDataFileContent: the reply carries no answer",
       "ZB_GetRawDataFileContent: die Rückmeldung enthält keine Antwort"},
      {"not Base64", {.kind = SimCloudFault::BadBase64},
       "ZB_GetRawDataFileContent: the answer is not Base64",
       "ZB_GetRawDataFileContent: die Antwort ist nicht Base64-codiert"},
      {"length field", {.kind = SimCloudFault::WrongLength},
       "ZB_GetRawDataFileContent: answer envelope of 2,036 bytes announces 2,001 data bytes",
       "ZB_GetRawDataFileContent: die Antworthülle von 2.036 Byte kündigt 2.001 Datenbyte an"},
      {"digest", {.kind = SimCloudFault::BadMd5},
       "ZB_GetRawDataFileContent: answer envelope: MD5 digest does not match",
       "ZB_GetRawDataFileContent: Antworthülle: die MD5-Prüfsumme stimmt nicht"},
      {"short data", {.kind = SimCloudFault::ShortData},
       "R.QVR: 1,999 bytes from offset 0 came instead of 2,000", "R.QVR: 1.999 Byte ab Position 0 kamen statt 2.000"},
  };
  // The size must equal the one passed to DownloadRawDataFile; changing it changes the expected
  // envelope and short-data messages too.
  m_cloud.SetRawFiles({{"R.QVR", 2000, false}});
  // Five digits, so that the time-out message also shows the thousands separator: 15,000 in
  // English, 15.000 in German.
  QSettings().setValue("WearMonitor/ReadTimeoutMs", 15000);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* language : {"en", "de"}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    for (const Case& c : cases) {
      // A new client for each case, so GetLastError cannot still hold the message of the case
      // before.
      CCloudClient client;
      client.SetCredentials("tech", "pass word");
      // Logging in before AddFault keeps the login out of the fault's way; only the download that
      // follows meets it.
      ASSERT_TRUE(client.Login("tech", "pass word"));  // on the real clock
      SIMCLOUDFAULT fault = c.fault;
      fault.pathPart = kContentAction;
      m_cloud.AddFault(fault);
      // The silent cloud's 15 s of program time pass in 150 ms.
      std::optional<CClockSpeedScope> fast;
      // Only the silent case is sped up. The scope ends with this pass of the loop, so the next
      // login has its full time again.
      if (fault.kind == SimCloudFault::Silence) fast.emplace(100);
      EXPECT_FALSE(client.DownloadRawDataFile(kSerial, 2000, "R.QVR", folder.filePath("r")));
      // Making one side a std::string compares the language's text; two char pointers would
      // compare addresses.
      EXPECT_EQ(client.GetLastError().toStdString(), language == std::string("en") ? c.english : c.german)
          << language << ", " << c.name;
      // Takes away a fault that is still standing, so it cannot reach the next case.
      m_cloud.ClearFaults();
    }
  }
}

// Neither case calls Login: the first finds no one listening at the port, and the second fails on
// the serial itself.
TEST_F(CloudFailureLanguageTest, ConnectionAndSerialFailuresReadInTheUiLanguage) {
  QTcpServer closed;  // a port that was open a moment ago and now refuses
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  // Read before close, because a server that no longer listens reports port 0.
  const quint16 port = closed.serverPort();
  closed.close();
  // Endpoint 0 is the one a new client starts with, so the clients below go to the closed port.
  QSettings().setValue("WearMonitor/Endpoint0Host", QStringLiteral("127.0.0.1:%1").arg(port));
  struct Case {
    const char* serial;
    const char* english;
    const char* german;
  };
  // "0114" begins correctly but has 4 characters instead of 12. The message quotes it in the
  // quotation marks of each language.
  const Case cases[] = {
      {kSerial, "ZB_GetRawDataFileContent: the connection was refused",
       "ZB_GetRawDataFileContent: die Verbindung wurde abgewiesen"},
      {"0114", "the serial \"0114\" is not 12 letters or digits beginning with 0114 or 0146",
       "die Seriennummer „0114“ besteht nicht aus 12 Buchstaben oder Ziffern, beginnend mit 0114 oder 0146"},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* language : {"en", "de"}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    for (const Case& c : cases) {
      CCloudClient client;
      client.SetCredentials("tech", "pass word");
      EXPECT_FALSE(client.DownloadRawDataFile(c.serial, 2000, "R.QVR", folder.filePath("r")));
      EXPECT_EQ(client.GetLastError().toStdString(), language == std::string("en") ? c.english : c.german)
          << language << ", " << c.serial;
    }
  }
}

// Needs no cloud: the failure comes from a local file that has an archive's name but not its
// content.
TEST_F(CloudFailureLanguageTest, UnpackFailuresNameTheArchiveInTheUiLanguage) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile junk(folder.filePath("1718461800.RGZ"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("no archive");
  junk.close();
  for (const auto& [language, expected] :
       {std::pair{"en", "Not a readable archive: 1718461800.RGZ"}, std::pair{"de", "Kein lesbares Archiv: 1718461800.RGZ"}}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    // The same file is unpacked once per language, so this also relies on a failed unpacking
    // leaving the download in place.
    const CLOUDUNPACKRESULT result = UnpackCloudFile(folder.path(), "1718461800.RGZ");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.toStdString(), expected) << language;
  }
}
