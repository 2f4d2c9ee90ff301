#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/CIniEx.h"
#include "core/UiTextsForTest.h"

namespace {
// A wear-monitor style ini file with the cases the reader must get right.
const char kIni[] =
    "top=level\n"
    "[General]\n"
    "  name  =  Quillon  \n"
    "count=5 ;five\n"
    "two=a;b;c\n"
    "dup=first\n"
    "Dup=second\n"
    "crlf=line\r\n"
    "[empty]\n"
    "[door]\n"
    "number_of_doors=2\n"
    "plain line\n"
    "[\n"
    "ratio=1.5\n"
    "neg=-7\n"
    "text=abc\n"
    "spaced=  +12kg\n"
    "[general]\n"
    "late=yes\n";

class IniFile : public ::testing::Test {
protected:
  QString Write(const QByteArray& content, const QString& name = "qv.ini") {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }
  QTemporaryDir dir;
};
}  // namespace

TEST_F(IniFile, TextLookUps) {
  CIniEx ini;
  ASSERT_TRUE(ini.Open(Write(kIni)));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"General", "name", "Quillon"},      // blanks around key, "=" and value removed
      {"general", "NAME", "Quillon"},      // section and key in any case
      {"General", "count", "5 "},          // comment cut at ";", the blank before it stays
      {"General", "two", "a;b"},           // only from the last ";" on
      {"General", "dup", "second"},        // the later of two equal keys
      {"General", "crlf", "line"},         // a CR before the line end is no part of the value
      {"", "top", "level"},                // lines before the first header: nameless section
      {"door", "plain line", ""},          // a line without "=" is a key without value
      {"door", "[", ""},                   // a lone "[" is no header
      {"empty", "anything", "(default)"},  // header followed by a header: a section without name
      {"general", "late", "(default)"},    // the first section of a name counts
      {"nosuch", "name", "(default)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ini.GetValue(c.section, c.key, "(default)"), QString::fromUtf8(c.expected)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ini.GetValue("door", "number_of_doors", ""), "2");
}

TEST_F(IniFile, NumberLookUpsReadTheStartOfTheValue) {
  CIniEx ini;
  ASSERT_TRUE(ini.Open(Write(kIni)));
  EXPECT_EQ(ini.GetIntValue("General", "count", 0), 5);
  EXPECT_EQ(ini.GetIntValue("door", "neg", 0), -7);
  EXPECT_EQ(ini.GetIntValue("door", "spaced", 0), 12);
  EXPECT_EQ(ini.GetIntValue("door", "text", 3), 3);  // no number: the default
  EXPECT_EQ(ini.GetIntValue("door", "ratio", 0), 1);
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("door", "ratio", 0.0f), 1.5f);  // C format in every locale
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("door", "neg", 0.0f), -7.0f);
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("door", "text", 0.25f), 0.25f);
  EXPECT_FALSE(ini.IsModified());
}

TEST_F(IniFile, MissingKeysTakeTheirFirstDefault) {
  CIniEx ini;
  ASSERT_TRUE(ini.Open(Write(kIni)));
  EXPECT_EQ(ini.GetValue("General", "missing", "one"), "one");
  EXPECT_EQ(ini.GetValue("General", "missing", "two"), "one");
  EXPECT_TRUE(ini.IsModified());

  EXPECT_EQ(ini.GetIntValue("control", "samplerate", 200), 200);
  EXPECT_EQ(ini.GetIntValue("CONTROL", "SampleRate", 500), 200);
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("engine", "rated_speed", 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("engine", "rated_speed", -1.0f), 1.0f);
  // Defaults are entered as "%d" and "%f" in the C format.
  EXPECT_EQ(ini.GetValue("control", "samplerate", ""), "200");
  EXPECT_FLOAT_EQ(ini.GetDoubleValue("evaluation", "limitaccup", 0.19f), 0.19f);
  EXPECT_EQ(ini.GetValue("evaluation", "limitaccup", ""), "0.190000");

  // The file itself is never changed.
  QFile file(ini.Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(kIni));
}

TEST_F(IniFile, ReadOnlyFileLoads) {
  const QString path = Write("[general]\nqv_serial=QV0000001234\n");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  CIniEx ini;
  EXPECT_TRUE(ini.Open(path));
  EXPECT_EQ(ini.GetValue("general", "qv_serial", ""), "QV0000001234");
}

TEST_F(IniFile, MissingFileAnswersDefaults) {
  CIniEx ini;
  EXPECT_FALSE(ini.Open(dir.filePath("none.ini")));
  EXPECT_TRUE(ini.Path().isEmpty());
  EXPECT_TRUE(ini.LastError().isEmpty());
  EXPECT_EQ(ini.GetIntValue("external_hardware", "reference_signal_port", 255), 255);
  EXPECT_EQ(ini.GetValue("general", "lift_id", ""), "");
}

TEST_F(IniFile, ReadErrorIsReportedAsAFailure) {
  // Reading this file fails at its first byte: address 0 is not mapped.
  QFile probe("/proc/self/mem");
  if (!probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no /proc/self/mem";
  CIniEx ini;
  FillUiTextsWithIds();
  EXPECT_FALSE(ini.Open("/proc/self/mem"));
  EXPECT_EQ(ini.LastError(), "#1053");
  EXPECT_EQ(ini.GetValue("general", "x", "d"), "d");
}

TEST_F(IniFile, SecondOpenDropsTheFirstFile) {
  CIniEx ini;
  ASSERT_TRUE(ini.Open(Write("[a]\nx=1\n", "one.ini")));
  ASSERT_TRUE(ini.Open(Write("[b]\ny=2\n", "two.ini")));
  EXPECT_EQ(ini.GetValue("a", "x", "gone"), "gone");
  EXPECT_EQ(ini.GetValue("b", "y", ""), "2");
  EXPECT_EQ(ini.Path(), dir.filePath("two.ini"));
}

TEST_F(IniFile, EightBitAndUtf8TextsBothRead) {
  CIniEx ini;
  ASSERT_TRUE(ini.Open(Write("[general]\nstreet=Stra\xc3\x9f" "e 1\ncity=K\xf6ln\n")));
  EXPECT_EQ(ini.GetValue("general", "street", ""), QString::fromUtf8("Straße 1"));
  EXPECT_EQ(ini.GetValue("general", "city", ""), QString::fromUtf8("Köln"));
}
