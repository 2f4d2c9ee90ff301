// The comment of a measurement file, edited through the file class of each kind: the new text
// is in the file afterwards and the rest of the file still reads; a cancelled edit does not
// touch the file; a failed save leaves it as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestDOVFiles.h"
#include "TestSoundFile.h"
#include "TestTMLFiles.h"
#include "core/DeviceCharTable.h"
#include "core/UiTextsForTest.h"
#include "projects/MeasurementComment.h"
#include "projects/MeasurementItemReader.h"
#include "projects/ProjectPageFiles.h"
#include "tml/TMLRecordSplice.h"

using tmltest::kEndRecord;
using tmltest::Record;

namespace {

QString TavFixture(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + name; }

// The comment as the file holds it now (the edit is cancelled).
QString CommentOf(const QString& path, int kind) {
  QString seen = QStringLiteral("<not loaded>");
  EditMeasurementComment(path, kind, [&seen](QString& comment) {
    seen = comment;
    return false;
  });
  return seen;
}

COMMENTEDIT SetComment(const QString& path, int kind, const QString& text) {
  return EditMeasurementComment(path, kind, [&text](QString& comment) {
    comment = text;
    return true;
  });
}

class MeasurementComment : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Copy(const char* fixture, const QString& name) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(QFile::copy(TavFixture(fixture), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(tmltest::WriteFile(path, bytes));
    return path;
  }
  QString SoundFile() {
    const QString path = m_dir.filePath("Sound/00000005.TML");
    QDir().mkpath(m_dir.filePath("Sound"));
    EXPECT_TRUE(SaveSoundFile(path));
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(MeasurementComment, EveryKindWithACommentStoresTheEditedText) {
  QString escalatorSet;
  ASSERT_TRUE(CreateEscalatorMeasurementSet(m_dir.filePath("project"), escalatorSet));
  const QString testSet = m_dir.filePath("NADR/00000000");
  Write("NADR/00000000/DOV/PROJDATA.TML", dovtest::kDOVVersion122 + Record("DateTime", dovtest::Digits("240301101530")) +
                                              Record("ProjectData", dovtest::ProjectRecord()) + kEndRecord);
  struct Case {
    int kind;
    QString entry;  // as the tree's entry names it
    QString file;   // where the comment lies
  } const cases[] = {
      {3, Copy("SINGLE.TML", "Load/SINGLE/1.TML"), {}},
      {4, Copy("ADJUST.TML", "Load/ADJUST/1.TML"), {}},
      {5, Copy("BALANCE.TML", "Load/BALANCE/1.TML"), {}},
      {20, Copy("BALANCE.TML", "Load/TRACTION/1.TML"), {}},
      {24, Copy("COMBPLAT.TML", "Load/COMBPLAT/1.TML"), {}},
      {6, Copy("MEAS367.TML", "Load/MEAS/1.TML"), {}},
      {8, SoundFile(), {}},
      {9, testSet, testSet + "/DOV/PROJDATA.TML"},
      {12, escalatorSet + "/PROJDATA.TML", {}},
      {15, escalatorSet + "/Sound/SOUND.TML", {}},
  };
  for (const Case& c : cases) {
    const std::optional<MEASITEMREAD> before = ReadMeasurementItem(c.kind == 12 ? escalatorSet : c.entry, c.kind);
    ASSERT_TRUE(before) << c.kind;
    const QString text = QStringLiteral("Seil 3 ersetzt, \u00d6l nachgef\u00fcllt (%1)").arg(c.kind);
    EXPECT_EQ(SetComment(c.entry, c.kind, text), COMMENTEDIT::Saved) << c.kind;
    EXPECT_EQ(CommentOf(c.entry, c.kind), text) << c.kind;
    // The rest of the file still reads as before.
    const std::optional<MEASITEMREAD> after = ReadMeasurementItem(c.kind == 12 ? escalatorSet : c.entry, c.kind);
    ASSERT_TRUE(after) << c.kind;
    EXPECT_EQ(after->caption, before->caption) << c.kind;
    if (!c.file.isEmpty()) {
      EXPECT_EQ(MeasurementCommentFile(c.entry, c.kind), c.file);
    }
  }
}

TEST_F(MeasurementComment, ACancelledEditLeavesTheFileUntouched) {
  const QString path = Copy("SINGLE.TML", "Load/SINGLE/1.TML");
  const QByteArray bytes = tmltest::ReadFile(path);
  const QDateTime modified = QFileInfo(path).lastModified();
  EXPECT_EQ(EditMeasurementComment(path, 3, [](QString& comment) {
              comment = "not wanted";
              return false;
            }),
            COMMENTEDIT::Unchanged);
  EXPECT_EQ(tmltest::ReadFile(path), bytes);
  EXPECT_EQ(QFileInfo(path).lastModified(), modified);
}

TEST_F(MeasurementComment, KindsWithoutACommentAndFilesThatDoNotLoadAreNotEdited) {
  bool asked = false;
  auto ask = [&asked](QString&) {
    asked = true;
    return true;
  };
  const QString single = Copy("SINGLE.TML", "Load/SINGLE/1.TML");
  EXPECT_EQ(EditMeasurementComment(single, 10, ask), COMMENTEDIT::NoFile);  // no kind of file
  EXPECT_EQ(EditMeasurementComment(single, 11, ask), COMMENTEDIT::NoFile);  // inspection-device file
  EXPECT_EQ(EditMeasurementComment(single, 6, ask), COMMENTEDIT::NoFile);   // not a continuous recording
  EXPECT_EQ(EditMeasurementComment(Write("x.TML", "garbage"), 3, ask), COMMENTEDIT::NoFile);
  EXPECT_EQ(EditMeasurementComment(m_dir.filePath("missing.TML"), 3, ask), COMMENTEDIT::NoFile);
  EXPECT_EQ(EditMeasurementComment(QString(), 3, ask), COMMENTEDIT::NoFile);
  EXPECT_FALSE(asked);
}

TEST_F(MeasurementComment, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
  const QString path = Copy("SINGLE.TML", "Load/SINGLE/1.TML");
  const QString moved = m_dir.filePath("Elsewhere");
  // The folder goes away while the user types (a drive that was unplugged).
  EXPECT_EQ(EditMeasurementComment(path, 3, [&](QString& comment) {
              comment = "lost?";
              return QDir().rename(m_dir.filePath("Load/SINGLE"), moved);
            }),
            COMMENTEDIT::SaveFailed);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(tmltest::ReadFile(moved + "/1.TML"), tmltest::ReadFile(TavFixture("SINGLE.TML")));
}

TEST_F(MeasurementComment, RecordsTheFileClassDoesNotKnowAreKeptByteForByte) {
  // A single-weights file with a record of a newer device between its records and behind its
  // end record.
  const QByteArray original = tmltest::ReadFile(TavFixture("SINGLE.TML"));
  const QByteArray future = Record("FutureRecord", QByteArray("\x01\x02<nested>\x03", 11));
  const qsizetype end = original.lastIndexOf(kEndRecord);
  ASSERT_GT(end, 0);
  const QByteArray withFuture = original.left(end) + future + original.mid(end);
  const QString path = Write("Load/SINGLE/2.TML", withFuture);

  ASSERT_EQ(SetComment(path, 3, QStringLiteral("Seil 3 ersetzt")), COMMENTEDIT::Saved);
  const QByteArray edited = tmltest::ReadFile(path);
  EXPECT_TRUE(edited.contains(future));
  EXPECT_EQ(CommentOf(path, 3), "Seil 3 ersetzt");
  // Put the old comment back: the file is the one it was, to the byte.
  const QString before = CommentOf(Write("Load/SINGLE/3.TML", withFuture), 3);
  ASSERT_EQ(SetComment(path, 3, before), COMMENTEDIT::Saved);
  EXPECT_EQ(tmltest::ReadFile(path), withFuture);
}

// A file that holds its comment record twice: which one a reader shows is not clear, so the
// edit is refused with that reason and the file stays to the byte (neither spliced nor saved
// whole by its class, which would drop the second and what the class does not know).
TEST_F(MeasurementComment, AFileWithTwoCommentRecordsIsRefusedAndLeftAsItWas) {
  ASSERT_TRUE(LoadEnglishUiTexts());
  const QByteArray original = tmltest::ReadFile(TavFixture("SINGLE.TML"));
  const std::optional<QByteArray> comment = TMLRecordPayload(original, "Comment");
  ASSERT_TRUE(comment.has_value());
  const qsizetype end = original.lastIndexOf(kEndRecord);
  ASSERT_GT(end, 0);
  const QByteArray twice = original.left(end) + Record("FutureRecord", "x") + Record("Comment", *comment) + original.mid(end);
  const QString path = Write("Load/SINGLE/2.TML", twice);
  QString reason;
  EXPECT_EQ(EditMeasurementComment(
                path, 3,
                [](QString& text) {
                  text = "new";
                  return true;
                },
                &reason),
            COMMENTEDIT::SaveFailed);
  EXPECT_EQ(reason, "it holds the record to be changed more than once, and which of them counts is not clear");
  EXPECT_EQ(tmltest::ReadFile(path), twice);
}

}  // namespace
