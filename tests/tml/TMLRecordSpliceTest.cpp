// One record of a TML file replaced in its bytes: the other records, known or not, and
// whatever follows the end record stay byte for byte; bytes that are no clean record sequence
// are refused.
#include <gtest/gtest.h>

#include "TestTMLFiles.h"
#include "tml/TMLRecordSplice.h"

#include <string>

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
      // Tags as long as the file reader takes them, and an empty one, are records like any other.
      {"tags of 65 and 255 characters kept",
       version + Record(std::string(65, 'L'), "65") + oldComment + Record(std::string(255, 'M'), "255") + kEndRecord,
       version + Record(std::string(65, 'L'), "65") + newComment + Record(std::string(255, 'M'), "255") + kEndRecord},
      {"an empty tag kept", Record("", "x") + oldComment + kEndRecord, Record("", "x") + newComment + kEndRecord},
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

// Bytes that are no clean record sequence, and files in which the tag to change stands twice
// (which of them a reader takes is not for the splice to guess), are refused with the reason.
TEST(TMLRecordSplice, BytesThatAreNoRecordSequenceOrHoldTheTagTwiceAreRefused) {
  const QByteArray version = Record("Version", "V1.00\r\n");
  const QByteArray comment = Record("Comment", "old");
  struct Case {
    const char* name;
    QByteArray file;
    TMLSPLICE why;
  } const cases[] = {
      {"no '<'", version + "garbage" + kEndRecord, TMLSPLICE::NotRecords},
      {"longer than the file", version + Record("Measurement", "abc", 1000), TMLSPLICE::NotRecords},
      {"no '>'", version + QByteArray("<\x03\x00\x00\x00Comment", 12), TMLSPLICE::NotRecords},
      {"cut in the header", version + QByteArray("<\x00\x00", 3), TMLSPLICE::NotRecords},
      {"a tag longer than the reader takes", version + Record(std::string(256, 'T'), "x") + kEndRecord,
       TMLSPLICE::NotRecords},
      {"two records of the tag", comment + version + Record("Comment", "other") + kEndRecord, TMLSPLICE::TwoRecords},
      {"two without an end record", comment + comment, TMLSPLICE::TwoRecords},
      {"a second one behind the end record", version + comment + kEndRecord + comment, TMLSPLICE::TwoRecords},
  };
  for (const Case& c : cases) {
    QByteArray out = "untouched";
    TMLSPLICE why = c.why == TMLSPLICE::NotRecords ? TMLSPLICE::TwoRecords : TMLSPLICE::NotRecords;
    EXPECT_FALSE(SpliceTMLRecord(c.file, "Comment", TMLRecordBytes("Comment", "x"), out, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(out, "untouched") << c.name;
  }
}

}  // namespace
