// The sound level file: sample records, Save, Load and the streaming save.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestTMLFiles.h"
#include "tml/CTMLFileSound.h"

using namespace tmltest;

namespace {
constexpr std::uint32_t kSoundAll = 0xFFFF;

// 'N', uint32 milliseconds, 8 bytes of level text, LF, CR.
QByteArray Level(std::uint32_t ms, const char* text, const char* tail = "\n\r") {
  QByteArray r;
  r.append('N');
  // The time is stored low byte first: 1500 ms is 0x5DC and becomes DC 05 00 00.
  for (int i = 0; i < 4; ++i) r.append(static_cast<char>((ms >> (8 * i)) & 0xFF));
  QByteArray field(text);
  // The text is padded with zero bytes or cut to exactly 8, which keeps each record at 1 + 4 + 8 +
  // 2 = 15 bytes. Samples are found by that fixed size.
  field = field.leftJustified(8, '\0', true);
  r.append(field);
  r.append(tail, 2);
  return r;
}

QByteArray Digits(const char* yymmddhhmmss) {
  QByteArray out(12, '\0');
  // The sound file stores the date digits as the numbers 0 to 9, not as characters, so '2' becomes
  // the byte 2. The argument must have at least 12 digits.
  for (int i = 0; i < 12; ++i) out[i] = static_cast<char>(yymmddhhmmss[i] - '0');
  return out;
}

void FillSoundHeader(CTMLFileSound& file) {
  // Version, date and ID are set, but no measurement. That is enough to begin a stream, while a
  // plain Save still refuses.
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)));
  ASSERT_TRUE(file.m_ID.SetID("SLM 1"));
}
}  // namespace

TEST(SoundFile, MalformedRecordYieldsNoSampleAndTheOthersStayReadable) {
  struct Case {
    const char* name;
    QByteArray record;
    bool ok;
    double time;
    double level;
  };
  // Time is an unsigned count of milliseconds given in seconds, so 0x80000000 yields 2147483.648
  // and not a negative value. The 63.4f in the first case shows that the level passes through a
  // float before it becomes a double.
  const Case cases[] = {
      {"plain", Level(1500, ":63.4dB"), true, 1.5, 63.4f},
      {"negative", Level(0, ":-3.5dB"), true, 0.0, -3.5},
      {"top bit of the time", Level(0x80000000u, ":70dB"), true, 2147483.648, 70.0},
      {"wrong mark", Level(10, ":63.4dB").replace(0, 1, "M"), false, -1, -1},
      {"CR LF swapped", Level(10, ":63.4dB", "\r\n"), false, -1, -1},
      {"no number", Level(10, ":dB"), false, 0.01, -1},
  };
  for (const Case& c : cases) {
    CTMLSoundItemContinousData item;
    // The record under test between two good ones, which stay readable.
    const QByteArray payload = Level(0, ":50dB") + c.record + Level(20, ":51dB");
    ASSERT_TRUE(item.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
    ASSERT_TRUE(item.Decode());
    // The -1 presets show which outputs a refused record has touched. A wrong mark or line end
    // leaves both alone, whereas a missing number is noticed after the time was set, so 0.01 comes
    // back with the level still -1.
    double time = -1;
    double level = -1;
    EXPECT_EQ(item.GetSample(1, time, level), c.ok) << c.name;
    EXPECT_DOUBLE_EQ(time, c.time) << c.name;
    EXPECT_DOUBLE_EQ(level, c.level) << c.name;
    // Sample 2 starts at byte 30 whatever the record before it contains, so one bad record does
    // not shift the ones behind it.
    EXPECT_TRUE(item.GetSample(2, time, level)) << c.name;
    EXPECT_DOUBLE_EQ(level, 51.0);
  }
}

TEST(SoundFile, FortyFourBytesHoldTwoSamples) {
  CTMLSoundItemContinousData item;
  const QByteArray payload = Level(0, ":40dB") + Level(200, ":41dB") + Level(400, ":42dB").left(14);
  // Two records of 15 bytes and 14 bytes of a third make 44. The count is 44 / 15 = 2, and the cut
  // record is not offered as a sample.
  ASSERT_EQ(payload.size(), 44);
  ASSERT_TRUE(item.SetPayload(payload.constData(), 44));
  double time = 0;
  double level = 0;
  EXPECT_FALSE(item.GetSample(0, time, level));  // not decoded: not valid
  ASSERT_TRUE(item.Decode());
  EXPECT_EQ(item.GetSampleCount(), 2u);
  EXPECT_TRUE(item.GetSample(1, time, level));
  EXPECT_DOUBLE_EQ(time, 0.2);
  EXPECT_FALSE(item.GetSample(2, time, level));
}

TEST(SoundFile, SaveLoadAndTheOptionalComment) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000003.TML");
  CTMLFileSound file;
  FillSoundHeader(file);
  ASSERT_FALSE(file.Save(path));  // no measurement yet
  const QByteArray samples = Level(0, ":55.5dB") + Level(125, ":56.0dB");
  ASSERT_TRUE(file.m_Measurement.SetPayload(samples.constData(), static_cast<std::uint32_t>(samples.size())));
  ASSERT_TRUE(file.m_Measurement.Decode());
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  // The ID is padded with spaces to 16 UTF-16 characters, which gives the 32 bytes. The padding is
  // removed on reading, as the comparison with "SLM 1" below shows. The literal is split before
  // the 1 to keep it out of the octal escape.
  EXPECT_EQ(ReadFile(path), Record("Version", "SND V1.00\r\n") + Record("DateTime", Digits("240229080005")) +
                                Record("Measurement", samples) +
                                Record("ID_Index", QByteArray("S\0L\0M\0 \0" "1\0 \0 \0 \0 \0 \0 \0 \0 \0 \0 \0 \0", 32)) +
                                kEndRecord);

  CTMLFileSound reread;
  ASSERT_TRUE(reread.Load(path, kSoundAll)) << reread.LastError().toStdString();
  EXPECT_FALSE(reread.m_Comment.IsValid());
  EXPECT_EQ(reread.m_ID.m_strID, "SLM 1");
  double time = 0;
  double level = 0;
  ASSERT_TRUE(reread.m_Measurement.GetSample(1, time, level));
  EXPECT_DOUBLE_EQ(time, 0.125);
  EXPECT_DOUBLE_EQ(level, 56.0);

  ASSERT_TRUE(file.m_Comment.Set("hall 2"));
  ASSERT_TRUE(file.Save(path));
  // "Comment" is read whatever the word says; the samples only with their bit.
  ASSERT_TRUE(reread.Load(path, 0x1));
  EXPECT_EQ(reread.m_Comment.Get(), "hall 2");
  // The same object was fully loaded before, so the second load must also leave no sensor items
  // from the first.
  EXPECT_EQ(reread.m_arrSensorItems.GetSize(), 0);
}

TEST(SoundFile, IdNeverSetWritesNoIdRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("noid.TML");
  CTMLFileSound file;
  ASSERT_TRUE(file.m_Version.SetVersion(2.5f));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)));
  // A measurement of zero bytes counts as present and Save accepts it, unlike one that was never
  // given a payload. The ID is optional and is simply left out.
  ASSERT_TRUE(file.m_Measurement.SetPayload("", 0));
  file.m_Measurement.Decode();
  ASSERT_TRUE(file.Save(path));
  EXPECT_FALSE(ReadFile(path).contains("ID_Index"));
  CTMLFileSound reread;
  EXPECT_TRUE(reread.Load(path, kSoundAll));
}

TEST(SoundFile, StreamedRecordingWithRewrittenHeader) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sound.tmp");
  CTMLFileSound file;
  FillSoundHeader(file);
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  QByteArray appended;
  for (std::uint32_t i = 0; i < 40; ++i) {
    // Levels alternate and times rise by 250 ms, so the last record, number 39, must read 9.75 s
    // and 60.5 dB.
    const QByteArray r = Level(i * 250, i % 2 ? ":60.5dB" : ":61.0dB");
    ASSERT_TRUE(file.Write(r));
    appended += r;
  }
  // The start time is known only at the end: same size, written over the first copy.
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 7, 59, 0)));
  // The new date must be written before the stream is ended, because ending it closes the file.
  ASSERT_TRUE(file.m_DateTime.Rewrite(file));
  // The total is in bytes, 40 * 15 = 600, not in samples; a different number would be refused.
  ASSERT_TRUE(file.EndStreamingSave(static_cast<std::uint32_t>(appended.size())));

  CTMLFileSound reread;
  ASSERT_TRUE(reread.Load(path, kSoundAll)) << reread.LastError().toStdString();
  EXPECT_EQ(reread.m_DateTime.GetDateTime().ToQDateTime(), QDateTime(QDate(2024, 2, 29), QTime(7, 59, 0)));
  EXPECT_EQ(reread.m_Measurement.GetSampleCount(), 40u);
  double time = 0;
  double level = 0;
  ASSERT_TRUE(reread.m_Measurement.GetSample(39, time, level));
  EXPECT_DOUBLE_EQ(time, 9.75);
  EXPECT_DOUBLE_EQ(level, 60.5);
}
