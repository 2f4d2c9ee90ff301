// The display image tables of the load device and the test-control unit as the update
// lists them, and the index files written from local image folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/TAV/DisplayImageTables.h"

namespace {

// Reduces the rows to name and version, so that single rows and whole slices compare in one
// expectation. Folders and local paths are dropped here and checked separately.
std::vector<std::pair<QString, int>> NamesAndVersions(const std::vector<IMGUPDATEDEF>& list) {
  std::vector<std::pair<QString, int>> rows;
  for (const IMGUPDATEDEF& image : list) rows.emplace_back(image.strDeviceName, image.nVersion);
  return rows;
}

// Points the image roots of both devices into a temporary folder. No images are put there, because
// the table tests only compare the paths that the rows carry.
class DisplayImageTables : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QSettings().setValue("Firmware/TAVImageFolder", m_dir.filePath("tav"));
    QSettings().setValue("Firmware/DOVImageFolder", m_dir.filePath("dov"));
  }
  // Removing the group drops both keys beneath it. Left in place, they would send later tests to a
  // temporary folder that no longer exists.
  void TearDown() override { QSettings().remove("Firmware"); }

  QTemporaryDir m_dir;
};

TEST_F(DisplayImageTables, LoadDeviceListsHoldEveryRowInOrder) {
  CTAVDevice device;
  device.BuildImageTable();
  // The same number as the version of the newest common row, FNT20_LF.RLE, checked below.
  EXPECT_EQ(device.CurrentImageVersion(), 61);

  // 22 common rows, then the name image of each whole language in the order of the languages.
  const auto common = NamesAndVersions(device.m_CommonImages);
  // Stops the test on a wrong count, since the fixed positions read below could otherwise lie
  // outside the list.
  ASSERT_EQ(common.size(), 30u);
  EXPECT_EQ(common[0], std::make_pair(QString("LANG__00.RLE"), 2));
  EXPECT_EQ(common[10], std::make_pair(QString("LANG__09.RLE"), 32));
  EXPECT_EQ(common[21], std::make_pair(QString("FNT20_LF.RLE"), 61));
  const std::vector<std::pair<QString, int>> wholeLanguages = {
      {"LANG__06.RLE", 13}, {"LANG__05.RLE", 37}, {"LANG__07.RLE", 22}, {"LANG__08.RLE", 30},
      {"LANG__09.RLE", 30}, {"LANG__10.RLE", 39}, {"LANG__11.RLE", 39}, {"LANG__12.RLE", 59}};
  // The languages come in table order, 6 before 5, not sorted by number. LANG__09.RLE is here with
  // version 30 although row 10 already has it with 32: repeated names stay as separate rows.
  EXPECT_EQ(std::vector(common.begin() + 22, common.end()), wholeLanguages);
  for (const IMGUPDATEDEF& image : device.m_CommonImages) {
    // Common rows name no folder of their own; the update writes them into the instrument's folder
    // C. Language rows carry both folder and subfolder.
    EXPECT_TRUE(image.strFolder.isEmpty() && image.strSubFolder.isEmpty());
    EXPECT_EQ(image.strLocalPath, m_dir.filePath("tav/Dovedi/ALL/") + image.strDeviceName);
  }

  // 146 single rows and eight whole languages of 120 images each.
  const auto languages = NamesAndVersions(device.m_LanguageImages);
  ASSERT_EQ(languages.size(), 146u + 8 * 120);
  EXPECT_EQ(languages[0], std::make_pair(QString("CONFIG__.000"), 6));
  EXPECT_EQ(languages[12], std::make_pair(QString("adjusto0.004"), 38));
  EXPECT_EQ(languages[28], std::make_pair(QString("mainbild.006"), 13));  // whole language 6
  // Language 6 fills positions 28 to 147, so position 148 is a single row again. Whole languages
  // stand between single rows, not in a block after them.
  EXPECT_EQ(languages[28 + 120], std::make_pair(QString("CWBALANC.006"), 36));
  EXPECT_EQ(languages.back(), std::make_pair(QString("needcal2.012"), 59));
  const IMGUPDATEDEF& mainbild = device.m_LanguageImages[28];
  EXPECT_EQ(mainbild.strFolder, "B");
  EXPECT_EQ(mainbild.strSubFolder, "B006");
  // Only the first image of a whole language may make the subfolder, as position 29 shows with 0.
  // The update therefore has to send mainbild before the rest of its set. The parent folder B must
  // already exist.
  EXPECT_EQ(mainbild.bCreateSubFolder, 1);
  EXPECT_EQ(mainbild.bCreateFolder, 0);
  EXPECT_EQ(mainbild.strLocalPath, m_dir.filePath("tav/Dovedi/006/mainbild.006"));
  EXPECT_EQ(device.m_LanguageImages[29].strDeviceName, "adjusto0.006");
  EXPECT_EQ(device.m_LanguageImages[29].bCreateSubFolder, 0);
  // Single rows never make a folder.
  EXPECT_EQ(device.m_LanguageImages[0].bCreateSubFolder, 0);
  EXPECT_EQ(device.m_LanguageImages[0].strSubFolder, "B000");

  ASSERT_EQ(device.m_LanguageRecords.size(), 10u);
  const EPROMLANGDEF& last = device.m_LanguageRecords.back();
  EXPECT_EQ(last.nSlot, 12);
  // Slots count from 0, so an instrument whose last language is in slot 12 holds 13 languages. The
  // update stores this count in the parameter block together with the record.
  EXPECT_EQ(last.nCount, 13);
  EXPECT_EQ(last.nVersion, 60);
  EXPECT_EQ(last.Record, (std::array<uint8_t, 5>{0x31, 0x16, 0x43, 0x00, 0x1B}));
}

TEST_F(DisplayImageTables, TestControlUnitListsHoldEveryRowInOrder) {
  CDOVDevice device;
  device.BuildImageTable();
  EXPECT_EQ(device.CurrentImageVersion(), 45);
  const auto common = NamesAndVersions(device.m_CommonImages);
  ASSERT_EQ(common.size(), 36u + 3);
  EXPECT_EQ(common[0], std::make_pair(QString("CHAIN001.RLE"), 4));
  EXPECT_EQ(common[7], std::make_pair(QString("CHAIN008.RLE"), 4));
  EXPECT_EQ(common[12], std::make_pair(QString("pos_cube.RLE"), 14));
  EXPECT_EQ(common[33], std::make_pair(QString("BELT0007.RLE"), 20));
  EXPECT_EQ(std::vector(common.begin() + 36, common.end()),
            (std::vector<std::pair<QString, int>>{{"LANG__01.RLE", 23}, {"LANG__02.RLE", 31}, {"LANG__03.RLE", 35}}));
  EXPECT_EQ(device.m_CommonImages[0].strLocalPath, m_dir.filePath("dov/Dovedi/ALL/CHAIN001.RLE"));

  const auto languages = NamesAndVersions(device.m_LanguageImages);
  ASSERT_EQ(languages.size(), 51u + 3 * 154);
  EXPECT_EQ(languages[34], std::make_pair(QString("UIM_IN17.000"), 45));
  EXPECT_EQ(languages[35], std::make_pair(QString("mainbild.001"), 23));
  // Position 188 is the last of language 1's 154 images and has that language's version, 23. The
  // same image also has a single row with version 45, spelled UIM_IN17. Both stay in the list, so
  // a unit at version 0 receives it twice.
  EXPECT_EQ(languages[35 + 153], std::make_pair(QString("UIM_in17.001"), 23));
  EXPECT_EQ(languages.back(), std::make_pair(QString("UIM_IN17.003"), 45));
  ASSERT_EQ(device.m_LanguageRecords.size(), 3u);
  // Slot 0 has no record here: the three records belong to slots 1 to 3, so index 2 holds slot 3.
  EXPECT_EQ(device.m_LanguageRecords[2].nSlot, 3);
  EXPECT_EQ(device.m_LanguageRecords[2].Record, (std::array<uint8_t, 5>{0x34, 0x1B, 0x44, 0x01, 0x18}));
}

// An index record is 16 bytes, 12 for the name and 4 for the size, with no separator. A name of
// any other length would break that layout. Language bases have 8 characters because a dot and
// three digits follow, as in mainbild.006.
TEST_F(DisplayImageTables, EveryIndexNameHasTwelveCharacters) {
  struct CASE {
    const DISPLAYIMAGETABLE& table;
    qsizetype bases;
    qsizetype common;
    std::vector<std::pair<qsizetype, QString>> samples;  // common index: position, name
  };
  const CASE cases[] = {
      {g_TAVDisplayImages, 120, 144,
       {{0, "batt_001.rle"}, {4, "fnt20__(.rle"}, {80, "lang__00.rle"}, {143, "fnt20_lf.rle"}}},
      {g_DOVDisplayImages, 154, 173,
       {{32, "lang__00.rle"}, {91, "Belt0001.rle"}, {105, "Chain001.rle"}, {172, "prog_bar.rle"}}},
  };
  for (const CASE& c : cases) {
    const QStringList bases = ExpandImageNames(c.table.LanguageBases);
    const QStringList common = ExpandImageNames(c.table.CommonIndex);
    ASSERT_EQ(bases.size(), c.bases);
    ASSERT_EQ(common.size(), c.common);
    EXPECT_EQ(bases.front(), "mainbild");
    // The numbering has a gap: 46 names starting at ldfnt000, then ldfnt100 to ldfnt145. The
    // second run ends 45 places after its start.
    EXPECT_EQ(bases[bases.indexOf("ldfnt000") + 46], "ldfnt100");
    EXPECT_EQ(bases[bases.indexOf("ldfnt100") + 45], "ldfnt145");
    for (const QString& base : bases) EXPECT_EQ(base.size(), 8) << base.toStdString();
    for (const QString& name : common) EXPECT_EQ(name.size(), 12) << name.toStdString();
    for (const auto& [position, name] : c.samples) EXPECT_EQ(common[position], name);
  }
}

TEST_F(DisplayImageTables, IndexRecordsCarryNameAndLocalSizeFoundWithoutRegardToCase) {
  const QString folder = m_dir.filePath("imgs");
  ASSERT_TRUE(QDir().mkpath(folder));
  // A failed assertion in here leaves only the lambda, not the test. The file is closed on return,
  // so its full size is on disk before the index is written.
  auto put = [&](const QString& name, qsizetype size) {
    QFile file(QDir(folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
  };
  put("ABC_0001.RLE", 3);
  // 0x012345 is 74565 bytes. Its three different bytes reveal the byte order: the index must hold
  // 45 23 01 00, lowest byte first.
  put("mixed_ca.rle", 0x012345);
  ASSERT_TRUE(QDir(folder).mkdir("folder__.rle"));  // a folder is no image

  const QString out = m_dir.filePath("INDEX.RLE");
  // The index keeps the order and spelling of this list, not the spelling on disk: Mixed_Ca.RLE
  // stays so although the file is mixed_ca.rle. A missing image still gets its record, with size
  // 0, and so does a folder.
  ASSERT_TRUE(WriteImageIndex({"abc_0001.rle", "missing_.rle", "Mixed_Ca.RLE", "folder__.rle"}, folder, out));
  QFile index(out);
  ASSERT_TRUE(index.open(QIODevice::ReadOnly));
  const QByteArray expected = QByteArray("abc_0001.rle") + QByteArray::fromHex("03000000") +
                              QByteArray("missing_.rle") + QByteArray::fromHex("00000000") +
                              QByteArray("Mixed_Ca.RLE") + QByteArray::fromHex("45230100") +
                              QByteArray("folder__.rle") + QByteArray::fromHex("00000000");
  // Compared as hex text, so that a failure prints readable bytes.
  EXPECT_EQ(index.readAll().toHex(), expected.toHex());
}

TEST_F(DisplayImageTables, AnIndexThatCannotBeWrittenIsReportedAndLeavesNothing) {
  // The parent folders do not exist, and the writer is expected to fail rather than make them.
  const QString out = m_dir.filePath("no/such/folder/INDEX.RLE");
  EXPECT_FALSE(WriteImageIndex({"abc_0001.rle"}, m_dir.path(), out));
  EXPECT_FALSE(QFile::exists(out));
  CTAVDevice device;
  EXPECT_FALSE(device.BuildCommonImageIndex(out));
  // This path could be written, so the refusal must come from the number: 44 is not a language of
  // the table. No empty index may stay behind.
  EXPECT_FALSE(device.BuildLanguageImageIndex(44, m_dir.filePath("INDEX.044")));
  EXPECT_FALSE(QFile::exists(m_dir.filePath("INDEX.044")));
}

TEST_F(DisplayImageTables, ImageRootsDefaultToTheDeviceFoldersOfTheDataRoot) {
  // Takes away the roots that SetUp stored, so that both devices fall back to their defaults.
  QSettings().remove("Firmware");
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(CTAVDevice().ImageRoot(), QDir(documents).filePath("Quillon/TAV"));
  // The default folder of this device is called NADR, unlike the DOV in its settings key.
  EXPECT_EQ(CDOVDevice().ImageRoot(), QDir(documents).filePath("Quillon/NADR"));
}

}  // namespace
