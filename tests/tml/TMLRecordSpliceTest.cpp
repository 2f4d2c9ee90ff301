// One record of a TML file replaced in its bytes: the other records, known or not, and
// whatever follows the end record stay byte for byte; bytes that are no clean record sequence
// are refused.
#include <gtest/gtest.h>

#include "TestTMLFiles.h"
#include "tml/TMLRecordSplice.h"

using tmltest::kEndRecord;
using tmltest::Record;

namespace {

TEST(TMLRecordSplice, TheRecordIsReplacedOrAddedAndEverythingElseKept) {
  const QByteArray version = Record("Version", "V1.00\r\n");
  const QByteArray unknown = Record("FutureThing", QByteArray("\x00\x01<x>\x02", 6));
  const QByteArray oldComment = Record("Comment", "old");
  const QByteArray newComment = Record("Comment", "new one");
  struct Case {
    const char* name;
    QByteArray file;
    QByteArray expected;
  } const cases[] = {
      {"replaced in place", version + oldComment + unknown + kEndRecord, version + newComment + unknown + kEndRecord},
      {"added before the end", version + unknown + kEndRecord, version + unknown + newComment + kEndRecord},
      {"added at the end without an end record", version + unknown, version + unknown + newComment},
      {"a second copy dropped", oldComment + version + oldComment + kEndRecord, newComment + version + kEndRecord},
      {"bytes behind the end kept", version + oldComment + kEndRecord + "\x1A\x00junk",
       version + newComment + kEndRecord + "\x1A\x00junk"},
      {"an empty record", version + Record("Comment", "") + kEndRecord, version + newComment + kEndRecord},
  };
  for (const Case& c : cases) {
    QByteArray out;
    ASSERT_TRUE(SpliceTMLRecord(c.file, "Comment", TMLRecordBytes("Comment", "new one"), out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  EXPECT_EQ(TMLRecordBytes("Comment", "new one"), newComment);
}

TEST(TMLRecordSplice, BytesThatAreNoRecordSequenceAreRefused) {
  const QByteArray version = Record("Version", "V1.00\r\n");
  const QByteArray cases[] = {
      version + "garbage" + kEndRecord,                // no '<'
      version + Record("Measurement", "abc", 1000),    // longer than the file
      version + QByteArray("<\x03\x00\x00\x00Comment", 12),  // no '>'
      version + QByteArray("<\x00\x00", 3),            // cut in the header
  };
  for (const QByteArray& file : cases) {
    QByteArray out = "untouched";
    EXPECT_FALSE(SpliceTMLRecord(file, "Comment", TMLRecordBytes("Comment", "x"), out));
    EXPECT_EQ(out, "untouched");
  }
}

}  // namespace
