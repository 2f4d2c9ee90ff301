// The inspection-system test file: reading the records by their selection bits, the
// test-control unit's sensor record, the project name, Save's order and mandatory records,
// and that a file read and saved again is the same bytes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestDOVFiles.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/SensorRegistry.h"
#include "tml/CTMLFileDOV.h"

using namespace dovtest;
using tmltest::kEndRecord;
using tmltest::ReadFile;
using tmltest::Record;
using tmltest::WriteFile;

namespace {
constexpr std::uint32_t kAll = 0xFFFF;  // what the callers pass

// The length is given because these are raw key codes, not text. Each byte is a position in the
// device's character table, so the same six codes spell another name under another layout.
const QByteArray kLift42("\x1F\x12\x1A\x0F\x03\x01", 6);  // "LIFT42" in layout 0
const QByteArray kS7("\x18\x06", 2);                       // "S7"

// Writes the value low byte first whatever the host's byte order, which is the form the file's
// integers take: 1 gives 01 00 00 00 and -1 gives FF FF FF FF.
QByteArray Int32(std::int32_t v) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  return out;
}

// The defaults describe a complete file, so a test changes just the field it is about. DOVFile()
// without arguments therefore doubles as the expected result where a missing record has been added
// back.
struct FileSpec {
  ParamSpec params;
  bool withParams = true;
  bool withDate = true;
  bool withCampaign = true;
  bool withTimeOffset = true;
  std::int32_t elevatorType = 1;
  QByteArray projectRecord = ProjectRecord(kLift42, kS7);
};

// The order is part of the expectation. DOVFile writes the lines in this sequence and the tests
// compare whole files with Save's output, so moving a tag here makes the round trips fail.
const char* const kLineTags[] = {"CompanyLine1",       "CompanyLine2",       "CompanyLine3",   "CompanyLine4",
                                 "ConductorLine1",     "ConductorLine2",     "ConductorLine3", "ConductorCertLine1",
                                 "ConductorCertLine2", "ConductorCertLine3", "WitnessLine1",   "WitnessLine2",
                                 "WitnessLine3",       "Comment"};

// A complete file with its records in the order Save writes them.
QByteArray DOVFile(const FileSpec& spec = {}) {
  // The version record has to stay in front: one test removes it by cutting off exactly its length
  // from the start.
  QByteArray out = kDOVVersion122;
  if (spec.withTimeOffset) out += Record("TimeOffset", QByteArray("\x01", 1));
  if (spec.withParams) out += Record("Parameters", ParamRecord(spec.params));
  if (spec.withDate) out += Record("DateTime", Digits("240301101530"));
  out += Record("ProjectData", spec.projectRecord);
  // Two entries, so that the counts can be told apart: GetTestCount gives 2 for 0, and 1 each for
  // 8 and 32.
  out += Record("TestData", TestEntry(3, 10, 20) + TestEntry(0, 30, 40));
  // Each line carries its own tag in lower case, so a text that lands in the wrong member shows
  // up. The umlaut is there because plain ASCII would not reveal a wrong character conversion.
  for (const char* tag : kLineTags) out += Record(tag, Utf16(QString::fromLatin1(tag).toLower() + " \u00E4"));
  out += Record("ElevatorType", Int32(spec.elevatorType));
  if (spec.withCampaign) out += Record("CampaignName", Utf16("Campaign 7"));
  return out + kEndRecord;
}

// Each test gets its own instance and so its own empty directory. That is what gives the checks
// that no file was created their meaning.
class TMLFileDOV : public ::testing::Test {
protected:
  // The key codes of project names are decoded through this table. Filling it once before the
  // first test of the suite is enough, as the tests only read names through it.
  static void SetUpTestSuite() { FillDeviceCharTable(); }
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  // The default calibration period is a global that one test sets to 1000. It is put back here,
  // after a failed test too, because a later test in the same program requires 365.
  void TearDown() override { g_nDefaultCalibDays = 365; }

  QString Path(const char* name = "PROJDATA.TML") const { return m_dir.filePath(name); }
  // Writes `bytes` to a file and loads it with `flags`.
  bool LoadBytes(CTMLFileDOV& file, const QByteArray& bytes, std::uint32_t flags = kAll) {
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
    // void. After a failed write the load still runs and its result is returned.
    EXPECT_TRUE(WriteFile(Path("in.TML"), bytes));
    return file.Load(Path("in.TML"), flags);
  }

  QTemporaryDir m_dir;
};
}  // namespace

TEST_F(TMLFileDOV, LoadsEveryRecordOfACompleteFile) {
  CTMLFileDOV file;
  ASSERT_TRUE(LoadBytes(file, DOVFile())) << file.LastError().toStdString();
  // 1.22 has no exact binary form, so the comparison allows the few last-place steps that
  // EXPECT_FLOAT_EQ tolerates.
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.22f);
  EXPECT_EQ(file.m_TimeOffset.Get(), 1);
  EXPECT_EQ(file.m_Parameters.GetStandard(), 2);
  EXPECT_EQ(file.m_Parameters.GetUnitSystem(), 1);
  // The digits are two each for year, month, day, hour, minute and second: "240301101530" is 1
  // March 2024, 10:15:30.
  EXPECT_EQ(file.m_DateTime.m_dtDateTime.ToQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30)));
  // The four bytes of this number differ, so a wrong byte order cannot pass unnoticed.
  EXPECT_EQ(file.m_ProjectData.m_ProjectData.dwNumber, 0x12345678u);
  EXPECT_EQ(file.m_ProjectData.GetLiftSerialNo(), "S7");
  EXPECT_EQ(file.m_TestData.GetTestCount(0), 2);
  EXPECT_EQ(file.m_TestData.GetTestCount(8), 1);
  EXPECT_EQ(file.m_TestData.GetTestCount(32), 1);
  EXPECT_EQ(file.m_CompanyLine1.Get(), QString::fromUtf8("companyline1 ä"));
  EXPECT_EQ(file.m_WitnessLine3.Get(), QString::fromUtf8("witnessline3 ä"));
  EXPECT_EQ(file.m_Comment.Get(), QString::fromUtf8("comment ä"));
  EXPECT_EQ(file.m_ElevatorType.m_nValue, 1);
  EXPECT_EQ(file.m_CampaignName.Get(), "Campaign 7");
}

// The words are sums of bits: 0x5 is 0x1 for the version plus 0x4 for the parameters. In the same
// way 0x8 brings the date, 0x400 the project data together with the campaign name, and 0x800 the
// test data.
TEST_F(TMLFileDOV, SelectionBitsDecideWhatIsRead) {
  struct Case {
    std::uint32_t flags;
    bool params, date, project, tests;
  } cases[] = {
      {0xFFFF, true, true, true, true},  {0x1, false, false, false, false}, {0x5, true, false, false, false},
      {0x9, false, true, false, false},  {0x401, false, false, true, false}, {0x801, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A new object for each word. A record kept from an earlier load would make a bit look as if
    // it had been honoured.
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, DOVFile(), c.flags)) << std::hex << c.flags;
    EXPECT_EQ(file.m_Parameters.IsValid(), c.params) << std::hex << c.flags;
    EXPECT_EQ(file.m_DateTime.IsValid(), c.date) << std::hex << c.flags;
    EXPECT_EQ(file.m_ProjectData.IsValid(), c.project) << std::hex << c.flags;
    EXPECT_EQ(file.m_CampaignName.IsValid(), c.project) << std::hex << c.flags;
    EXPECT_EQ(file.m_TestData.IsValid(), c.tests) << std::hex << c.flags;
    // Lines, time offset and lift type are read whatever the word says.
    EXPECT_EQ(file.m_Comment.Get(), "comment \u00E4") << std::hex << c.flags;
    EXPECT_TRUE(file.m_TimeOffset.IsValid());
    EXPECT_TRUE(file.m_ElevatorType.IsValid());
  }
  CTMLFileDOV noVersion;
  // Cuts the version record off the front. With the version bit set, a file without that record
  // must fail to load, however complete the rest is.
  EXPECT_FALSE(LoadBytes(noVersion, DOVFile().mid(kDOVVersion122.size())));
}

TEST_F(TMLFileDOV, ReadAndSavedAgainIsTheSameBytesForEveryCharacterSet) {
  // The character set selects the layout in which the project name is decoded, and several sets
  // share one. The coded name must nevertheless go back with the codes it was read with, whichever
  // set the block states.
  for (int code = 0; code <= 13; ++code) {
    FileSpec spec;
    spec.params.charSet = static_cast<std::uint8_t>(code);
    const QByteArray original = DOVFile(spec);
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, original)) << code;
    ASSERT_TRUE(file.Save(Path())) << code << file.LastError().toStdString();
    EXPECT_EQ(ReadFile(Path()), original) << "character set " << code;
  }
}

TEST_F(TMLFileDOV, SaveWritesItsOwnOrderAndLeavesOutWhatIsNotValid) {
  // Records of another writer's order, an unknown record, no test data and a parameter
  // block with a bad checksum: the file still loads, and Save writes the valid records in
  // its own order. The damaged block is the unit's all the same: it goes back as it was read.
  QByteArray badParams = ParamRecord();
  // Flips one bit and leaves the stored checksum alone, so the two no longer agree while the block
  // keeps its length.
  badParams[1555] = static_cast<char>(badParams[1555] ^ 0x40);
  const QByteArray bytes = Record("Comment", Utf16("c")) + Record("ProjectData", ProjectRecord()) +
                           Record("Unknown", "x") + Record("Parameters", badParams) +
                           Record("DateTime", Digits("240301101530")) + kDOVVersion122 + kEndRecord;
  CTMLFileDOV file;
  ASSERT_TRUE(LoadBytes(file, bytes));
  // The invalid block must not leak values: the serial text is empty and the standard is -1, where
  // an intact block gives 2. With no usable block there is no unit to register either.
  EXPECT_FALSE(file.m_Parameters.IsValid());
  EXPECT_EQ(file.m_Parameters.GetSerialText(), "");
  EXPECT_EQ(file.m_Parameters.GetStandard(), -1);
  EXPECT_EQ(file.m_arrSensors.GetSize(), 0);
  EXPECT_FALSE(file.m_bSensorsRead);
  ASSERT_TRUE(file.Save(Path()));
  // The version moves from last to first and the unknown record is dropped. "Parameters" is the
  // exception to leaving out what is not valid: its damaged bytes are written unchanged.
  EXPECT_EQ(ReadFile(Path()), kDOVVersion122 + Record("Parameters", badParams) +
                                  Record("DateTime", Digits("240301101530")) + Record("ProjectData", ProjectRecord()) +
                                  Record("Comment", Utf16("c")) + kEndRecord);
}

TEST_F(TMLFileDOV, SaveWithoutAMandatoryRecordCreatesNoFile) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    void (*spoil)(CTMLFileDOV&);
  } cases[] = {
      {"version", [](CTMLFileDOV& f) { f.m_Version.SetValid(false); }},
      {"date and time", [](CTMLFileDOV& f) { f.m_DateTime.SetValid(false); }},
      {"project data", [](CTMLFileDOV& f) { f.m_ProjectData.SetValid(false); }},
  };
  for (const Case& c : cases) {
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, DOVFile()));
    c.spoil(file);
    EXPECT_FALSE(file.Save(Path("out.TML"))) << c.name;
    // Refusing is not sufficient: nothing may be left on disk, not even an empty file. The input
    // is named "in.TML", so it cannot be mistaken for the output.
    EXPECT_FALSE(QFile::exists(Path("out.TML"))) << c.name;
    EXPECT_FALSE(file.LastError().isEmpty()) << c.name;
  }
  // A project record of 71 bytes stays invalid, so such a file cannot be saved.
  FileSpec spec;
  // One byte short of the 72 that a project record has. The load itself succeeds and the loss
  // shows only in the record's validity, which then blocks Save.
  spec.projectRecord = ProjectRecord().left(71);
  CTMLFileDOV shortProject;
  ASSERT_TRUE(LoadBytes(shortProject, DOVFile(spec)));
  EXPECT_FALSE(shortProject.m_ProjectData.IsValid());
  EXPECT_FALSE(shortProject.Save(Path("out.TML")));
  EXPECT_FALSE(QFile::exists(Path("out.TML")));
}

TEST_F(TMLFileDOV, NewFileFromTheProgram) {
  // As the project page builds a hydraulic test set: no parameter block, layout 0.
  CTMLFileDOV file;
  // Save demands version, date and project data, so these are set first. The records not set here
  // have to be missing from the file, not written empty.
  ASSERT_TRUE(file.m_Version.SetVersion(1.22f));
  COleDateTime created;
  created.SetDateTime(2025, 11, 30, 8, 5, 0);
  ASSERT_TRUE(file.m_DateTime.SetDateTime(created));
  DOVPROJECTDATA data;
  data.dwNumber = 7;
  data.wRatedLoad = 630;
  ASSERT_TRUE(file.m_ProjectData.SetProjectData(data));
  ASSERT_TRUE(file.m_ProjectData.SetProjectName("LIFT42"));
  ASSERT_TRUE(file.m_ElevatorType.Set(1));
  ASSERT_TRUE(file.m_WitnessLine1.Set("W"));
  ASSERT_TRUE(file.Save(Path()));

  // The expected record is built by hand, independently of the class under test. Bytes not touched
  // below stay zero.
  QByteArray project(72, '\0');
  project[0] = 7;
  // The name field takes 16 bytes from offset 4. "LIFT42" fills six of them and the other ten are
  // 0xFF, not zero.
  project.replace(4, 16, kLift42 + QByteArray(10, '\xFF'));
  // 630 is 0x0276, so 0x76 goes to byte 36 and 0x02 to byte 37.
  project[36] = static_cast<char>(630 & 0xFF);
  project[37] = static_cast<char>(630 >> 8);
  EXPECT_EQ(ReadFile(Path()), kDOVVersion122 + Record("DateTime", Digits("251130080500")) +
                                  Record("ProjectData", project) + Record("WitnessLine1", Utf16("W")) +
                                  Record("ElevatorType", Int32(1)) + kEndRecord);
}

TEST_F(TMLFileDOV, TimeOffsetIsWrittenOnlyOnceItHoldsAValue) {
  FileSpec spec;
  spec.withTimeOffset = false;
  CTMLFileDOV file;
  ASSERT_TRUE(LoadBytes(file, DOVFile(spec)));
  EXPECT_FALSE(file.m_TimeOffset.IsValid());
  ASSERT_TRUE(file.Save(Path()));
  EXPECT_EQ(ReadFile(Path()), DOVFile(spec));
  // As the inspection-system page marks a matched set.
  ASSERT_TRUE(file.m_TimeOffset.Set(1));
  ASSERT_TRUE(file.Save(Path()));
  EXPECT_EQ(ReadFile(Path()), DOVFile());
}

// Option bit 0x2 raises the period to at least 730 days and does not shorten a longer default: 365
// becomes 730, while 1000 stays 1000. The value 0x5 has other bits but not this one, so the
// default of 365 applies.
TEST_F(TMLFileDOV, RegistersTheTestControlUnit) {
  struct Case {
    const char* name;
    std::int32_t options;
    int defaultDays;
    int period;
  } cases[] = {
      {"two-year bit, default 365", 0x2, 365, 730},
      {"two-year bit among others", 0x7, 365, 730},
      {"two-year bit, default larger", 0x2, 1000, 1000},
      {"no two-year bit", 0x5, 365, 365},
  };
  for (const Case& c : cases) {
    // Must be set before the load, because the unit's period is worked out while the file is read.
    g_nDefaultCalibDays = c.defaultDays;
    FileSpec spec;
    spec.params.options = c.options;
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, DOVFile(spec))) << c.name;
    ASSERT_TRUE(file.m_bSensorsRead) << c.name;
    // Fatal on purpose, as the next step dereferences the first entry.
    ASSERT_EQ(file.m_arrSensors.GetSize(), 1) << c.name;
    const SENSORREPORTITEM unit = *file.m_arrSensors.GetAt(0);
    EXPECT_EQ(unit.calibPeriod, c.period) << c.name;
    EXPECT_EQ(unit.serial, "0A1B2C3D4E5F") << c.name;
    EXPECT_EQ(unit.version, "1.22") << c.name;
    EXPECT_EQ(unit.calibDate, QDateTime(QDate(2023, 6, 15), QTime(0, 0))) << c.name;
    EXPECT_EQ(unit.prodDate, QDateTime(QDate(2021, 2, 1), QTime(0, 0))) << c.name;
    EXPECT_EQ(unit.lastUseDate, QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30))) << c.name;
  }
}

TEST_F(TMLFileDOV, UnitRegistrationNeedsSerialDatesAndVersion) {
  // Without "DateTime" the unit is registered with the zero last-use date.
  FileSpec noDate;
  noDate.withDate = false;
  CTMLFileDOV file;
  ASSERT_TRUE(LoadBytes(file, DOVFile(noDate)));
  ASSERT_EQ(file.m_arrSensors.GetSize(), 1);
  // 30 December 1899 is day zero of the OLE date type, so an absent date appears as that day and
  // not as an invalid one.
  EXPECT_EQ(file.m_arrSensors.GetAt(0)->lastUseDate, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

  // Without a parameter block, with an impossible calibration date or without the
  // version (not requested) nothing is registered, and a later Parse forgets the unit.
  FileSpec noParams;
  noParams.withParams = false;
  FileSpec badDate;
  // Month 13 makes the calibration date impossible.
  badDate.params.calib[1] = 13;
  // The same object is used on purpose: it still lists the unit of the previous file, and an empty
  // list afterwards proves that parsing clears it.
  ASSERT_TRUE(file.ParseBytes(DOVFile(noParams), kAll));
  EXPECT_EQ(file.m_arrSensors.GetSize(), 0);
  EXPECT_FALSE(file.m_bSensorsRead);
  ASSERT_TRUE(file.ParseBytes(DOVFile(badDate), kAll));
  EXPECT_EQ(file.m_arrSensors.GetSize(), 0);
  // The file does contain the version, and the previous parse read one. Neither counts when the
  // version bit is off.
  ASSERT_TRUE(file.ParseBytes(DOVFile(), kAll & ~1u));
  EXPECT_EQ(file.m_arrSensors.GetSize(), 0);
}

TEST_F(TMLFileDOV, CampaignNameIsTheProjectNameWhenItsBitIsSet) {
  CTMLFileDOV withCampaign;
  ASSERT_TRUE(LoadBytes(withCampaign, DOVFile()));
  // The project record still holds the coded name "LIFT42" here. The campaign name takes
  // precedence over it.
  EXPECT_EQ(withCampaign.m_ProjectData.GetProjectName(), "Campaign 7");

  FileSpec spec;
  spec.withCampaign = false;
  CTMLFileDOV coded;
  ASSERT_TRUE(LoadBytes(coded, DOVFile(spec)));
  EXPECT_EQ(coded.m_ProjectData.GetProjectName(), "LIFT42");

  CTMLFileDOV notSelected;
  // Bit 0x400 governs the project data and the campaign name together, so clearing it must leave
  // no project name text behind.
  ASSERT_TRUE(LoadBytes(notSelected, DOVFile(), kAll & ~0x400u));
  EXPECT_FALSE(notSelected.m_CampaignName.IsValid());
  EXPECT_TRUE(notSelected.m_ProjectData.m_strProjectNameText.isEmpty());
}

TEST_F(TMLFileDOV, ParameterBlockGivesTheLayoutOfTheCodedNames) {
  // Code 21 is '[' on the US English keys (layouts 0, 4 and 12), 'Å' on the Norwegian
  // ones (layout 2); code 16 is 'Y' in US English and 'Z' on the German keys (layout 1).
  struct Case {
    std::uint8_t charSet;
    int layout;
    QString name;
  } cases[] = {{0, 0, "[Y"}, {1, 1, "\u00DCZ"}, {2, 12, "[Y"}, {12, 12, "[Y"}, {3, 4, "[Y"}, {4, 4, "[Y"}};
  for (const Case& c : cases) {
    FileSpec spec;
    // A campaign name would replace the coded name and hide the layout this test looks at.
    spec.withCampaign = false;
    spec.params.charSet = c.charSet;
    // Codes 21 and 16, chosen because both change between US English and German keys: "[Y" becomes
    // "ÜZ".
    spec.projectRecord = ProjectRecord(QByteArray("\x15\x10", 2));
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, DOVFile(spec))) << int(c.charSet);
    EXPECT_EQ(file.m_ProjectData.m_nCharLayout, c.layout) << int(c.charSet);
    EXPECT_EQ(file.m_ProjectData.GetProjectName(), c.name) << int(c.charSet);
  }
  // A later file without a valid parameter block keeps the layout.
  FileSpec german;
  german.params.charSet = 1;
  FileSpec noParams;
  noParams.withParams = false;
  CTMLFileDOV file;
  ASSERT_TRUE(LoadBytes(file, DOVFile(german)));
  ASSERT_TRUE(LoadBytes(file, DOVFile(noParams)));
  EXPECT_EQ(file.m_ProjectData.m_nCharLayout, 1);
}

TEST_F(TMLFileDOV, ElevatorTypeTellsHydraulicLifts) {
  struct Case {
    std::int32_t type;
    bool hydraulic;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const Case& c : cases) {
    FileSpec spec;
    spec.elevatorType = c.type;
    CTMLFileDOV file;
    ASSERT_TRUE(LoadBytes(file, DOVFile(spec)));
    EXPECT_EQ(file.IsHydraulicLift(), c.hydraulic) << c.type;
  }
  // A new object holds -1, the value for a type not yet known, and that must not count as
  // hydraulic.
  CTMLFileDOV fresh;
  EXPECT_EQ(fresh.m_ElevatorType.m_nValue, -1);
  EXPECT_FALSE(fresh.IsHydraulicLift());
}
