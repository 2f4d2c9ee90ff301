// The project tree's context menu entries and the commands that act on files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "TestDOVFiles.h"
#include "core/UiTextsForTest.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "projects/TreeCommands.h"
#include "projects/TreeMenu.h"

using tmltest::kEndRecord;
using tmltest::Record;

namespace {

using C = TREECMD;

// Reduces a menu to its commands, so that which entries it has and their order can be compared
// without depending on the UI language.
std::vector<TREECMD> Cmds(const std::vector<TREEMENUENTRY>& menu) {
  std::vector<TREECMD> out;
  for (const TREEMENUENTRY& e : menu) out.push_back(e.cmd);
  return out;
}

// Takes each caption through Text(), the form that follows the catalogue, and not from the entry's
// own text member.
std::vector<QString> Texts(const std::vector<TREEMENUENTRY>& menu) {
  std::vector<QString> out;
  for (const TREEMENUENTRY& e : menu) out.push_back(e.Text());
  return out;
}

// The item data combines the project flag with the DataID in the low bits. For DataID -1 the two
// are added, which wraps in 32 bits: 0x0F000000 + 0xFFFFFFFF = 0x0EFFFFFF. An OR would give
// 0xFFFFFFFF instead and test another value.
TEST(TreeMenu, ProjectNodes) {
  // 0x0F000000 is the project flag of the stored item data.
  EXPECT_EQ(Cmds(TreeNodeMenu(true, 0x0F000000u | 7u, 0)),
            (std::vector<TREECMD>{C::NewMeasurement, C::ForceMeasurement, C::ExportProject, C::BatchProcessing,
                                  C::DeleteProject}));
  // The same item data as 0x0F000000 | 7, written as one literal.
  EXPECT_EQ(Texts(TreeNodeMenu(true, 0x0F000007u, 0)),
            (std::vector<QString>{"New measurement", "Force measurement", "Export", "Batch Processing", "Delete"}));
  // DataID -1 and a root without the flag: no menu.
  EXPECT_TRUE(TreeNodeMenu(true, 0x0F000000u + static_cast<std::uint32_t>(-1), 0).empty());
  EXPECT_TRUE(TreeNodeMenu(true, 7u, 0).empty());
}

TEST(TreeMenu, MeasurementNodesByKind) {
  // The menu shared by the kinds without a special case. Rows that differ from it spell out their
  // own list, in display order.
  const std::vector<TREECMD> full{C::Open, C::Delete, C::Export, C::EditComment};
  struct Row {
    int kind;
    std::vector<TREECMD> cmds;
  };
  // The last row lists kinds that must give an empty menu, among them 25 and -1, so an unknown
  // kind is answered with no entries and not with the full menu.
  const Row rows[] = {
      {19, {C::DownloadFile, C::CancelDownload}},
      {9, {C::Open, C::Delete, C::EditComment, C::Rename}},
      {11, {C::Open, C::Delete}},
      {12, {C::Open, C::Delete, C::EditComment}},
      {15, {C::Open, C::EditComment}},
      {17, {C::Open, C::Delete, C::Export}},
      {3, full}, {4, full}, {5, full}, {6, full}, {7, full}, {8, full}, {13, full}, {14, full},
      {20, full}, {21, full}, {23, full}, {24, full},
      {10, {}}, {16, {}}, {18, {}}, {22, {}}, {1, {}}, {2, {}}, {25, {}}, {-1, {}},
  };
  // The item data stays the same for all rows and only the last argument changes, so the menu must
  // be chosen by that argument. With 0x00FF0000 in the data the node counts as a measurement; a
  // bare number makes it a folder, as in FolderNodesByKind.
  for (const Row& r : rows) EXPECT_EQ(Cmds(TreeNodeMenu(false, 0x00FF0000u | 3u, r.kind)), r.cmds) << r.kind;
  EXPECT_EQ(Texts(MeasurementNodeMenu(9)),
            (std::vector<QString>{"Open", "Delete", "Comments / Special explanatory notes", "Rename"}));
}

// Every entry of every menu has its text in the catalogue: the German UI shows German ones,
// also on the wear monitor's recordings and folders.
TEST(TreeMenu, EveryEntryTakesItsTextFromTheCatalogue) {
  std::vector<TREEMENUENTRY> all = ProjectNodeMenu(0x00FF0000u | 3u);
  // The range runs past both ends of the kinds in the tables of this file, so an entry added for a
  // further kind up to 40 is checked without a change here.
  for (int kind = -1; kind <= 40; ++kind) {
    for (const TREEMENUENTRY& e : MeasurementNodeMenu(kind)) all.push_back(e);
    for (const TREEMENUENTRY& e : FolderNodeMenu(kind)) all.push_back(e);
  }
  // Without this the loop below would pass on an empty list and prove nothing.
  ASSERT_GT(all.size(), 10u);
  // A textId of 0 marks an entry that has no catalogue text and would stay in one language; the
  // failure prints its built-in text to identify it.
  for (const TREEMENUENTRY& e : all) EXPECT_NE(e.textId, 0) << e.text;

  ASSERT_TRUE(LoadUiTextsOfLanguage(QStringLiteral("de")));
  // The menus are built again after each change of language, so the captions compared belong to
  // the catalogue just loaded.
  EXPECT_EQ(Texts(MeasurementNodeMenu(MEASKIND_OSTREL_REMOTE)),
            (std::vector<QString>{QString::fromUtf8("Datei herunterladen"), QString::fromUtf8("Aktuellen Download abbrechen")}));
  EXPECT_EQ(Texts(MeasurementNodeMenu(MEASKIND_OSTREL)),
            (std::vector<QString>{QString::fromUtf8("Öffnen"), QString::fromUtf8("Löschen"), QString::fromUtf8("Exportieren")}));
  // Also puts English back for the tests that follow: FolderNodesByKind compares English captions
  // and loads no language itself.
  ASSERT_TRUE(LoadEnglishUiTexts());
  EXPECT_EQ(Texts(MeasurementNodeMenu(MEASKIND_OSTREL_REMOTE)),
            (std::vector<QString>{"Download file", "Cancel current download"}));
}

TEST(TreeMenu, FolderNodesByKind) {
  const std::vector<TREECMD> import{C::Import};
  struct Row {
    int kind;
    std::vector<TREECMD> cmds;
  };
  // A kind's folder menu does not follow from its measurement menu. Kind 19 has download commands
  // on the measurement but nothing on the folder, kind 18 the reverse, and kind 12 can be opened
  // as a measurement while its folder offers no command.
  const Row rows[] = {
      {3, import}, {4, import}, {5, import}, {6, import}, {8, import}, {13, import}, {14, import},
      {20, import}, {21, import}, {24, import}, {11, import}, {23, import},
      {7, {C::Import, C::ExportAll}},
      {9, {C::CreateHydraulicTest}},
      {17, {C::OnlineSettings, C::ReadFileList, C::DownloadAll, C::CancelAll, C::GenerateReport, C::SensorStatus, C::Import}},
      {18, {C::DownloadAll, C::CancelAll, C::DeleteDayGroup}},
      {10, {}}, {12, {}}, {15, {}}, {16, {}}, {19, {}}, {22, {}}, {2, {}}, {25, {}},
  };
  // For a folder the kind is the item data itself, without a flag, and the last argument stays 0.
  for (const Row& r : rows) EXPECT_EQ(Cmds(TreeNodeMenu(false, static_cast<std::uint32_t>(r.kind), 0)), r.cmds) << r.kind;
  EXPECT_EQ(Texts(FolderNodeMenu(17)),
            (std::vector<QString>{"Online settings", "Read file list", "Download all files", "Cancel current download",
                                  "Generate report", "Sensor status", "Import"}));
}

class TreeCommands : public ::testing::Test {
protected:
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    // Names such as "NADR/Test 1/DOV/PROJDATA.TML" lie several folders deep and QFile does not
    // create folders. For a path that already exists mkpath does nothing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(TreeCommands, RenamingATestSetSavesFirstAndCaptionsFromTheFile) {
  // The digits are year, month, day, hour, minute and second with two places each: 240301101530 is
  // 1 March 2024, 10:15:30, the time expected in the caption below.
  const QByteArray dov = dovtest::kDOVVersion122 + Record("DateTime", dovtest::Digits("240301101530")) +
                         Record("ProjectData", dovtest::ProjectRecord()) +
                         Record("CampaignName", dovtest::Utf16("Hall 4")) + kEndRecord;
  // A test set is addressed by its folder; the commands find the data file in it as
  // DOV/PROJDATA.TML.
  const QString set = m_dir.filePath("NADR/Test 1");
  Write("NADR/Test 1/DOV/PROJDATA.TML", dov);
  EXPECT_EQ(TestSetUserId(set), QString("Hall 4"));

  // The slash and the umlaut show that the new name is stored as text in the data file and not
  // used as a folder name. The set is still found under its old path afterwards.
  const std::optional<QString> caption = RenameTestSet(set, "Hall 5 / Süd");
  ASSERT_TRUE(caption);
  // Built with the formatting function itself, so the test fixes the order of time and name but
  // not the date format.
  const QString when = FormatCaptionDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30)));
  EXPECT_EQ(*caption, when + " Hall 5 / Süd");
  EXPECT_EQ(TestSetUserId(set), QString("Hall 5 / Süd"));

  // Unreadable data file: no caption, nothing written.
  const QString broken = m_dir.filePath("NADR/Broken");
  Write("NADR/Broken/DOV/PROJDATA.TML", "not a test file");
  EXPECT_FALSE(RenameTestSet(broken, "x"));
  // Read back from disk, because the empty result alone would not show that the file was left as
  // it was.
  QFile f(broken + "/DOV/PROJDATA.TML");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "not a test file");
  EXPECT_FALSE(TestSetUserId(m_dir.filePath("NADR/none")));
}

}  // namespace
