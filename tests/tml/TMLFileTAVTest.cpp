// The load-device file classes: record selection, mandatory records, the sensor list,
// Save and its record order, the rate and layout of continuous recordings, the marker of
// single-channel recordings, and the streaming save.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include "TestTAVFiles.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/SensorRegistry.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"

using namespace tavtest;
using tmltest::ReadFile;
using tmltest::WriteFile;

namespace {
constexpr std::uint32_t kTavAll = 0xFFFF;
// The low six bits, which select the header records. The bits for measurement records lie above
// them, so a load with this word does not insist on a class's own mandatory record.
constexpr std::uint32_t kHeaderOnly = 0x3F;

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// One class of the family with a complete file of its kind, its records in Save order.
struct Kind {
  // Holds a factory and not an object, because the tests need several fresh objects of the same
  // class for one file.
  const char* name;
  std::function<std::unique_ptr<CTMLFileTAV>()> make;
  QByteArray records;  // behind the header records, before the end record
};

// The first entry must remain the weight file, since other tests take Kinds()[0] as such. Negative
// numbers are included to check the signed 16-bit values: E7 FF is -25 and 9C FF is -100.
std::vector<Kind> Kinds() {
  // Twelve 16-bit values from 500 in steps of 3, so 500 to 533, in 24 bytes.
  const QByteArray weights = Record("Singleweights", Twelve(500, 3));
  return {
      {"weight", [] { return std::make_unique<CTMLFileTAVWeight>(); }, weights + Comment()},
      {"tensioning", [] { return std::make_unique<CTMLFileTAVTensioning>(); },
       Record("LifeTimeDiff", Bytes({0xE7, 0xFF})) + Record("SingleweightsA", Twelve(600, -2)) +
           Record("SingleweightsB", Twelve(400, 7)) + Comment()},
      {"balance", [] { return std::make_unique<CTMLFileTAVCWBalance>(); },
       Record("CarWeight", Bytes({0x20, 0x03})) + Record("CounterWeight", Bytes({0x84, 0x03})) +
           Record("RatedLoad", Bytes({0x20, 0x03})) + Record("WeightBalance", Bytes({0x01, 0x02})) + Comment() +
           Record("Traction", Bytes({0x07, 0x05, 0x00, 0x01, 0x04, 0x00}))},
      {"comb plate", [] { return std::make_unique<CTMLFileTAVCombPlate>(); },
       Comment() + Record("Combplate", Bytes({0x9C, 0xFF, 0x01, 0x03}))},
      {"continuous", [] { return std::make_unique<CTMLFileTAVContinousData>(); },
       Record("Measurement", Twelve(-6, 1) + Twelve(100, 1)) + Comment()},
  };
}

// The header in Save's order, the records of the class, then the end record. A saved file can be
// compared with this directly.
QByteArray FullFile(const Kind& kind) { return Header().All() + kind.records + kEnd; }

// Header records filled as a recording fills them.
void FillHeader(CTMLFileTAV& file, float version = 3.67f) {
  ASSERT_TRUE(file.m_Version.SetVersion(version));
  TAVPARAMETERS block;
  const QByteArray bytes = ParameterBlock();
  // Copies as many bytes as the helper returns, so the block's array must be at least that long.
  std::copy(bytes.begin(), bytes.end(), block.data);
  ASSERT_TRUE(file.m_Parameters.SetParameters(block));
  // The braces zero the whole table, leaving the other eleven channels inactive.
  std::array<TAVSENSORENTRY, 12> sensors{};
  // Both the active mark and the second flag are needed for a sensor to be listed. With the device
  // itself, a file filled this way therefore lists two entries.
  sensors[0].byActive = 1;
  sensors[0].byFlag = 1;
  sensors[0].bySerial[5] = 0x42;
  sensors[0].byCalibDay = 1;
  sensors[0].byCalibMonth = 1;
  sensors[0].byCalibYear = 24;
  ASSERT_TRUE(file.m_SensorData.SetSensorData(sensors));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 3, 5, 14, 7, 9)));
  // Save can do without a suspension, but the streaming save refuses to start without a valid one.
  ASSERT_TRUE(file.m_Suspension.SetSuspension(0));
  ASSERT_TRUE(file.m_ID.SetID("LOAD TEST"));
}
}  // namespace

TEST(TMLFileTAV, EachClassSurvivesLoadSaveLoadUnchanged) {
  QTemporaryDir dir;
  for (const Kind& kind : Kinds()) {
    const QString in = dir.filePath(QString("in %1.TML").arg(kind.name));
    const QString out = dir.filePath(QString("out %1.TML").arg(kind.name));
    ASSERT_TRUE(WriteFile(in, FullFile(kind)));
    auto file = kind.make();
    ASSERT_TRUE(file->Load(in, kTavAll)) << kind.name << ": " << file->LastError().toStdString();
    ASSERT_TRUE(file->Save(out)) << kind.name << ": " << file->LastError().toStdString();
    EXPECT_EQ(ReadFile(out), FullFile(kind)) << kind.name;
    // The second pass uses a new object on the saved file and writes over the first input. This
    // shows that the output is readable again and does not change from one generation to the next.
    auto again = kind.make();
    ASSERT_TRUE(again->Load(out, kTavAll)) << kind.name;
    ASSERT_TRUE(again->Save(in)) << kind.name;
    EXPECT_EQ(ReadFile(in), FullFile(kind)) << kind.name;
  }
}

TEST(TMLFileTAV, LoadedWithHeaderBitsOnlyItSavesWithoutItsMeasurementRecords) {
  QTemporaryDir dir;
  for (const Kind& kind : Kinds()) {
    const QString in = dir.filePath(QString("in %1.TML").arg(kind.name));
    const QString out = dir.filePath(QString("out %1.TML").arg(kind.name));
    ASSERT_TRUE(WriteFile(in, FullFile(kind)));
    auto file = kind.make();
    // Succeeds although the measurement records are passed over, because they are mandatory only
    // when their bits are requested.
    ASSERT_TRUE(file->Load(in, kHeaderOnly)) << kind.name << ": " << file->LastError().toStdString();
    ASSERT_TRUE(file->Save(out)) << kind.name;
    // "Comment" and the always-read records stay; the selected-by-bit ones are gone.
    const QByteArray saved = ReadFile(out);
    EXPECT_TRUE(saved.startsWith(Header().All())) << kind.name;
    EXPECT_TRUE(saved.contains(Comment())) << kind.name;
    // The search is for part of a name, so "Singleweights" also covers the A and B records of the
    // tensioning file. "RatedLoad", "Traction" and "Combplate" are not checked here.
    for (const char* tag : {"Singleweights", "LifeTimeDiff", "CarWeight", "WeightBalance", "Measurement"}) {
      EXPECT_FALSE(saved.contains(tag)) << kind.name << " " << tag;
    }
  }
}

// The two expected values belong to the header word and the full word. Tensioning needs its B
// weights but not the A ones, and a comb plate file needs no measurement record. Without the
// version or "ID_Index" even the header word fails. The short weights have 23 bytes instead of 24,
// which counts as missing.
TEST(TMLFileTAV, MandatoryRecordsCountOnlyWhenRequested) {
  const Header h;
  const struct {
    const char* name;
    std::function<std::unique_ptr<CTMLFileTAV>()> make;
    QByteArray file;
    bool headerOnly;
    bool all;
  } cases[] = {
      {"weight without Singleweights", [] { return std::make_unique<CTMLFileTAVWeight>(); }, h.All() + kEnd, true, false},
      {"weight with short Singleweights", [] { return std::make_unique<CTMLFileTAVWeight>(); },
       h.All() + Record("Singleweights", Twelve(1, 1).left(23)) + kEnd, true, false},
      {"tensioning without SingleweightsB", [] { return std::make_unique<CTMLFileTAVTensioning>(); },
       h.All() + Record("SingleweightsA", Twelve(1, 1)) + kEnd, true, false},
      {"tensioning with SingleweightsB only", [] { return std::make_unique<CTMLFileTAVTensioning>(); },
       h.All() + Record("SingleweightsB", Twelve(1, 1)) + kEnd, true, true},
      {"balance without WeightBalance", [] { return std::make_unique<CTMLFileTAVCWBalance>(); },
       h.All() + Record("CarWeight", Bytes({1, 0})) + kEnd, true, false},
      {"comb plate without Combplate", [] { return std::make_unique<CTMLFileTAVCombPlate>(); }, h.All() + kEnd, true, true},
      {"continuous without Measurement", [] { return std::make_unique<CTMLFileTAVContinousData>(); }, h.All() + kEnd,
       true, false},
      {"continuous without ID_Index", [] { return std::make_unique<CTMLFileTAVContinousData>(); },
       h.version + h.parameters + Record("Measurement", Twelve(0, 1)) + kEnd, false, false},
      {"no version", [] { return std::make_unique<CTMLFileTAVCombPlate>(); }, h.id + h.parameters + kEnd, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.make()->ParseBytes(c.file, kHeaderOnly), c.headerOnly) << c.name;
    // A second object for the full word, so that neither records nor the error text of the first
    // parse can influence the result.
    auto file = c.make();
    EXPECT_EQ(file->ParseBytes(c.file, kTavAll), c.all) << c.name;
    if (!c.all) {
      EXPECT_FALSE(file->LastError().isEmpty()) << c.name;
    }
  }
}

TEST(TMLFileTAV, TheBaseClassReadsNothing) {
  CTMLFileTAV file;
  // The header is complete and the end record is present, so the refusal comes from the base class
  // itself. Only the derived classes can read a file.
  EXPECT_FALSE(file.ParseBytes(Header().All() + kEnd, kTavAll));
}

TEST(TMLFileTAV, CombPlateWithoutItsRecordSavesWithoutIt) {
  QTemporaryDir dir;
  CTMLFileTAVCombPlate file;
  // A missing "Combplate" record is accepted even with all bits set, and Save then adds no empty
  // one in its place.
  ASSERT_TRUE(file.ParseBytes(Header().All() + kEnd, kTavAll));
  ASSERT_TRUE(file.Save(dir.filePath("c.TML")));
  EXPECT_EQ(ReadFile(dir.filePath("c.TML")), Header().All() + kEnd);
}

TEST(TMLFileTAV, SaveNeedsTheHeaderRecordsButNotTheSuspension) {
  QTemporaryDir dir;
  const Header h;
  // Loaded without the parameter bit: no file is written.
  CTMLFileTAVWeight weight;
  // Bit 0x4 selects the parameter block. The weights load without it, yet the object lacks a
  // record that Save insists on.
  ASSERT_TRUE(weight.ParseBytes(FullFile(Kinds()[0]), kTavAll & ~0x4u));
  EXPECT_FALSE(weight.Save(dir.filePath("w.TML")));
  EXPECT_FALSE(QFile::exists(dir.filePath("w.TML")));
  // A parameter block with a wrong sum loads (the record stays invalid) but cannot be saved.
  QByteArray bad = WithSum(ParameterBlock());
  // The sum was added first, so changing a byte afterwards makes the two disagree. Unlike the
  // inspection-system file, which writes a damaged block back as it was read, this class then
  // refuses to save.
  bad[0] = static_cast<char>(bad[0] + 1);
  CTMLFileTAVWeight corrupt;
  ASSERT_TRUE(corrupt.ParseBytes(h.version + h.id + Record("Parameters", bad) + h.sensors + h.dateTime +
                                     Record("Singleweights", Twelve(1, 1)) + kEnd,
                                 kTavAll));
  EXPECT_FALSE(corrupt.m_Parameters.IsValid());
  EXPECT_FALSE(corrupt.Save(dir.filePath("w.TML")));
  // Without "Suspension" Save leaves it out.
  CTMLFileTAVWeight noSuspension;
  ASSERT_TRUE(noSuspension.ParseBytes(h.version + h.id + h.parameters + h.sensors + h.dateTime +
                                          Record("Singleweights", Twelve(1, 1)) + kEnd,
                                      kTavAll));
  ASSERT_TRUE(noSuspension.Save(dir.filePath("w.TML")));
  // Every other record keeps its place when the suspension is absent.
  EXPECT_EQ(ReadFile(dir.filePath("w.TML")),
            h.version + h.id + h.parameters + h.sensors + h.dateTime + Record("Singleweights", Twelve(1, 1)) + kEnd);
}

TEST(TMLFileTAV, SensorListHoldsTheDeviceAndTheFlaggedSensors) {
  // The periods below build on this global. The check makes a value left behind by another test
  // fail here, where the cause is plain.
  ASSERT_EQ(g_nDefaultCalibDays, 365);
  const Header h;
  // Flag 0x80 in the parameter block raises the period from 365 to 730 days, for the device and
  // its sensors alike.
  for (const std::uint32_t flags : {0x0u, 0x80u}) {
    CTMLFileTAVWeight file;
    // Channel 2 is active without its second flag; channels 1, 3, ... are not active.
    const QByteArray bytes = h.version + h.id + Record("Parameters", WithSum(ParameterBlock(flags))) +
                             Record("Sensordata", SensorTable(0xFFF & ~0x4)) + h.dateTime +
                             Record("Singleweights", Twelve(1, 1)) + kEnd;
    ASSERT_TRUE(file.ParseBytes(bytes, kTavAll)) << file.LastError().toStdString();
    EXPECT_TRUE(file.m_bSensorsRead);
    const std::vector<SENSORREPORTITEM> list = file.m_arrSensors.Snapshot();
    // Six channels are active, the even ones. The mask clears the second flag of channel 2, which
    // leaves five sensors plus the device.
    ASSERT_EQ(list.size(), 6u);  // the device and channels 0, 4, 6, 8, 10
    const int period = flags ? 730 : 365;
    EXPECT_EQ(list[0].serial, "00020A1B2C3D");
    EXPECT_EQ(list[0].version, "3.67");
    EXPECT_EQ(list[0].calibDate, At(2023, 6, 15));
    EXPECT_EQ(list[0].prodDate, At(2019, 2, 1));
    EXPECT_EQ(list[0].lastUseDate, At(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(list[0].calibPeriod, period);
    // The first digit of each byte is the channel number: channel 4 gives 40 to 45 and channel 10
    // gives A0 to A5. The missing row 20 to 25 is channel 2.
    const char* serials[] = {"000102030405", "404142434445", "606162636465", "808182838485", "A0A1A2A3A4A5"};
    for (int i = 0; i < 5; ++i) {
      const SENSORREPORTITEM& s = list[1 + i];
      EXPECT_EQ(s.serial, serials[i]) << i;
      // A sensor entry has no version and no production date of its own. The last-use date and the
      // period come from the file as a whole.
      EXPECT_EQ(s.version, "") << i;
      EXPECT_EQ(s.calibDate, At(2023, 6, 15)) << i;
      EXPECT_EQ(s.prodDate, SensorZeroDate()) << i;
      EXPECT_EQ(s.lastUseDate, At(2024, 3, 5, 14, 7, 9)) << i;
      EXPECT_EQ(s.calibPeriod, period) << i;
    }
  }
}

TEST(TMLFileTAV, DeviceNeedsItsVersionAndEveryParseStartsAnEmptyList) {
  const Header h;
  CTMLFileTAVWeight file;
  ASSERT_TRUE(file.ParseBytes(FullFile(Kinds()[0]), kTavAll));
  // The device and the six even channels, as the standard table sets the second flag on them too.
  ASSERT_EQ(file.m_arrSensors.GetSize(), 7);
  // Without the version bit the device is not listed, its sensors are.
  ASSERT_TRUE(file.ParseBytes(FullFile(Kinds()[0]), kTavAll & ~0x1u));
  EXPECT_EQ(file.m_arrSensors.GetSize(), 6);
  // The device comes first when it is listed, so the first serial tells whether it was left out.
  EXPECT_NE(GetSensorSerial(file.m_arrSensors, 0), "00020A1B2C3D");
  // A file cut off before its end record lists nothing; the flag stays from before.
  QByteArray cut = FullFile(Kinds()[0]);
  cut.chop(15);
  EXPECT_FALSE(file.ParseBytes(cut, kTavAll));
  // The old entries are gone although the parse failed, so the list is emptied before the file is
  // found to be incomplete.
  EXPECT_EQ(file.m_arrSensors.GetSize(), 0);
  EXPECT_TRUE(file.m_bSensorsRead);
  // A file without its mandatory record fails although the weights of the previous file
  // are still held; its sensor list stays filled.
  EXPECT_FALSE(file.ParseBytes(h.All() + kEnd, kTavAll));
  EXPECT_TRUE(file.m_SingleWeights.IsValid());
  EXPECT_EQ(file.m_arrSensors.GetSize(), 7);
  // A version record that does not decode (text that is no number) fails the file; its
  // six sensors are listed all the same, the device without its version is not.
  QByteArray badVersion = FullFile(Kinds()[0]);
  badVersion.replace(h.version, Record("Version", "TAV Vx.yz\r\n"));
  // Replacing does nothing when the pattern is not found. This check keeps the test from running
  // on an unchanged file.
  ASSERT_NE(badVersion, FullFile(Kinds()[0]));
  EXPECT_FALSE(file.ParseBytes(badVersion, kTavAll));
  EXPECT_FALSE(file.m_Version.IsValid());
  EXPECT_EQ(file.m_arrSensors.GetSize(), 6);
  EXPECT_NE(GetSensorSerial(file.m_arrSensors, 0), "00020A1B2C3D");
}

TEST(TMLFileTAV, IdIsReadInTheCharacterTableOfTheParameterBlock) {
  // Needed here because this test has no fixture that fills the table.
  FillDeviceCharTable();
  const Header h;
  // Key codes 11 and 16: "QY" in the US layout 0, "QZ" in the German layout 1.
  const QByteArray id = Record("ID_Index", Bytes({11, 16}));
  const QByteArray parameters = Record("Parameters", WithSum(ParameterBlock(0, 1)));
  // The same file with the ID before and behind the parameter block. The character table must
  // apply in both orders, so the text cannot be fixed for good when the ID is met first.
  for (const QByteArray& bytes : {h.version + id + parameters + h.dateTime + kEnd,
                                  h.version + parameters + id + h.dateTime + kEnd}) {
    CTMLFileTAVCombPlate file;
    ASSERT_TRUE(file.ParseBytes(bytes, kTavAll));
    EXPECT_EQ(file.m_ID.GetID(), "QZ");
  }
  CTMLFileTAVCombPlate withoutBlock;
  ASSERT_TRUE(withoutBlock.ParseBytes(h.version + id + kEnd, kTavAll));
  // Without a block the layout stays at 0, so code 16 reads as "Y" and not as "Z".
  EXPECT_EQ(withoutBlock.m_ID.GetID(), "QY");
}

// Version, marker and unit name decide together. The marker gives short records for 3.34 but not
// for 3.20, where the count stays at 82. The version text "PV12V1.05" behaves like 3.34 and not
// like the low TAV numbers, so the number alone is not sufficient.
TEST(TMLFileTAV, ContinuousRateAndLayoutFollowVersionMarkerAndUnit) {
  const Header h;
  // 2400 bytes tell the layouts apart by the count: 24-byte records give 100, 29-byte records 82
  // with 22 bytes over, and 7-byte records 342 with 6 over. The incomplete remainder does not
  // count as a sample.
  const QByteArray samples(2400, '\x01');
  const struct {
    const char* version;
    bool marker;
    double rate;
    unsigned count;
  } cases[] = {
      {"TAV V3.13\r\n", false, 100.0, 100},  {"TAV V3.14\r\n", false, 1000.0, 82},
      {"TAV V3.34\r\n", false, 100.0, 82},   {"TAV V3.34\r\n", true, 1000.0, 342},
      {"TAV V0.40\r\n", false, 1000.0, 82},  {"TAV V0.42\r\n", false, 100.0, 100},
      {"TAV V3.20\r\n", true, 1000.0, 82},   {"PV12V1.05\r\n", false, 100.0, 82},
      {"PV12V1.05\r\n", true, 1000.0, 342},
  };
  for (const auto& c : cases) {
    CTMLFileTAVContinousData file;
    const QByteArray bytes = Record("Version", c.version) + (c.marker ? kNadr : QByteArray()) + h.id +
                             Record("Measurement", samples) + kEnd;
    ASSERT_TRUE(file.ParseBytes(bytes, kTavAll)) << c.version << file.LastError().toStdString();
    EXPECT_EQ(file.m_bNadrMarker, c.marker) << c.version;
    // This flag follows the marker even for 3.20, whose records keep the full size. It therefore
    // does not give the record size by itself.
    EXPECT_EQ(file.m_Measurement.m_bSingleChannel, c.marker) << c.version;
    EXPECT_EQ(file.m_Measurement.m_dRate, c.rate) << c.version << " marker " << c.marker;
    EXPECT_EQ(file.m_Measurement.GetSampleCount(), c.count) << c.version << " marker " << c.marker;
  }
}

// A recording the program streamed keeps the rate it took the frames at in "SampleRate", which
// the device never writes: that rate holds whatever the version says, wherever the record
// stands; a rate of 0 says nothing. A file object that read one does not carry it on to the
// next file, and device files read by the version as before.
TEST(TMLFileTAV, AStoredSampleRateIsTheRateWhateverTheVersion) {
  const Header h;
  const QByteArray samples(2400, '\x01');
  // A 16-bit number, low byte first, so 100 and 0 mean 100.
  const QByteArray rate100 = Record("SampleRate", Bytes({100, 0}));
  const struct {
    const char* name;
    const char* version;
    bool marker;
    QByteArray before, after;  // around "Measurement"
    double rate;
  } cases[] = {
      {"3.14 streamed", "TAV V3.14\r\n", false, rate100, {}, 100.0},
      {"3.14 from the device", "TAV V3.14\r\n", false, {}, {}, 1000.0},
      {"3.34 single channel streamed", "TAV V3.34\r\n", true, rate100, {}, 100.0},
      {"rate behind the samples", "TAV V3.20\r\n", false, {}, rate100, 100.0},
      {"rate 0", "TAV V3.14\r\n", false, Record("SampleRate", Bytes({0, 0})), {}, 1000.0},
      {"rate cut to one byte", "TAV V3.14\r\n", false, Record("SampleRate", Bytes({100})), {}, 1000.0},
  };
  // One object goes through the cases in sequence. The second case is the telling one: after a
  // stored rate of 100 it must return to the 1000 that version 3.14 implies.
  CTMLFileTAVContinousData reused;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = Record("Version", c.version) + (c.marker ? kNadr : QByteArray()) + h.id + c.before +
                             Record("Measurement", samples) + c.after + kEnd;
    CTMLFileTAVContinousData file;
    ASSERT_TRUE(file.ParseBytes(bytes, kTavAll)) << file.LastError().toStdString();
    EXPECT_EQ(file.m_Measurement.m_dRate, c.rate);
    ASSERT_TRUE(reused.ParseBytes(bytes, kTavAll));
    EXPECT_EQ(reused.m_Measurement.m_dRate, c.rate);
  }
}

// The online page's file: streamed with "SampleRate" in front of "Measurement", and a comment
// edit (load everything, save) keeps it, so that the recording still plays at its rate.
TEST(TMLFileTAV, StreamedSampleRateSurvivesASave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTMLFileTAVContinousData file;
  FillHeader(file, 3.14f);
  // Set separately from the version record, because the sample layout is chosen from this field.
  // When a file is parsed, the version read before the samples arrives here by itself.
  file.m_Measurement.m_fVersion = 3.14f;
  // The rate stands in front of the samples, so it must be set before BeginStreamingSave writes
  // the header.
  ASSERT_TRUE(file.m_SampleRate.SetRate(100));
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  const auto layout = file.m_Measurement.GetLayout();
  // The buffer takes exactly one sample of the chosen layout, so its size must come from
  // RecordSize and not from a constant.
  std::vector<std::uint8_t> sample(CTMLTAVItemContinousData::RecordSize(layout));
  const std::int16_t values[12] = {7};
  for (std::uint32_t j = 0; j < 2000; ++j) {
    CTMLTAVItemContinousData::WriteSample(layout, j, values, sample.data());
    ASSERT_TRUE(file.Write(sample.data(), static_cast<std::int64_t>(sample.size())));
  }
  // The total must match what was appended, here 2000 times the record size. A count that does not
  // match makes the call fail.
  ASSERT_TRUE(file.EndStreamingSave(static_cast<std::uint32_t>(2000 * sample.size())));
  const QByteArray bytes = ReadFile(path);
  const qsizetype rate = bytes.indexOf(Record("SampleRate", Bytes({100, 0})));
  // A missing record would give -1 and fail the first comparison, so this checks both its presence
  // and its place.
  EXPECT_TRUE(rate > bytes.indexOf("ID_Index>") && rate < bytes.indexOf("Measurement>")) << rate;

  CTMLFileTAVContinousData reread;
  ASSERT_TRUE(reread.Load(path, kTavAll)) << reread.LastError().toStdString();
  ASSERT_EQ(reread.m_Measurement.GetSampleCount(), 2000u);
  // 2000 samples at 100 make 20. At the 1000 that version 3.14 implies, the result would be 2 and
  // the recording would play ten times too fast.
  EXPECT_EQ(reread.m_Measurement.GetSampleCount() / reread.m_Measurement.m_dRate, 20.0);
  // Saving after an edit rewrites the file from the object, so the stored rate has to be held
  // there and not merely applied while reading.
  reread.m_Comment.Set("edited");
  const QString saved = dir.filePath("00000002.TML");
  ASSERT_TRUE(reread.Save(saved));
  CTMLFileTAVContinousData edited;
  ASSERT_TRUE(edited.Load(saved, kTavAll)) << edited.LastError().toStdString();
  EXPECT_EQ(edited.m_Measurement.m_dRate, 100.0);
  EXPECT_EQ(edited.m_Comment.Get(), "edited");
}

TEST(TMLFileTAV, MeasurementBeforeTheVersionIsReadAsVersionMinusOne) {
  const Header h;
  CTMLFileTAVContinousData file;
  // The samples are interpreted when they are met, and the version that follows does not change
  // them. Under version -1 the records have 29 bytes, so 58 bytes make two samples at rate 1000.
  ASSERT_TRUE(file.ParseBytes(h.id + Record("Measurement", QByteArray(58, '\0')) + h.version + kEnd, kTavAll));
  EXPECT_EQ(file.m_Measurement.m_fVersion, -1.0f);
  EXPECT_EQ(file.m_Measurement.m_dRate, 1000.0);
  EXPECT_EQ(file.m_Measurement.GetSampleCount(), 2u);
}

TEST(TMLFileTAV, MarkerIsReadOnlyByContinuousFilesAndItsPayloadIsSkipped) {
  const Header h;
  const QByteArray weights = Record("Singleweights", Twelve(1, 1));
  CTMLFileTAVWeight weight;
  ASSERT_TRUE(weight.ParseBytes(h.version + kNadr + h.id + weights + kEnd, kTavAll));
  // The twelfth of the values that start at 1 and rise by 1. The marker in front did not shift the
  // reading.
  EXPECT_EQ(weight.m_SingleWeights.GetWeight(11), 12);

  // A marker carrying a payload: the payload is not taken for the next record.
  CTMLFileTAVContinousData file;
  // The length is given because the payload contains zero bytes, at which a plain string would
  // end.
  const QByteArray marker = Record("NADR", QByteArray("<\x05\x00\x00\x00", 5));
  ASSERT_TRUE(file.ParseBytes(h.version + marker + h.id + Record("Measurement", QByteArray(14, '\0')) + kEnd, kTavAll))
      << file.LastError().toStdString();
  EXPECT_TRUE(file.m_bNadrMarker);
  // 14 bytes make two samples of 7. The marker with its payload thus still switches to the
  // single-channel layout.
  EXPECT_EQ(file.m_Measurement.GetSampleCount(), 2u);
  // The header bits alone still see the marker.
  ASSERT_TRUE(file.ParseBytes(h.version + kNadr + h.id + kEnd, kHeaderOnly));
  EXPECT_TRUE(file.m_bNadrMarker);
  // The same object again, without the marker: the setting must not survive from the file before.
  ASSERT_TRUE(file.ParseBytes(h.version + h.id + kEnd, kHeaderOnly));
  EXPECT_FALSE(file.m_bNadrMarker);
}

TEST(TMLFileTAV, SingleChannelRecordingSavesTheMarkerBehindTheVersion) {
  QTemporaryDir dir;
  const Header h;
  // One 7-byte sample. Bytes 4 and 5 hold the value low byte first, so 34 12 reads as 0x1234.
  const QByteArray measurement = Record("Measurement", Bytes({0, 0, 0, 0, 0x34, 0x12, 0x10}));
  const QByteArray bytes = h.All(kNadr) + measurement + kEnd;
  const QString in = dir.filePath("in.TML");
  ASSERT_TRUE(WriteFile(in, bytes));
  CTMLFileTAVContinousData file;
  ASSERT_TRUE(file.Load(in, kTavAll));
  EXPECT_EQ(file.m_Measurement.GetValue(0, 0), 0x1234);
  const QString out = dir.filePath("out.TML");
  ASSERT_TRUE(file.Save(out));
  EXPECT_EQ(ReadFile(out), bytes);
  // Saving elsewhere does not move the object to the new file: the load path and the save path are
  // kept apart.
  EXPECT_EQ(file.m_strPath, in);
  EXPECT_EQ(file.m_strSavePath, out);
}

TEST(TMLFileTAV, SetDataAndSaveWriteAFileThatReadsBack) {
  QTemporaryDir dir;
  CTMLFileTAVContinousData file;
  // Version 0.40 in both places, the header record and the measurement, since the reader will
  // choose layout and rate by the header's version.
  FillHeader(file, 0.40f);
  file.m_Measurement.m_fVersion = 0.40f;
  std::vector<std::int16_t> data[12];
  std::array<const std::int16_t*, 12> channels{};
  for (int k = 0; k < 12; ++k) {
    // Values differ by channel and by sample, from 11000 down to -49, so swapped channels or rows
    // are noticed and nothing overflows 16 bits.
    for (int j = 0; j < 50; ++j) data[k].push_back(static_cast<std::int16_t>(k * 1000 - j));
    // The pointer is taken after the vector is full, as adding elements can move its storage.
    channels[k] = data[k].data();
  }
  ASSERT_TRUE(file.m_Measurement.SetData(channels, 50));
  ASSERT_TRUE(file.Save(dir.filePath("old.TML")));
  CTMLFileTAVContinousData reread;
  ASSERT_TRUE(reread.Load(dir.filePath("old.TML"), kTavAll)) << reread.LastError().toStdString();
  EXPECT_EQ(reread.m_Measurement.m_dRate, 1000.0);
  ASSERT_EQ(reread.m_Measurement.GetSampleCount(), 50u);
  for (unsigned j = 0; j < 50; ++j) {
    for (unsigned k = 0; k < 12; ++k) ASSERT_EQ(reread.m_Measurement.GetValue(j, k), data[k][j]) << j << " " << k;
  }
  EXPECT_EQ(reread.m_ID.GetID(), "LOAD TEST");
  EXPECT_EQ(reread.m_DateTime.GetDateTime().ToQDateTime(), At(2024, 3, 5, 14, 7, 9));
}

TEST(TMLFileTAV, StreamedRecordingOfAMillionSamplesReloadsEqual) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  constexpr std::uint32_t kSamples = 1000000;
  // The value can be recomputed for any position, so no copy of the data is needed. The cast wraps
  // to 16 bits: sample 10000 of channel 0 is 130000, which becomes -1072.
  const auto value = [](std::uint32_t j, int k) { return static_cast<std::int16_t>(j * 13 + k * 4099); };
  {
    // The writer lives in its own block and is gone before the file is read again.
    CTMLFileTAVContinousData file;
    FillHeader(file);
    file.m_Measurement.m_fVersion = 3.67f;
    ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
    const auto layout = file.m_Measurement.GetLayout();
    const std::uint32_t size = CTMLTAVItemContinousData::RecordSize(layout);
    ASSERT_EQ(size, 29u);
    // Room for 10000 records, or 290000 bytes, so a million samples need a hundred writes.
    std::vector<std::uint8_t> block(size * 10000);
    std::uint32_t bytes = 0;
    // The counter advances in the inner loop, which also tests the end so that a last partial
    // block would be handled.
    for (std::uint32_t j = 0; j < kSamples;) {
      std::size_t used = 0;
      for (int n = 0; n < 10000 && j < kSamples; ++n, ++j) {
        std::int16_t values[12];
        for (int k = 0; k < 12; ++k) values[k] = value(j, k);
        CTMLTAVItemContinousData::WriteSample(layout, j, values, block.data() + used);
        used += size;
      }
      // Writes the bytes used, not the size of the buffer, which would differ for a partial block.
      ASSERT_TRUE(file.Write(block.data(), static_cast<std::int64_t>(used)));
      bytes += static_cast<std::uint32_t>(used);
    }
    ASSERT_TRUE(file.EndStreamingSave(bytes)) << file.LastError().toStdString();
  }
  CTMLFileTAVContinousData file;
  ASSERT_TRUE(file.Load(path, kTavAll)) << file.LastError().toStdString();
  ASSERT_EQ(file.m_Measurement.GetSampleCount(), kSamples);
  EXPECT_EQ(file.m_Measurement.m_dRate, 100.0);
  for (std::uint32_t j = 0; j < kSamples; ++j) {
    // Reads one channel per sample and moves on with each, so twelve samples in a row cover the
    // twelve channels without reading all twelve million values.
    ASSERT_EQ(file.m_Measurement.GetValue(j, j % 12), value(j, static_cast<int>(j % 12))) << j;
  }
  // The device and the one sensor that FillHeader marks with both flags.
  EXPECT_EQ(file.m_arrSensors.GetSize(), 2);

  // Cut off anywhere before its end record, it does not load and lists no sensors.
  const QByteArray whole = ReadFile(path);
  // The cuts fall inside the end record, 15 bytes before the end, in the middle of the samples and
  // near the start. Losing a single byte is enough to refuse the file.
  for (const qsizetype keep : {whole.size() - 1, whole.size() - 15, whole.size() / 2, qsizetype{600}}) {
    ASSERT_TRUE(WriteFile(path, whole.left(keep)));
    CTMLFileTAVContinousData cut;
    EXPECT_FALSE(cut.Load(path, kTavAll)) << keep;
    EXPECT_EQ(cut.m_arrSensors.GetSize(), 0) << keep;
    EXPECT_FALSE(cut.LastError().isEmpty()) << keep;
  }
}

TEST(TMLFileTAV, StreamingWritesItsHeaderOrderAndNeedsTheSuspension) {
  QTemporaryDir dir;
  CTMLFileTAVContinousData file;
  FillHeader(file);
  file.m_Measurement.m_fVersion = 3.67f;
  // Must be set before the start of streaming, which writes the marker and fixes the sample
  // layout.
  file.m_Measurement.m_bSingleChannel = true;
  file.m_Comment.Set("not streamed");
  const QString path = dir.filePath("s.TML");
  ASSERT_TRUE(file.BeginStreamingSave(path));
  const QByteArray sample = Bytes({0, 0, 0, 0, 0x34, 0x12, 0x10});
  ASSERT_TRUE(file.Write(sample));
  ASSERT_TRUE(file.EndStreamingSave(7));
  const QByteArray bytes = ReadFile(path);
  QByteArray expected = Record("Version", "TAV V3.67\r\n") + kNadr;
  EXPECT_TRUE(bytes.startsWith(expected));
  // Finds each record by its tag with the closing bracket. The order differs from Save's: here the
  // ID follows the suspension, directly before the samples.
  const qsizetype p = bytes.indexOf("Parameters>"), s = bytes.indexOf("Sensordata>"), d = bytes.indexOf("DateTime>"),
                  u = bytes.indexOf("Suspension>"), i = bytes.indexOf("ID_Index>"), m = bytes.indexOf("Measurement>");
  EXPECT_TRUE(p < s && s < d && d < u && u < i && i < m) << p << " " << s << " " << d << " " << u << " " << i << " " << m;
  EXPECT_TRUE(bytes.endsWith(Record("Measurement", sample) + kEnd));
  EXPECT_FALSE(bytes.contains("Comment"));
  EXPECT_EQ(file.m_strSavePath, path);
  CTMLFileTAVContinousData reread;
  ASSERT_TRUE(reread.Load(path, kTavAll));
  EXPECT_EQ(reread.m_Measurement.GetValue(0, 0), 0x1234);
  // The marker makes the difference: version 3.67 without it is read at 100.
  EXPECT_EQ(reread.m_Measurement.m_dRate, 1000.0);

  // Without a valid suspension the streaming save refuses; Save leaves it out.
  file.m_Suspension.SetSuspension(9);
  EXPECT_FALSE(file.BeginStreamingSave(dir.filePath("t.TML")));
  EXPECT_FALSE(QFile::exists(dir.filePath("t.TML")));
  // The sample was passed to Write, so the object is given the same seven bytes as a payload and
  // decodes them before Save has to write the record.
  file.m_Measurement.SetPayload(sample.constData(), 7);
  file.m_Measurement.Decode();
  ASSERT_TRUE(file.Save(dir.filePath("t.TML")));
  EXPECT_FALSE(ReadFile(dir.filePath("t.TML")).contains("Suspension"));
}

TEST(TMLFileTAV, MarkerAndEndOfStreamNeedAnOpenFile) {
  CTMLFileTAVContinousData file;
  // Both calls must report failure when no stream has been started.
  EXPECT_FALSE(file.WriteNadrMarker());
  EXPECT_FALSE(file.EndStreamingSave(0));
  QTemporaryDir dir;
  FillHeader(file);
  ASSERT_TRUE(file.BeginStreamingSave(dir.filePath("m.TML")));
  // Claims five bytes while none were written. The mismatch must be reported, because the stated
  // length would otherwise not fit the file.
  EXPECT_FALSE(file.EndStreamingSave(5));  // nothing was appended
}
