// Load-device files written by an independent script (tests/tools/tav_reference_files.py)
// from the record tables load to the values the script wrote down beside them.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QStringList>

#include <memory>

#include "core/SensorRegistry.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"

namespace {
// If the variable is not set, the path becomes "/tml/tav/", and the test then stops at its check
// of the number of files.
QString Folder() { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/"; }

// file name -> (key, value) in the order written; '_' in a value stands for a blank.
QMap<QString, QList<QPair<QString, QString>>> Expected() {
  QMap<QString, QList<QPair<QString, QString>>> out;
  QFile file(Folder() + "expected.txt");
  // A file that cannot be opened gives an empty map, which the caller has to tell from a run
  // without differences.
  if (!file.open(QIODevice::ReadOnly)) return out;
  while (!file.atEnd()) {
    const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(' ');
    // A line must be exactly file, key and value. A blank inside a value would make a fourth part
    // and drop the line, hence the underscore: "0002_0A1B2C3D" becomes "0002 0A1B2C3D".
    if (parts.size() != 3) continue;
    out[parts[0]].append({parts[1], QString(parts[2]).replace('_', ' ')});
  }
  return out;
}

// Chooses the class from the start of the file name; a name with none of the four prefixes is
// taken for continuous data. The result is held through the base class, and Actual casts it back
// for the keys of one class.
std::unique_ptr<CTMLFileTAV> ClassFor(const QString& name) {
  if (name.startsWith("SINGLE")) return std::make_unique<CTMLFileTAVWeight>();
  if (name.startsWith("ADJUST")) return std::make_unique<CTMLFileTAVTensioning>();
  if (name.startsWith("BALANCE")) return std::make_unique<CTMLFileTAVCWBalance>();
  if (name.startsWith("COMBPLAT")) return std::make_unique<CTMLFileTAVCombPlate>();
  return std::make_unique<CTMLFileTAVContinousData>();
}

// Ten significant digits in the C locale, so the text does not depend on the machine's settings.
// Flags come out as 0 or 1.
QString Num(double v) { return QLocale::c().toString(v, 'g', 10); }
QString Date(const COleDateTime& d) { return d.ToQDateTime().toString(Qt::ISODate); }

// The value a key names, read from the loaded file.
QString Actual(const CTMLFileTAV& file, const QString& key) {
  const QStringList k = key.split('_');
  // The version is a float, and Num would show the rounding of 3.67 as 3.670000076. Two fixed
  // decimals bring back the number that was written.
  if (key == "version") return QLocale::c().toString(double(file.m_Version.m_fVersion), 'f', 2);
  if (key == "pv12") return Num(file.m_Version.m_bPV12);
  if (key == "id") return file.m_ID.GetID();
  if (key == "date") return Date(file.m_DateTime.GetDateTime());
  if (key == "ratio") return Num(file.m_Suspension.GetRatio());
  if (key == "serial") return file.m_Parameters.GetSerialText();
  // The first ten characters of an ISO date and time are the date.
  if (key == "calib") return Date(file.m_Parameters.GetCalibDate()).left(10);
  if (key == "sensor_count") return Num(file.m_SensorData.GetSensorCount());
  if (key.startsWith("sensor_serial_")) return file.m_SensorData.GetSensorSerialText(k[2].toInt());
  if (key.startsWith("sensor_type_")) return file.m_SensorData.GetSensorTypeName(k[2].toInt());
  if (key.startsWith("sensor_value_")) return Num(file.m_SensorData.GetSensor(k[2].toInt()).nValue);
  if (key == "list") {
    QStringList serials;
    for (const SENSORREPORTITEM& s : file.m_arrSensors.Snapshot()) serials << s.serial;
    // The serials are joined in list order, so a changed order counts as a difference too.
    return serials.join(',');
  }
  if (key == "period") {
    const auto list = file.m_arrSensors.Snapshot();
    for (const SENSORREPORTITEM& s : list) {
      // An empty list does not enter the loop, so front() is not called on it; the return below
      // tests for that case again.
      if (s.calibPeriod != list.front().calibPeriod) return "mixed";
    }
    return list.empty() ? "none" : Num(list.front().calibPeriod);
  }
  // From here on the keys belong to one class. A key that does not suit the loaded file passes all
  // the casts and ends at the last return.
  if (const auto* w = dynamic_cast<const CTMLFileTAVWeight*>(&file)) {
    if (key.startsWith("weight_")) return Num(w->m_SingleWeights.GetWeight(k[1].toInt()));
    if (key == "total") return Num(w->m_SingleWeights.GetTotal());
    if (key == "comment") return w->m_Comment.Get();
  }
  if (const auto* t = dynamic_cast<const CTMLFileTAVTensioning*>(&file)) {
    if (key == "before_total") return Num(t->m_WeightsBefore.GetTotal());
    if (key == "after_total") return Num(t->m_WeightsAfter.GetTotal());
    if (key == "after_3") return Num(t->m_WeightsAfter.GetWeight(3));
    if (key == "lifetime") return Num(t->m_LifeTimeDiff.GetDiff());
  }
  if (const auto* b = dynamic_cast<const CTMLFileTAVCWBalance*>(&file)) {
    if (key == "car") return Num(b->m_CarWeight.GetValue());
    if (key == "counter") return Num(b->m_CounterWeight.GetValue());
    if (key == "rated") return Num(b->m_RatedLoad.GetValue());
    if (key == "balance") return Num(b->m_WeightBalance.GetValue());
    if (key == "traction") {
      // The slashes keep the three parts from being read as one number, so Same compares them as
      // text.
      return Num(b->m_Traction.GetRatioNumerator()) + "/" + Num(b->m_Traction.GetRatioDenominator()) + "/" +
             Num(b->m_Traction.HasRatio());
    }
  }
  if (const auto* c = dynamic_cast<const CTMLFileTAVCombPlate*>(&file)) {
    if (key == "comb") {
      return Num(c->m_Combplate.GetTriggerValue()) + "/" + Num(c->m_Combplate.GetLastIOLevel()) + "/" +
             Num(c->m_Combplate.GetChannel());
    }
  }
  if (const auto* m = dynamic_cast<const CTMLFileTAVContinousData*>(&file)) {
    const CTMLTAVItemContinousData& data = m->m_Measurement;
    // Uses the enumerator as an index into the letters, which holds as long as A, B and C have the
    // values 0, 1 and 2.
    if (key == "layout") return QString("ABC").mid(static_cast<int>(data.GetLayout()), 1);
    if (key == "rate") return Num(data.m_dRate);
    if (key == "samples") return Num(data.GetSampleCount());
    if (k[0] == "value") return Num(data.GetValue(k[1].toUInt(), k[2].toUInt()));
  }
  // This text differs from the expected value, so a misspelt key fails the test instead of being
  // skipped.
  return "no such key";
}

// Two numbers are compared by value, so "2.50" matches "2.5"; anything else must match letter for
// letter.
bool Same(const QString& want, const QString& got) {
  bool a = false, b = false;
  const double x = want.toDouble(&a), y = got.toDouble(&b);
  return a && b ? x == y : want == got;
}
}  // namespace

TEST(TMLTAVReferenceFiles, LoadToTheValuesOfTheScript) {
  const auto expected = Expected();
  // Without this check an empty map would skip the loop and the test would pass with nothing
  // compared.
  ASSERT_EQ(expected.size(), 10) << "expected.txt not found in " << Folder().toStdString();
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    auto file = ClassFor(it.key());
    // A file that does not load ends the whole test, because its values would mean nothing. A
    // wrong value is merely recorded, so one run lists all differences of the files it reaches.
    ASSERT_TRUE(file->Load(Folder() + it.key(), 0xFFFF)) << it.key().toStdString() << ": "
                                                          << file->LastError().toStdString();
    for (const auto& [key, value] : it.value()) {
      const QString got = Actual(*file, key);
      EXPECT_TRUE(Same(value, got)) << it.key().toStdString() << " " << key.toStdString() << ": expected "
                                    << value.toStdString() << ", got " << got.toStdString();
    }
  }
}
