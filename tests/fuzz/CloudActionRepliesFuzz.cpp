// Fuzz target for the wear monitor cloud's replies to the client's login, floor labels and
// device actions: the token reply, the elevator's labels, the plain answer {"payload":"..."}
// and its JSON form, Base64 and the answer envelope, and behind them the number of raw data
// files, the paged file list, the ini file and a file downloaded in chunks. Byte 0 picks the
// operation, the endpoint (OAuth or external API) and whether the replies' bodies are the raw
// HTTP bodies or the data inside a well-formed answer (FuzzCloud.h); byte 1 gives a download's
// size; the rest are the replies.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "FuzzCloud.h"
#include "FuzzDevice.h"

namespace {
constexpr const char* kFuzzSerial = "011412345678";

void FuzzCloudAction(CFuzzCloudClient& client, int operation, std::uint8_t sizeArg) {
  static QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("fuzz-file"));
  QFile::remove(path);
  switch (operation) {
    case 0: {
      (void)client.Login(QStringLiteral("user"), QStringLiteral("password"));
      QStringList labels;
      if (client.GetElevator(labels) != kCloudReadOk && !labels.isEmpty()) __builtin_trap();
      break;
    }
    case 1: {
      quint32 count = 0;
      (void)client.GetNumberOfRawDataFiles(QString::fromLatin1(kFuzzSerial), sizeArg % 2 == 1, &count);
      break;
    }
    case 2: {
      quint32 count = 0;
      const bool got = client.GetRawDataFileList(QString::fromLatin1(kFuzzSerial), false, &count);
      // The list holds no more than the device reported, nor more than the bound.
      qsizetype entries = 0;
      while (!client.GetRawDataFile(entries).strFileName.isEmpty() && entries <= CCloudClient::kMaxRawFileListEntries)
        ++entries;
      if (got && (entries > count || entries > CCloudClient::kMaxRawFileListEntries)) __builtin_trap();
      break;
    }
    case 3:
      if (client.RequestIniFile(QString::fromLatin1(kFuzzSerial), path) != QFile::exists(path)) __builtin_trap();
      break;
    default: {
      const quint64 size = 1 + quint64(sizeArg);
      const bool got = client.DownloadRawDataFile(QString::fromLatin1(kFuzzSerial), size, QStringLiteral("R0000001.TGZ"), path);
      // A file is there only when every chunk came, and then it has the size asked for.
      if (got != QFile::exists(path) || (got && quint64(QFile(path).size()) != size)) __builtin_trap();
      break;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzApplication();
  const FUZZCALL call(data, size, 2);
  const std::uint8_t selector = call.Arg(0);
  CFuzzCloudClient client(call.replies, selector / 5 % 2 == 1);
  if (selector / 10 % 2 == 1) client.SelectEndpoint(CFuzzCloudClient::kFuzzExternalRow);
  FuzzCloudAction(client, selector % 5, call.Arg(1));
  return 0;
}
