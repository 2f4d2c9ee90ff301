// Wear-monitor and ride-analyser files written by an independent script
// (tests/tools/wear_monitor_reference_files.py) from the record tables, in every firmware
// layout, load to what the script wrote down beside them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"

namespace {
// An unset QUILLON_TEST_DATA reads as an empty string, which leaves "/tml/wearmon/" at the root of
// the file system. The trailing slash is part of the contract, since callers append bare file
// names.
QString WearFolder() { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/"; }

// A file that can't be opened and text that doesn't parse both end as an empty object, because a
// null document yields one. The size check in the test turns that into a failure.
QJsonObject WearExpected() {
  QFile file(WearFolder() + "expected.json");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Lower-case digits without separators, so bytes 0A FF become "0aff"; the expected strings must
// have the same form. The "(invalid)" text can never equal a hex string, so an item without data
// shows up as a plain mismatch.
QString Hex(const CTMLItem& item) {
  if (!item.IsValid() || !item.GetData()) return QStringLiteral("(invalid)");
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength())).toHex());
}

// Qt::ISODate leaves out milliseconds, so dates are compared to the whole second.
QString Iso(const COleDateTime& value) { return value.ToQDateTime().toString(Qt::ISODate); }

// A payload expected as hex, or null for an item that must stay invalid.
void ExpectPayload(const QJsonValue& want, const CTMLItem& item, const QString& what) {
  // Null and "" mean different things here: null wants an invalid item, while "" passes only for a
  // valid one that has a data pointer and length 0.
  if (want.isNull()) {
    EXPECT_FALSE(item.IsValid()) << what.toStdString();
  } else {
    EXPECT_EQ(Hex(item).toStdString(), want.toString().toStdString()) << what.toStdString();
  }
}

// A failed ASSERT returns from this helper only, and the caller goes on with its next key.
template <typename Array>
void ExpectArray(const QJsonValue& want, const Array& item, const QString& what) {
  const QJsonArray values = want.toArray();
  ASSERT_TRUE(item.IsValid()) << what.toStdString();
  // The counts must agree before the loop, which indexes both arrays by the item's count.
  ASSERT_EQ(item.GetCount(), values.size()) << what.toStdString();
  for (int i = 0; i < item.GetCount(); ++i) EXPECT_EQ(item.GetAt(i), values[i].toDouble()) << what.toStdString();
}

// Works from the expected object towards the file: each key picks one comparison, and a key
// without a branch is reported as a failure. A record for which the script wrote no key is
// therefore not checked. If loading fails, the ASSERT leaves before any field is read, and the
// test continues with the next file.
void CheckOstrel(const QString& name, const QJsonObject& want) {
  CTMLFileOstrel file;
  ASSERT_TRUE(file.Load(WearFolder() + name, 0xFFFFFFFF)) << file.LastError().toStdString();
  // The file name decides which of two items the "record_size" and "samples" keys are checked
  // against. The cast gives both arms a common type, so the reference binds to the member itself.
  const CTMLQVItemCombinedContinousData& combined =
      name.startsWith("QV_C12") ? static_cast<const CTMLQVItemCombinedContinousData&>(file.m_AccDistanceWeight12IO)
                                : file.m_AccDistanceWeightIO;
  for (auto it = want.begin(); it != want.end(); ++it) {
    const QString key = it.key();
    const QJsonValue v = it.value();
    const QString what = name + " " + key;
    SCOPED_TRACE(what.toStdString());
    // The expected number is narrowed to float first, because a JSON 1.1 read as a double is not
    // equal to 1.1f.
    if (key == "version") EXPECT_EQ(file.m_Version.m_fVersion, static_cast<float>(v.toDouble()));
    else if (key == "scaled") EXPECT_EQ(file.m_RawData.m_bScaled, v.toBool());
    else if (key == "date") EXPECT_EQ(Iso(file.m_Date.GetDateTime()), v.toString());
    else if (key == "serial") EXPECT_EQ(file.m_Serial.Get(), v.toString());
    else if (key == "comment") EXPECT_EQ(file.m_Comment.Get(), v.toString());
    else if (key == "sample_rate") EXPECT_EQ(file.m_SampleRate.m_nValue, v.toInt());
    else if (key == "start_floor") EXPECT_EQ(file.m_StartFloor.m_nValue, v.toInt());
    else if (key == "stop_floor") EXPECT_EQ(file.m_StopFloor.m_nValue, v.toInt());
    else if (key == "load") EXPECT_EQ(file.m_Load.m_nValue, v.toInt());
    else if (key == "reference") EXPECT_EQ(file.m_Reference.m_nValue, v.toInt());
    else if (key == "ref_valid") EXPECT_EQ(file.m_RefValid.m_nValue, v.toInt());
    else if (key == "cabin_weight") EXPECT_EQ(file.m_CabinWeight.m_nValue, v.toInt());
    else if (key == "doors") EXPECT_EQ(file.m_NumOfDoors.m_nValue, v.toInt());
    else if (key == "rope_count") {
      // A null count means the record must be invalid. Otherwise one number is checked twice: with
      // 6, the count record must say 6 and the single-rope array must hold 6 entries.
      if (v.isNull()) {
        EXPECT_FALSE(file.m_NumOfRopes.IsValid());
      } else {
        EXPECT_EQ(file.m_NumOfRopes.m_nValue, v.toInt());
        EXPECT_EQ(file.m_SingleRopeLoad.m_nCount, v.toInt());
      }
    } else if (key == "raw") ExpectPayload(v, file.m_RawData, what);
    else if (key == "acc") {
      // Each row holds the two arguments for GetValue and then the expected result. The tolerance
      // leaves room for rounding in the computed value, whereas the "raw" key compares bytes
      // exactly.
      for (const QJsonValue& row : v.toArray()) {
        const QJsonArray r = row.toArray();
        EXPECT_NEAR(file.m_RawData.GetValue(static_cast<std::uint32_t>(r[0].toInt()), r[1].toInt()), r[2].toDouble(), 1e-12);
      }
    } else if (key == "weight") ExpectPayload(v, file.m_WeightData, what);
    else if (key == "ports") ExpectPayload(v, file.m_StatusIO, what);
    else if (key == "port_size") EXPECT_EQ(file.m_StatusIO.m_nSampleSize, v.toInt());
    else if (key == "distance") ExpectPayload(v, file.m_DistanceData, what);
    else if (key == "distance_factor") EXPECT_EQ(file.m_DistanceData.m_dFactor, v.toDouble());
    else if (key == "ropes") ExpectPayload(v, file.m_SingleRopeLoad, what);
    else if (key == "traction") ExpectPayload(v, file.m_TractionData, what);
    else if (key == "traction_80") EXPECT_EQ(file.m_TractionData.m_b80, v.toBool());
    else if (key == "door_current") ExpectPayload(v, file.m_DoorCurrent, what);
    else if (key == "door_factors") {
      for (int d = 0; d < 4; ++d) EXPECT_EQ(file.m_DoorCurrent.m_fFactor[d], static_cast<float>(v.toArray()[d].toDouble()));
    } else if (key.startsWith("door") && key.size() == 5) {
      // "door1" gives index 0. "doors" also starts with "door" and has five characters, but its
      // last letter would convert to 0 and give index -1, so its own branch has to stay earlier in
      // the chain.
      ExpectPayload(v, file.m_DoorACX[key.right(1).toInt() - 1], what);
    } else if (key == "vt_sample_cnt") ExpectArray(v, file.m_VTSampleCnt, what);
    else if (key == "vt_indices") ExpectArray(v, file.m_VTIndices, what);
    else if (key == "ultime") ExpectPayload(v, file.m_ULTime, what);
    else if (key == "record_size") EXPECT_EQ(combined.m_nRecordSize, v.toInt());
    else if (key == "samples") EXPECT_EQ(combined.GetSampleCount(), static_cast<std::uint32_t>(v.toInt()));
    else ADD_FAILURE() << "unknown key " << what.toStdString();
  }
}

// Follows the same key-driven scheme as CheckOstrel, including the early exit on a failed load and
// the failure for an unknown key.
void CheckFenwyn(const QString& name, const QJsonObject& want) {
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.Load(WearFolder() + name, 0xFFFFFFFF)) << file.LastError().toStdString();
  auto peaks = file.Peaks();
  for (auto it = want.begin(); it != want.end(); ++it) {
    const QString key = it.key();
    const QJsonValue v = it.value();
    // The trace adds the file name to failures inside ExpectArray, which is handed only the key
    // here.
    SCOPED_TRACE((name + " " + key).toStdString());
    if (key == "version") EXPECT_EQ(file.m_Version.m_fVersion, static_cast<float>(v.toDouble()));
    else if (key == "app_version") EXPECT_EQ(file.m_AppVersion.m_fVersion, static_cast<float>(v.toDouble()));
    else if (key == "serial") EXPECT_EQ(file.m_Serial.Get(), v.toString());
    else if (key == "date") EXPECT_EQ(Iso(file.m_Date.GetDateTime()), v.toString());
    else if (key == "sample_rate") EXPECT_EQ(file.m_SampleRate.m_nValue, v.toInt());
    else if (key == "samples") EXPECT_EQ(file.m_RawData.GetSampleCount(), v.toInt());
    else if (key == "values") {
      for (const QJsonValue& row : v.toArray()) {
        const QJsonArray r = row.toArray();
        // The streamed pair identifies the failing row, since the trace names only the file and
        // key.
        EXPECT_NEAR(file.m_RawData.GetValue(static_cast<std::uint32_t>(r[0].toInt()), r[1].toInt()), r[2].toDouble(), 1e-12)
            << r[0].toInt() << "/" << r[1].toInt();
      }
    } else if (key == "offsets") {
      // One expected triple is compared with two items, so the raw data and the acceleration item
      // must both carry the same offsets; the factors below are handled likewise.
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(file.m_RawData.m_nOffset[a], v.toArray()[a].toInt());
        EXPECT_EQ(file.m_AccRaw.m_nOffset[a], v.toArray()[a].toInt());
      }
    } else if (key == "factors") {
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(file.m_RawData.m_nFactor[a], v.toArray()[a].toInt());
        EXPECT_EQ(file.m_AccRaw.m_nFactor[a], v.toArray()[a].toInt());
      }
    } else if (key == "prod_date") EXPECT_EQ(file.m_ProdDate.GetDate().ToQDateTime().date().toString(Qt::ISODate), v.toString());
    else if (key == "calib_date") EXPECT_EQ(file.m_CalibDate.GetDate().ToQDateTime().date().toString(Qt::ISODate), v.toString());
    else if (key == "speed") EXPECT_EQ(file.m_Speed.m_dValue, v.toDouble());
    else if (key == "distance") EXPECT_EQ(file.m_Distance.m_dValue, v.toDouble());
    else if (key == "peak_counts") {
      // The expected array needs kPeakLists entries in the order Peaks() returns them; the
      // streamed index tells which list differs.
      for (int i = 0; i < CTMLFileFenwyn::kPeakLists; ++i) EXPECT_EQ(peaks[i]->m_nCount, v.toArray()[i].toInt()) << i;
    } else if (key == "limit_set") EXPECT_EQ(file.m_CurrentLimitSet.m_nValue, v.toInt());
    else if (key == "limit_result_valid") EXPECT_EQ(file.m_LimitResult.IsValid(), v.toBool());
    else if (key == "sw") ExpectArray(v, file.m_SW, key);
    else if (key == "range") EXPECT_EQ(file.m_Range.m_nValue, v.toInt());
    else if (key == "id") EXPECT_EQ(file.m_ID.Get(), v.toString());
    else if (key == "real_rate") EXPECT_EQ(file.m_RealSampleRate.m_dValue, v.toDouble());
    else if (key == "comment") EXPECT_EQ(file.m_Comment.Get(), v.toString());
    else ADD_FAILURE() << "unknown key " << key.toStdString();
  }
}
}  // namespace

TEST(TMLWearMonitorReferenceFiles, EveryLayoutLoadsToTheScriptsValues) {
  const QJsonObject expected = WearExpected();
  // Without this check an empty object would run the loop zero times and pass. It is a lower
  // bound, so further reference files can be added without changing it.
  ASSERT_GE(expected.size(), 19) << "reference files missing in " << WearFolder().toStdString();
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // Every name without the "QV_" prefix goes to CheckFenwyn, so a further file family needs its
    // own branch here.
    if (it.key().startsWith("QV_")) CheckOstrel(it.key(), it.value().toObject());
    else CheckFenwyn(it.key(), it.value().toObject());
  }
}
