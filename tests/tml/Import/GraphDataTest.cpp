// Graph records of the older inspection program: the version gates of the record stream
// (against files written by an independent Python script), the name line, and the values.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "OlderArchiveBytes.h"
#include "platform/CFile.h"
#include "tml/Import/CArchiveExt.h"
#include "tml/Import/CGraphData.h"

using namespace olderarchive;

namespace {
// Without the environment variable the path starts at "/tml/older/", and the tests fail when they
// open the file.
QString Fixture(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/older/" + name; }

// The values the script writes: factor 2, offset 0.5; the load graph 0, 0.25, ..., 2.25
// in "kN", the acceleration graph -1.5 .. 6 in steps of 1.5 in "mg".
constexpr double kMg = 101.97162129779284;

// Reads both records and then the end from one archive, each Serialize continuing where the last
// one stopped. An ASSERT in here leaves only this function, not the test that called it.
void ExpectTwoGraphs(CArchive& ar, int version, double timeStep) {
  CGraphData load;
  ASSERT_TRUE(load.Serialize(ar, version)) << ar.ErrorString().toStdString();
  EXPECT_EQ(load.m_nKind, 130);
  EXPECT_EQ(load.m_strName, "Seil 1");
  EXPECT_EQ(load.m_strUnit, "kN");
  EXPECT_EQ(load.m_strText2, "zweiter Text");
  EXPECT_EQ(load.m_fFactor, 2.0f);
  EXPECT_EQ(load.m_fOffset, 0.5f);
  // Compared exactly, because the caller passes the step in the precision that the version stores.
  EXPECT_EQ(load.m_dTimeStep, timeStep);
  EXPECT_EQ(load.m_nAttrA, 7);
  EXPECT_EQ(load.m_nAttrB, 8);
  EXPECT_EQ(load.m_nAttrAInit, 7);
  EXPECT_EQ(load.m_nAttrBInit, 8);
  EXPECT_EQ(load.m_nAttrC, 255);
  EXPECT_EQ(load.m_nAttrD, 1);
  // These two attributes enter the record with version 1008; a 1007 record must leave them at 0.
  EXPECT_EQ(load.m_nAttrE, version >= 1008 ? 3 : 0);
  EXPECT_EQ(load.m_nAttrF, version >= 1008 ? 4 : 0);
  ASSERT_EQ(load.GetPointCount(), 10);
  double values[10] = {};
  // The count goes in as the number of values wanted and comes back as the number delivered, so it
  // is set again before each call.
  int count = 10;
  load.GetValues(0, values, count);
  ASSERT_EQ(count, 10);
  // For i = 3 this is 2 * 0.75 + 0.5 = 2. Quarters are exact in binary, so no tolerance is needed.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(values[i], 2.0 * (i * 0.25) + 0.5) << i;

  CGraphData accel;
  ASSERT_TRUE(accel.Serialize(ar, version)) << ar.ErrorString().toStdString();
  EXPECT_EQ(accel.m_nKind, 131);
  // The name line is cut at the line feed alone, so a carriage return before it stays in the name.
  EXPECT_EQ(accel.m_strName, "Beschl. Z\r");
  EXPECT_EQ(accel.m_strUnit, "mg");
  // 300 characters do not fit a one-byte length, so this text also takes the reader through the
  // 16-bit form.
  EXPECT_EQ(accel.m_strText2, QString(300, 'x'));
  ASSERT_EQ(accel.GetPointCount(), 6);
  count = 6;
  accel.GetValues(0, values, count);
  ASSERT_EQ(count, 6);
  const double raw[] = {-1.5, 0.0, 1.5, 3.0, 4.5, 6.0};
  // The unit's scale comes after factor and offset: the first value is (2 * -1.5 + 0.5) * kMg =
  // -2.5 * kMg, about -254.93.
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(values[i], (2.0 * raw[i] + 0.5) * kMg) << i;

  // The end of the archive.
  CGraphData end;
  // With no record left Serialize returns false and the graph keeps its initial state, kind -1 and
  // no points. A caller can therefore read records until the first false.
  EXPECT_FALSE(end.Serialize(ar, version));
  EXPECT_EQ(end.m_nKind, -1);
  EXPECT_EQ(end.GetPointCount(), 0);
}
}  // namespace

TEST(GraphData, ReadsFilesOfEveryRecordVersion) {
  // Up to version 2027 the step is stored in single precision. Widened, 0.001f is not the double
  // 0.001, so the exact comparison tells the two forms apart.
  const double step32 = static_cast<double>(0.001f);
  // The versions lie on both sides of a change in the record: 1007 is the last without attributes
  // E and F, 2027 the last with a 32-bit step, and 4055 and 4056 differ in how the point flags are
  // stored.
  struct Case {
    const char* file;
    int version;
    double timeStep;
    QString key;
  } cases[] = {
      {"graphs_v1007.dat", 1007, step32, {}},  {"graphs_v2027.akz", 2027, step32, {}},
      {"graphs_v2028.akz", 2028, 0.001, {}},   {"graphs_v4055.akz", 4055, 0.001, {}},
      {"graphs_v4056.akz", 4056, 0.001, {}},   {"graphs_v4056_key.akz", 4056, 0.001, "Kw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CFile file;
    ASSERT_TRUE(file.OpenRead(Fixture(c.file)));
    CArchiveExt ar(&file, CArchive::load, c.key, true);
    ASSERT_TRUE(ar.HasFile()) << ar.ErrorString().toStdString();
    ExpectTwoGraphs(ar, c.version, c.timeStep);
  }
}

TEST(GraphData, PointFlagsComeFromTheFlagListsOfTheVersion) {
  struct Case {
    const char* file;
    int version;
    // The members are the value and then flags 1 to 4. A point without any flag entries reads 0,
    // 0, 0, 1, as all three points of version 2027 do.
    DATENPUNKT first, second, third;
  } cases[] = {
      // Lists shorter than the values: 0 for flags 1 to 3, 1 for flag 4 (its low byte otherwise).
      {"graphs_v4055.akz", 4055, {0.0f, 9, 7, 6, 0xFF}, {0.25f, 8, 0, 5, 2}, {0.5f, 0, 0, 4, 1}},
      {"graphs_v2027.akz", 2027, {0.0f, 0, 0, 0, 1}, {0.25f, 0, 0, 0, 1}, {0.5f, 0, 0, 0, 1}},
      {"graphs_v4056.akz", 4056, {0.0f, 1, 2, 3, 4}, {0.25f, 1, 2, 3, 4}, {0.5f, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CFile file;
    ASSERT_TRUE(file.OpenRead(Fixture(c.file)));
    CArchiveExt ar(&file, CArchive::load);
    CGraphData g;
    ASSERT_TRUE(g.Serialize(ar, c.version));
    // Stops the test before the loop indexes points that are not there.
    ASSERT_GE(g.GetPointCount(), 3);
    const DATENPUNKT* want[] = {&c.first, &c.second, &c.third};
    for (int i = 0; i < 3; ++i) {
      const DATENPUNKT& p = g.m_arrPoints[static_cast<std::size_t>(i)];
      EXPECT_EQ(p.value, want[i]->value) << i;
      EXPECT_EQ(p.flag1, want[i]->flag1) << i;
      EXPECT_EQ(p.flag2, want[i]->flag2) << i;
      EXPECT_EQ(p.flag3, want[i]->flag3) << i;
      EXPECT_EQ(p.flag4, want[i]->flag4) << i;
    }
  }
}

TEST(GraphData, ScrambledFileWithoutItsKeyIsUnreadable) {
  CFile file;
  ASSERT_TRUE(file.OpenRead(Fixture("graphs_v4056_key.akz")));
  CArchiveExt ar(&file, CArchive::load, QString(), true);
  EXPECT_FALSE(ar.HasFile());
  CGraphData g;
  // Reading from an archive that was refused must fail as well, rather than take scrambled bytes
  // for a record.
  EXPECT_FALSE(g.Serialize(ar, 4056));
}

namespace {
// One record of version 1008 with the name text `name`, the unit `unit` and the values.
QByteArray Record1008(std::string_view unit, std::string_view name, std::initializer_list<float> values) {
  // Factor 1 and offset 0 pass the values through unchanged, which the GetValues cases rely on.
  // Text() writes a one-byte length, so unit and name must stay shorter than 255 bytes.
  QByteArray out = F32(1.0f) + F32(0.0f) + I32(0) + I32(0) + F32(0.5f) + Text(unit) + Text(name) + Text("") + I32(255) +
                   I32(static_cast<std::int32_t>(values.size())) + I32(1);
  for (float v : values) out += F32(v);
  return out + I32(0) + I32(0);
}

CGraphData ReadOne(const QByteArray& content, int version, bool* ok = nullptr) {
  CFile file;
  // EXPECT is used because ASSERT needs a function returning void. The content is wrapped as a
  // mode-1 archive, so each record is also inflated on its way in.
  EXPECT_TRUE(file.OpenMemory(Akz(content)));
  CArchiveExt ar(&file, CArchive::load);
  CGraphData g;
  const bool read = g.Serialize(ar, version);
  if (ok) *ok = read;
  return g;
}
}  // namespace

TEST(GraphData, NameLineGivesNameAndKind) {
  // The name ends at the first line feed. The kind is taken only from the line right after it,
  // which may start with blanks but must then have a lower-case "art:" and a number that fits an
  // int. An empty first line gives no kind either, and -1 stands for none.
  struct Case {
    std::string_view text;
    QString name;
    int kind;
  } cases[] = {
      {"Seil 1\nart:130", "Seil 1", 130},
      {"Seil 1\n  art: 12 weiteres", "Seil 1", 12},
      {"ohne Zeilenwechsel art:5", "ohne Zeilenwechsel art:5", -1},
      {"\nart:5", "", -1},
      {"Name\nArt:5", "Name", -1},
      {"Name\nart:x", "Name", -1},
      {"Name\nart:99999999999", "Name", -1},
      {"Name\nzweite\nart:5", "Name", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    bool ok = false;
    const CGraphData g = ReadOne(Record1008("kN", c.text, {1.0f}), 1008, &ok);
    // A missing or unreadable kind is no error: the record still loads.
    ASSERT_TRUE(ok);
    EXPECT_EQ(g.m_strName, c.name);
    EXPECT_EQ(g.m_nKind, c.kind);
  }
}

TEST(GraphData, GetValuesDeliversWhatIsThere) {
  const CGraphData g = ReadOne(Record1008("kN", "x\nart:130", {1.0f, 2.0f, 3.0f}), 1008);
  // Fewer values are delivered when the graph ends early: from index 1, five wanted values become
  // two. A start at or behind the end, or a negative one, delivers none.
  struct Case {
    int start, wanted, delivered;
  } cases[] = {{0, 3, 3}, {1, 5, 2}, {2, 1, 1}, {3, 1, 0}, {7, 2, 0}, {0, 0, 0}, {-1, 2, 0}};
  for (const Case& c : cases) {
    // The filler -7 shows where writing stopped: the element right behind the delivered ones must
    // still hold it.
    double values[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    int count = c.wanted;
    g.GetValues(c.start, values, count);
    EXPECT_EQ(count, c.delivered) << c.start << " " << c.wanted;
    for (int i = 0; i < count; ++i) EXPECT_EQ(values[i], c.start + i + 1.0);
    EXPECT_EQ(values[count], -7.0);
  }
}

TEST(GraphData, OnlyTheUnitMgIsScaled) {
  // The unit is compared exactly, so another case or a trailing blank leaves the values unscaled.
  for (const auto& [unit, scale] : {std::pair{"mg", 101.97162129779284}, std::pair{"MG", 1.0}, std::pair{"Mg", 1.0},
                                    std::pair{"mg ", 1.0}, std::pair{"m/s2", 1.0}}) {
    const CGraphData g = ReadOne(Record1008(unit, "a\nart:131", {0.5f}), 1008);
    double v = 0;
    int count = 1;
    g.GetValues(0, &v, count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(v, 0.5 * scale) << unit;
  }
  // Factor and offset are applied in single precision before the value is widened.
  CGraphData g;
  // This graph is filled by hand without Serialize, and its unit, left as it was constructed,
  // causes no scaling.
  g.m_fFactor = 0.1f;
  g.m_fOffset = 0.2f;
  g.m_arrPoints = {DATENPUNKT{0.3f, 0, 0, 0, 1}};
  double v = 0;
  int count = 1;
  g.GetValues(0, &v, count);
  EXPECT_EQ(v, static_cast<double>(0.1f * 0.3f + 0.2f));
}

TEST(GraphData, DamagedRecordsFailAndChangeNothing) {
  const QByteArray good = Record1008("kN", "x\nart:130", {1.0f, 2.0f});
  // The point count sits behind the texts: 4 x 4 + 4 bytes, three texts of 3, 10 and 1 bytes, attribute C.
  const qsizetype countAt = 20 + 3 + 10 + 1 + 4;
  // 0x40000000 values of four bytes are 2^32 bytes, a size that wraps to 0 in 32 bits, so the
  // count has to be checked without such a product. The length 0xF0 replaces that of the unit text
  // and asks for 240 bytes where far fewer remain.
  struct Case {
    const char* name;
    QByteArray content;
    int version;
  } cases[] = {
      {"cut short", good.left(good.size() - 1), 1008},
      {"negative point count", good.left(countAt) + I32(-1) + good.mid(countAt + 4), 1008},
      {"point count beyond the content", good.left(countAt) + I32(0x40000000) + good.mid(countAt + 4), 1008},
      {"value list count beyond the content", good.left(countAt + 8) + Count16(5000) + good.mid(countAt + 8), 2023},
      {"text length beyond the content", good.left(20) + QByteArray("\xF0", 1) + good.mid(21), 1008},
      {"empty", QByteArray(), 1008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFile file;
    ASSERT_TRUE(file.OpenMemory(Akz(c.content)));
    CArchiveExt ar(&file, CArchive::load);
    CGraphData g;
    // Name and points are preset so that a Serialize that stores fields while it is still reading
    // would be noticed. Kind -1 and factor 1 are the values a new graph starts with.
    g.m_strName = "before";
    g.m_arrPoints = {DATENPUNKT{9.0f, 0, 0, 0, 1}};
    EXPECT_FALSE(g.Serialize(ar, c.version));
    EXPECT_EQ(g.m_strName, "before");
    EXPECT_EQ(g.m_nKind, -1);
    ASSERT_EQ(g.GetPointCount(), 1);
    EXPECT_EQ(g.m_fFactor, 1.0f);
  }
}
