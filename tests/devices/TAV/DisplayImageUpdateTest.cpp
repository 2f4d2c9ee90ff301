// The display image update of the load device and the test-control unit against their
// simulators behind the HID bridge: the image version file, the images and index files
// written into the instrument's folders, the language records in the parameter block,
// progress, and what a missing source, a full or a silent instrument leave behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

#include "../DeviceTestSupport.h"
#include "core/UiTextsForTest.h"
#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "platform/PathNoCase.h"
#include "sim/CSimDOVDevice.h"
#include "sim/CSimTAVDevice.h"

namespace {
using namespace devtest;

constexpr uint16_t kDisplayUpdateVid = 0x10C4;

// A synthetic image of 1..250 patterned bytes, seeded by its name (whatever its case).
QByteArray ImageBytes(const QString& name) {
  uint32_t seed = 0;
  for (const QChar c : name.toUpper()) seed = seed * 31 + c.unicode();
  QByteArray data(int(1 + seed % 250), Qt::Uninitialized);
  for (qsizetype i = 0; i < data.size(); ++i) data[i] = static_cast<char>((seed >> 3) + i * 13);
  return data;
}

// The percentages posted with `message`; fails on any other message.
std::vector<LPARAM> Progress(const std::vector<Posted>& posted, unsigned message) {
  std::vector<LPARAM> values;
  for (const Posted& p : posted) {
    EXPECT_EQ(std::get<0>(p), message);
    EXPECT_EQ(std::get<1>(p), 0u);
    values.push_back(std::get<2>(p));
  }
  return values;
}

// An instrument behind the simulated bridge with the folders "C" and "B", and a folder of
// source images whose names on disk differ in case from the tables: folders in lower case,
// files in upper case.
template <class SIM, class DEVICE>
class ImageUpdate : public ::testing::Test {
protected:
  ImageUpdate(uint16_t productId, const char* rootKey) : m_nProductId(productId), m_rootKey(rootKey) {}

  void SetUp() override {
    // The reasons of a failed update are texts of the catalogue.
    ASSERT_TRUE(LoadEnglishUiTexts());
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.filePath("images");
    QSettings().setValue(m_rootKey, m_root);
    m_bridge.AddDevice(kDisplayUpdateVid, m_nProductId, QString("SIM0001"), &m_sim);
    ASSERT_TRUE(m_device.Connect(true, 0));
    m_sim.Files().AddFolder("C");
    m_sim.Files().AddFolder("B");
    PutSources();
    m_sink.Take();
  }
  void TearDown() override {
    m_device.Close();
    QSettings().remove("Firmware");
  }

  // A source for every entry the update may send, and one image that only an index names.
  void PutSources() {
    m_device.BuildImageTable();
    for (const auto* list : {&m_device.m_CommonImages, &m_device.m_LanguageImages}) {
      for (const IMGUPDATEDEF& image : *list) PutSource(image.strLocalPath);
    }
    PutSource(m_root + "/Dovedi/ALL/batt_002.rle");
  }
  void PutSource(const QString& tablePath) {
    const QString relative = tablePath.mid(m_root.size() + 1);
    const QString folder = QFileInfo(relative).path().toLower(), name = QFileInfo(relative).fileName().toUpper();
    ASSERT_TRUE(QDir(m_root).mkpath(folder));
    QFile file(QDir(m_root).filePath(folder + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ImageBytes(name));
    m_sources[folder + "/" + name] = ImageBytes(name);
  }
  // The size of the local source `name` in `folder` ("dovedi/all"), 0 when there is none.
  uint32_t SourceSize(const QString& folder, const QString& name) const {
    const auto it = m_sources.find(folder + "/" + name.toUpper());
    return it == m_sources.end() ? 0 : uint32_t(it->second.size());
  }
  void RemoveSource(const QString& folder, const QString& name) {
    ASSERT_TRUE(QFile::remove(QDir(m_root).filePath(folder + "/" + name)));
    m_sources.erase(folder + "/" + name);
  }

  void SetInstrumentVersion(const QByteArray& fileBytes) { m_sim.Files().AddFile("IMGVER/IMGAGES.VER", fileBytes); }
  QByteArray InstrumentVersion() { return m_sim.Files().File("IMGVER/IMGAGES.VER").value_or("none"); }

  // The names and sizes an index file on the instrument holds, in order.
  static std::vector<std::pair<QString, uint32_t>> IndexRecords(const QByteArray& index) {
    EXPECT_EQ(index.size() % 16, 0);
    std::vector<std::pair<QString, uint32_t>> records;
    for (qsizetype at = 0; at + 16 <= index.size(); at += 16) {
      const auto* size = reinterpret_cast<const uint8_t*>(index.constData() + at + 12);
      records.emplace_back(QString::fromLatin1(index.mid(at, 12)),
                           uint32_t(size[0]) | uint32_t(size[1]) << 8 | uint32_t(size[2]) << 16 |
                               uint32_t(size[3]) << 24);
    }
    return records;
  }
  // Checks that every record of the index file at `path` carries the size of its source.
  void ExpectIndexOfSources(const QString& path, const QString& folder, size_t records) {
    const std::optional<QByteArray> index = m_sim.Files().File(path);
    ASSERT_TRUE(index.has_value()) << path.toStdString();
    const auto entries = IndexRecords(*index);
    EXPECT_EQ(entries.size(), records);
    for (const auto& [name, size] : entries) EXPECT_EQ(size, SourceSize(folder, name)) << name.toStdString();
  }
  // Checks that every image the journal shows written holds its source's bytes.
  void ExpectImagesAsSources() {
    for (const QString& entry : m_sim.Files().Journal()) {
      if (!entry.startsWith("W ") || entry.contains("INDEX.") || entry.contains("IMGAGES.VER")) continue;
      const QString path = entry.mid(2);
      EXPECT_EQ(m_sim.Files().File(path), ImageBytes(QFileInfo(path).fileName())) << path.toStdString();
    }
  }
  // The journal's entries that begin with `prefix`.
  QStringList JournalOf(const QString& prefix) {
    QStringList entries;
    for (const QString& entry : m_sim.Files().Journal())
      if (entry.startsWith(prefix)) entries.append(entry);
    return entries;
  }

  CClockSpeedScope m_speed{8.0};  // replies awaited for 1000 ms keep 125 ms of real time
  uint16_t m_nProductId;
  QString m_rootKey;
  QTemporaryDir m_dir;
  QString m_root;
  std::map<QString, QByteArray> m_sources;
  SIM m_sim;
  CSimHidBridge m_bridge;
  CMessageSink m_sink;
  DEVICE m_device;
};

class TAVImages : public ImageUpdate<CSimTAVDevice, CTAVDevice> {
protected:
  TAVImages() : ImageUpdate(0x88C8, "Firmware/TAVImageFolder") {}
};

// A load device whose table ends with an image for a language folder past the last language.
class CTAVDeviceWithStrayImage : public CTAVDevice {
public:
  void BuildImageTable() override {
    CTAVDevice::BuildImageTable();
    IMGUPDATEDEF stray;
    stray.strDeviceName = "stray___.044";
    stray.strFolder = "B";
    stray.strSubFolder = "B044";
    stray.strLocalPath = JoinPathNoCase(ImageRoot(), "Dovedi/044/stray___.044");
    stray.nVersion = 99;
    AddLanguageImage(stray);
  }
};

class TAVStrayImage : public ImageUpdate<CSimTAVDevice, CTAVDeviceWithStrayImage> {
protected:
  TAVStrayImage() : ImageUpdate(0x88C8, "Firmware/TAVImageFolder") {}
};

class DOVImages : public ImageUpdate<CSimDOVDevice, CDOVDevice> {
protected:
  DOVImages() : ImageUpdate(0x8A78, "Firmware/DOVImageFolder") {}
};

// ---- the image version

TEST_F(TAVImages, VersionIsReadFromTheVersionFileAsSigned32BitLittleEndian) {
  struct CASE {
    QByteArray file;
    int version;
  };
  const CASE cases[] = {
      {QByteArray::fromHex("3a000000"), 58},
      {QByteArray::fromHex("3d00000000"), 61},  // only the first four bytes count
      {QByteArray::fromHex("fdffffff"), -3},
      {QByteArray::fromHex("3a00"), -1},        // too short
  };
  for (const CASE& c : cases) {
    SetInstrumentVersion(c.file);
    EXPECT_EQ(m_device.ReadImageVersion(), c.version) << c.file.toHex().constData();
    EXPECT_EQ(m_sim.Files().Journal(), QStringList{});  // nothing written
  }
}

TEST_F(TAVImages, AnInstrumentWithoutVersionFolderGetsOneHoldingVersionZero) {
  EXPECT_EQ(m_device.ReadImageVersion(), 0);
  EXPECT_EQ(m_sim.Files().Journal(), (QStringList{"MD IMGVER", "W IMGVER/IMGAGES.VER"}));
  EXPECT_EQ(InstrumentVersion().toHex(), "00000000");
  m_sim.Files().ClearJournal();
  EXPECT_EQ(m_device.ReadImageVersion(), 0);
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{});
}

TEST_F(TAVImages, WrittenVersionIsReadBack) {
  m_sim.Files().AddFolder("IMGVER");
  ASSERT_TRUE(m_device.WriteImageVersion(61));
  EXPECT_EQ(InstrumentVersion().toHex(), "3d000000");
  EXPECT_EQ(m_device.ReadImageVersion(), 61);
}

TEST_F(TAVImages, AVersionFileThatCannotBeReadGivesMinusOneAndStaysThere) {
  SetInstrumentVersion(QByteArray::fromHex("3a000000"));
  m_sim.FailNextCommand("DGS", CSimFault::Silence());
  EXPECT_EQ(m_device.ReadImageVersion(), -1);
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "IMGVER");
  EXPECT_FALSE(m_device.m_strImageError.isEmpty());
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{});
}

TEST_F(DOVImages, AVersionFileThatCannotBeReadGivesMinusOneBackAtTheTop) {
  SetInstrumentVersion(QByteArray::fromHex("2c000000"));
  m_sim.FailNextCommand("DGS", CSimFault::Silence());
  EXPECT_EQ(m_device.ReadImageVersion(), -1);
  EXPECT_EQ(m_sim.Files().CurrentFolder(), "");
}

// A version folder without its file is what a failed write of the file leaves (the
// instrument's partial file is deleted): the images are of no known version, so the
// instrument gets version 0 and the next update sends them all, rather than a version that
// can never be read again and keeps every later update away.
TEST_F(TAVImages, AVersionFolderWithoutItsFileGetsVersionZero) {
  m_sim.Files().AddFolder("IMGVER");
  EXPECT_EQ(m_device.ReadImageVersion(), 0);
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{"W IMGVER/IMGAGES.VER"});
  EXPECT_EQ(InstrumentVersion().toHex(), "00000000");
}

TEST_F(TAVImages, AFailedVersionWriteLeavesAnInstrumentTheNextUpdateReaches) {
  SetInstrumentVersion(QByteArray::fromHex("3d000000"));
  m_sim.FailNextCommand("DFW", CSimFault::Silence());  // the version file's bytes are not acknowledged
  EXPECT_FALSE(m_device.UploadImages(61, &m_sink));
  EXPECT_FALSE(m_device.m_strImageError.isEmpty());
  EXPECT_EQ(m_device.ReadImageVersion(), 0);
  EXPECT_EQ(InstrumentVersion().toHex(), "00000000");
}

TEST_F(TAVImages, NothingIsSentOverAClosedLink) {
  m_device.Close();
  m_sim.ClearReceived();
  EXPECT_EQ(m_device.ReadImageVersion(), -1);
  EXPECT_FALSE(m_device.WriteImageVersion(61));
  EXPECT_FALSE(m_device.UploadImages(0, &m_sink));
  EXPECT_FALSE(m_device.m_strImageError.isEmpty());
  EXPECT_TRUE(m_sim.Received().empty());
  EXPECT_TRUE(m_sink.Take().empty());
}

// ---- the update

TEST_F(TAVImages, At60OnlyTheNewFontGoesWithTheCommonIndex) {
  SetInstrumentVersion(QByteArray::fromHex("3c000000"));
  ASSERT_TRUE(m_device.UploadImages(60, &m_sink)) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(m_sim.Files().Journal(), (QStringList{"W C/FNT20_LF.RLE", "W C/INDEX.RLE", "W IMGVER/IMGAGES.VER"}));
  ExpectImagesAsSources();
  ExpectIndexOfSources("C/INDEX.RLE", "dovedi/all", 144);
  const auto index = IndexRecords(*m_sim.Files().File("C/INDEX.RLE"));
  EXPECT_EQ(index[1], std::make_pair(QString("batt_002.rle"), SourceSize("dovedi/all", "BATT_002.RLE")));
  EXPECT_EQ(index[0].second, 0u);  // no source
  EXPECT_EQ(index[143].first, "fnt20_lf.rle");
  EXPECT_EQ(InstrumentVersion().toHex(), "3d000000");
  // The record of slot 12 (version 60) is not newer: the block is read, not written.
  EXPECT_EQ(m_sim.CommandCount('P'), 1);
  EXPECT_EQ(m_sim.CommandCount('W'), 0);
  EXPECT_EQ(Progress(m_sink.Take(), 0x8006), std::vector<LPARAM>{50});
}

TEST_F(TAVImages, At58Language12ArrivesWholeInItsNewFolderWithItsRecord) {
  SetInstrumentVersion(QByteArray::fromHex("3a000000"));
  for (int language = 0; language < 12; ++language)
    m_sim.Files().AddFolder(QString("B/B%1").arg(language, 3, 10, QChar('0')));
  const std::vector<uint8_t> blockBefore = m_sim.Block();
  ASSERT_TRUE(m_device.UploadImages(58, &m_sink)) << m_device.m_strImageError.toStdString();

  const QStringList journal = m_sim.Files().Journal();
  ASSERT_EQ(journal.size(), 3 + 1 + 120 + 2);
  EXPECT_EQ(journal.mid(0, 5), (QStringList{"W C/FNT20_LF.RLE", "W C/LANG__12.RLE", "W C/INDEX.RLE", "MD B/B012",
                                            "W B/B012/MAINBILD.012"}));
  EXPECT_EQ(journal[5], "W B/B012/ADJUSTO0.012");
  EXPECT_EQ(journal[4 + 119], "W B/B012/NEEDCAL2.012");
  EXPECT_EQ(journal.mid(4 + 120), (QStringList{"W B/B012/INDEX.012", "W IMGVER/IMGAGES.VER"}));
  ExpectImagesAsSources();
  ExpectIndexOfSources("C/INDEX.RLE", "dovedi/all", 144);
  ExpectIndexOfSources("B/B012/INDEX.012", "dovedi/012", 120);
  // The language index names the images in the order they were sent.
  const auto index = IndexRecords(*m_sim.Files().File("B/B012/INDEX.012"));
  for (size_t i = 0; i < index.size(); ++i) EXPECT_EQ("W B/B012/" + index[i].first.toUpper(), journal[int(4 + i)]);
  EXPECT_EQ(index[10].first, "ldfnt000.012");
  EXPECT_EQ(index[101].first, "ldfnt145.012");
  // The folder is entered once for the whole set: no folder command between its images.
  const QStringList commands = m_sim.Files().NameCommands();
  const qsizetype first = commands.indexOf("DMF MAINBILD.012"), last = commands.indexOf("DMF NEEDCAL2.012");
  ASSERT_TRUE(first > 0 && last > first);
  EXPECT_EQ(commands.mid(first - 7, 7),
            (QStringList{"DCD CD.", "DCD B", "DCD B012", "DMD B012", "DCD CD.", "DCD B", "DCD B012"}));
  EXPECT_TRUE(commands.mid(first, last - first).filter("DCD ").isEmpty());
  EXPECT_EQ(InstrumentVersion().toHex(), "3d000000");

  // Slot 12's record and the language count 13; nothing else of the block changed.
  std::vector<uint8_t> expected = blockBefore;
  expected[2] = 13;
  const uint8_t record[] = {0x31, 0x16, 0x43, 0x00, 0x1B};
  std::copy(std::begin(record), std::end(record), expected.begin() + 28 + 5 * 12);
  EXPECT_EQ(m_sim.Block(), expected);

  const std::vector<LPARAM> progress = Progress(m_sink.Take(), 0x8006);
  ASSERT_EQ(progress.size(), 2u + 120);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  uint64_t total = SourceSize("dovedi/all", "FNT20_LF.RLE") + SourceSize("dovedi/all", "LANG__12.RLE");
  for (const auto& [name, size] : index) total += SourceSize("dovedi/012", name);
  EXPECT_EQ(progress.front(), LPARAM(double(SourceSize("dovedi/all", "FNT20_LF.RLE")) / double(total) * 50));
  EXPECT_EQ(progress.back(), 50);
}

TEST_F(TAVImages, AnUpToDateInstrumentGetsOnlyItsVersionWrittenAgain) {
  SetInstrumentVersion(QByteArray::fromHex("3d000000"));
  ASSERT_TRUE(m_device.UploadImages(61, &m_sink));
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{"W IMGVER/IMGAGES.VER"});
  const QStringList folders = m_sim.Files().NameCommands().filter("DCD ");
  EXPECT_EQ(folders, (QStringList{"DCD CD.", "DCD C", "DCD CD.", "DCD B", "DCD CD.", "DCD IMGVER"}));
  EXPECT_EQ(m_sim.CommandCount('P'), 1);
  EXPECT_EQ(m_sim.CommandCount('W'), 0);
  EXPECT_TRUE(m_sink.Take().empty());
}

TEST_F(TAVImages, AMissingSourceIsNamedAndNothingIsWritten) {
  SetInstrumentVersion(QByteArray::fromHex("3a000000"));
  RemoveSource("dovedi/012", "TREIBTST.012");
  EXPECT_FALSE(m_device.UploadImages(58, &m_sink));
  EXPECT_TRUE(m_device.m_strImageError.contains("TREIBTST.012", Qt::CaseInsensitive)) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{});
  EXPECT_EQ(InstrumentVersion().toHex(), "3a000000");
  EXPECT_TRUE(m_sink.Take().empty());
}

TEST_F(TAVImages, AFullInstrumentEndsTheUpdateKeepingTheOldVersion) {
  SetInstrumentVersion(QByteArray::fromHex("3a000000"));
  // Room for the version file and the first few images only.
  m_sim.Files().SetCapacity(4 + SourceSize("dovedi/all", "FNT20_LF.RLE") + SourceSize("dovedi/all", "LANG__12.RLE") + 16 * 144 +
                            SourceSize("dovedi/012", "MAINBILD.012"));
  EXPECT_FALSE(m_device.UploadImages(58, &m_sink));
  EXPECT_TRUE(m_device.m_strImageError.contains("ADJUSTO0.012", Qt::CaseInsensitive)) << m_device.m_strImageError.toStdString();
  const QStringList journal = m_sim.Files().Journal();
  ASSERT_FALSE(journal.isEmpty());
  EXPECT_EQ(journal.back(), "DF B/B012/ADJUSTO0.012");  // the partial file is not left behind
  EXPECT_EQ(InstrumentVersion().toHex(), "3a000000");
  EXPECT_EQ(m_sim.CommandCount('W'), 0);
}

TEST_F(TAVImages, ASilentInstrumentEndsTheUpdateAfterItsTimeOut) {
  SetInstrumentVersion(QByteArray::fromHex("3c000000"));
  m_sim.FailNextCommand("DFW", CSimFault::Silence());
  EXPECT_FALSE(m_device.UploadImages(60, &m_sink));
  EXPECT_TRUE(m_device.m_strImageError.contains("FNT20_LF.RLE", Qt::CaseInsensitive)) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(InstrumentVersion().toHex(), "3c000000");
  EXPECT_FALSE(m_sim.Files().Exists("C/FNT20_LF.RLE"));
  EXPECT_FALSE(m_sim.Files().Exists("C/INDEX.RLE"));
}

TEST_F(TAVImages, LanguageRecordsThatDoNotArriveBringBackTheOldVersion) {
  SetInstrumentVersion(QByteArray::fromHex("3b000000"));
  m_sim.FailNext('W', CSimFault::Silence());  // the block's acknowledgement never comes
  EXPECT_FALSE(m_device.UploadImages(59, &m_sink));
  EXPECT_FALSE(m_device.m_strImageError.isEmpty());
  EXPECT_EQ(JournalOf("W IMGVER/"), (QStringList{"W IMGVER/IMGAGES.VER", "W IMGVER/IMGAGES.VER"}));
  EXPECT_EQ(InstrumentVersion().toHex(), "3b000000");
}

TEST_F(TAVStrayImage, AnImageOfNoLanguageEndsTheUpdateAfterItsProgress) {
  SetInstrumentVersion(QByteArray::fromHex("3c000000"));
  EXPECT_FALSE(m_device.UploadImages(60, &m_sink));
  EXPECT_TRUE(m_device.m_strImageError.contains("stray___.044")) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(m_sim.Files().Journal(), (QStringList{"W C/FNT20_LF.RLE", "W C/INDEX.RLE"}));
  EXPECT_EQ(InstrumentVersion().toHex(), "3c000000");
  EXPECT_EQ(Progress(m_sink.Take(), 0x8006).size(), 2u);
}

TEST_F(DOVImages, At44TheFourNewImagesGoWithTheirLanguageIndexes) {
  SetInstrumentVersion(QByteArray::fromHex("2c000000"));
  for (const char* folder : {"B/B000", "B/B001", "B/B002", "B/B003"}) m_sim.Files().AddFolder(folder);
  const std::vector<uint8_t> blockBefore = m_sim.Block();
  ASSERT_TRUE(m_device.UploadImages(44, &m_sink)) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(m_sim.Files().Journal(),
            (QStringList{"W B/B000/UIM_IN17.000", "W B/B001/UIM_IN17.001", "W B/B002/UIM_IN17.002",
                         "W B/B003/UIM_IN17.003", "W B/B000/INDEX.000", "W B/B001/INDEX.001", "W B/B002/INDEX.002",
                         "W B/B003/INDEX.003", "W IMGVER/IMGAGES.VER"}));
  QStringList commands = m_sim.Files().NameCommands();
  commands.removeIf([](const QString& c) { return c.startsWith("DOW "); });
  EXPECT_EQ(commands, (QStringList{"DCD CD.", "DCD CD.", "DCD C", "DCD CD.", "DCD B",
                                   "DCD CD.", "DCD B", "DCD B000", "DMF UIM_IN17.000",
                                   "DCD CD.", "DCD B", "DCD B001", "DMF UIM_IN17.001",
                                   "DCD CD.", "DCD B", "DCD B002", "DMF UIM_IN17.002",
                                   "DCD CD.", "DCD B", "DCD B003", "DMF UIM_IN17.003",
                                   "DCD CD.", "DCD B", "DCD B000", "DMF INDEX.000",
                                   "DCD CD.", "DCD B", "DCD B001", "DMF INDEX.001",
                                   "DCD CD.", "DCD B", "DCD B002", "DMF INDEX.002",
                                   "DCD CD.", "DCD B", "DCD B003", "DMF INDEX.003",
                                   "DCD CD.", "DCD IMGVER", "DMF IMGAGES.VER"}));
  ExpectImagesAsSources();
  for (int language = 0; language < 4; ++language) {
    const QString n = QString("%1").arg(language, 3, 10, QChar('0'));
    ExpectIndexOfSources("B/B" + n + "/INDEX." + n, "dovedi/" + n, 154);
  }
  EXPECT_EQ(InstrumentVersion().toHex(), "2d000000");
  EXPECT_EQ(m_sim.Block(), blockBefore);
  EXPECT_EQ(m_sim.CommandCount('W'), 0);
  const std::vector<LPARAM> progress = Progress(m_sink.Take(), 0x803E);
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress.back(), 50);
}

TEST_F(DOVImages, At0EverythingGoesAndTheRecordsLandInTheUnitsLanguageTable) {
  SetInstrumentVersion(QByteArray::fromHex("00000000"));
  for (const char* folder : {"B/B000", "B/B001", "B/B003"}) m_sim.Files().AddFolder(folder);
  const std::vector<uint8_t> blockBefore = m_sim.Block();
  ASSERT_TRUE(m_device.UploadImages(0, &m_sink)) << m_device.m_strImageError.toStdString();

  const QStringList writes = JournalOf("W ");
  EXPECT_EQ(writes.size(), 39 + 1 + 51 + 3 * 154 + 4 + 1);
  EXPECT_EQ(JournalOf("W C/").size(), 39 + 1);
  EXPECT_EQ(writes.count("W C/POS_CUBE.RLE"), 2);
  EXPECT_EQ(writes.count("W B/B000/UNITINFO.000"), 2);
  EXPECT_EQ(writes.count("W B/B001/UIM_IN17.001"), 2);
  EXPECT_EQ(JournalOf("MD "), QStringList{"MD B/B002"});
  EXPECT_EQ(JournalOf("W B/B002/").size(), 154 + 5 + 1);  // with the index
  ExpectImagesAsSources();
  ExpectIndexOfSources("C/INDEX.RLE", "dovedi/all", 173);
  for (int language = 0; language < 4; ++language) {
    const QString n = QString("%1").arg(language, 3, 10, QChar('0'));
    ExpectIndexOfSources("B/B" + n + "/INDEX." + n, "dovedi/" + n, 154);
  }
  EXPECT_EQ(InstrumentVersion().toHex(), "2d000000");

  // The three records in the unit's own table from byte 2 on; the rest stays.
  std::vector<uint8_t> expected = blockBefore;
  const uint8_t second[] = {0x31, 0x16, 0x43, 0x00, 0x1B}, third[] = {0x34, 0x1B, 0x44, 0x01, 0x18};
  std::copy(std::begin(second), std::end(second), expected.begin() + 2 + 5 * 1);
  std::copy(std::begin(second), std::end(second), expected.begin() + 2 + 5 * 2);
  std::copy(std::begin(third), std::end(third), expected.begin() + 2 + 5 * 3);
  EXPECT_EQ(m_sim.Block(), expected);

  const std::vector<LPARAM> progress = Progress(m_sink.Take(), 0x803E);
  ASSERT_EQ(progress.size(), 39u + 51 + 3 * 154);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 50);
}

TEST_F(DOVImages, ALanguageFolderThatNoRowMayMakeEndsTheUpdate) {
  SetInstrumentVersion(QByteArray::fromHex("2c000000"));
  for (const char* folder : {"B/B001", "B/B002", "B/B003"}) m_sim.Files().AddFolder(folder);  // no B000
  EXPECT_FALSE(m_device.UploadImages(44, &m_sink));
  EXPECT_TRUE(m_device.m_strImageError.contains("B/B000", Qt::CaseInsensitive)) << m_device.m_strImageError.toStdString();
  EXPECT_EQ(m_sim.Files().Journal(), QStringList{});
  EXPECT_EQ(InstrumentVersion().toHex(), "2c000000");
  EXPECT_EQ(Progress(m_sink.Take(), 0x803E).size(), 1u);
}

}  // namespace
