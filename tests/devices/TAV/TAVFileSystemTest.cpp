// The load device's file system and transfers against its simulator: the file commands and
// their bytes, listings, checksummed chunk reads with their retries, the streamed read of
// old firmware, downloads into local files, uploads, and recorded samples.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/TAV/CTAVDevice.h"
#include "platform/CClock.h"
#include "platform/CSerialPortMap.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "sim/CSimTAVDevice.h"
#include "support/AnsweredClock.h"
#include "support/ManualClock.h"
#include "support/MessageRecorder.h"

namespace {
using Bytes = std::vector<uint8_t>;
using testsupport::RECORDEDMESSAGE;

// The vendor and product pair has to match on both sides: the fixture registers the simulator with
// it on the HID bridge and passes it to Open for the serial link.
constexpr uint16_t kTavFilesVid = 0x10C4;
constexpr uint16_t kTavFilesPid = 0x88C8;
// TearDown clears the mapping of this number, since CSerialPortMap is static and would carry the
// path into the next test.
constexpr int kTavFilesPort = 23;
constexpr unsigned kTavFilesProgress = 0x8006;
// Follows a progress message only when the read was given a time estimate; with an estimate of 0
// progress comes alone.
constexpr unsigned kTimeLeft = 0x8005;

// The expected strings hold "\x10" as an end byte. A hex escape takes every hex digit that
// follows, so a literal that goes on with 'D' must be split, as in "\x10" "DDIR".
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A patterned payload: a misplaced or repeated block shows as a mismatch.
QByteArray Pattern(int size) {
  QByteArray data(size, Qt::Uninitialized);
  // i * 7 alone repeats every 256 bytes; i / 251 shifts each later stretch. Byte 0 is 0, while
  // byte 256 is (1792 + 1) & 0xFF = 1, so blocks that lie 256 bytes apart still differ.
  for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return data;
}

// The lengths asked for by every "DFr" the host sent, in order.
std::vector<int> ChunkRequests(const Bytes& log) {
  // Searches the raw bytes for the three letters and reads the two bytes behind them as a length,
  // low byte first: 00 80 gives 32768.
  std::vector<int> sizes;
  // Written as i + 5 <= size because size() is unsigned: size() - 5 would wrap to a huge number
  // for a log shorter than five bytes.
  for (size_t i = 0; i + 5 <= log.size(); ++i)
    if (log[i] == 'D' && log[i + 1] == 'F' && log[i + 2] == 'r') sizes.push_back(log[i + 3] | log[i + 4] << 8);
  return sizes;
}

// Hid runs through the simulated bridge, where chunks start at 32768 bytes; Com runs through a
// pseudo-terminal, where they are 331 bytes.
enum class FilesLink { Hid, Com };

// Joins a real CTAVDevice to the simulated instrument. A test calls Attach first, then places
// files in m_sim.Files(), queues faults on the simulator, calls the device, and compares its
// results with the bytes and command counts the simulator kept. The members are destroyed in
// reverse order, so the device goes before the bridge, the terminal and the simulator it talks to.
class TAVFiles : public ::testing::Test {
protected:
  void TearDown() override {
    // The link is closed before the port mapping goes; closing also runs for tests that closed the
    // device themselves.
    m_device.Close();
    CSerialPortMap::SetPath(kTavFilesPort, QString());
  }

  // A quick connect over `link` to an instrument in file-system mode, with the host's flag set.
  void Attach(FilesLink link = FilesLink::Hid) {
    // A failed ASSERT leaves only this helper, not the test that called it; the helper must return
    // void for ASSERT to compile.
    ASSERT_TRUE(m_dir.isValid());
    if (link == FilesLink::Hid) {
      m_bridge.AddDevice(kTavFilesVid, kTavFilesPid, QString("TAV0001"), &m_sim);
      ASSERT_TRUE(m_device.Connect(true, 0));
    } else {
      // The terminal has to exist first, as its path is the target of the link made below.
      m_pty = std::make_unique<CSimPty>(m_sim);
      const QString path = m_dir.filePath("rfcomm23");
      ASSERT_TRUE(QFile::link(m_pty->Path(), path));
      ASSERT_TRUE(CSerialPortMap::SetPath(kTavFilesPort, path));
      // The transport is chosen before Open, which gets only a port number; the map set above
      // turns that number into the link's path.
      m_device.m_nTransport = TRANSPORT_COM;
      ASSERT_TRUE(m_device.Open(kTavFilesPort, kTavFilesVid, kTavFilesPid));
      ASSERT_TRUE(m_device.ConfigureUart(460800, 0, 0, 0, 0));
    }
    // Both sides are set by hand. With the host's flag at 0 the first command would send "DSM"
    // ahead of itself, and the byte comparisons in the tests would not match.
    m_sim.SetFileSystemMode(true);
    m_device.m_bFileSystemMode = 1;
  }

  // Opens `name` on the instrument, holding `data`, and forgets what was sent so far.
  void OpenFile(const QString& name, const QByteArray& data) {
    // The open command itself is cleared from the log, so Received and ChunkRequests show only
    // what the test does next. The file stays open at position 0.
    m_sim.Files().AddFile(name, data);
    ASSERT_TRUE(m_device.OpenFileForReading(name));
    m_sim.ClearReceived();
  }

  QString LocalPath(const QString& name) const { return m_dir.filePath(name); }

  CClockSpeedScope m_speed{4.0};  // replies awaited for 1000 ms keep 250 ms of real time
  QTemporaryDir m_dir;
  CSimTAVDevice m_sim;
  CSimHidBridge m_bridge;
  // Stays null over the bridge; only Attach with FilesLink::Com fills it.
  std::unique_ptr<CSimPty> m_pty;
  CTAVDevice m_device;
  QObject m_owner;
  // Declared after m_owner because it is built on that object; a read posts here only when it is
  // given &m_owner.
  testsupport::CMessageRecorder m_messages{&m_owner};
};

// ---- commands

TEST_F(TAVFiles, CommandsSendTheirBytesAndTakeOnlyTheirAcknowledgement) {
  // The files and folders the cases rely on must be there beforehand: OLD.TML for reading, MEAS
  // for entering.
  Attach();
  m_sim.Files().AddFile("OLD.TML", "x");
  m_sim.Files().AddFolder("MEAS");
  struct CASE {
    const char* what;
    std::function<bool()> run;
    Bytes wire;
  };
  // The cases share one instrument and depend on their order: A.TXT is created, opened and at last
  // deleted, and the seek needs OLD.TML open. That file holds one byte, so position 1 is its end
  // and still accepted. Entering a folder also asks for its listing, "DDIR"; going up or to the
  // top does not.
  const std::vector<CASE> cases = {
      {"make folder", [&] { return m_device.MakeDirectory("NEW"); }, Text("DMDNEW\x10")},
      {"create file", [&] { return m_device.CreateFile("A.TXT"); }, Text("DMFA.TXT\x10")},
      {"open for writing", [&] { return m_device.OpenFileForWriting("A.TXT"); }, Text("DOWA.TXT\x10")},
      {"open for reading", [&] { return m_device.OpenFileForReading("OLD.TML"); }, Text("DOROLD.TML\x10")},
      {"seek", [&] { return m_device.SeekFile(0x01); }, Bytes{'D', 'F', 'S', 1, 0, 0, 0}},
      {"close", [&] { return m_device.CloseFile(); }, Text("DCF\x10")},
      {"delete", [&] { return m_device.DeleteFile("A.TXT"); }, Text("DDFA.TXT\x10")},
      {"into a folder", [&] { return m_device.ChangeDirectory("MEAS"); }, Text("DCDMEAS\x10" "DDIR")},
      {"up", [&] { return m_device.ChangeDirectoryUp(); }, Bytes{0x44, 0x43, 0x44, 0x43, 0x44, 0x2E, 0x2E, 0x10}},
      {"top", [&] { return m_device.ChangeToTopDirectory(); }, Bytes{0x44, 0x43, 0x44, 0x43, 0x44, 0x2E, 0x10}},
  };
  for (const CASE& c : cases) {
    // Without this the log would still hold the commands of the earlier cases.
    m_sim.ClearReceived();
    EXPECT_TRUE(c.run()) << c.what;
    EXPECT_EQ(m_sim.Received(), c.wire) << c.what;
  }
  // The instrument's own state is checked too: an acknowledgement alone would not show that the
  // command took effect.
  EXPECT_TRUE(m_sim.Files().Exists("NEW"));
  EXPECT_FALSE(m_sim.Files().Exists("A.TXT"));

  // Refusals ('F' in place of 'O') and answers to another command are failures.
  EXPECT_FALSE(m_device.MakeDirectory("NEW"));
  EXPECT_FALSE(m_device.OpenFileForReading("NONE"));
  EXPECT_FALSE(m_device.ChangeDirectory("NONE"));
  // The mask turns the 'F' at index 2 into 'D', so the reply still ends in 'O' but echoes another
  // command. The echo has to be compared, not just the last letter.
  m_sim.FailNextCommand("DDF", CSimFault::Corrupt(2, 'D' ^ 'F'));  // "DDDO"
  // B exists, so the altered echo is the only reason left for the delete to fail.
  m_sim.Files().AddFile("B", "");
  EXPECT_FALSE(m_device.DeleteFile("B"));
}

TEST_F(TAVFiles, OpenAndSeekSetTheFilePositionAndCloseResetsItWhatever) {
  Attach();
  m_sim.Files().AddFile("F", Pattern(100));
  // A leftover value, so that the 0 after opening must come from the open itself.
  m_device.m_dwFilePosition = 55;
  ASSERT_TRUE(m_device.OpenFileForReading("F"));
  EXPECT_EQ(m_device.m_dwFilePosition, 0u);
  ASSERT_TRUE(m_device.SeekFile(70));
  EXPECT_EQ(m_device.m_dwFilePosition, 70u);
  EXPECT_FALSE(m_device.SeekFile(101));  // past the end: refused, position kept
  EXPECT_EQ(m_device.m_dwFilePosition, 70u);
  // With the link closed the close command cannot succeed, yet the position still has to return to
  // 0.
  m_device.Close();
  EXPECT_FALSE(m_device.CloseFile());
  EXPECT_EQ(m_device.m_dwFilePosition, 0u);
}

TEST_F(TAVFiles, FileSizeIsZeroForAMissingAndAnEmptyFile) {
  Attach();
  // 70000 is above 65535, so a size cut to 16 bits would show, as 4464.
  m_sim.Files().AddFile("BIG", Pattern(70000));
  m_sim.Files().AddFile("EMPTY", "");
  EXPECT_EQ(m_device.GetFileSize("BIG"), 70000u);
  EXPECT_EQ(m_sim.Received(), Text("DGSBIG\x10"));
  EXPECT_EQ(m_device.GetFileSize("EMPTY"), 0u);
  EXPECT_EQ(m_device.GetFileSize("MISSING"), 0u);
  // The reply is cut to six bytes. GetFileSize reports this as 0 as well, so its callers cannot
  // tell a failure from an empty file; QueryFileSize can.
  m_sim.FailNextCommand("DGS", CSimFault::Short(6));
  EXPECT_EQ(m_device.GetFileSize("BIG"), 0u);
}

TEST_F(TAVFiles, TheSizeQueryTellsAnEmptyFileFromAFailure) {
  Attach();
  m_sim.Files().AddFile("BIG", Pattern(70000));
  m_sim.Files().AddFile("EMPTY", "");
  EXPECT_EQ(m_device.QueryFileSize("BIG"), std::optional<uint32_t>(70000u));
  EXPECT_EQ(m_device.QueryFileSize("EMPTY"), std::optional<uint32_t>(0u));
  EXPECT_EQ(m_device.QueryFileSize("MISSING"), std::nullopt);
  // The faults are put on the empty file on purpose: its true size is 0, so only std::nullopt
  // shows that the failure was noticed.
  m_sim.FailNextCommand("DGS", CSimFault::Short(6));
  EXPECT_EQ(m_device.QueryFileSize("EMPTY"), std::nullopt);
  m_sim.FailNextCommand("DGS", CSimFault::Silence());
  EXPECT_EQ(m_device.QueryFileSize("EMPTY"), std::nullopt);
}

TEST_F(TAVFiles, NamesGoOutAsLowBytesUpTo252Characters) {
  Attach();
  const QString longest(252, u'N');
  m_sim.ClearReceived();
  // The result is left aside; only the bytes sent matter here.
  m_device.MakeDirectory(longest);
  const Bytes sent = m_sim.Received();
  // Three command letters, 252 name bytes and the closing 0x10 make 256.
  ASSERT_EQ(sent.size(), 256u);
  EXPECT_EQ(sent.back(), 0x10);
  // One character more would not fit the command: nothing is sent.
  m_sim.ClearReceived();
  EXPECT_FALSE(m_device.MakeDirectory(longest + u'N'));
  EXPECT_TRUE(m_sim.Received().empty());
  // A character beyond Latin-1 goes out as its low byte.
  m_sim.ClearReceived();
  // U+0141 keeps its low byte 0x41, the same as the letter 'A' before it, so two different names
  // can go out as the same bytes.
  m_device.MakeDirectory(QString::fromUtf16(u"A\u0141"));
  EXPECT_EQ(m_sim.Received(), (Bytes{'D', 'M', 'D', 'A', 0x41, 0x10}));
}

TEST_F(TAVFiles, ListingsStoreEveryNameTheInstrumentEnded) {
  Attach();
  struct CASE {
    QByteArray listing;
    bool result;
    QStringList names;
  };
  // 0x10 ends a name and 0x13 ends the listing. Two 0x10 in a row store an empty name. Bytes from
  // 0x80 up are widened with their sign, so 0x80 becomes U+FF80 and 0xFF becomes U+FFFF. The
  // lengths are given explicitly to match the bytes of each literal.
  const std::vector<CASE> cases = {
      {QByteArray("\x41\x10\x10\x42\x10\x13", 6), true, {"A", "", "B"}},
      {QByteArray("\x13", 1), true, {}},
      {QByteArray("AB\x10" "C\x13", 5), true, {"AB"}},  // a name without its 0x10 is dropped
      {QByteArray("\x80\xFF\x10\x13", 4), true, {QString::fromUtf16(u"\uFF80\uFFFF")}},
      {QByteArray("AB\x10" "C", 4), false, {"AB"}},  // broken off: the names completed before
  };
  for (const CASE& c : cases) {
    // The old entry must vanish in every case, even when the listing is empty or breaks off.
    m_device.m_DirList = QStringList{"stale"};
    m_sim.Files().SetRawListing(c.listing);
    EXPECT_EQ(m_device.ReadDirectory(true), c.result) << c.listing.toHex().constData();
    EXPECT_EQ(m_device.m_DirList, c.names) << c.listing.toHex().constData();
  }
  // Without the store flag the list stays as it was.
  m_sim.Files().SetRawListing(QByteArray("X\x10\x13", 3));
  EXPECT_TRUE(m_device.ReadDirectory(false));
  // "AB" is what the last case above left behind, so this check depends on the order of the cases.
  EXPECT_EQ(m_device.m_DirList, QStringList{"AB"});
}

// Program time that moves on only while the host waits for the simulated instrument: a
// listing's bounds are met exactly, however slowly a loaded machine reads.
using CTavListingManualTime = testsupport::CManualClockScope;

// An instrument that never sends the end mark cannot keep the host reading: a listing ends
// after 65536 names, 1 MiB, or 120 s of program time, whichever comes first.
TEST_F(TAVFiles, ListingsWithoutEndMarkEndAtTheirBounds) {
  Attach();
  const CTavListingManualTime manual;
  QByteArray names;
  // 70000 names exceed the limit of 65536 while their 140000 bytes stay well under 1 MiB, so only
  // the name count can end this listing.
  for (int i = 0; i < 70000; ++i) names += "N\x10";
  struct CASE {
    const char* what;
    QByteArray listing;
    qsizetype names;
  };
  // The second listing is 100 bytes longer than 1 MiB and holds no 0x10, so it ends on its size
  // without one complete name.
  const CASE cases[] = {
      {"too many names", names, 65536},
      {"a name that never ends", QByteArray((1 << 20) + 100, 'A'), 0},
  };
  for (const CASE& c : cases) {
    m_sim.Files().SetRawListing(c.listing);
    EXPECT_FALSE(m_device.ReadDirectory(true)) << c.what;
    EXPECT_EQ(m_device.m_DirList.size(), c.names) << c.what;
  }

  // A name every second for longer than the deadline: the listing ends at its deadline, with
  // the 120 names that came before it.
  QByteArray slow;
  for (int i = 0; i < 200; ++i) slow += "S\x10";
  m_sim.Files().SetRawListing(slow);
  // Each name is two bytes, so a gap of 500 ms makes one name a second. All 200 would need 200 s,
  // and the deadline of 120 s cuts them at 120.
  m_sim.SetByteGap(500);
  const int64_t start = CClock::Get().TickMs();
  EXPECT_FALSE(m_device.ReadDirectory(true));
  const int64_t took = CClock::Get().TickMs() - start;
  m_sim.SetByteGap(0);
  // The upper limit allows less than one more name's time past the deadline.
  EXPECT_GE(took, 120000);
  EXPECT_LT(took, 121000);
  EXPECT_EQ(m_device.m_DirList.size(), 120);
}

TEST_F(TAVFiles, AFolderThatCannotBeListedIsLeftAgain) {
  Attach();
  m_sim.Files().AddFolder("LOAD/BROKEN");
  m_sim.Files().AddFile("LOAD/BROKEN/F", "x");
  // The folder can be entered, but its listing fails. ChangeDirectory needs both, so it has to
  // step back out to keep the instrument where the caller believes it is.
  m_sim.Files().SetUnlistable("LOAD/BROKEN");
  // This list also outlives the successful change into LOAD: the listing read on entering a folder
  // is not stored.
  m_device.m_DirList = QStringList{"kept"};
  ASSERT_TRUE(m_device.ChangeDirectory("LOAD"));
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "LOAD");
  EXPECT_FALSE(m_device.ChangeDirectory("BROKEN"));
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "LOAD");
  EXPECT_EQ(m_device.m_DirList, QStringList{"kept"});
  ASSERT_TRUE(m_device.ChangeToTopDirectory());
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "");
}

TEST_F(TAVFiles, CommandsEnterFileSystemModeFirstExceptSeek) {
  Attach();
  m_sim.Files().AddFile("F", Pattern(10));
  ASSERT_TRUE(m_device.OpenFileForReading("F"));
  // Only the host's flag is cleared; the simulator stays in file-system mode and can therefore
  // still answer the seek.
  m_device.m_bFileSystemMode = 0;
  m_sim.ClearReceived();
  EXPECT_TRUE(m_device.SeekFile(4));
  EXPECT_EQ(m_sim.Received(), (Bytes{'D', 'F', 'S', 4, 0, 0, 0}));
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);

  // An instrument that does not confirm: the command itself is never sent.
  m_sim.FailNext('D', CSimFault::Silence());
  m_sim.ClearReceived();
  EXPECT_FALSE(m_device.MakeDirectory("X"));
  EXPECT_EQ(m_sim.Received(), Text("DSM"));
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);

  m_sim.ClearReceived();
  EXPECT_TRUE(m_device.MakeDirectory("X"));
  // The fault was used up by the first attempt. The flag was left at 0, so the second attempt
  // sends the mode switch again before its own command.
  EXPECT_EQ(m_sim.Received(), Text("DSMDMDX\x10"));
  EXPECT_EQ(m_device.m_bFileSystemMode, 1);
}

// Names from the instrument could otherwise lead out of the target folder or name another drive.
// Separators of both kinds, a colon, control characters, the dot names and an empty name are
// refused.
TEST(FileSystemNames, OnlyPlainNamesMayBecomeLocalFileNames) {
  EXPECT_TRUE(CFileSystemDevice::IsPlainFileName("LOAD0001.TML"));
  // A listing yields such characters for bytes from 0x80 up, so they must stay allowed.
  EXPECT_TRUE(CFileSystemDevice::IsPlainFileName(QString::fromUtf16(u"\uFF80X")));
  for (const char* name : {"", ".", "..", "../X", "A/B", "A\\B", "C:X", "A\x01"})
    EXPECT_FALSE(CFileSystemDevice::IsPlainFileName(QString::fromLatin1(name))) << name;
}

// ---- chunked reads

TEST_F(TAVFiles, ReadOverTheBridgeAsksForTheLargestChunksFirst) {
  Attach();
  const QByteArray data = Pattern(40000);
  OpenFile("F", data);
  QByteArray buffer(40000, 0);
  ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 40000, nullptr, 0, 0, 0));
  EXPECT_EQ(buffer, data);
  // 40000 is 32768 plus the 7232 that remain.
  EXPECT_EQ(ChunkRequests(m_sim.Received()), (std::vector<int>{32768, 7232}));
  EXPECT_EQ(m_device.m_dwFilePosition, 40000u);
}

TEST_F(TAVFiles, CorruptChunkIsReadAgainWithHalfTheSize) {
  Attach();
  const QByteArray data = Pattern(40000);
  OpenFile("F", data);
  // One flipped bit inside the first chunk is enough for its checksum to fail.
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(1000, 0x01));
  QByteArray buffer(40000, 0);
  ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 40000, nullptr, 0, 0, 0));
  EXPECT_EQ(buffer, data);
  // The bad chunk is asked for again from the same place; the size stays halved.
  EXPECT_EQ(ChunkRequests(m_sim.Received()), (std::vector<int>{32768, 16384, 16384, 7232}));
  // One seek, back to the start of the bad chunk; good chunks follow each other without a seek.
  EXPECT_EQ(m_sim.CommandCount("DFS"), 1);
}

TEST_F(TAVFiles, CorruptChunkOnASerialLinkIsReadAgainWithTheSameSize) {
  const testsupport::CAnsweredClockScope answered;  // every chunk comes whole, one with a wrong sum
  Attach(FilesLink::Com);
  const QByteArray data = Pattern(700);
  OpenFile("F", data);
  // Faults for one command are used in turn. A latency of 0 changes nothing and lets one request
  // pass before the next fault applies.
  m_sim.FailNextCommand("DFr", CSimFault::Latency(0));  // the first chunk is good
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(331, 0x80));  // the sum's low byte
  QByteArray buffer(700, 0);
  ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 700, nullptr, 0, 0, 0));
  EXPECT_EQ(buffer, data);
  // The second 331 is the bad chunk and the third its repeat, so 331 + 331 + 38 = 700 bytes count.
  EXPECT_EQ(ChunkRequests(m_sim.Received()), (std::vector<int>{331, 331, 331, 38}));
}

TEST_F(TAVFiles, TenBadChunksInARowOnASerialLinkEndTheRead) {
  const testsupport::CAnsweredClockScope answered;  // every chunk comes whole, the bad ones with wrong sums
  Attach(FilesLink::Com);
  OpenFile("F", Pattern(2000));
  // Starting at 100 shows that the position is counted from where the file stood, not from the
  // start of the read.
  ASSERT_TRUE(m_device.SeekFile(100));
  m_sim.FailNextCommand("DFr", CSimFault::Latency(0), 2);
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(5), 10);
  QByteArray buffer(1500, 0);
  EXPECT_FALSE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 1500, nullptr, 0, 0, 0));
  // Two good chunks and ten bad ones; the tenth failure ends the read with no further request.
  EXPECT_EQ(ChunkRequests(m_sim.Received()).size(), 12u);
  // Only the two good chunks move the position: 2 * 331 = 662.
  EXPECT_EQ(m_device.m_dwFilePosition, 100u + 662u);
}

TEST_F(TAVFiles, OverTheBridgeSeventeenBadChunksInARowAreNeededToFail) {
  Attach();
  const QByteArray data = Pattern(3000);
  OpenFile("F", data);
  QByteArray buffer(3000, 0);
  // Halved from 32768 down to 256 by seven bad chunks, then ten more at 256.
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(0), 16);
  ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 3000, nullptr, 0, 0, 0));
  EXPECT_EQ(buffer, data);
  const std::vector<int> sizes = ChunkRequests(m_sim.Received());
  ASSERT_GE(sizes.size(), 17u);
  // A request is the smaller of the chunk size and what is left. The sizes 32768, 16384, 8192 and
  // 4096 all ask for 3000, and the halving shows only from 2048 on.
  EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.begin() + 8),
            (std::vector<int>{3000, 3000, 3000, 3000, 2048, 1024, 512, 256}));

  ASSERT_TRUE(m_device.SeekFile(0));
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(0), 17);
  EXPECT_FALSE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 3000, nullptr, 0, 0, 0));
}

TEST_F(TAVFiles, ARefusedChunkIsABadChunk) {
  Attach();
  OpenFile("F", "x");
  uint8_t buffer[2] = {};
  // One byte left: every request for two is answered "DFrF"; over the bridge the chunk
  // size is halved seven times before ten bad chunks at 256 end the read.
  EXPECT_FALSE(m_device.ReadFileBlock(buffer, 2, nullptr, 0, 0, 0));
  // Seven requests while the size is halved and ten at 256 make 17. Each asks for 2 because what
  // is left is below every chunk size.
  EXPECT_EQ(ChunkRequests(m_sim.Received()), std::vector<int>(17, 2));
}

TEST_F(TAVFiles, AReadThatCannotSeekBackEndsAtOnce) {
  Attach();
  OpenFile("F", Pattern(1000));
  m_sim.FailNextCommand("DFr", CSimFault::Short(10));
  // After a bad chunk the instrument's position is uncertain, so the retry depends on this seek.
  // Without it the next chunk could come from the wrong place, and the read stops instead.
  m_sim.FailNextCommand("DFS", CSimFault::Silence());
  QByteArray buffer(1000, 0);
  EXPECT_FALSE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 1000, nullptr, 0, 0, 0));
  EXPECT_EQ(ChunkRequests(m_sim.Received()).size(), 1u);
  EXPECT_EQ(m_device.m_dwFilePosition, 0u);
}

TEST_F(TAVFiles, OldFirmwareIsReadWithTheStream) {
  Attach();
  const QByteArray data = Pattern(5000);
  struct CASE {
    uint8_t major, tenths, hundredths;
    bool answers;
    const char* command;
  };
  // The border lies between 3.07 and 3.08: below it the whole read is one "DFR" stream, from it on
  // checksummed "DFr" chunks. An instrument that does not tell its version is treated as old.
  for (const CASE& c : {CASE{3, 0, 7, true, "DFR"}, CASE{3, 0, 8, true, "DFr"}, CASE{3, 1, 0, true, "DFr"},
                        CASE{3, 0, 8, false, "DFR"}}) {
    SCOPED_TRACE(testing::Message() << int(c.major) << "." << int(c.tenths) << int(c.hundredths) << " " << c.answers);
    // Forgets the version kept by the device, so that each case asks for it anew and the answer
    // set below decides.
    m_device.m_fVersion = -1.0f;
    m_sim.SetVersion(c.major, c.tenths, c.hundredths);
    if (!c.answers) m_sim.FailNext('V', CSimFault::Silence());
    OpenFile("F", data);
    // The cases share one simulator and two of them use "DFr", so only the difference counts. It
    // is 1 because 5000 bytes fit one chunk.
    const int before = m_sim.CommandCount(c.command);
    QByteArray buffer(5000, 0);
    ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 5000, nullptr, 0, 0, 0));
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(m_sim.CommandCount(c.command), before + 1);
    EXPECT_EQ(m_device.m_dwFilePosition, 5000u);
  }
}

TEST_F(TAVFiles, StreamedReadFailsWhenRefusedOrCutShort) {
  Attach();
  // Fixes the version by hand.
  m_device.m_fVersion = 3.0f;
  QByteArray buffer(5000, 0);
  auto* target = reinterpret_cast<uint8_t*>(buffer.data());
  EXPECT_FALSE(m_device.ReadFileStream(target, 5000, nullptr, 0, 0, 0));  // no file open: "DFRF"
  OpenFile("F", Pattern(5000));
  // Bytes did arrive, but a stream cut short counts as nothing read, and the position stays at 0.
  m_sim.FailNextCommand("DFR", CSimFault::Short(4000));
  EXPECT_FALSE(m_device.ReadFileStream(target, 5000, nullptr, 0, 0, 0));
  EXPECT_EQ(m_device.m_dwFilePosition, 0u);
}

TEST_F(TAVFiles, DownloadSurvivesOneByteReads) {
  Attach();
  const QByteArray data = Pattern(600);
  m_sim.Files().AddFile("ONE", data);
  // With a gap after every byte, replies reach the host in tiny parts, so each step of the
  // download has to gather its answer over many reads.
  m_sim.SetByteGap(1);
  uint32_t size = 0;
  ASSERT_TRUE(m_device.DownloadFile("ONE", LocalPath("one"), size, nullptr, 0, 0, 0));
  QFile local(LocalPath("one"));
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(local.readAll(), data);
}

TEST_F(TAVFiles, ProgressMapsTheReadOntoTheCallersPartOfTheBar) {
  // Every request is answered: on the slow clock no reply misses its wait however loaded the
  // machine, and the reads take so little program time that the estimate below stays whole.
  const testsupport::CAnsweredClockScope answered;
  Attach(FilesLink::Com);
  // Two serial chunks of 331 bytes, so the first ends exactly at half.
  OpenFile("F", Pattern(662));
  QByteArray buffer(662, 0);
  auto* target = reinterpret_cast<uint8_t*>(buffer.data());
  ASSERT_TRUE(m_device.ReadFileBlock(target, 662, &m_owner, 20, 50, 0));
  // Half the bytes after the first chunk: 20 + 50 / 2; no time left without an estimate.
  EXPECT_EQ(m_messages.Messages(),
            (std::vector<RECORDEDMESSAGE>{{kTavFilesProgress, 0, 45}, {kTavFilesProgress, 0, 70}}));

  m_messages.Clear();
  // The first read left the file at its end; without the seek there would be nothing to read.
  ASSERT_TRUE(m_device.SeekFile(0));
  ASSERT_TRUE(m_device.ReadFileBlock(target, 662, &m_owner, 0, 100, 600));
  const auto& posted = m_messages.Messages();
  // Each of the two chunks posts its progress and then the time left, so index 1 is the first time
  // left. It stays near the full 600 although half the bytes are read: the estimate is not scaled
  // by the share done.
  ASSERT_EQ(posted.size(), 4u);
  EXPECT_EQ(posted[1].message, kTimeLeft);
  EXPECT_GE(posted[1].lParam, 590);
  EXPECT_LE(posted[1].lParam, 600);

  m_messages.Clear();
  ASSERT_TRUE(m_device.SeekFile(0));
  // No receiver means no messages, even with an estimate given.
  ASSERT_TRUE(m_device.ReadFileBlock(target, 662, nullptr, 0, 100, 600));
  EXPECT_TRUE(m_messages.Messages().empty());
}

// ---- downloads and uploads

TEST_F(TAVFiles, DownloadWritesTheLocalFileFromTheUpperCaseDeviceName) {
  Attach();
  const QByteArray data = Pattern(40000);
  m_sim.Files().AddFile("LOAD0001.TML", data);
  m_sim.ClearReceived();
  uint32_t size = 0;
  ASSERT_TRUE(m_device.DownloadFile("load0001.tml", LocalPath("load.tml"), size, &m_owner, 0, 100, 0));
  EXPECT_EQ(size, 40000u);
  QFile local(LocalPath("load.tml"));
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(local.readAll(), data);
  const Bytes sent = m_sim.Received();
  // Three letters, twelve of the name, 0x10 and the first letter of the next command make 17
  // bytes. The size is asked for before the file is opened.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 17), Text("DGSLOAD0001.TML\x10" "D"));
  EXPECT_FALSE(m_sim.Files().FileOpen());
  EXPECT_EQ(m_messages.Messages().back(), (RECORDEDMESSAGE{kTavFilesProgress, 0, 100}));
}

TEST_F(TAVFiles, AFailedDownloadLeavesNoLocalFileAndKeepsAnOldOne) {
  Attach();
  m_sim.Files().AddFile("F", Pattern(5000));
  uint32_t size = 0;
  // Over the bridge 17 bad chunks in a row are needed to fail a read; with fewer the download
  // would recover.
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(0), 17);
  EXPECT_FALSE(m_device.DownloadFile("F", LocalPath("new"), size, nullptr, 0, 0, 0));
  // The size comes from the query ahead of the read, so it is set even though the download fails.
  EXPECT_EQ(size, 5000u);
  EXPECT_FALSE(m_sim.Files().FileOpen());
  // The folder must be wholly empty, so no partly written file under another name may stay behind
  // either.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{});

  QFile old(LocalPath("old"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("previous");
  old.close();
  // The link breaks in the middle of a chunk, after the size query and the open have succeeded.
  // The old content must still be untouched at that point.
  m_sim.FailNextCommand("DFr", CSimFault::Disconnect(100));
  EXPECT_FALSE(m_device.DownloadFile("F", LocalPath("old"), size, nullptr, 0, 0, 0));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "previous");
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"old"});
}

TEST_F(TAVFiles, DownloadOfAnEmptyFileOrToNoPathFails) {
  Attach();
  m_sim.Files().AddFile("EMPTY", "");
  m_sim.Files().AddFile("F", Pattern(300));
  // A value that must be overwritten, so that the 0 below is known to come from the call.
  uint32_t size = 99;
  EXPECT_FALSE(m_device.DownloadFile("EMPTY", LocalPath("e"), size, nullptr, 0, 0, 0));
  EXPECT_EQ(size, 0u);
  // A size of 0 ends the download before the file is opened.
  EXPECT_EQ(m_sim.CommandCount("DOR"), 0);
  // Without a local path the file is read all the same.
  EXPECT_FALSE(m_device.DownloadFile("F", QString(), size, nullptr, 0, 0, 0));
  EXPECT_EQ(size, 300u);
  EXPECT_EQ(m_sim.CommandCount("DFr"), 1);
}

TEST_F(TAVFiles, UploadSendsPiecesOf195Bytes) {
  Attach();
  const QByteArray data = Pattern(500);
  QFile local(LocalPath("up"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(data);
  local.close();
  uint32_t written = 0;
  ASSERT_TRUE(m_device.UploadFile(LocalPath("up"), "image.bin", written));
  EXPECT_EQ(written, 500u);
  EXPECT_EQ(m_sim.Files().File("IMAGE.BIN"), data);
  // 500 bytes go out as 195, 195 and 110.
  EXPECT_EQ(m_sim.CommandCount("DFW"), 3);
  const Bytes sent = m_sim.Received();
  // The file is created first and then opened for writing, both under the upper-case name, before
  // the first piece follows.
  const Bytes head = Text("DMFIMAGE.BIN\x10" "DOWIMAGE.BIN\x10" "DFW");
  // Guards the two length bytes read below, low byte first: 195, 0.
  ASSERT_GT(sent.size(), head.size() + 2);
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + head.size()), head);
  EXPECT_EQ(sent[head.size()], 195);
  EXPECT_EQ(sent[head.size() + 1], 0);
  EXPECT_FALSE(m_sim.Files().FileOpen());
}

TEST_F(TAVFiles, UploadOfAnEmptyFileMakesAnEmptyDeviceFile) {
  Attach();
  QFile local(LocalPath("empty"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.close();
  uint32_t written = 7;
  ASSERT_TRUE(m_device.UploadFile(LocalPath("empty"), "E", written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(m_sim.Files().File("E"), QByteArray());
  // A missing local file is noticed before anything is created on the instrument.
  EXPECT_FALSE(m_device.UploadFile(LocalPath("missing"), "M", written));
  EXPECT_FALSE(m_sim.Files().Exists("M"));
}

TEST_F(TAVFiles, ARefusedPieceDeletesTheDeviceFile) {
  Attach();
  QFile local(LocalPath("up"));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write(Pattern(1000));
  local.close();
  // Two pieces pass; at the third the mask turns the 'O' at index 3 of the reply into 'F', a
  // refusal.
  m_sim.FailNextCommand("DFW", CSimFault::Latency(0), 2);
  m_sim.FailNextCommand("DFW", CSimFault::Corrupt(3, 'O' ^ 'F'));
  uint32_t written = 0;
  EXPECT_FALSE(m_device.UploadFile(LocalPath("up"), "X", written));
  // Only acknowledged pieces count: 2 * 195 = 390.
  EXPECT_EQ(written, 390u);
  EXPECT_EQ(m_sim.CommandCount("DFW"), 3);
  // The file is closed once before it is deleted, so no half-written image stays on the
  // instrument.
  EXPECT_EQ(m_sim.CommandCount("DCF"), 1);
  EXPECT_FALSE(m_sim.Files().Exists("X"));
}

// ---- recorded samples

// A "Measurement" record of `records` 8-byte records numbered from `base`.
QByteArray MeasurementFile(int records, uint32_t base) {
  // The header takes 17 bytes: '<', four bytes of data length with the low byte first, and
  // "Measurement>". Each record is its number in four bytes, low byte first, and four bytes of r,
  // so a shifted read shows in both halves.
  QByteArray file("<");
  const uint32_t length = uint32_t(records) * 8;
  for (int i = 0; i < 4; ++i) file.append(char(length >> (8 * i)));
  file.append("Measurement>");
  for (int r = 0; r < records; ++r) {
    const uint32_t number = base + uint32_t(r);
    for (int i = 0; i < 4; ++i) file.append(char(number >> (8 * i)));
    file.append(QByteArray(4, char(r)));
  }
  return file;
}

TEST_F(TAVFiles, RecordedSamplesAreCutToWhatTheFileHolds) {
  Attach();
  // Four bytes stand ahead of the record, so the samples must be read from the current file
  // position and not from the start of the file.
  const QByteArray file = QByteArray("lead") + MeasurementFile(40, 1000);
  struct CASE {
    uint32_t first;
    int count;
    bool result;
    int countOut;
    int firstRecord;
  };
  // The file holds the numbers 1000 to 1039. From 1010 only 30 of the 50 wanted are left; 1050
  // lies behind the end and fails with a count of 0; 900 lies before the first record and is
  // served from record 0.
  for (const CASE& c : {CASE{1010, 50, true, 30, 10}, CASE{1050, 5, false, 0, -1}, CASE{900, 3, true, 3, 0},
                        CASE{1000, 40, true, 40, 0}}) {
    SCOPED_TRACE(c.first);
    // Opening again sets the position back to 0, as each case moves it by reading.
    OpenFile("S", file);
    ASSERT_TRUE(m_device.SeekFile(4));
    std::vector<uint8_t> buffer(50 * 8, 0xEE);
    int count = c.count, total = 0;
    EXPECT_EQ(m_device.ReadMeasurementSamples(c.first, count, buffer.data(), 8, total), c.result);
    // The total is reported even when the wanted range holds no record.
    EXPECT_EQ(total, 40);
    EXPECT_EQ(count, c.countOut);
    if (c.result) {
      // Lead, header and skipped records: for 1010 that is 4 + 17 + 10 * 8 = 101.
      const int offset = 4 + 17 + c.firstRecord * 8;
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), count * 8), file.mid(offset, count * 8));
    }
  }
}

TEST_F(TAVFiles, RecordedSamplesNeedAMeasurementHeader) {
  Attach();
  QByteArray file = MeasurementFile(4, 0);
  // Index 6 is the 'e' of "Measurement", behind '<', the four length bytes and 'M'. The length
  // stays valid, so only the comparison of the name can refuse the file.
  file[6] = 'm';
  OpenFile("S", file);
  std::vector<uint8_t> buffer(64);
  int count = 2, total = -1;
  EXPECT_FALSE(m_device.ReadMeasurementSamples(0, count, buffer.data(), 8, total));

  // A proper header with a data length of 0: nothing can be read, so the call fails, but both
  // total and count are set to 0.
  OpenFile("S0", MeasurementFile(0, 0));
  EXPECT_FALSE(m_device.ReadMeasurementSamples(0, count, buffer.data(), 8, total));
  EXPECT_EQ(total, 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
