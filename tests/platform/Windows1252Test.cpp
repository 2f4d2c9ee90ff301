/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions.
 */
#include <gtest/gtest.h>

#include "platform/Windows1252.h"

TEST(Windows1252, DecodesTheHighRangeAndEncodesBack) {
  const QByteArray bytes("\x80 \x9F \xE4\xFC \x41", 8);
  const QString text = DecodeWindows1252(bytes);
  EXPECT_EQ(text, QString::fromUtf8("€ Ÿ äü A"));
  EXPECT_EQ(EncodeWindows1252(text), bytes);
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  // The emoji takes two UTF-16 units in a QString, yet gives one question mark.
  EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("a\u4E2Db\U0001F600c")), QByteArray("a?b?c"));
}
