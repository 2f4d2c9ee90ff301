// The escalator campaign header and the escalator sound file: what the selection word
// reads, when a file loads, Save's order and mandatory records.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <bit>

#include "TestDOVFiles.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"

using namespace dovtest;
using tmltest::kEndRecord;
using tmltest::kVersion100;
using tmltest::ReadFile;
using tmltest::Record;
using tmltest::WriteFile;

namespace {
// Listed in Save's order, which the byte comparisons rely on. The last tag is spelled with a small
// "of", unlike the member that receives it, and has to match the file exactly.
const char* const kCampaignTexts[] = {"CampaignName",   "CompanyLine1",   "CompanyLine2", "CompanyLine3",
                                      "CompanyLine4",   "ConductorLine1", "ConductorLine2",
                                      "ConductorLine3", "Comment",        "Manufacturer", "Model",
                                      "DateofConstruction"};
// Decodes to 15 September 2023, 14:30:00.
const QByteArray kDate = Record("DateTime", Digits("230915143000"));

// Uses the tag itself as the text, so a record stored in the wrong member is noticed, and adds a
// letter outside ASCII to exercise the UTF-16 conversion.
QByteArray TextRecord(const char* tag) { return Record(tag, Utf16(QString::fromLatin1(tag) + " \u00F8")); }

// A campaign file in Save's order.
QByteArray CampaignFile(bool withVersion = true) {
  // Without the version the file begins with the date. Everything behind it stays the same, so a
  // failure to load can be put down to the missing version.
  QByteArray out = withVersion ? kVersion100 + kDate : kDate;
  for (const char* tag : kCampaignTexts) out += TextRecord(tag);
  return out + kEndRecord;
}

// Low byte first: 3 gives 03 00 00 00.
QByteArray EscInt32(std::int32_t v) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}
// Takes the bit pattern of each number and writes its eight bytes from the low end, independent of
// the host. For example, 2.5 is 0x4004000000000000 and becomes six zero bytes followed by 04 40.
QByteArray Doubles(std::initializer_list<double> values) {
  QByteArray out;
  for (double v : values) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) out.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }
  return out;
}

const char* const kDeviceTexts[] = {
    "RQDeviceManufacturer",       "RQDeviceSerial",          "RQDeviceLastCalib",       "RQDeviceVersion",
    "ISO11201DeviceManufacturer", "ISO11201DeviceSerial",    "ISO11201DeviceLastCalib", "ISO11201DeviceVersion",
    "ISO11205DeviceManufacturer", "ISO11205DeviceSerial",    "ISO11205DeviceLastCalib", "ISO11205DeviceVersion"};
// The position in this list fixes the contents as well as the order: SoundFile numbers the arrays
// as it goes, so inserting a tag shifts the values of those behind it.
const char* const kArrays[] = {"PositionArray",     "AmbientArray",    "RQupArray",
                               "RQdownArray",       "ISO11201upArray", "ISO11201downArray",
                               "ISO11205upArray",   "ISO11205downArray", "RQCorrectionArray"};

// A sound file with every record, in Save's order; array k holds k + 1 + the position.
QByteArray SoundFile(bool withVersion = true) {
  QByteArray out = withVersion ? kVersion100 + kDate : kDate;
  out += TextRecord("CampaignName") + TextRecord("Comment");
  for (const char* tag : kDeviceTexts) out += TextRecord(tag);
  out += Record("NoOfMeasPos", EscInt32(3)) + Record("IndicatorK2A", Doubles({2.5}));
  // The first array holds 1, 2, 3 and the ninth 9, 10, 11. This is where the tests get 3.0 for the
  // last position and 9.0 for the first correction value.
  double k = 1.0;
  for (const char* tag : kArrays) {
    out += Record(tag, Doubles({k, k + 1.0, k + 2.0}));
    k += 1.0;
  }
  out += Record("SoundLevelMethod", EscInt32(1)) + Record("MeasurementUncertainty", Doubles({1.5}));
  return out + kEndRecord;
}

class TMLFileEscalator : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const char* name) const { return m_dir.filePath(name); }
  // A template, because the campaign and the sound file are separate classes that are loaded with
  // the same call.
  template <class File>
  bool LoadBytes(File& file, const QByteArray& bytes, std::uint32_t flags) {
    EXPECT_TRUE(WriteFile(Path("in.tml"), bytes));
    return file.Load(Path("in.tml"), flags);
  }
  QTemporaryDir m_dir;
};
}  // namespace

// Bit 0x4 selects the date here, whereas the inspection-system file uses 0x8 for it. Hence 0x5
// reads the date and 0x9 does not.
TEST_F(TMLFileEscalator, CampaignDateIsReadWithBitFour) {
  struct Case {
    std::uint32_t flags;
    bool date;
  } cases[] = {{0xFFFF, true}, {0x5, true}, {0x1, false}, {0x9, false}};
  for (const Case& c : cases) {
    CTMLFileEscalator file;
    ASSERT_TRUE(LoadBytes(file, CampaignFile(), c.flags)) << std::hex << c.flags;
    EXPECT_EQ(file.m_DateTime.IsValid(), c.date) << std::hex << c.flags;
    // The text lines are read whatever the word says.
    EXPECT_EQ(file.m_CampaignName.Get(), "CampaignName \u00F8");
    EXPECT_EQ(file.m_ConductorLine3.Get(), "ConductorLine3 \u00F8");
    EXPECT_EQ(file.m_DateOfConstruction.Get(), "DateofConstruction \u00F8");
  }
  CTMLFileEscalator file;
  ASSERT_TRUE(LoadBytes(file, CampaignFile(), 0xFFFF));
  EXPECT_EQ(file.m_DateTime.m_dtDateTime.ToQDateTime(), QDateTime(QDate(2023, 9, 15), QTime(14, 30)));
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.0f);
}

TEST_F(TMLFileEscalator, CampaignWithoutVersionLoadsOnlyWhenTheVersionIsNotAsked) {
  CTMLFileEscalator file;
  // The three loads share one object on purpose: two refusals must not prevent the third from
  // succeeding once the version bit is off.
  EXPECT_FALSE(LoadBytes(file, CampaignFile(false), 0xFFFF));
  EXPECT_FALSE(LoadBytes(file, CampaignFile(false), 0x1));
  ASSERT_TRUE(LoadBytes(file, CampaignFile(false), 0x4));
  EXPECT_EQ(file.m_strPath, Path("in.tml"));
  EXPECT_TRUE(file.m_DateTime.IsValid());
  EXPECT_FALSE(file.m_Version.IsValid());
  // Cut off before its end record it does not load at all.
  EXPECT_FALSE(LoadBytes(file, CampaignFile(false).chopped(15), 0x4));
}

TEST_F(TMLFileEscalator, CampaignSavesInItsOwnOrder) {
  // Records of another writer's order come back in Save's order.
  QByteArray shuffled = kEndRecord;
  // Prepending in a loop reverses the list. With the two steps that follow, the file starts with
  // the date, then the version, then the texts from last to first, so no record but the end record
  // stands where Save puts it.
  for (const char* tag : kCampaignTexts) shuffled.prepend(TextRecord(tag));
  shuffled.prepend(kVersion100);
  shuffled.prepend(kDate);
  CTMLFileEscalator file;
  ASSERT_TRUE(LoadBytes(file, shuffled, 0xFFFF));
  ASSERT_TRUE(file.Save(Path("PROJDATA.TML")));
  EXPECT_EQ(ReadFile(Path("PROJDATA.TML")), CampaignFile());

  // As the project page creates a set: version, date and name only.
  CTMLFileEscalator created;
  ASSERT_TRUE(created.m_Version.SetVersion(1.0f));
  COleDateTime when;
  when.SetDateTime(2023, 9, 15, 14, 30, 0);
  ASSERT_TRUE(created.m_DateTime.SetDateTime(when));
  ASSERT_TRUE(created.m_CampaignName.Set("CampaignName \u00F8"));
  ASSERT_TRUE(created.Save(Path("new.TML")));
  // The texts that were never set must be missing altogether. An empty record would make the file
  // longer than this.
  EXPECT_EQ(ReadFile(Path("new.TML")), kVersion100 + kDate + TextRecord("CampaignName") + kEndRecord);
}

TEST_F(TMLFileEscalator, SaveWithoutDateOrVersionCreatesNoFile) {
  CTMLFileEscalator campaign;
  ASSERT_TRUE(campaign.m_Version.SetVersion(1.0f));
  // The version alone is not enough, as the date is mandatory for both classes.
  EXPECT_FALSE(campaign.Save(Path("a.tml")));
  CTMLFileEscalatorSound sound;
  ASSERT_TRUE(sound.m_Version.SetVersion(1.0f));
  EXPECT_FALSE(sound.Save(Path("b.tml")));
  CTMLFileEscalatorSound noVersion;
  // Starts from a complete sound file and takes away nothing but the version, so the refusal can
  // have no other cause.
  ASSERT_TRUE(LoadBytes(noVersion, SoundFile(), 0xFFFFFFFF));
  noVersion.m_Version.SetValid(false);
  EXPECT_FALSE(noVersion.Save(Path("c.tml")));
  EXPECT_FALSE(QFile::exists(Path("a.tml")));
  EXPECT_FALSE(QFile::exists(Path("b.tml")));
  EXPECT_FALSE(QFile::exists(Path("c.tml")));
}

TEST_F(TMLFileEscalator, SoundFileReadsEveryRecordWhateverTheWord) {
  // Even 0 reads everything, the version and date included. The campaign class differs: its date
  // depends on a bit.
  for (const std::uint32_t flags : {0xFFFFFFFFu, 0u, 0x1u}) {
    CTMLFileEscalatorSound file;
    ASSERT_TRUE(LoadBytes(file, SoundFile(), flags)) << flags;
    EXPECT_TRUE(file.m_DateTime.IsValid());
    EXPECT_EQ(file.m_ISO11205DeviceLastCalib.Get(), "ISO11205DeviceLastCalib \u00F8");
    EXPECT_EQ(file.m_NoOfMeasPos.Get(), 3);
    EXPECT_EQ(file.m_SoundLevelMethod.Get(), 1);
    EXPECT_DOUBLE_EQ(file.m_IndicatorK2A.Get(), 2.5);
    EXPECT_DOUBLE_EQ(file.m_MeasurementUncertainty.Get(), 1.5);
    ASSERT_EQ(file.m_PositionArray.GetCount(), 3);
    EXPECT_DOUBLE_EQ(file.m_PositionArray.GetAt(2), 3.0);
    // The correction array is the ninth in the file and so starts with 9.
    EXPECT_DOUBLE_EQ(file.m_RQCorrectionArray.GetAt(0), 9.0);
  }
}

TEST_F(TMLFileEscalator, SoundFileWithoutVersionDoesNotLoad) {
  QByteArray badVersion = SoundFile(false);
  // A version record is present here but its text does not decode, which must be treated like a
  // missing one.
  badVersion.prepend(Record("Version", "X1.00\r\n"));
  for (const QByteArray& bytes : {SoundFile(false), badVersion}) {
    // The word 0 does not excuse the missing version, while a campaign file loads without it when
    // the bit is off.
    for (const std::uint32_t flags : {0xFFFFFFFFu, 0u}) {
      CTMLFileEscalatorSound file;
      EXPECT_FALSE(LoadBytes(file, bytes, flags));
      EXPECT_FALSE(file.ParseBytes(bytes, flags));
    }
  }
}

TEST_F(TMLFileEscalator, SoundFileSavesEveryValidRecordInItsOrder) {
  CTMLFileEscalatorSound file;
  ASSERT_TRUE(LoadBytes(file, SoundFile(), 0xFFFFFFFF));
  ASSERT_TRUE(file.Save(Path("Sound.tml")));
  EXPECT_EQ(ReadFile(Path("Sound.tml")), SoundFile());

  // A new file: values that were never set are not written, and read back invalid.
  CTMLFileEscalatorSound fresh;
  // -1 stands for a value that was not set, so 0 remains usable as a real one.
  EXPECT_EQ(fresh.m_NoOfMeasPos.Get(), -1);
  EXPECT_EQ(fresh.m_SoundLevelMethod.Get(), -1);
  ASSERT_TRUE(fresh.m_Version.SetVersion(1.0f));
  COleDateTime when;
  when.SetDateTime(2023, 9, 15, 14, 30, 0);
  ASSERT_TRUE(fresh.m_DateTime.SetDateTime(when));
  ASSERT_TRUE(fresh.m_IndicatorK2A.Set(2.5));
  // Size, validity and values are set in separate steps. Element 0 is left alone and must come out
  // as 0.0 next to the 50.0 of element 1.
  ASSERT_TRUE(fresh.m_AmbientArray.SetSize(2));
  fresh.m_AmbientArray.SetValid(true);
  ASSERT_TRUE(fresh.m_AmbientArray.SetAt(1, 50.0));
  ASSERT_TRUE(fresh.Save(Path("new.tml")));
  EXPECT_EQ(ReadFile(Path("new.tml")), kVersion100 + kDate + Record("IndicatorK2A", Doubles({2.5})) +
                                           Record("AmbientArray", Doubles({0.0, 50.0})) + kEndRecord);
  CTMLFileEscalatorSound reread;
  ASSERT_TRUE(reread.Load(Path("new.tml"), 0xFFFFFFFF));
  // Records left out by Save must read back as not set, not as zero or empty values that would
  // look measured.
  EXPECT_FALSE(reread.m_Comment.IsValid());
  EXPECT_FALSE(reread.m_NoOfMeasPos.IsValid());
  EXPECT_FALSE(reread.m_RQupArray.IsValid());
  EXPECT_DOUBLE_EQ(reread.m_AmbientArray.GetAt(1), 50.0);
}
