// Opening files for reading: only a regular file opens; a FIFO, a socket or a device is refused
// by its type at once, never waited for, with its reason; the file classes read through it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/CFile.h"
#include "platform/ReadableFile.h"
#include "support/TestFifo.h"

namespace {

// A socket bound to a name in the file system, closed with the object.
class CBoundSocket {
public:
  explicit CBoundSocket(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (m_fd < 0 || name.size() >= static_cast<qsizetype>(sizeof address.sun_path)) return;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    m_bBound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~CBoundSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  bool IsBound() const noexcept { return m_bBound; }

private:
  int m_fd = -1;
  bool m_bBound = false;
};

TEST(ReadableFile, OnlyARegularFileOpensAndEverythingElseIsRefusedAtOnceWithItsReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("file.TML");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("bytes");
  }
  ASSERT_TRUE(QFile::link(file, dir.filePath("link.TML")));
  const testsupport::CTestFifo fifo(dir.filePath("fifo.TML"));
  ASSERT_TRUE(fifo.IsMade());
  ASSERT_TRUE(QFile::link(fifo.Path(), dir.filePath("fifolink.TML")));
  const CBoundSocket socket(dir.filePath("socket.TML"));
  ASSERT_TRUE(socket.IsBound());

  const QString pipeReason = QStringLiteral("it is a device or a pipe, not a file");
  struct CASE {
    QString path;
    int error;  // 0: opens
    QString reason;
  } const cases[] = {
      {file, 0, {}},
      {dir.filePath("link.TML"), 0, {}},
      {fifo.Path(), kNotARegularFile, pipeReason},
      {dir.filePath("fifolink.TML"), kNotARegularFile, pipeReason},
      {dir.filePath("socket.TML"), kNotARegularFile, pipeReason},
      {QStringLiteral("/dev/null"), kNotARegularFile, pipeReason},
      {dir.path(), EISDIR, QStringLiteral("it is a folder, not a file")},
      {dir.filePath("missing.TML"), ENOENT, QStringLiteral("the file does not exist")},
  };
  // On a thread: a FIFO that is waited for is let go after a while, and the test fails.
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (const CASE& c : cases) {
      const std::string name = c.path.toStdString();
      int error = 12345;
      const int fd = OpenFileForReading(c.path, &error);
      EXPECT_EQ(fd >= 0, c.error == 0) << name;
      EXPECT_EQ(error, c.error) << name;
      if (fd >= 0) {
        char bytes[8] = {};
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5) << name;
        ::close(fd);
      }
      QFile qfile(c.path);
      QString reason;
      EXPECT_EQ(OpenFileForReading(qfile, &reason), c.error == 0) << name;
      EXPECT_EQ(reason, c.reason) << name;
      if (c.error == 0) EXPECT_EQ(qfile.readAll(), "bytes") << name;

      CFile tml;
      EXPECT_EQ(tml.OpenRead(c.path), c.error == 0) << name;
      EXPECT_EQ(tml.ErrorString(), c.reason) << name;
      if (c.error == 0) EXPECT_EQ(tml.GetLength(), 5) << name;
    }
    done = true;
  });
  EXPECT_TRUE(testsupport::UntilWithoutWaitingOn({&fifo}, [&] { return done.load(); }));
  reader.join();
}

// The descriptor is not handed to a program the process starts.
TEST(ReadableFile, TheDescriptorIsClosedOnExec) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile out(dir.filePath("file"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.close();
  const int fd = OpenFileForReading(out.fileName());
  ASSERT_GE(fd, 0);
  EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(fd);
}

}  // namespace
