// The older inspection program's archives: the "akz" form, plain content streams, the
// framework encodings of texts and counts, damaged archives and writing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "../TestTMLFiles.h"
#include "OlderArchiveBytes.h"
#include "platform/CFile.h"
#include "tml/Import/CArchiveExt.h"

using namespace olderarchive;

namespace {
// The content a loading archive over `bytes` reads, or nothing when it was aborted.
std::optional<QByteArray> LoadContent(const QByteArray& bytes, const QString& key = QString(), bool packed = true) {
  // The file is declared before the archive, so it is destroyed after it; the archive holds a
  // pointer to the file and may still use it in its destructor.
  CFile file;
  if (!file.OpenMemory(bytes)) return std::nullopt;
  CArchiveExt ar(&file, CArchive::load, key, packed);
  // Decoding happens in the constructor, and a refused archive shows itself only by HasFile()
  // being false. Each refusal met through this helper is therefore also checked for an error text
  // and for a read that fails.
  if (!ar.HasFile()) {
    EXPECT_FALSE(ar.ErrorString().isEmpty());
    std::uint8_t b = 0;
    EXPECT_FALSE(ar.ReadU8(b));
    return std::nullopt;
  }
  // Before the first read Remaining() is the length of the whole decoded content, so one Read of
  // that size must fetch all of it.
  QByteArray content(static_cast<qsizetype>(ar.Remaining()), '\0');
  if (!ar.Read(content.data(), static_cast<std::size_t>(content.size()))) return std::nullopt;
  return content;
}

// 14 + 200 + 4 = 218 bytes. The run of z makes the deflated body much shorter than the content,
// and the last part needs its explicit length because it starts with a zero byte that would
// otherwise end it.
const QByteArray kContent = QByteArray("graph content ") + QByteArray(200, 'z') + QByteArray("\0\x01\x02\xFF", 4);
}  // namespace

// The loader decides by the three signature bytes alone: "akZ" differs only in case and "ak" is
// too short, so both are plain content. Only with packed set to false is a real signature ignored.
TEST(ArchiveExt, ReadsAkzArchivesAndPlainStreams) {
  const QByteArray body = Deflate(kContent);
  struct Case {
    const char* name;
    QByteArray bytes;
    QString key;
    bool packed;
  } cases[] = {
      {"mode 1", Akz(kContent), {}, true},
      {"mode 1 does not test its checksum", Akz(1, static_cast<std::uint32_t>(kContent.size()), 0xDEADBEEF, body), {}, true},
      {"modes other than 3 are not scrambled", Akz(7, static_cast<std::uint32_t>(kContent.size()), 0, body), {}, true},
      {"plain stream", kContent, {}, true},
      {"plain stream starting like a signature", QByteArray("akZ") + kContent, {}, true},
      {"plain stream shorter than a signature", QByteArray("ak"), {}, true},
      {"not packed", Akz(kContent), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = LoadContent(c.bytes, c.key, c.packed);
    ASSERT_TRUE(content.has_value());
    // The case name picks the expectation: "not packed" and names starting with "plain" must come
    // back byte for byte, all others must come back unpacked. A renamed case may thus be checked
    // against the wrong bytes.
    if (QByteArray(c.name) == "not packed") {
      EXPECT_EQ(*content, c.bytes);  // read as it is, header and all
    } else if (QByteArray(c.name).startsWith("plain")) {
      EXPECT_EQ(*content, c.bytes);
    } else {
      EXPECT_EQ(*content, kContent);
    }
  }
}

TEST(ArchiveExt, ScrambledArchivesNeedTheirKey) {
  QByteArray body = Deflate(kContent);
  // The checksum is taken before the bytes are scrambled, so a loader has to unscramble first and
  // test the checksum afterwards.
  const std::uint32_t adler = Adler(body);
  // The whole key shrinks to one byte, the XOR of its characters: 'K' (0x4B) ^ 'w' (0x77) = 0x3C,
  // applied to each body byte. The 12 header bytes stay readable.
  for (char& b : body) b = static_cast<char>(b ^ ('K' ^ 'w'));
  const QByteArray archive = Akz(3, static_cast<std::uint32_t>(kContent.size()), adler, body);

  EXPECT_EQ(LoadContent(archive, "Kw"), kContent);
  EXPECT_EQ(LoadContent(archive, "wK"), kContent);  // only the combined byte matters
  EXPECT_FALSE(LoadContent(archive).has_value());    // the import's empty key: checksum fails
  // "Kx" combines to 0x33 instead of 0x3C, which leaves each byte wrong by 0x0F and the checksum
  // unmatched.
  EXPECT_FALSE(LoadContent(archive, "Kx").has_value());
  // A wrong stored checksum fails even with the right key.
  EXPECT_FALSE(LoadContent(Akz(3, static_cast<std::uint32_t>(kContent.size()), adler ^ 1, body), "Kw").has_value());
}

TEST(ArchiveExt, DamagedArchivesAreAbortedCleanly) {
  const QByteArray body = Deflate(kContent);
  const auto n = static_cast<std::uint32_t>(kContent.size());
  QByteArray flipped = body;
  // One bit is turned in the middle of the body while the header keeps its values. Mode 1 does not
  // test the header checksum, so the refusal has to come from inflating the body.
  flipped[body.size() / 2] = static_cast<char>(flipped[body.size() / 2] ^ 0x40);
  // The stated length must match exactly: for 218 bytes of content both 219 and 217 are refused.
  // Cutting 5 bytes off the body removes the 4-byte checksum that ends a zlib stream and one byte
  // before it; 11 bytes are one short of a full header.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"stated length too large", Akz(1, n + 1, Adler(body), body)},
      {"stated length too small", Akz(1, n - 1, Adler(body), body)},
      {"stated length beyond what the body can hold", Akz(1, 0xFFFFFFF0u, Adler(body), body)},
      {"body cut short", Akz(1, n, Adler(body), body.left(body.size() - 5))},
      {"damaged body", Akz(1, n, Adler(body), flipped)},
      {"no body", Akz(1, n, 1, QByteArray())},
      {"signature alone", QByteArray("akz")},
      {"header cut short", Akz(kContent).left(11)},
      {"empty key on a mode-3 archive with a wrong checksum", Akz(3, n, Adler(body) + 1, body)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LoadContent also expects an error text and a failing read for each of these archives.
    EXPECT_FALSE(LoadContent(c.bytes).has_value());
  }
}

TEST(ArchiveExt, WritesAkzArchivesThatReadBack) {
  // The mode follows from whether there is a key, not from the mask. "ab" gives the mask 0x61 ^
  // 0x62 = 3, while "aa" gives 0: its body is stored unchanged, yet the mode is still 3 and a
  // loader tests the checksum.
  struct Case {
    QString key;
    char mode;
    std::uint8_t mask;
  } cases[] = {{QString(), 1, 0}, {"ab", 3, 'a' ^ 'b'}, {"aa", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    QTemporaryDir dir;
    const QString path = dir.filePath("graph.dat");
    CFile out;
    ASSERT_TRUE(out.OpenCreate(path));
    {
      CArchiveExt ar(&out, CArchive::store, c.key, true);
      ar.Write(kContent.constData(), static_cast<std::size_t>(kContent.size()));
      // Close() packs and writes what was collected and reports whether that worked. Afterwards
      // the archive has let go of the file, so its destructor at the end of the block has nothing
      // left to write.
      ASSERT_TRUE(ar.Close()) << ar.ErrorString().toStdString();
      EXPECT_FALSE(ar.HasFile());
    }
    // The file is closed separately from the archive, and before it is read back by its path.
    ASSERT_TRUE(out.Close());

    const QByteArray bytes = tmltest::ReadFile(path);
    // The header takes 3 + 1 + 4 + 4 = 12 bytes. The test stops here on a shorter file, since the
    // index and the slices below rely on a whole header.
    ASSERT_GT(bytes.size(), 12);
    EXPECT_EQ(bytes.left(3), "akz");
    EXPECT_EQ(bytes[3], c.mode);
    QByteArray length;
    // The stated length is that of the unpacked content, least significant byte first: 218 is
    // stored as DA 00 00 00.
    AppendU32(length, static_cast<std::uint32_t>(kContent.size()));
    EXPECT_EQ(bytes.mid(4, 4), length);
    QByteArray body = bytes.mid(12);
    // XOR with the same mask undoes itself, so this gives back the deflated body, over which the
    // stored checksum is formed.
    for (char& b : body) b = static_cast<char>(b ^ c.mask);
    QByteArray adler;
    AppendU32(adler, Adler(body));
    EXPECT_EQ(bytes.mid(8, 4), adler);
    // zlib itself inflates the unscrambled body to the content.
    QByteArray inflated(kContent.size(), '\0');
    // uncompress takes the room in the buffer through this variable and returns the length written
    // in it. The buffer is exactly as long as the content, so a longer result would give an error
    // instead of Z_OK.
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size())),
              Z_OK);
    EXPECT_EQ(inflated, kContent);

    EXPECT_EQ(LoadContent(bytes, c.key), kContent);
  }
}

TEST(ArchiveExt, DestructorWritesAStoringArchive) {
  QTemporaryDir dir;
  const QString path = dir.filePath("graph.dat");
  CFile out;
  ASSERT_TRUE(out.OpenCreate(path));
  {
    // Close() is not called here; leaving the block must be enough to get the content into the
    // file, which still has to be open at that point.
    CArchiveExt ar(&out, CArchive::store);
    ar.WriteI32(42);
  }
  ASSERT_TRUE(out.Close());
  // 42 is 0x2A, written as four bytes with the least significant first.
  EXPECT_EQ(LoadContent(tmltest::ReadFile(path)), QByteArray("\x2A\0\0\0", 4));

  // Abort writes nothing.
  CFile aborted;
  ASSERT_TRUE(aborted.OpenCreate(dir.filePath("aborted.dat")));
  {
    CArchiveExt ar(&aborted, CArchive::store);
    ar.WriteI32(42);
    // After Abort() a Close() reports failure, and the destructor that runs next must not write
    // either: the file still has length 0 below.
    ar.Abort();
    EXPECT_FALSE(ar.Close());
  }
  EXPECT_EQ(aborted.GetLength(), 0);
}

TEST(ArchiveEncodings, TextsAndCountsInTheFrameworkForm) {
  const QByteArray long300(300, 'x');
  const QByteArray long70000(70000, 'y');
  // The length prefix grows by escapes: one byte, after FF two bytes, after FF FFFF four. 2C 01 is
  // 0x012C = 300 and 70 11 01 00 is 0x11170 = 70000. FF FE FF announces 16-bit characters, and the
  // length then starts anew and counts characters, not bytes.
  struct Case {
    const char* name;
    // Literals such as "\x03" "abc" are split because a, b and c are hex digits and would
    // otherwise be taken into the escape.
    QByteArray bytes;
    QString text;
  } texts[] = {
      {"1-byte length", QByteArray("\x03" "abc"), "abc"},
      {"empty", QByteArray("\x00", 1), ""},
      {"Windows-1252", QByteArray("\x04" "Gr\xFC\xDF"), QString::fromUtf8("Grüß")},
      {"16-bit length", QByteArray("\xFF\x2C\x01", 3) + long300, QString(long300)},
      {"32-bit length", QByteArray("\xFF\xFF\xFF\x70\x11\x01\x00", 7) + long70000, QString(long70000)},
      {"16-bit characters", QByteArray("\xFF\xFE\xFF\x02m\0g\0", 8), "mg"},
      {"16-bit characters, 16-bit length", QByteArray("\xFF\xFE\xFF\xFF\x01\x00" "A\0", 8), "A"},
  };
  for (const Case& c : texts) {
    SCOPED_TRACE(c.name);
    CFile file;
    // The extra byte 7 behind the text shows that ReadString consumed exactly its own bytes: one
    // too many or too few and the next read would not give 7.
    ASSERT_TRUE(file.OpenMemory(c.bytes + "\x07"));
    CArchiveExt ar(&file, CArchive::load);
    QString text;
    ASSERT_TRUE(ar.ReadString(text)) << ar.ErrorString().toStdString();
    EXPECT_EQ(text, c.text);
    std::uint8_t next = 0;
    ASSERT_TRUE(ar.ReadU8(next));
    EXPECT_EQ(next, 7);
  }

  // Counts start with two bytes, not one. FFFF is the escape to four bytes, so 0xFFFE is the
  // largest count that fits the short form and 0x10000 takes six bytes.
  struct CountCase {
    QByteArray bytes;
    std::size_t count;
  } counts[] = {{QByteArray("\x05\x00", 2), 5},
                {QByteArray("\xFE\xFF", 2), 0xFFFE},
                {QByteArray("\xFF\xFF\x00\x00\x01\x00", 6), 0x10000}};
  for (const CountCase& c : counts) {
    CFile file;
    // As many bytes as the count states follow it, because a count whose elements, here of one
    // byte, cannot fit into the rest of the content is refused.
    ASSERT_TRUE(file.OpenMemory(c.bytes + QByteArray(static_cast<qsizetype>(c.count), '\0')));
    CArchiveExt ar(&file, CArchive::load);
    std::size_t count = 0;
    ASSERT_TRUE(ar.ReadCount(1, count));
    EXPECT_EQ(count, c.count);
  }
}

TEST(ArchiveEncodings, LengthsAndCountsBeyondTheContentFail) {
  // Seven FF bytes (1 + 2 + 4) lead to a 64-bit length. The first such case has only three bytes
  // left where eight are needed; the second states 0x7FFFFFFFFFFFFFFF characters.
  const QByteArray cases[] = {
      QByteArray("\x05" "abc"),                                          // text cut short
      QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "abc"),                  // 64-bit length prefix missing
      QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc"),  // huge 64-bit length
      QByteArray("\xFF\xFE\xFF\x04m\0g\0", 8),                           // 16-bit characters cut short
  };
  for (const QByteArray& bytes : cases) {
    CFile file;
    ASSERT_TRUE(file.OpenMemory(bytes));
    CArchiveExt ar(&file, CArchive::load);
    // The preset text shows that a failed read leaves the caller's variable alone.
    QString text = "unchanged";
    EXPECT_FALSE(ar.ReadString(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(ar.IsFailed());
    EXPECT_FALSE(ar.ErrorString().isEmpty());
    std::uint8_t b = 0;
    EXPECT_FALSE(ar.ReadU8(b));  // every read fails after the first failure
  }
  CFile file;
  // FFFF and FFFFFFFF lead to the 64-bit count 0x000FFFFFFFFFFFFF with nothing behind it. The
  // array must be refused before the vector is resized, so its single element stays.
  ASSERT_TRUE(file.OpenMemory(QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x0F\x00", 14)));
  CArchiveExt ar(&file, CArchive::load);
  std::vector<float> values{1.0f};
  EXPECT_FALSE(ar.ReadArray(values));
  EXPECT_EQ(values.size(), 1u);
}

TEST(ArchiveExt, NotPackedArchivesHoldTheContentAsItIs) {
  QTemporaryDir dir;
  const QString path = dir.filePath("plain.dat");
  CFile out;
  ASSERT_TRUE(out.OpenCreate(path));
  {
    CArchiveExt ar(&out, CArchive::store, QString(), false);
    ar.WriteString("abc");
    ar.WriteCount(0x10000);
    ASSERT_TRUE(ar.Close());
  }
  ASSERT_TRUE(out.Close());
  // One length byte and three characters, then FFFF and the four bytes of 0x10000: 10 bytes with
  // no header around them.
  EXPECT_EQ(tmltest::ReadFile(path), QByteArray("\x03" "abc\xFF\xFF\x00\x00\x01\x00", 10));

  // A key makes the archive packed whatever the flag says.
  CFile keyed;
  ASSERT_TRUE(keyed.OpenCreate(dir.filePath("keyed.dat")));
  CArchiveExt ar(&keyed, CArchive::store, "k", false);
  EXPECT_TRUE(ar.IsPacked());
  // Only the flag is of interest, so the archive is aborted rather than left for its destructor to
  // write.
  ar.Abort();
}
