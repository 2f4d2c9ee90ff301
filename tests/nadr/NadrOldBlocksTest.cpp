// The device blocks of converted files against the independent layout of
// tests/tools/older_conversion_blocks.py, byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>

#include "OldNadrFixture.h"
#include "nadr/olddb/NadrOldMeasurements.h"
#include "nadr/olddb/NadrOldProjectHeader.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"

namespace {

// Parses one block per line, a name and its hex bytes parted by a single space; a line that does
// not split into exactly two parts is skipped. A file that cannot be opened gives an empty map,
// which the size check in the test turns into a failure.
QMap<QString, QByteArray> ReferenceBlocks() {
  QMap<QString, QByteArray> blocks;
  QFile f(qEnvironmentVariable("QUILLON_TEST_DATA") + QStringLiteral("/nadr/older_conversion_blocks.txt"));
  if (!f.open(QIODevice::ReadOnly)) return blocks;
  while (!f.atEnd()) {
    const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
    if (parts.size() == 2) blocks.insert(QString::fromLatin1(parts[0]), QByteArray::fromHex(parts[1]));
  }
  return blocks;
}

// Copies the bytes, so the result stays valid after the item is gone.
QByteArray Payload(const CTMLItem& item) {
  const auto p = item.GetPayload();
  return QByteArray(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
}

TEST(OldConversionBlocks, MatchTheIndependentLayout) {
  const QMap<QString, QByteArray> reference = ReferenceBlocks();
  // A name missing from the constant map would read as an empty array, so the count is checked
  // before the lookups. Two of the five are the sensor_data entries, one for each type in the
  // loop.
  ASSERT_EQ(reference.size(), 5);

  for (const int ropeSensorType : {2, 0}) {
    COldNadrFixture fixture;
    // The load graph comes first and takes number 0, so the acceleration graph behind it lands in
    // ACCEL001. Ten and six values are enough for four load samples and one acceleration record.
    ASSERT_TRUE(WriteOldGraphFile(fixture.DataFolder() + QStringLiteral("/graphs.dat"),
                                  {{kOldGraphLoad, 0.001, std::vector<float>(10, 100.0f)},
                                   {kOldGraphAcceleration, 0.001, std::vector<float>(6, 0.0f)}}));
    OLDTESTDIAGNOSE row;
    row.graphCount = 2;
    ASSERT_TRUE(fixture.AddDiagnose(row));
    NADROLDMEASUREMENT m;
    m.measurementId = row.dataId;
    m.oldDataFolder = fixture.DataFolder();
    m.testFolder = fixture.Path(QStringLiteral("test"));
    m.ropeSensorType = ropeSensorType;
    ASSERT_TRUE(ConvertOldMeasurements(fixture.Database(), m));

    CTMLFileTAVContinousData load;
    ASSERT_TRUE(load.Load(fixture.Path(QStringLiteral("test/LOAD0000.TML")), kTMLAllRecords));
    EXPECT_EQ(Payload(load.m_Parameters), reference["load_parameters"]);
    EXPECT_EQ(Payload(load.m_SensorData), reference[QStringLiteral("sensor_data_type%1").arg(ropeSensorType)]);
    EXPECT_EQ(Payload(load.m_Suspension), QByteArray(1, '\0'));
    EXPECT_FLOAT_EQ(load.m_Version.GetVersion(), 0.4f);

    CTMLFileVR3 accel;
    ASSERT_TRUE(accel.Load(fixture.Path(QStringLiteral("test/ACCEL001.TML")), kTMLAllRecords));
    EXPECT_EQ(Payload(accel.m_Parameters), reference["accel_parameters"]);
    EXPECT_FLOAT_EQ(accel.m_Version.GetVersion(), 1.15f);
  }

  // WriteOldProjectHeader takes no rope sensor type, so it runs once, in a fixture of its own.
  COldNadrFixture fixture;
  PROJECTRECORD record;
  ASSERT_TRUE(WriteOldProjectHeader(fixture.Database(), 1, 4, record, fixture.Path(QStringLiteral("m")), 1,
                                    COleDateTime(2006, 5, 4, 8, 30, 0)));
  CTMLFileDOV dov;
  ASSERT_TRUE(dov.Load(fixture.Path(QStringLiteral("m/DOV/PROJDATA.TML")), kTMLAllRecords));
  EXPECT_EQ(Payload(dov.m_Parameters), reference["control_unit_parameters"]);
}

}  // namespace
