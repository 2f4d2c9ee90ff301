// The 12-channel unit's recording without a page: the file it streams into, the live means
// and the tensioning aid's reference rope and deviations.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pages/PV12Recording.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"

namespace {
// Fills channels from index 0 in list order. Channels past the end of the list keep their default
// values, so the caller must pass no more loads than the record has channels.
PV12LOADRECORD RecordOf(std::initializer_list<int16_t> loads) {
  PV12LOADRECORD record;
  int k = 0;
  for (int16_t load : loads) record.channels[static_cast<size_t>(k++)].nLoad = load;
  return record;
}

// Gives all twelve channels the same load. Channel k takes a three-byte group starting at 1 + 3k:
// the first byte stays zero and the load follows, low byte first.
PV12FRAMEBYTES FrameOf(int16_t load, uint8_t kind = 'L') {
  PV12FRAMEBYTES frame{};
  frame[0] = kind;
  for (int k = 0; k < kPV12Channels; ++k) {
    frame[static_cast<size_t>(2 + 3 * k)] = static_cast<uint8_t>(load);
    // The cast to unsigned keeps the sign from spreading in the shift: -3 is 0xFFFD and goes out
    // as FD, FF.
    frame[static_cast<size_t>(3 + 3 * k)] = static_cast<uint8_t>(static_cast<uint16_t>(load) >> 8);
  }
  frame[39] = 13;
  return frame;
}
}  // namespace

TEST(PV12Tensioning, ReferenceIsTheRopeNearestTheMeanAndDeviationsAreColouredByTolerance) {
  // Mean 1012.5: rope 2 (1010) is nearest; -0.99 %, -1.98 % and +3.96 %.
  const PV12LOADRECORD record = RecordOf({1000, 1010, 990, 1050});
  const int reference = PV12ReferenceChannel(record, 4);
  ASSERT_EQ(reference, 1);
  const auto bars = PV12TensionBars(record, 4, reference, 3.0);
  ASSERT_TRUE(bars.has_value());
  // Percent of the reference load, not of the mean: (1000 - 1010) / 1010 is -0.990099 %. Only
  // 3.960396 exceeds the tolerance of 3.0.
  const double expected[] = {-0.990099, 0.0, -1.980198, 3.960396};
  const COLORREF colours[] = {kPV12InsideColour, kPV12ReferenceColour, kPV12InsideColour, kPV12OutsideColour};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR((*bars)[static_cast<size_t>(k)].dValue, expected[k], 1e-5) << k;
    EXPECT_EQ((*bars)[static_cast<size_t>(k)].colour, colours[k]) << k;
  }
}

TEST(PV12Tensioning, MarkedChannelsGreyTiesTakeTheFirstAndAZeroReferenceChangesNothing) {
  PV12LOADRECORD record = RecordOf({900, 1100, 1500});
  record.channels[2].byStatus = 1;
  EXPECT_EQ(PV12ReferenceChannel(record, 2), 0);  // both 100 from the mean of 1000
  const auto bars = PV12TensionBars(record, 3, 0, 3.0);
  ASSERT_TRUE(bars.has_value());
  // 1500 against the reference 900 is +66.7 %, far outside the tolerance, so this shows that the
  // mark takes precedence over the deviation.
  EXPECT_EQ((*bars)[2].colour, kPV12MarkedColour);
  // A reference load of 0 cannot serve as the divisor of a percentage, so there are no bars at
  // all.
  EXPECT_FALSE(PV12TensionBars(RecordOf({0, 1000}), 2, 0, 3.0).has_value());
  // A sensor count outside 1 to 12 has no reference; 0 and 13 are the values just beyond each end.
  EXPECT_EQ(PV12ReferenceChannel(record, 0), -1);
  EXPECT_EQ(PV12ReferenceChannel(record, 13), -1);
}

TEST(PV12LiveAverage, EveryFiftiethGoodFrameGivesTheTruncatedMeans) {
  CPV12LiveAverage average;
  // 25 frames of -3 and 24 of -4 add up to -171; the fiftieth frame brings the sum to -175.
  for (int i = 0; i < 49; ++i) EXPECT_FALSE(average.Add(FrameOf(i % 2 == 0 ? -3 : -4)).has_value());
  const auto record = average.Add(FrameOf(-4));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->channels[0].nLoad, -3);  // -175 / 50 = -3.5, towards zero
  EXPECT_EQ(record->byKind, 'L');
  EXPECT_EQ(record->byEnd, 13);
  EXPECT_FALSE(average.Add(FrameOf(7)).has_value());  // the sums start again
}

TEST(PV12RecordingFile, FieldTables) {
  // Ratios without a code of their own, such as 6 and -2, fall back to 0, the code of 1:1.
  const std::pair<int, int> suspensions[] = {{1, 0}, {2, 1}, {3, 5}, {4, 2}, {10, 3}, {6, 0}, {-2, 0}};
  for (const auto& [ratio, code] : suspensions) EXPECT_EQ(PV12SuspensionCode(ratio), code) << ratio;
  const std::pair<int, uint16_t> types[] = {{0, 0x0704}, {1, 0x0401}, {2, 0x0602}, {3, 0x0502}, {4, 0x0A04},
                                           {5, 0x0B04}, {6, 0x0C02}, {7, 0x0D01}, {8, 0x0004}, {255, 0x0004}};
  for (const auto& [code, word] : types) EXPECT_EQ(PV12SensorTypeWord(code), word) << code;
}

TEST(PV12RecordingFile, TheLoadFileClassReadsWhatARecordingWrites) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rec.tml");
  PV12RECORDSETUP setup;
  setup.strVersion = QStringLiteral("1.05");
  setup.wRecordA = 0x1234;
  setup.wRecordB = 0x0056;
  setup.id = {1, 2, 3, 4, 5, 6};
  setup.nSensors = 4;
  setup.nSensorType = 5;
  setup.nSuspension = 2;
  {
    // The writer has its own block, so it is destroyed before the file is loaded again.
    CTMLFileTAVContinousData file;
    ASSERT_TRUE(BeginPV12File(file, setup, QDateTime(QDate(2026, 12, 15), QTime(6, 30)), path));
    uint32_t bytes = 0;
    for (uint32_t i = 0; i < 3; ++i) {
      const auto record = PV12FrameRecord(i, FrameOf(static_cast<int16_t>(1000 + i), i == 1 ? 'Q' : 'L'));
      ASSERT_TRUE(file.Write(record.data(), 29));
      bytes += 29;
    }
    // The total covers the sample records only: 3 x 29 = 87 bytes.
    ASSERT_TRUE(file.EndStreamingSave(bytes));
  }
  CTMLFileTAVContinousData file;
  ASSERT_TRUE(file.Load(path, kTMLAllRecords));
  EXPECT_TRUE(file.m_Version.IsPV12());
  EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 1.05f);
  EXPECT_EQ(file.m_ID.GetID(), QStringLiteral("PV12 Measurement"));
  EXPECT_EQ(file.m_Suspension.m_nCode, 1);
  ASSERT_EQ(file.m_Measurement.GetSampleCount(), 3u);  // the bad frame is kept
  // The last channel of the last sample, 1000 + 2; a wrong record length or channel offset would
  // show here.
  EXPECT_EQ(file.m_Measurement.GetValue(2, 11), 1002.0);
  const uint8_t* block = file.m_Parameters.m_Block.data;
  EXPECT_EQ(block[2], 1);
  EXPECT_EQ(block[3], 0x56);
  EXPECT_EQ(block[4 + 22], 0x34);
  EXPECT_EQ(block[28 + 5 * 43], 0x32);
  // The six identity bytes lie at 255 to 260; the first and last are checked.
  EXPECT_EQ(block[255], 1);
  EXPECT_EQ(block[260], 6);
  EXPECT_EQ(file.m_SensorData.GetSensorCount(), 4);
  const TAVSENSORENTRY sensor = file.m_SensorData.GetSensor(0);
  EXPECT_EQ(sensor.byCalibDay, 15);
  EXPECT_EQ(sensor.byCalibYear, 26);
  // Sensor type 5 maps to the word 0x0B04: its high byte is the type, its low byte the parameter.
  EXPECT_EQ(sensor.byType, 0x0B);
  EXPECT_EQ(sensor.byParameter, 0x04);
}
