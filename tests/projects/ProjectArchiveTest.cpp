// Exporting a project into a ".cpf" archive and importing archives, friendly and hostile.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <thread>
#include <utility>

#include "FileSystemSyncs.h"
#include "HandMadeZip.h"
#include "ProjectDbFixture.h"
#include "Utf16Bytes.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "platform/CFileSaver.h"
#include "platform/PlatformTexts.h"
#include "platform/SaveTemporary.h"
#include "support/FileSizeQuota.h"
#include "support/FullDisk.h"
#include "support/KilledWhileWriting.h"
#include "support/PlatformTextsOfCatalogue.h"
#include "support/ProcessBytesRead.h"
#include "support/ProcessorTime.h"
#include "support/TestFifo.h"
#include "support/WithoutFileOverride.h"
#include "projects/CDbTransaction.h"
#include "projects/ArchiveExtraction.h"
#include "projects/CProjectArchive.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/DbErrorText.h"
#include "projects/ImportLeftovers.h"
#include "projects/ZipHelpers.h"
#include "platform/COleDateTime.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TAVParameters.h"
#include "tml/TAVSensorEntry.h"

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
  file.write(content);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below root: relative path -> content ("<dir>" for folders); linked
// folders are listed with their content when `followLinks` is set.
std::map<QString, QByteArray> Tree(const QString& root, bool followLinks = false) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  followLinks ? QDirIterator::Subdirectories | QDirIterator::FollowSymlinks : QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    tree[QDir(root).relativeFilePath(path)] = info.isDir() ? QByteArray("<dir>") : ReadFile(path);
  }
  return tree;
}

// One entry of an archive the test builds.
struct ZIPENTRY {
  QByteArray name;     // raw name bytes as stored
  QByteArray content;  // file content; ignored for folders
  bool folder = false;
  zip_uint32_t unixMode = 0;  // when not 0: opsys UNIX with this mode
};

// Replaces every stored occurrence of one entry name by another of the same length, so that
// an archive can hold what a ZIP writer refuses to write (two entries of one name).
void RenameInArchive(const QString& path, const QByteArray& from, const QByteArray& to) {
  ASSERT_EQ(from.size(), to.size());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  bytes.replace(from, to);
  file.seek(0);
  file.write(bytes);
}

void BuildZip(const QString& path, const std::vector<ZIPENTRY>& entries, zip_int32_t method = ZIP_CM_DEFAULT) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  for (const ZIPENTRY& entry : entries) {
    zip_int64_t index;
    if (entry.folder) {
      index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_RAW);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.constData(), entry.content.size(), 0);
      ASSERT_NE(source, nullptr);
      index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
      if (index >= 0) {
        ASSERT_EQ(zip_set_file_compression(archive, index, method, 0), 0);
      }
    }
    ASSERT_GE(index, 0) << entry.name.constData();
    if (entry.unixMode) {
      ASSERT_EQ(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16), 0);
    }
  }
  ASSERT_EQ(zip_close(archive), 0);
}

QByteArray DataFile(const QString& lines) { return Utf16LE(lines); }

// Sets the stated uncompressed size of one entry in both of its headers of a built archive.
void PatchStatedSize(const QString& path, const QByteArray& entryName, quint32 stated) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  int patched = 0;
  const auto patch = [&](const QByteArray& signature, int sizeOffset, int nameLengthOffset, int nameOffset) {
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
      const int nameLength =
          static_cast<uchar>(bytes[at + nameLengthOffset]) | (static_cast<uchar>(bytes[at + nameLengthOffset + 1]) << 8);
      if (bytes.mid(at + nameOffset, nameLength) != entryName) continue;
      for (int i = 0; i < 4; ++i) bytes[at + sizeOffset + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
      ++patched;
    }
  };
  patch(QByteArray("PK\x03\x04", 4), 22, 26, 30);  // local header: uncompressed size at 22
  patch(QByteArray("PK\x01\x02", 4), 24, 28, 46);  // central directory: uncompressed size at 24
  ASSERT_EQ(patched, 2);
  file.seek(0);
  file.write(bytes);
}

// Bytes that deflate cannot shrink.
QByteArray Noise(int size, quint32 seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// A load recording of a lift at rest, `seconds` long, as the program records one from a load
// device of versions 0.42 to 3.13 (twelve 16-bit channels at 100 Hz, no counter): six rope
// channels each holding its load, six channels unused. Written as the recording thread writes
// it, a minute of samples at a time.
void WriteLoadRecordingAtRest(const QString& path, int seconds) {
  constexpr float kVersion = 3.13f;
  constexpr int kRate = 100;
  constexpr int kRopes = 6;
  CTMLFileTAVContinousData file;
  file.m_Measurement.m_fVersion = kVersion;
  std::array<TAVSENSORENTRY, CTMLTAVItemContinousData::kChannels> sensors{};
  for (int c = 0; c < kRopes; ++c) {
    sensors[static_cast<std::size_t>(c)].byActive = 1;
    sensors[static_cast<std::size_t>(c)].byType = 2;
  }
  ASSERT_TRUE(file.m_Version.SetVersion(kVersion) && file.m_Parameters.SetParameters(TAVPARAMETERS{}) &&
              file.m_SensorData.SetSensorData(sensors) && file.m_DateTime.SetDateTime(COleDateTime(2026, 11, 3, 9, 15, 0)) &&
              file.m_Suspension.SetSuspension(1) && file.m_ID.SetID("LIFT AT REST"));
  const auto layout = file.m_Measurement.GetLayout();
  ASSERT_EQ(layout, CTMLTAVItemContinousData::Layout::B);
  const std::uint32_t record = CTMLTAVItemContinousData::RecordSize(layout);
  const std::int16_t loads[CTMLTAVItemContinousData::kChannels] = {412, 409, 415, 411, 408, 413};
  std::vector<std::uint8_t> minute(static_cast<std::size_t>(60 * kRate) * record);
  for (std::uint32_t i = 0; i < 60 * kRate; ++i)
    CTMLTAVItemContinousData::WriteSample(layout, i, loads, minute.data() + static_cast<std::size_t>(i) * record);
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  std::uint32_t bytes = 0;
  for (int m = 0; m < seconds / 60; ++m) {
    ASSERT_TRUE(file.Write(minute.data(), static_cast<std::int64_t>(minute.size())));
    bytes += static_cast<std::uint32_t>(minute.size());
  }
  ASSERT_TRUE(file.EndStreamingSave(bytes)) << file.LastError().toStdString();
}

class ProjectArchive : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    ASSERT_TRUE(LoadEnglishUiTexts());
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_root.filePath("data");
    ASSERT_TRUE(QDir().mkpath(g_strDataRoot + "/Projects"));
    // Something beside the projects that no import may touch.
    WriteFile(m_root.filePath("data/keep.txt"), "keep");
  }
  void TearDown() override { g_strDataRoot = m_savedRoot; }

  QString ProjectPath(int DataID) const { return g_strDataRoot + QStringLiteral("/Projects/projdt%1").arg(DataID); }
  QString Temp(const QString& name) const { return m_root.filePath(name); }

  // A project with a few files, nested and empty folders and awkward texts.
  int MakeProject() {
    const int id = CProjectTable::CreateProjectRow(m_db, "x");
    EXPECT_GE(id, 0);
    EXPECT_TRUE(Exec("UPDATE Projekte SET Name = ?, Bemerkung = ?, ratedSpeed = ?, ropeCount = 0, aOrt = NULL, "
                     "aStrasse = ?, SuspIn = 2, weightCar = ? WHERE DataID = ?",
                     {QString::fromUtf8("Tower; A's\nline two"), QString("first@\nsecond; third"), 1.6,
                      QString::fromUtf8("Straße 1"), 1234.123456789, id}));
    const QString folder = ProjectPath(id);
    WriteFile(folder + "/Load/MEAS/00000003.TML", QByteArray(5000, 'L'));
    WriteFile(folder + "/ACC/VR3/00000001.TML", "ride data");
    WriteFile(folder + QString::fromUtf8("/ACC/VR3/Müller.tml"), "umlaut");
    EXPECT_TRUE(QDir().mkpath(folder + "/Sound"));
    EXPECT_TRUE(QDir().mkpath(folder + "/Escalators/Set 1/Handrail"));
    return id;
  }

  CProjectDatabase m_db{Settings()};
  QTemporaryDir m_root;
  QString m_savedRoot;
};

TEST_F(ProjectArchive, RoundTripGivesAnIdenticalProjectInANewFolder) {
  const int id = MakeProject();
  const QString archive = Temp("tower.cpf");
  std::vector<std::pair<qint64, qint64>> exportProgress;
  QString error;
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id,
                                             [&](qint64 done, qint64 total) { exportProgress.emplace_back(done, total); },
                                             &error))
      << qPrintable(error);
  ASSERT_FALSE(exportProgress.empty());
  EXPECT_EQ(exportProgress.back().first, exportProgress.back().second);
  EXPECT_TRUE(QFileInfo::exists(ProjectPath(id) + "/JORPATAD.DAT"));  // stays in the folder

  PROJECTIMPORTRESULT result;
  qint64 lastDone = -1, lastTotal = -1;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, result, [&](qint64 done, qint64 total) {
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
  })) << qPrintable(result.error);
  EXPECT_EQ(lastDone, lastTotal);
  ASSERT_GT(result.DataID, id);
  EXPECT_TRUE(result.skipped.isEmpty()) << qPrintable(result.skipped.join('\n'));

  PROJECTRECORD original, imported;
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, id, original));
  ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_db, result.DataID, imported));
  EXPECT_EQ(imported.Name, QString::fromUtf8("Tower; A's\nline two"));
  EXPECT_EQ(imported.DataDir, QStringLiteral("projdt%1").arg(result.DataID));
  EXPECT_EQ(Value("SELECT Bemerkung FROM Projekte WHERE DataID = ?", {result.DataID}).toString(),
            "first@\nsecond; third");
  EXPECT_TRUE(Value("SELECT aOrt FROM Projekte WHERE DataID = ?", {result.DataID}).isNull());
  EXPECT_EQ(imported.weightCar, 1234.123457);  // six decimals, kept in double precision
  imported.DataID = original.DataID;
  imported.DataDir = original.DataDir;
  imported.weightCar = original.weightCar;
  EXPECT_EQ(imported, original);
  EXPECT_EQ(Tree(ProjectPath(result.DataID)), Tree(ProjectPath(id)));
}

// What the program records packs several hundred times where the lift stands still (a load
// recording of a lift at rest: every channel constant, the unused ones zero). One hour and
// four hours of it, beside the project's other files, export and import back byte for byte
// and read back as recordings; the four hours are more than the export deflates ahead, and
// libzip deflates them as it writes.
TEST_F(ProjectArchive, LoadRecordingsOfALiftAtRestExportAndImportBackByteForByte) {
  const int id = MakeProject();
  const QString meas = ProjectPath(id) + "/Load/MEAS/";
  WriteLoadRecordingAtRest(meas + "00000001.TML", 3600);
  WriteLoadRecordingAtRest(meas + "00000002.TML", 4 * 3600);
  const qint64 recorded = QFileInfo(meas + "00000001.TML").size() + QFileInfo(meas + "00000002.TML").size();
  ASSERT_GT(QFileInfo(meas + "00000002.TML").size(), qint64(34560000));

  QString error;
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("rest.cpf"), id, {}, &error)) << qPrintable(error);
  EXPECT_LT(QFileInfo(Temp("rest.cpf")).size() * 300, recorded) << "the recordings pack less than 300 times";
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("rest.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(Tree(ProjectPath(result.DataID)), Tree(ProjectPath(id)));
  const struct {
    const char* file;
    unsigned samples;
  } recordings[] = {{"00000001.TML", 3600 * 100}, {"00000002.TML", 4 * 3600 * 100}};
  for (const auto& r : recordings) {
    CTMLFileTAVContinousData imported;
    ASSERT_TRUE(imported.Load(ProjectPath(result.DataID) + "/Load/MEAS/" + r.file, kTMLAllRecords)) << r.file;
    EXPECT_EQ(imported.m_Measurement.GetSampleCount(), r.samples) << r.file;
    EXPECT_EQ(imported.m_Measurement.m_dRate, 100.0) << r.file;
    EXPECT_EQ(imported.m_Measurement.GetValue(r.samples - 1, 2), 415.0) << r.file;
  }
}

TEST_F(ProjectArchive, ArchiveLayoutAsAnOrdinaryZipReaderSeesIt) {
  const int id = MakeProject();
  const QString archive = Temp("tower.cpf");
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id));
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON), {"-c", R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([{"name": i.filename, "dir": i.is_dir(), "method": i.compress_type, "utf8": bool(i.flag_bits & 0x800),
                   "attr": i.external_attr & 0xFF, "data": z.read(i).hex()} for i in z.infolist()]))
)", archive});
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
  const QJsonArray entries = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
  QStringList names;
  std::map<QString, QJsonObject> byName;
  for (const auto& value : entries) {
    const QJsonObject entry = value.toObject();
    names << entry["name"].toString();
    byName[entry["name"].toString()] = entry;
  }
  // Name order without regard to case, a folder's entry before its content.
  EXPECT_EQ(names, QStringList({"/ACC/", "/ACC/VR3/", "/ACC/VR3/00000001.TML", QString::fromUtf8("/ACC/VR3/Müller.tml"),
                                "/Escalators/", "/Escalators/Set 1/", "/Escalators/Set 1/Handrail/", "/JORPATAD.DAT",
                                "/Load/", "/Load/MEAS/", "/Load/MEAS/00000003.TML", "/Sound/"}));
  for (const auto& [name, entry] : byName) {
    EXPECT_EQ(entry["dir"].toBool(), name.endsWith('/')) << qPrintable(name);
    EXPECT_EQ(entry["method"].toInt(), name.endsWith('/') ? 0 : 8) << qPrintable(name);
    EXPECT_EQ(entry["attr"].toInt() & 0x10, name.endsWith('/') ? 0x10 : 0) << qPrintable(name);
  }
  EXPECT_TRUE(byName[QString::fromUtf8("/ACC/VR3/Müller.tml")]["utf8"].toBool());
  EXPECT_EQ(QByteArray::fromHex(byName["/ACC/VR3/00000001.TML"]["data"].toString().toLatin1()), "ride data");

  // The data file: every non-NULL column in table order, upper-case names, no DataID/DataDir.
  const QByteArray data = QByteArray::fromHex(byName["/JORPATAD.DAT"]["data"].toString().toLatin1());
  ASSERT_FALSE(data.startsWith("\xFF\xFE"));
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
  EXPECT_TRUE(text.startsWith(QString::fromUtf8("8;NAME;Tower; A's\nline two@\n"))) << qPrintable(text.left(80));
  EXPECT_TRUE(text.contains("\n8;BEMERKUNG;first@\x01\nsecond; third@\n"));
  EXPECT_TRUE(text.contains(QString::fromUtf8("\n8;ASTRASSE;Straße 1@\n")));
  EXPECT_TRUE(text.contains("\n4;BGELOESCHT;0@\n"));
  EXPECT_TRUE(text.contains("\n4;SUSPIN;2@\n"));
  EXPECT_TRUE(text.contains("\n4;ROPECOUNT;0@\n"));
  EXPECT_TRUE(text.contains("\n6;RATEDSPEED;1.600000@\n"));
  EXPECT_TRUE(text.contains("\n4;LIMITID;-1@\n"));
  EXPECT_FALSE(text.contains("DATAID"));
  EXPECT_FALSE(text.contains("DATADIR"));
  EXPECT_FALSE(text.contains("AORT"));  // NULL
  EXPECT_FALSE(text.contains("\r"));
  EXPECT_TRUE(text.endsWith("@\n"));
}

TEST_F(ProjectArchive, ExportFailsWithoutArchiveWhenTheProjectCannotBeWritten) {
  const int deleted = MakeProject();
  ASSERT_TRUE(Exec("UPDATE Projekte SET bGeloescht = 1 WHERE DataID = ?", {deleted}));
  const int blocked = MakeProject();
  ASSERT_TRUE(QDir().mkdir(ProjectPath(blocked) + "/JORPATAD.DAT"));  // the data file cannot be written
  const int fine = MakeProject();
  struct CASE {
    const char* what;
    int DataID;
    QString archive;
  };
  const CASE cases[] = {
      {"deleted project", deleted, Temp("a.cpf")},
      {"no such project", 9999, Temp("b.cpf")},
      {"data file not writable", blocked, Temp("c.cpf")},
      {"archive folder missing", fine, Temp("missing/d.cpf")},
  };
  for (const CASE& c : cases) {
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, c.archive, c.DataID, {}, &error)) << c.what;
    EXPECT_FALSE(error.isEmpty()) << c.what;
    EXPECT_FALSE(QFileInfo::exists(c.archive)) << c.what;
  }
  // An existing archive stays as it was when the new one cannot be made.
  WriteFile(Temp("old.cpf"), "old archive");
  EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), blocked));
  EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive");
  // And is replaced by a complete export.
  EXPECT_TRUE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), fine));
  EXPECT_TRUE(ReadFile(Temp("old.cpf")).startsWith("PK\x03\x04"));
}

// The archive carries what the project tree shows: a linked recording travels as the file it
// names, a linked folder as a folder with its content, wherever they lie.
TEST_F(ProjectArchive, LinkedRecordingsTravelAsTheFilesTheyName) {
  const int id = MakeProject();
  const QString folder = ProjectPath(id);
  WriteFile(Temp("outside/00000002.TML"), "linked ride");
  WriteFile(Temp("outside/sets/Set 2/Handrail/00000001.TML"), "linked handrail");
  ASSERT_TRUE(QFile::link(Temp("outside/00000002.TML"), folder + "/ACC/VR3/00000002.TML"));
  ASSERT_TRUE(QFile::link(Temp("outside/sets/Set 2"), folder + "/Escalators/Set 2"));
  ASSERT_EQ(::symlink("00000003.TML", QFile::encodeName(folder + "/Load/MEAS/00000004.TML").constData()), 0);
  QString error;
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("links.cpf"), id, {}, &error)) << qPrintable(error);
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("links.cpf"), result)) << qPrintable(result.error);
  const QString imported = ProjectPath(result.DataID);
  EXPECT_EQ(Tree(imported), Tree(folder, true));
  EXPECT_EQ(ReadFile(imported + "/ACC/VR3/00000002.TML"), "linked ride");
  EXPECT_EQ(ReadFile(imported + "/Escalators/Set 2/Handrail/00000001.TML"), "linked handrail");
  EXPECT_EQ(ReadFile(imported + "/Load/MEAS/00000004.TML"), QByteArray(5000, 'L'));
  for (const char* name : {"/ACC/VR3/00000002.TML", "/Escalators/Set 2", "/Load/MEAS/00000004.TML"})
    EXPECT_FALSE(QFileInfo(imported + name).isSymLink()) << name;
}

// A link that cannot be followed, or anything that is neither a file nor a folder, refuses the
// export with its name and the reason in the UI language; an archive already there stays.
TEST_F(ProjectArchive, LinksThatCannotBeFollowedRefuseTheExportByName) {
  struct CASE {
    const char* what;
    std::function<QString(const QString& folder)> make;  // returns the path named in the error
    const char* english;
    const char* german;
  };
  const std::vector<CASE> cases = {
      {"dangling link",
       [&](const QString& folder) {
         EXPECT_TRUE(QFile::link(Temp("gone.TML"), folder + "/ACC/VR3/00000002.TML"));
         return folder + "/ACC/VR3/00000002.TML";
       },
       "%1 cannot be read: the link leads to %2, which does not exist",
       "%1 kann nicht gelesen werden: die Verknüpfung führt zu %2, das es nicht gibt"},
      {"two links leading to each other",
       [&](const QString& folder) {
         ::symlink("b.TML", QFile::encodeName(folder + "/ACC/VR3/a.TML").constData());
         ::symlink("a.TML", QFile::encodeName(folder + "/ACC/VR3/b.TML").constData());
         return folder + "/ACC/VR3/a.TML";
       },
       "%1 cannot be read: the links lead round in a circle",
       "%1 kann nicht gelesen werden: die Verknüpfungen führen im Kreis"},
      {"a folder link back to the folder holding it",
       [&](const QString& folder) {
         EXPECT_TRUE(QFile::link(folder + "/Load", folder + "/Load/MEAS/Again"));
         return folder + "/Load/MEAS/Again";
       },
       "%1 cannot be read: the link leads back to %2, a folder that holds it",
       "%1 kann nicht gelesen werden: die Verknüpfung führt zurück zu %2, einem Ordner, der sie enthält"},
      {"a folder link to the folder above the project",
       [&](const QString& folder) {
         ::symlink("../..", QFile::encodeName(folder + "/Load/up2").constData());
         return folder + "/Load/up2";
       },
       "%1 cannot be read: the link leads back to %2, a folder that holds it",
       "%1 kann nicht gelesen werden: die Verknüpfung führt zurück zu %2, einem Ordner, der sie enthält"},
      {"a pipe",
       [&](const QString& folder) {
         EXPECT_EQ(::mkfifo(QFile::encodeName(folder + "/Sound/pipe.TML").constData(), 0600), 0);
         return folder + "/Sound/pipe.TML";
       },
       "%1 is neither a file nor a folder", "%1 ist weder eine Datei noch ein Ordner"},
  };
  // The second place a reason names: the link's target, the folder that holds the link and
  // that the walk reaches again.
  const auto second = [&](const CASE& c, const QString& folder) {
    const std::string what = c.what;
    if (what == "dangling link") return Temp("gone.TML");
    return what == "a folder link to the folder above the project" ? QFileInfo(folder).canonicalPath() : folder + "/Load";
  };
  for (const char* language : {"en", "de"}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(language));
    for (const CASE& c : cases) {
      const int id = MakeProject();
      const QString named = c.make(ProjectPath(id));
      WriteFile(Temp("old.cpf"), "old archive");
      QString error;
      EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, {}, &error)) << c.what;
      const QString expected = QString::fromUtf8(std::string(language) == "en" ? c.english : c.german);
      const QString shown = expected.contains("%2") ? expected.arg(named, second(c, ProjectPath(id))) : expected.arg(named);
      EXPECT_EQ(error.toStdString(), shown.toStdString()) << c.what;
      EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive") << c.what;
    }
  }
}

TEST_F(ProjectArchive, WearMonitorConnectionSettingsStayWithTheInstallation) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/OSTREL/qvset.dat", "encrypted credentials");
  WriteFile(ProjectPath(id) + "/OSTREL/qv.ini", "[control]\nsamplerate=400\n");
  WriteFile(ProjectPath(id) + "/Load/qvset.dat", "not the settings file");
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("wear.cpf"), id));
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("wear.cpf"), result)) << qPrintable(result.error);
  const auto imported = Tree(ProjectPath(result.DataID));
  EXPECT_EQ(imported.count("OSTREL/qvset.dat"), 0u);
  EXPECT_EQ(imported.count("OSTREL/qv.ini"), 1u);
  EXPECT_EQ(imported.count("Load/qvset.dat"), 1u);
}

// The settings file stays behind under any name a link in the project gives it.
TEST_F(ProjectArchive, WearMonitorConnectionSettingsStayBehindLinksToThem) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/OSTREL/qvset.dat", "encrypted credentials");
  WriteFile(ProjectPath(id) + "/OSTREL/qv.ini", "[control]\nsamplerate=400\n");
  ASSERT_TRUE(QFile::link(ProjectPath(id) + "/OSTREL", ProjectPath(id) + "/Backup"));
  ASSERT_TRUE(QFile::link(ProjectPath(id) + "/OSTREL/qvset.dat", ProjectPath(id) + "/settings.dat"));
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("wear.cpf"), id));
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("wear.cpf"), result)) << qPrintable(result.error);
  const auto imported = Tree(ProjectPath(result.DataID));
  EXPECT_EQ(imported.count("Backup/qv.ini"), 1u);
  EXPECT_EQ(imported.count("Backup/qvset.dat"), 0u);
  EXPECT_EQ(imported.count("settings.dat"), 0u);
  EXPECT_EQ(imported.count("OSTREL/qvset.dat"), 0u);
}

// An archive that carries a wear monitor's settings file, which no export writes, imports
// without it, under any case spelling of its name; a file of that name elsewhere imports.
TEST_F(ProjectArchive, WearMonitorConnectionSettingsInAnArchiveStayOutOfTheImport) {
  for (const char* settings : {"/OSTREL/qvset.dat", "Ostrel/QVSET.DAT"}) {
    BuildZip(Temp("carried.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;Carried@\n")},
                                   {settings, "someone's cloud password"},
                                   {"/OSTREL/qv.ini", "[control]\nsamplerate=400\n"},
                                   {"/Load/qvset.dat", "not the settings file"}});
    PROJECTIMPORTRESULT result;
    ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("carried.cpf"), result)) << qPrintable(result.error);
    const auto imported = Tree(ProjectPath(result.DataID));
    for (const auto& [name, content] : imported)
      EXPECT_NE(name.compare("OSTREL/qvset.dat", Qt::CaseInsensitive), 0) << settings;
    EXPECT_EQ(imported.count("OSTREL/qv.ini"), 1u) << settings;
    EXPECT_EQ(imported.count("Load/qvset.dat"), 1u) << settings;
  }
}

// What a killed save or copy left (a temporary file, a temporary folder of a folder copy)
// never travels in an archive; every other file does, also hidden ones of the user whose
// names look like the temporaries of the saver of earlier versions.
TEST_F(ProjectArchive, OnlyTheProgramsTemporariesAreLeftOut) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/MEAS/.quillon-0123abcd.tmp", "half a ride");
  WriteFile(ProjectPath(id) + "/.quillon-89abcdef.tmp/00000001.TML", "a folder copy cut short");
  WriteFile(ProjectPath(id) + "/Load/MEAS/.hidden.TML", "the user's own hidden file");
  WriteFile(ProjectPath(id) + "/Notes/.photos.save-2026/site/lift.jpg", "the user's photo");
  WriteFile(ProjectPath(id) + "/Notes/.todo.save-42", "the user's list");
  WriteFile(ProjectPath(id) + "/OSTREL/.qv.ini.save-1a2b3c4d", "the user's copy");
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("left.cpf"), id));
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("left.cpf"), result)) << qPrintable(result.error);
  const auto imported = Tree(ProjectPath(result.DataID));
  for (const auto& [name, content] : imported) EXPECT_FALSE(name.contains("quillon-")) << name.toStdString();
  for (const char* name : {"Load/MEAS/.hidden.TML", "Notes/.todo.save-42", "OSTREL/.qv.ini.save-1a2b3c4d",
                           "Notes/.photos.save-2026/site/lift.jpg", "Load/MEAS/00000003.TML"}) {
    ASSERT_EQ(imported.count(name), 1u) << name;
    EXPECT_EQ(imported.at(name), ReadFile(ProjectPath(id) + "/" + name)) << name;
  }
}

TEST_F(ProjectArchive, ImportingTwiceGivesTwoSeparateProjects) {
  const QString archive = Temp("two.cpf");
  BuildZip(archive, {{"/JORPATAD.DAT", DataFile("8;NAME;Twin@\n4;SUSPIN;3@\n")},
                     {"/Load/", {}, true},
                     {"/Load/MEAS/00000001.TML", "one"}});
  PROJECTIMPORTRESULT first, second;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, first)) << qPrintable(first.error);
  WriteFile(ProjectPath(first.DataID) + "/Load/MEAS/00000001.TML", "changed after the first import");
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, second)) << qPrintable(second.error);
  EXPECT_NE(first.DataID, second.DataID);
  EXPECT_EQ(ReadFile(ProjectPath(first.DataID) + "/Load/MEAS/00000001.TML"), "changed after the first import");
  EXPECT_EQ(ReadFile(ProjectPath(second.DataID) + "/Load/MEAS/00000001.TML"), "one");
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {second.DataID}).toString(), "Twin");
  EXPECT_EQ(Value("SELECT SuspIn FROM Projekte WHERE DataID = ?", {second.DataID}).toInt(), 3);
}

TEST_F(ProjectArchive, ImportSkipsLinesThatMayNotOrCannotChangeTheRow) {
  const QString archive = Temp("lines.cpf");
  BuildZip(archive,
           {{"/JORPATAD.DAT",
             DataFile("8;NAME;O'Brien'); DROP TABLE Projekte; --@\n"
                      "8;DATADIR;../../elsewhere@\n"
                      "4;DATAID;1@\n"
                      "4;BGELOESCHT;1@\n"
                      "8;NAME = 'x', DATADIR;y@\n"
                      "4;NOSUCHCOLUMN;1@\n"
                      "8;SUSPIN;text into a number@\n"
                      "6;ROPECOUNT;2.5@\n"
                      "6;GEARIN;4.000000@\n"
                      "6;RATEDSPEED;1.123456789@\n"
                      "4;ratedload;630@\n"
                      "garbage line@\n"
                      "8;AORT;@\n")}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, result)) << qPrintable(result.error);
  const int id = result.DataID;
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {id}).toString(), "O'Brien'); DROP TABLE Projekte; --");
  EXPECT_EQ(Value("SELECT DataDir FROM Projekte WHERE DataID = ?", {id}).toString(), QStringLiteral("projdt%1").arg(id));
  EXPECT_EQ(Value("SELECT bGeloescht FROM Projekte WHERE DataID = ?", {id}).toInt(), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 1);
  EXPECT_TRUE(Value("SELECT SuspIn FROM Projekte WHERE DataID = ?", {id}).isNull());
  EXPECT_TRUE(Value("SELECT ropeCount FROM Projekte WHERE DataID = ?", {id}).isNull());
  EXPECT_EQ(Value("SELECT GearIn FROM Projekte WHERE DataID = ?", {id}).toInt(), 4);
  EXPECT_DOUBLE_EQ(Value("SELECT ratedSpeed FROM Projekte WHERE DataID = ?", {id}).toDouble(), 1.123456789);
  EXPECT_DOUBLE_EQ(Value("SELECT ratedLoad FROM Projekte WHERE DataID = ?", {id}).toDouble(), 630.0);
  EXPECT_EQ(Value("SELECT limitID FROM Projekte WHERE DataID = ?", {id}).toInt(), -1);
  // Lines 2, 3 and 5 to 8, 12 and 13 are reported; the deleted flag is passed over.
  EXPECT_EQ(result.skipped.size(), 8) << qPrintable(result.skipped.join('\n'));
  EXPECT_TRUE(result.skipped.join('\n').contains("line 2: DATADIR"));
  EXPECT_FALSE(QFileInfo::exists(m_root.filePath("elsewhere")));
}

TEST_F(ProjectArchive, HostileArchivesWriteNothingAndAreRolledBack) {
  const QByteArray data = DataFile("8;NAME;Evil@\n");
  struct CASE {
    const char* what;
    std::vector<ZIPENTRY> entries;
  };
  const std::vector<CASE> cases = {
      {"parent folder", {{"/JORPATAD.DAT", data}, {"/../evil.txt", "x"}}},
      {"parent folder deeper", {{"/JORPATAD.DAT", data}, {"/Load/../../evil.txt", "x"}}},
      {"parent folder without slash", {{"/JORPATAD.DAT", data}, {"../evil.txt", "x"}}},
      {"absolute path", {{"/JORPATAD.DAT", data}, {"//tmp/evil.txt", "x"}}},
      {"drive letter", {{"/JORPATAD.DAT", data}, {"C:/evil.txt", "x"}}},
      {"backslashes", {{"/JORPATAD.DAT", data}, {"/..\\..\\evil.txt", "x"}}},
      {"dot part", {{"/JORPATAD.DAT", data}, {"/Load/./x.tml", "x"}}},
      {"empty part", {{"/JORPATAD.DAT", data}, {"/Load//x.tml", "x"}}},
      {"link", {{"/JORPATAD.DAT", data}, {"/Load", "../../..", false, 0120777}, {"/Load/evil.txt", "x"}}},
      {"duplicate file", {{"/JORPATAD.DAT", data}, {"/aaaa.tml", "1"}, {"/dupe.tml", "2"}}},
      {"duplicate data file", {{"/JORPATAD.DAT", data}, {"/JORPATAD.DUP", DataFile("4;SUSPIN;9@\n")}}},
      {"duplicate without regard to case", {{"/JORPATAD.DAT", data}, {"/Sound/a.tml", "1"}, {"/SOUND/A.TML", "2"}}},
      {"file and folder of one name", {{"/JORPATAD.DAT", data}, {"/Load", "x"}, {"/Load/", {}, true}}},
      {"file where a folder is needed", {{"/JORPATAD.DAT", data}, {"/Load", "x"}, {"/Load/a.tml", "y"}}},
      {"no data file", {{"/Load/a.tml", "x"}}},
      {"data file as a folder", {{"/JORPATAD.DAT/", {}, true}}},
      {"nothing", {}},
  };
  const auto before = Tree(m_root.path());
  for (const CASE& c : cases) {
    const QString archive = Temp("hostile.cpf");
    BuildZip(archive, c.entries);
    RenameInArchive(archive, "/dupe.tml", "/aaaa.tml");
    RenameInArchive(archive, "/JORPATAD.DUP", "/JORPATAD.DAT");
    const int rows = Value("SELECT COUNT(*) FROM Projekte").toInt();
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, archive, result)) << c.what;
    EXPECT_FALSE(result.error.isEmpty()) << c.what;
    EXPECT_EQ(result.DataID, -1) << c.what;
    // The new row is gone with its folder; nothing else changed.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), rows) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0) << c.what;
    QFile::remove(archive);
    EXPECT_EQ(Tree(m_root.path()), before) << c.what;
  }
}

TEST_F(ProjectArchive, EntriesThatDisagreeWithTheirStatedSizeAreRefused) {
  // A deflated run of zeros whose stated size is patched in both headers: far smaller than the
  // data (a bomb), and far larger than the data.
  const QByteArray data = DataFile("8;NAME;Sized@\n");
  const QByteArray zeros(1 << 20, '\0');
  for (const quint32 stated : {1000u, 0xFFFFFFF0u}) {
    const QString archive = Temp("sized.cpf");
    BuildZip(archive, {{"/JORPATAD.DAT", data}, {"/big.bin", zeros}});
    PatchStatedSize(archive, "/big.bin", stated);
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, archive, result)) << stated;
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
    EXPECT_EQ(QDir(g_strDataRoot + "/Projects").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
}

// Archives made to fill the disk, each small: every one is refused and named quickly, having
// written next to nothing, by what its entries state and what is really written, whatever
// they pack to: a packed size stated beyond the real one; a size stated far below what the
// data unpacks to (256 MiB of zeros stated as 1 MiB); sizes stated beyond what an archive may
// hold; entries sharing one run of packed zeros; and, where the test may mount a small file
// system, an honest archive that needs more than the disk has free.
TEST_F(ProjectArchive, ArchivesMadeToFillTheDiskAreRefusedBeforeTheyWriteMuch) {
  const HANDMADEENTRY data = StoredEntry("/JORPATAD.DAT", DataFile("8;NAME;Bomb@\n"));
  constexpr qint64 kMiB = qint64(1) << 20;
  // A packed size stated far beyond the real one: the entry passes a check of its expansion.
  HANDMADEENTRY lying = ZerosEntry("/ACC/VR3/00000001.TML", 64 * kMiB);
  lying.statedPacked = static_cast<quint32>(kMiB);
  // An honest packed size and the CRC of a MiB of zeros, whose data goes on to 256 MiB.
  HANDMADEENTRY understated = ZerosEntry("/ACC/VR3/00000001.TML", 256 * kMiB);
  understated.size = static_cast<quint32>(kMiB);
  understated.crc = CrcOfZeros(kMiB);
  // 17 entries, each stating almost 4 GiB and holding a MiB of zeros: 68 GiB together.
  std::vector<HANDMADEENTRY> huge = {data};
  const HANDMADEENTRY zeros = ZerosEntry("/Load/0000.TML", kMiB);
  for (int i = 0; i < 17; ++i) {
    HANDMADEENTRY entry = zeros;
    entry.name = QByteArray("/Load/") + QByteArray::number(i).rightJustified(4, '0') + ".TML";
    entry.size = 0xFFFFFFF0u;
    huge.push_back(entry);
  }
  const QString refusedName = QStringLiteral("The entry \"%1\" is refused: its name holds a NUL byte.");
  struct CASE {
    const char* what;
    QByteArray archive;
    QString error;
    qint64 diskBytes = 0;  // a file system of this size for the projects, when not 0
  };
  const std::vector<CASE> cases = {
      {"stated sizes that lie", HandMadeZip({data, lying}),
       "The entry \"/ACC/VR3/00000001.TML\" states more packed data than the archive holds. The archive is refused."},
      {"a stated size far below the data", HandMadeZip({data, understated}),
       "ACC/VR3/00000001.TML does not have the size the archive states."},
      {"sizes beyond what an archive may hold", HandMadeZip(huge), "The archive's files are too large together."},
      {"overlapping entries", OverlappingZip(data, 100, kMiB),
       "The entries \"/Load/0000.TML\" and \"/Load/0001.TML\" share packed data, which the archive of a project never "
       "does. The archive is refused."},
      {"NUL in a name", HandMadeZip({data, StoredEntry(QByteArray("/Load/a.TML\0/../../evil", sizeof("/Load/a.TML\0/../../evil") - 1), "x")}),
       refusedName.arg("/Load/a.TML\\0/../../evil")},
      {"more than the disk has free", HandMadeZip({data, ZerosEntry("/ACC/VR3/00000001.TML", 64 * kMiB)}),
       "There is not enough free space: the archive's files need 67.1 MB, 16.8 MB are free.", 16 * kMiB},
  };
  const auto before = Tree(m_root.path());
  for (const CASE& c : cases) {
    std::unique_ptr<CFullDisk> disk;
    if (c.diskBytes > 0) {
      disk = std::make_unique<CFullDisk>(g_strDataRoot + "/Projects", c.diskBytes);
      if (!disk->IsMounted()) continue;  // a small file system needs the right to mount one
    }
    const QString archive = Temp("bomb.cpf");
    WriteFile(archive, c.archive);
    ASSERT_LT(c.archive.size(), 1 << 20) << c.what;
    QElapsedTimer clock;
    clock.start();
    const std::uint64_t writtenBefore = BytesWrittenByProcess();
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, archive, result)) << c.what;
    EXPECT_LT(BytesWrittenByProcess() - writtenBefore, 50u << 20) << c.what;
    EXPECT_LT(clock.elapsed(), 10000) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 0) << c.what;
    QFile::remove(archive);
    EXPECT_EQ(Tree(m_root.path()), before) << c.what;
  }
}

// The free space counts what is really written: the block that would pass it is never written.
TEST_F(ProjectArchive, ExtractionStopsBeforeTheBlockThatPassesTheFreeSpace) {
  const QByteArray content = Noise(1 << 20, 5);
  BuildZip(Temp("one.cpf"), {{"/a.bin", content}});
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(Temp("one.cpf")).constData(), ZIP_RDONLY, &code);
  ASSERT_NE(archive, nullptr);
  std::vector<IMPORTENTRY> entries;
  qint64 total = 0;
  QString error;
  CheckArchiveEntries(archive, entries, total, error);  // refused for want of a data file; the entry is read
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(QDir().mkpath(Temp("out")));
  CArchiveExtraction extraction(archive, Temp("out"), total, 300000, {}, nullptr);
  EXPECT_FALSE(extraction.Extract(entries.front(), error));
  EXPECT_EQ(error, "There is not enough free space: the archive's files need 1.0 MB, 0.3 MB are free.");
  EXPECT_LE(QFileInfo(Temp("out/a.bin")).size(), 300000);
  zip_discard(archive);
}

// The reasons of a refused import are in the UI language.
TEST_F(ProjectArchive, ImportReasonsAreInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const QByteArray data = DataFile("8;NAME;Evil@\n");
  struct CASE {
    std::vector<ZIPENTRY> entries;
    QString error;
  };
  const std::vector<CASE> cases = {
      {{{"/JORPATAD.DAT", data}, {"/../evil.TML", "x"}},
       QString::fromUtf8("Der Eintrag „/../evil.TML“ wird abgewiesen: sein Name ist kein Pfad unterhalb des Projektordners.")},
      {{{"/JORPATAD.DAT", data}, {"/Load//x.tml", "x"}},
       QString::fromUtf8("Der Eintrag „/Load//x.tml“ wird abgewiesen: sein Name ist leer oder hat einen leeren Teil.")},
      // Control characters are written out, so that the message keeps its lines and its end.
      {{{"/JORPATAD.DAT", data}, {"/../evil\n\x1B[2J.TML", "x"}},
       QString::fromUtf8("Der Eintrag „/../evil\\x0A\\x1B[2J.TML“ wird abgewiesen: sein Name enthält das Zeichen \\x0A, das "
                         "manche ZIP-Programme aus dem geschriebenen Namen weglassen.")},
      {{{"/JORPATAD.DAT", data}, {"/Load", "../..", false, 0120777}},
       QString::fromUtf8("Der Eintrag „/Load“ wird abgewiesen: er ist eine Verknüpfung.")},
      {{{"/Load/a.tml", "x"}}, QString::fromUtf8("Das Archiv enthält keine Projektdatendatei.")},
  };
  for (const CASE& c : cases) {
    BuildZip(Temp("de.cpf"), c.entries);
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("de.cpf"), result));
    EXPECT_EQ(result.error, c.error);
  }
  WriteFile(Temp("garbage.cpf"), QByteArray(3000, 'G'));
  PROJECTIMPORTRESULT result;
  EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("garbage.cpf"), result));
  EXPECT_EQ(result.error, QString::fromUtf8("das Archiv ist beschädigt oder kein Projektarchiv"));
}

// Each line of the project data file that is not taken is named, with its number and why,
// in the UI language, in file order.
TEST_F(ProjectArchive, SkippedDataFileLinesAreNamedInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const std::pair<const char*, const char*> cases[] = {
      {"x;NAME;1", "der Typcode ist nicht lesbar"},
      {"4;ROPECOUNT", "kein Wert"},
      {"4;;5", "kein Spaltenname"},
      {"4;GEARIN;zwei", "GEARIN: keine ganze Zahl"},
      {"2;GEARIN;ab", "GEARIN: kein Byte"},
      {"6;RATEDSPEED;schnell", "RATEDSPEED: keine Zahl"},
      {"7;GEARIN;gestern", "GEARIN: kein Datum"},
      {"9;GEARIN;1", "GEARIN: unbekannter Typcode"},
      {"8;GEARIN;Text", "GEARIN: Text für eine Spalte, die keinen Text enthält"},
      {"7;GEARIN;2026-01-01 00:00:00", "GEARIN: ein Datum für eine Spalte, die kein Datum enthält"},
      {"4;AORT;5", "AORT: eine Zahl für eine Spalte, die keine Zahl enthält"},
      {"6;GEARIN;2.5", "GEARIN: keine ganze Zahl für eine Spalte mit ganzen Zahlen"},
      {"4;KEINESPALTE;1", "KEINESPALTE: diese Spalte gibt es nicht"},
      {"4;DATAID;7", "DATAID: wird nicht aus einem Archiv übernommen"},
      {"kein Semikolon", "kein „;“"},
  };
  QByteArray lines = "8;NAME;Deutsch@\n";
  QStringList expected;
  for (const auto& [line, why] : cases) {
    lines += QByteArray(line) + "@\n";
    expected << QString::fromUtf8("Zeile %1: %2").arg(expected.size() + 2).arg(QString::fromUtf8(why));
  }
  BuildZip(Temp("lines.cpf"), {{"/JORPATAD.DAT", DataFile(lines.constData())}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("lines.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(result.skipped, expected);
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "Deutsch");
}

// What the database says when an import fails at its end is in the UI language, but for the
// driver's own text: a lock, a row another program removed, a row that stays visible.
TEST_F(ProjectArchive, DatabaseFailuresOfAnImportAreNamedInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  EXPECT_EQ(DbErrorText(QSqlError(QString(), "disk I/O error", QSqlError::StatementError)),
            QString::fromUtf8("die Projektdatenbank hat einen Fehler gemeldet (disk I/O error)"));
  EXPECT_EQ(DbErrorText(QSqlError()), QString::fromUtf8("die Projektdatenbank hat einen Fehler gemeldet"));

  const QByteArray data = DataFile("8;NAME;Halb@\n");
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", data}, {"/Load/a.TML", Noise(1000, 1)}});
  BuildZip(Temp("late-bad.cpf"), {{"/JORPATAD.DAT", data}, {"/Load/a.TML", Noise(1000, 2)}});
  PatchStatedSize(Temp("late-bad.cpf"), "/Load/a.TML", 900);
  struct CASE {
    const char* what;
    QString archive;
    std::function<void(int)> whileExtracting;  // given the new row's DataID
    QString error;                             // part of the error
  };
  const std::vector<CASE> cases = {
      {"locked", Temp("p.cpf"), [&](int) { ASSERT_TRUE(Exec("BEGIN IMMEDIATE")); },
       "die Projektdatenbank ist von einem anderen Programm gesperrt"},
      {"row removed", Temp("p.cpf"), [&](int id) { ASSERT_TRUE(Exec("DELETE FROM Projekte WHERE DataID = ?", {id})); },
       "das neue Projekt ist nicht mehr vorhanden"},
      {"row kept visible", Temp("late-bad.cpf"),
       [&](int id) {
         ASSERT_TRUE(Exec("UPDATE Projekte SET bGeloescht = 0 WHERE DataID = ?", {id}));
         ASSERT_TRUE(Exec("CREATE TRIGGER keep_visible BEFORE UPDATE OF bGeloescht ON Projekte "
                          "WHEN NEW.bGeloescht = 1 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
       },
       ": es kann nicht als gelöscht markiert werden"},
  };
  for (const CASE& c : cases) {
    bool first = true;
    PROJECTIMPORTRESULT result;
    const bool ok = CProjectArchive::ImportProject(m_db, c.archive, result, [&](qint64, qint64) {
      if (!first) return;
      first = false;
      c.whileExtracting(Value("SELECT MAX(DataID) FROM Projekte").toInt());
    });
    Exec("ROLLBACK");
    Exec("DROP TRIGGER IF EXISTS keep_visible");
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(result.error.contains(c.error)) << c.what << ": " << qPrintable(result.error);
  }
}

// SQLite's failures are named in the UI language, as Qt's driver reports them (its code and
// its English text); a driver that gives no code keeps its own text.
TEST_F(ProjectArchive, SqliteFailuresAreNamedInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const CPlatformTextsOfCatalogue platformTexts;
  const QString failed = QString::fromUtf8("die Projektdatenbank hat einen Fehler gemeldet");
  struct CASE {
    const char* code;
    const char* text;
    QString expected;
  } const cases[] = {
      {"13", "database or disk is full Unable to fetch row", failed + QString::fromUtf8(": auf dem Datenträger ist kein Platz mehr frei")},
      {"8", "attempt to write a readonly database Unable to fetch row", failed + QString::fromUtf8(": die Datei ist schreibgeschützt")},
      {"1544", "attempt to write a readonly database", failed + QString::fromUtf8(": der Ordner der Projektdatenbank ist schreibgeschützt")},
      {"10", "disk I/O error Unable to fetch row", failed + QString::fromUtf8(": der Datenträger meldete einen Lese- oder Schreibfehler")},
      {"522", "disk I/O error", failed + QString::fromUtf8(": der Datenträger meldete einen Lese- oder Schreibfehler")},
      {"3", "access permission denied", failed + QString::fromUtf8(": der Zugriff wurde verweigert")},
      {"5", "database is locked Unable to fetch row", QString::fromUtf8("die Projektdatenbank ist von einem anderen Programm gesperrt")},
      {"11", "database disk image is malformed", failed + " (11)"},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(DbErrorText(QSqlError(QString(), c.text, QSqlError::StatementError, c.code)).toStdString(),
              c.expected.toStdString());

  // A write to a database opened read-only, as SQLite itself refuses it.
  {
    QSqlDatabase readOnly = QSqlDatabase::addDatabase("QSQLITE", "read-only-probe");
    readOnly.setDatabaseName(m_file);
    readOnly.setConnectOptions("QSQLITE_OPEN_READONLY");
    ASSERT_TRUE(readOnly.open());
    QSqlQuery insert(readOnly);
    EXPECT_FALSE(insert.exec("INSERT INTO Projekte (Name) VALUES ('x')"));
    EXPECT_EQ(DbErrorText(insert.lastError()).toStdString(),
              (failed + QString::fromUtf8(": die Datei ist schreibgeschützt")).toStdString());
  }
  QSqlDatabase::removeDatabase("read-only-probe");
}

// A project folder that cannot be made names its path and the system's reason, in the UI
// language; nothing of the project is kept.
TEST_F(ProjectArchive, AProjectFolderThatCannotBeMadeIsNamedWithTheReason) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const CPlatformTextsOfCatalogue platformTexts;
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;Halb@\n")}, {"/Load/a.TML", Noise(100, 1)}});
  const QString projects = g_strDataRoot + "/Projects";
  ASSERT_TRUE(QDir().mkpath(projects));
  ASSERT_TRUE(QFile::setPermissions(projects, QFile::ReadOwner | QFile::ExeOwner));
  PROJECTIMPORTRESULT result;
  bool ok = true;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    ok = CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result);
  }
  QFile::setPermissions(projects, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(ok);
  // The first project number of an empty table.
  EXPECT_EQ(result.error.toStdString(),
            QString::fromUtf8("Das neue Projekt kann nicht angelegt werden: Der Ordner %1 kann nicht angelegt werden: "
                              "der Zugriff wurde verweigert.")
                .arg(ProjectPath(1))
                .toStdString());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
  EXPECT_TRUE(QDir(projects).isEmpty());
}

TEST_F(ProjectArchive, DamagedOrMissingArchivesAreRolledBack) {
  WriteFile(Temp("garbage.cpf"), QByteArray(3000, 'G'));
  const int id = MakeProject();
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("good.cpf"), id));
  QByteArray truncated = ReadFile(Temp("good.cpf"));
  truncated.chop(truncated.size() / 3);
  WriteFile(Temp("truncated.cpf"), truncated);
  for (const QString& name : {QString("garbage.cpf"), QString("truncated.cpf"), QString("absent.cpf")}) {
    const auto projects = Tree(g_strDataRoot);
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp(name), result)) << qPrintable(name);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(Tree(g_strDataRoot), projects) << qPrintable(name);
  }
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 1);
}

TEST_F(ProjectArchive, OlderArchivesWithCodePageNamesAndNoFolderEntriesImport) {
  // Names in Windows-1252 without the UTF-8 flag, folders only implied by the file names.
  BuildZip(Temp("old.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;Alt@\n")},
                             {"/ACC/VR3/M\xFCller.tml", "old"},
                             {"Sound/00000002.TML", "no leading slash"}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("old.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + QString::fromUtf8("/ACC/VR3/Müller.tml")), "old");
  EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + "/Sound/00000002.TML"), "no leading slash");
}

// The ZIP64 form of large archives: the entries' figures in their extra fields and the
// directory's only in the ZIP64 end record (tests/tools/zip64_archive.py).
TEST_F(ProjectArchive, ArchivesInTheZip64FormImport) {
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, qEnvironmentVariable("QUILLON_TEST_DATA") + "/archives/zip64.cpf", result))
      << qPrintable(result.error);
  EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + "/Load/00000001.TML"), QByteArray("zip64 entry ").repeated(20));
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "Zip64");
}

// Archives that other ZIP writers make of a project folder, run here as a user runs them:
// Info-ZIP's plain, ZIP64 and streamed forms, Python's zipfile plain, with every entry in the
// ZIP64 form and streamed into a pipe (data descriptors). Each imports whole.
TEST_F(ProjectArchive, ArchivesOfOtherZipWritersImportWhole) {
  const int id = MakeProject();
  const QString folder = ProjectPath(id);
  ASSERT_TRUE(CProjectArchive::WriteProjectDataFile(m_db, id, folder + "/JORPATAD.DAT"));
  // argv: form ("plain" or "zip64"), archive ("-" for standard output).
  const QString script = QStringLiteral(R"(
import os, sys, zipfile
form, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(sys.stdout.buffer if out == "-" else out, "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk("."):
        dirs.sort()
        for d in dirs:
            z.write(os.path.join(root, d), os.path.relpath(os.path.join(root, d), "."))
        for f in sorted(files):
            path = os.path.join(root, f)
            info = zipfile.ZipInfo.from_file(path, os.path.relpath(path, "."))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source, z.open(info, "w", force_zip64=(form == "zip64")) as target:
                target.write(source.read())
)");
  const QString zip = QStandardPaths::findExecutable("zip");
  const QString python = QStringLiteral(QUILLON_PYTHON);
  struct CASE {
    const char* what;
    QString program;
    const char* command;  // for sh -c: $0 the program, $1 the script, $2 the archive
  };
  const std::vector<CASE> cases = {
      {"Info-ZIP", zip, R"("$0" -qr "$2" .)"},
      {"Info-ZIP, ZIP64", zip, R"("$0" -qr -fz "$2" .)"},
      {"Info-ZIP, streamed", zip, R"("$0" -qr - . | cat > "$2")"},
      {"Python", python, R"("$0" -c "$1" plain "$2")"},
      {"Python, ZIP64", python, R"("$0" -c "$1" zip64 "$2")"},
      {"Python, streamed", python, R"("$0" -c "$1" plain - | cat > "$2")"},
  };
  QStringList missing;
  for (const CASE& c : cases) {
    if (c.program.isEmpty() || !QFileInfo(c.program).isExecutable()) {
      missing << QStringLiteral("%1: the program is not installed").arg(c.what);
      continue;
    }
    const QString archive = Temp("other.cpf");
    QFile::remove(archive);
    QProcess writer;
    writer.setWorkingDirectory(folder);
    writer.start("sh", {"-c", c.command, c.program, script, archive});
    ASSERT_TRUE(writer.waitForFinished(60000)) << c.what;
    ASSERT_EQ(writer.exitCode(), 0) << c.what << ": " << writer.readAllStandardError().constData();
    PROJECTIMPORTRESULT result;
    ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, result)) << c.what << ": " << qPrintable(result.error);
    EXPECT_EQ(Tree(ProjectPath(result.DataID)), Tree(folder)) << c.what;
    EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(),
              QString::fromUtf8("Tower; A's\nline two"))
        << c.what;
  }
  if (!missing.isEmpty()) GTEST_SKIP() << qPrintable(missing.join("; "));
}

// Tails that name two directories of the same entries: the ZIP library takes one in which
// /b.TML is the bytes of the whole entry /a.TML, unzip and Python the honest one. Such a tail
// is refused before anything is written.
TEST_F(ProjectArchive, ArchivesWhoseTailNamesTwoDirectoriesAreRefused) {
  const HANDMADEENTRY data = StoredEntry("/JORPATAD.DAT", DataFile("8;NAME;Two@\n"));
  struct CASE {
    const char* what;
    QByteArray archive;
    QString error;
  };
  const QString twoDirectories =
      Temp("two.cpf") + " cannot be read: the archive holds more than one directory, and not every ZIP program reads "
                        "the same one";
  const std::vector<CASE> cases = {
      {"a second end record, of another disk, as the first one's comment", TwoEndRecordsZip(data),
       "the archive is damaged or is no project archive"},
      {"a zip64 end record naming another directory", Zip64EndElsewhereZip(data),
       "the archive is damaged or is no project archive"},
      // Above 64 KiB the library's bound for a zip64 directory is looser than the record it
      // belongs to: it takes the earlier end record, whose /b.TML lies elsewhere.
      {"an earlier zip64 end record in a comment, above 64 KiB", EarlierZip64EndInACommentZip(data, 66000),
       twoDirectories},
  };
  for (const CASE& c : cases) {
    WriteFile(Temp("two.cpf"), c.archive);
    const auto before = Tree(m_root.path());
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("two.cpf"), result)) << c.what;
    EXPECT_EQ(result.error.toStdString(), c.error.toStdString()) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0) << c.what;
    EXPECT_EQ(Tree(m_root.path()), before) << c.what;
  }
}

// Archives as unzip and Python's zipfile read them, made by them here: the end record is the
// last one in the file, and one stored inside an entry (an empty .zip, which Info-ZIP stores
// as it is) is that entry's data. A second archive behind the first (cat a b) or carried as its
// comment is what unzip and Python list, while the ZIP library takes the first: such an
// archive is refused with the reason, nothing written.
TEST_F(ProjectArchive, ArchivesAreReadAsUnzipAndPythonReadThem) {
  const QString zip = QStandardPaths::findExecutable("zip");
  if (zip.isEmpty()) GTEST_SKIP() << "Info-ZIP's zip is not installed";
  const int id = MakeProject();
  const QString folder = ProjectPath(id);
  ASSERT_TRUE(CProjectArchive::WriteProjectDataFile(m_db, id, folder + "/JORPATAD.DAT"));
  const auto run = [&](const QString& program, const QStringList& arguments, const QString& in = {}) {
    QProcess process;
    process.setWorkingDirectory(in.isEmpty() ? m_root.path() : in);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(program) << ": " << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput());
  };
  const QString python = QStringLiteral(QUILLON_PYTHON);
  run(python, {"-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').close()", folder + "/Sound/empty.zip"});
  ASSERT_EQ(QFileInfo(folder + "/Sound/empty.zip").size(), 22);
  run(zip, {"-qr", Temp("a.cpf"), "."}, folder);

  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("a.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(Tree(ProjectPath(result.DataID)), Tree(folder));

  // A second project archive, then the two put together.
  const QString other = m_root.filePath("other");
  WriteFile(other + "/JORPATAD.DAT", DataFile("8;NAME;Other@\n"));
  WriteFile(other + "/Load/other.TML", "other");
  run(zip, {"-qr", Temp("b.cpf"), "."}, other);
  WriteFile(Temp("cat.cpf"), ReadFile(Temp("a.cpf")) + ReadFile(Temp("b.cpf")));
  ASSERT_TRUE(QFile::copy(Temp("a.cpf"), Temp("comment.cpf")));
  run(python, {"-c", R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "a") as z:
    z.comment = open(sys.argv[2], "rb").read()
)", Temp("comment.cpf"), Temp("b.cpf")});
  for (const QString name : {"cat.cpf", "comment.cpf"}) {
    const QString listed =
        run(python, {"-c", "import sys, zipfile; print(*sorted(zipfile.ZipFile(sys.argv[1]).namelist()))", Temp(name)});
    EXPECT_EQ(listed.trimmed(), "JORPATAD.DAT Load/ Load/other.TML") << qPrintable(name);
    const auto before = Tree(m_root.path());
    const int projects = Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt();
    PROJECTIMPORTRESULT refused;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp(name), refused)) << qPrintable(name);
    EXPECT_EQ(refused.error, Temp(name) + " cannot be read: the archive holds more than one directory, and not every "
                                          "ZIP program reads the same one");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), projects) << qPrintable(name);
    EXPECT_EQ(Tree(m_root.path()), before) << qPrintable(name);
  }
}

// Writes `folder`/<kind>.cpf of each form of `kinds` by tests/tools/windows_zip_archives.py, its
// data file holding `data`, in one run; false with Python's complaint.
bool MakeWindowsZips(const QStringList& kinds, const QString& folder, const QByteArray& data, QString& why) {
  QDir().mkpath(folder);
  const QString dataFile = folder + "/data";
  WriteFile(dataFile, data);
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON),
               QStringList{qEnvironmentVariable("QUILLON_TEST_DATA") + "/../tools/windows_zip_archives.py", dataFile, folder} + kinds);
  const bool made = python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
  why = QString::fromUtf8(python.readAllStandardError());
  QFile::remove(dataFile);
  return made;
}

// The names Python's zipfile lists in the archive.
QStringList PythonListsNames(const QString& archive) {
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON),
               {"-c", "import sys, zipfile; print('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))", archive});
  python.waitForFinished(30000);
  return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The names unzip lists in the archive; empty when unzip is not installed.
QStringList UnzipListsNames(const QString& archive) {
  const QString unzip = QStandardPaths::findExecutable("unzip");
  if (unzip.isEmpty()) return {};
  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  process.start(unzip, {"-Z1", archive});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Extracts each of `archives` as unzip and as Python's zipfile write it, into
// `folder`/unzip/<archive's name> and `folder`/python/<archive's name>, in one run of each.
void ExtractWithUnzipAndPython(const QStringList& archives, const QString& folder) {
  QProcess unzip;
  unzip.start("sh", QStringList{"-c", R"(out=$1; shift; mkdir -p "$out"; for a; do unzip -qo "$a" -d "$out/${a##*/}"; done)", "sh",
                                folder + "/unzip"} + archives);
  unzip.waitForFinished(60000);
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON),
               QStringList{"-c", "import os, sys, zipfile\nfor a in sys.argv[2:]:\n"
                                 "    zipfile.ZipFile(a).extractall(os.path.join(sys.argv[1], os.path.basename(a)))",
                           folder + "/python"} + archives);
  python.waitForFinished(60000);
}

// Archives as ZIP writers on Windows make them, each imported under the names unzip, Python
// and the ZIP library list: a name in code page 437 with Info-ZIP's Unicode Path field, a file
// whose attributes carry the folder bit (a folder is what ends in '/'), and a directory
// starting at byte 0x06054B50, whose end record holds its own signature in its offset field
// (the bytes in front of the entries are a hole of the file). A Unicode Path field that the
// readers pass over, written for another name before the entry was renamed or naming nothing,
// leaves the stored name, which they all read alike.
TEST_F(ProjectArchive, ArchivesOfWindowsToolsImportUnderTheNamesTheReadersList) {
  struct CASE {
    const char* kind;
    QString listed;  // as Python and unzip list it
    QString file;    // below the new project's folder
    QByteArray content;
  };
  QByteArray bytes400;
  for (int i = 0; i < 400; ++i) bytes400.append(static_cast<char>(i % 200));
  const std::vector<CASE> cases = {
      {"unicode-path", QString::fromUtf8("Load/Prüfung.TML"), QString::fromUtf8("Load/Prüfung.TML"), "a load recording"},
      {"unicode-path-stale-ascii", "Load/a.TML", "Load/a.TML", "a load recording"},
      {"unicode-path-empty", "Load/a.TML", "Load/a.TML", "a load recording"},
      {"unicode-path-v0-same", "Load/a.TML", "Load/a.TML", "a load recording"},
      {"folder-bit", "/Load/notes.TML", "Load/notes.TML", bytes400},
      {"end-offset", "/Load/a.TML", "Load/a.TML", "a load recording"},
  };
  const bool unzipInstalled = !QStandardPaths::findExecutable("unzip").isEmpty();
  QStringList kinds;
  for (const CASE& c : cases) kinds << c.kind;
  QString why;
  ASSERT_TRUE(MakeWindowsZips(kinds, Temp("windows"), DataFile("8;NAME;Windows@\n"), why)) << qPrintable(why);
  for (const CASE& c : cases) {
    const QString archive = Temp("windows/%1.cpf").arg(c.kind);
    EXPECT_TRUE(PythonListsNames(archive).contains(c.listed)) << c.kind;
    if (unzipInstalled) EXPECT_TRUE(UnzipListsNames(archive).contains(c.listed)) << c.kind;
    PROJECTIMPORTRESULT result;
    EXPECT_TRUE(CProjectArchive::ImportProject(m_db, archive, result)) << c.kind << ": " << qPrintable(result.error);
    const QFileInfo file(ProjectPath(result.DataID) + "/" + c.file);
    EXPECT_TRUE(file.isFile()) << c.kind;
    EXPECT_EQ(ReadFile(file.filePath()), c.content) << c.kind;
    EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "Windows") << c.kind;
  }
}

// Archives that the ZIP readers take differently, or that this system cannot unpack, are
// refused before anything is written, with the reason in the UI language: a Unicode Path field
// naming another file (unzip and the library list "Load/Andere.TML", Python the stored name)
// or written for another name; two directories that differ only in an entry's method, and a
// local header stating another method than the directory (Python unpacks other bytes than
// unzip); a folder entry holding data; a file packed with LZMA. A local header that states
// other sizes (unzip -p gives 3,963 bytes of a stored entry, Python and the library 100; a
// local zip64 field of 5 bytes against 4,108), another CRC (unzip -t fails), another name
// (Python refuses it) or other flags than the directory; two Unicode Path fields (unzip lists
// the second, "../../evil11.TML", the others the first); a field whose name is no UTF-8 (unzip
// lists its bytes) or holds a NUL byte, shown with the NUL written out; an encrypted entry,
// which no reader unpacks without its password, is named as encrypted, also one of WinZip's
// AES method without its AES field. A Unicode Path field of version 0, which unzip takes and
// Python and the library pass over, naming another file: the data file (unzip writes a second
// one over it), an entry before it (unzip overwrites that) or a path outside. A name that unzip
// writes without its control character or byte 0xFF, or without ";1" at its end, beside the
// name it thus becomes (unzip writes one file, Python two). Faults for which the ZIP library
// refuses the whole archive name the entry too: a name flagged as UTF-8 that is none or holds
// ESC or BEL, a Unicode Path field running past the extra data, sizes at their 32-bit maximum
// without a zip64 field, a zip64 field placing the entry where no local header begins, a local
// header stating another method while an entry's data holds a second directory (the library
// then holds every local header against the directory).
TEST_F(ProjectArchive, ArchivesThatReadersTakeDifferentlyAreRefusedWithTheReason) {
  struct CASE {
    const char* kind;
    QString english;
    QString german;
    bool unzipWritesOtherwise = false;  // than Python writes it, checked where unzip is installed
  };
  // "/Load/a<c>.TML" of the kind beside "/Load/a.TML", <c> shown as `shown`.
  const auto leftOut = [](const char* kind, const QString& shown) {
    return CASE{kind,
                QStringLiteral("The entry \"/Load/a%1.TML\" is refused: its name holds the character %1, which some ZIP "
                               "programs leave out of the name they write.")
                    .arg(shown),
                QString::fromUtf8("Der Eintrag „/Load/a%1.TML“ wird abgewiesen: sein Name enthält das Zeichen %1, das manche "
                                  "ZIP-Programme aus dem geschriebenen Namen weglassen.")
                    .arg(shown),
                true};
  };
  // The entry "Load/x.<extension>" whose field of version 0 names `other`.
  const auto versionZero = [](const char* kind, const char* extension, const char* other) {
    return CASE{kind,
                QStringLiteral("The entry \"Load/x.%1\" is refused: its Unicode name field names another file (%2), so ZIP "
                               "programs list it under different names.")
                    .arg(extension, other),
                QString::fromUtf8("Der Eintrag „Load/x.%1“ wird abgewiesen: sein Unicode-Namensfeld nennt eine andere Datei "
                                  "(%2), daher führen ZIP-Programme ihn unter verschiedenen Namen.")
                    .arg(extension, other),
                true};
  };
  const auto aTml = [](const char* kind, const char* english, const char* german) {
    return CASE{kind, QStringLiteral("The entry \"/Load/a.TML\" is refused: %1.").arg(english),
                QString::fromUtf8("Der Eintrag „/Load/a.TML“ wird abgewiesen: %1.").arg(QString::fromUtf8(german))};
  };
  const std::pair<const char*, const char*> localSize = {
      "The entry \"/Load/a.TML\" is refused: its local header states another size than the archive's directory.",
      "Der Eintrag „/Load/a.TML“ wird abgewiesen: sein lokaler Kopf nennt eine andere Größe als das Verzeichnis des "
      "Archivs."};
  const std::vector<CASE> cases = {
      {"unicode-path-other",
       "The entry \"Load/Prüfung.TML\" is refused: its Unicode name field names another file (Load/Andere.TML), so ZIP "
       "programs list it under different names.",
       "Der Eintrag „Load/Prüfung.TML“ wird abgewiesen: sein Unicode-Namensfeld nennt eine andere Datei (Load/Andere.TML), "
       "daher führen ZIP-Programme ihn unter verschiedenen Namen."},
      {"unicode-path-stale",
       "The entry \"Load/Prüfung.TML\" is refused: its Unicode name field belongs to another name, so ZIP programs list "
       "it under different names.",
       "Der Eintrag „Load/Prüfung.TML“ wird abgewiesen: sein Unicode-Namensfeld gehört zu einem anderen Namen, daher "
       "führen ZIP-Programme ihn unter verschiedenen Namen."},
      {"method",
       "%1 cannot be read: the archive holds more than one directory, and not every ZIP program reads the same one",
       "%1 kann nicht gelesen werden: das Archiv enthält mehr als ein Verzeichnis, und nicht jedes ZIP-Programm liest "
       "dasselbe"},
      {"local-method",
       "The entry \"/Load/a.TML\" is refused: its local header states another compression method than the archive's "
       "directory.",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: sein lokaler Kopf nennt ein anderes Kompressionsverfahren als das "
       "Verzeichnis des Archivs."},
      aTml("local-method-end-in-data",
           "its local header states another compression method than the archive's directory",
           "sein lokaler Kopf nennt ein anderes Kompressionsverfahren als das Verzeichnis des Archivs"),
      {"folder-with-data", "The entry \"/Load/\" is refused: it names a folder but holds data.",
       "Der Eintrag „/Load/“ wird abgewiesen: sein Name bezeichnet einen Ordner, er enthält aber Daten."},
      {"lzma",
       "The entry \"JORPATAD.DAT\" is refused: it is packed with a compression method this system cannot read (LZMA).",
       "Der Eintrag „JORPATAD.DAT“ wird abgewiesen: er ist mit einem Kompressionsverfahren gepackt, das dieses System "
       "nicht lesen kann (LZMA)."},
      {"local-size", localSize.first, localSize.second},
      {"local-size-zip64", localSize.first, localSize.second},
      {"local-zip64-short", localSize.first, localSize.second},
      {"local-crc",
       "The entry \"/Load/a.TML\" is refused: its local header states another CRC than the archive's directory.",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: sein lokaler Kopf nennt eine andere CRC-Prüfsumme als das Verzeichnis "
       "des Archivs."},
      {"local-name", "The entry \"/Load/a.TML\" is refused: its local header names another file (/Load/b.TML).",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: sein lokaler Kopf nennt eine andere Datei (/Load/b.TML)."},
      {"local-flags",
       "The entry \"/Load/a.TML\" is refused: its local header states other flags than the archive's directory.",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: sein lokaler Kopf nennt andere Kennzeichen als das Verzeichnis des "
       "Archivs."},
      {"unicode-path-twice",
       "The entry \"Load/a.TML\" is refused: it carries more than one Unicode name field, so ZIP programs list it under "
       "different names.",
       "Der Eintrag „Load/a.TML“ wird abgewiesen: er trägt mehr als ein Unicode-Namensfeld, daher führen ZIP-Programme "
       "ihn unter verschiedenen Namen."},
      {"unicode-path-not-utf8",
       "The entry \"Load/a.TML\" is refused: its Unicode name field is not valid UTF-8, so ZIP programs list it under "
       "different names.",
       "Der Eintrag „Load/a.TML“ wird abgewiesen: sein Unicode-Namensfeld ist kein gültiges UTF-8, daher führen "
       "ZIP-Programme ihn unter verschiedenen Namen."},
      {"unicode-path-nul", "The entry \"Load/a.TML\\0/../../evil.TML\" is refused: its name holds a NUL byte.",
       "Der Eintrag „Load/a.TML\\0/../../evil.TML“ wird abgewiesen: sein Name enthält ein NUL-Byte."},
      {"encrypted", "The entry \"/Load/a.TML\" is refused: it is encrypted.",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: er ist verschlüsselt."},
      {"encrypted-aes", "The entry \"/Load/a.TML\" is refused: it is encrypted.",
       "Der Eintrag „/Load/a.TML“ wird abgewiesen: er ist verschlüsselt."},
      aTml("aes-without-field", "it is encrypted", "er ist verschlüsselt"),
      versionZero("unicode-path-v0-data-file", "DAT", "JORPATAD.DAT"),
      versionZero("unicode-path-v0-overwrite", "TML", "Load/b.TML"),
      versionZero("unicode-path-v0-outside", "TML", "../../evilU24.TML"),
      leftOut("control-del", "\\x7F"),
      leftOut("control-cr", "\\x0D"),
      leftOut("control-lf", "\\x0A"),
      leftOut("control-tab", "\\x09"),
      leftOut("control-esc", "\\x1B"),
      leftOut("control-esc-utf8", "\\x1B"),
      leftOut("control-bel-utf8", "\\x07"),
      leftOut("byte-ff", QString::fromUtf8("ÿ")),
      {"version-suffix",
       "The entry \"/Load/a.TML;1\" is refused: its name ends in \";1\", which some ZIP programs take for a version number "
       "and leave out of the name they write.",
       "Der Eintrag „/Load/a.TML;1“ wird abgewiesen: sein Name endet auf „;1“, was manche ZIP-Programme für eine "
       "Versionsnummer halten und aus dem geschriebenen Namen weglassen.",
       true},
      {"not-utf8-flagged",
       "The entry \"/Load/Müller.TML\" is refused: its name is flagged as UTF-8 but is not valid UTF-8.",
       "Der Eintrag „/Load/Müller.TML“ wird abgewiesen: sein Name ist als UTF-8 gekennzeichnet, ist aber kein gültiges "
       "UTF-8."},
      {"unicode-path-overlong",
       "The entry \"Load/a.TML\" is refused: its extra fields are damaged (one runs past their end).",
       "Der Eintrag „Load/a.TML“ wird abgewiesen: seine Zusatzfelder sind beschädigt (eines reicht über ihr Ende hinaus)."},
      aTml("zip64-missing", "its zip64 extra field is missing or does not fit the figures it must hold",
           "sein ZIP64-Zusatzfeld fehlt oder passt nicht zu den Angaben, die es enthalten muss"),
      aTml("zip64-lying", "its position in the archive's directory leads to no local header",
           "seine Lage im Verzeichnis des Archivs führt zu keinem lokalen Kopf"),
  };
  QStringList kinds;
  for (const CASE& c : cases) kinds << c.kind;
  QString why;
  ASSERT_TRUE(MakeWindowsZips(kinds, Temp("windows"), DataFile("8;NAME;Refused@\n"), why)) << qPrintable(why);
  const bool unzipInstalled = !QStandardPaths::findExecutable("unzip").isEmpty();
  QTemporaryDir readers;
  QStringList writtenOtherwise;
  for (const CASE& c : cases)
    if (c.unzipWritesOtherwise) writtenOtherwise << Temp("windows/%1.cpf").arg(c.kind);
  if (unzipInstalled) ExtractWithUnzipAndPython(writtenOtherwise, readers.path());
  for (const char* language : {"en", "de"}) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(language));
    for (const CASE& c : cases) {
      const QString archive = Temp("windows/%1.cpf").arg(c.kind);
      if (c.unzipWritesOtherwise && unzipInstalled && std::string(language) == "en") {
        const QString name = QFileInfo(archive).fileName();
        const auto byUnzip = Tree(readers.filePath("unzip/" + name));
        EXPECT_FALSE(byUnzip.empty()) << c.kind;
        EXPECT_NE(byUnzip, Tree(readers.filePath("python/" + name))) << c.kind;
      }
      const auto before = Tree(m_root.path());
      PROJECTIMPORTRESULT result;
      EXPECT_FALSE(CProjectArchive::ImportProject(m_db, archive, result)) << c.kind;
      QString expected = std::string(language) == "en" ? c.english : c.german;
      if (expected.contains("%1")) expected = expected.arg(archive);
      EXPECT_EQ(result.error.toStdString(), expected.toStdString()) << c.kind;
      EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0) << c.kind;
      EXPECT_EQ(Tree(m_root.path()), before) << c.kind;
    }
  }
}

TEST_F(ProjectArchive, AFolderLeftOnDiskUnderTheNewNumberIsNeverUsed) {
  // The next DataID will be 1: a stray folder of that name holds someone's files.
  WriteFile(ProjectPath(1) + "/precious.tml", "precious");
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;New@\n")}, {"/precious.tml", "imported"}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(result.DataID, 2);
  EXPECT_EQ(ReadFile(ProjectPath(1) + "/precious.tml"), "precious");
  EXPECT_EQ(ReadFile(ProjectPath(2) + "/precious.tml"), "imported");
  EXPECT_EQ(Value("SELECT bGeloescht FROM Projekte WHERE DataID = 1").toInt(), 1);
  // A failing import of the same kind removes only its own folder.
  BuildZip(Temp("bad.cpf"), {{"/x.tml", "no data file"}});
  EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("bad.cpf"), result));
  EXPECT_EQ(ReadFile(ProjectPath(1) + "/precious.tml"), "precious");
  EXPECT_FALSE(QFileInfo::exists(ProjectPath(3)));
}

TEST_F(ProjectArchive, DataFileWithBadLinesStillImportsTheGoodOnes) {
  // UTF-16 with a stray odd byte at the end, lines without ';', bad numbers and a line that
  // never ends.
  QByteArray file = DataFile("8;AORT;Zürich@\nrubbish@\n4;SUSPIN;two@\n4;GEARIN;7@\n8;ASTRASSE;never ends");
  file.append('\x41');
  BuildZip(Temp("bad-lines.cpf"), {{"/JORPATAD.DAT", file}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("bad-lines.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(Value("SELECT aOrt FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), QString::fromUtf8("Zürich"));
  EXPECT_EQ(Value("SELECT GearIn FROM Projekte WHERE DataID = ?", {result.DataID}).toInt(), 7);
  EXPECT_TRUE(Value("SELECT aStrasse FROM Projekte WHERE DataID = ?", {result.DataID}).isNull());
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "unnamed");
  EXPECT_EQ(result.skipped.size(), 2) << qPrintable(result.skipped.join('\n'));
}
// A failing import leaves no project that anything shows and none of its files, whether the
// disk fills, an entry turns out bad after others were written, or another program holds the
// database at the end. While it runs, its row is already marked deleted, so that a program
// killed in the middle leaves nothing that shows either.
TEST_F(ProjectArchive, FailingImportsLeaveNoVisibleProjectAndNoFiles) {
  const QByteArray data = DataFile("8;NAME;Half@\n4;SUSPIN;3@\n");
  std::vector<ZIPENTRY> entries = {{"/JORPATAD.DAT", data}, {"/Load/", {}, true}};
  for (int i = 0; i < 20; ++i) entries.push_back({QStringLiteral("/Load/%1.TML").arg(i).toUtf8(), Noise(100000, i)});
  entries.push_back({"/ACC/VR3/LAST.TML", Noise(2 << 20, 99)});
  BuildZip(Temp("half.cpf"), entries);
  ASSERT_TRUE(QFile::copy(Temp("half.cpf"), Temp("late-bad.cpf")));
  PatchStatedSize(Temp("late-bad.cpf"), "/ACC/VR3/LAST.TML", 1000);

  struct CASE {
    const char* what;
    QString archive;
    std::function<void()> whileExtracting;  // once, at the first progress
    QString error;                          // part of the error
    bool unconfirmed;                       // the row could not be checked afterwards
    bool rowStays;                          // the database takes no change: the row stays, hidden
  };
  std::unique_ptr<CFileSizeQuota> quota;
  const std::vector<CASE> cases = {
      {"disk full", Temp("half.cpf"), [&] { quota = std::make_unique<CFileSizeQuota>((1 << 20) + 1000); },
       "the file is larger than this system allows", false, false},
      {"late bad entry", Temp("late-bad.cpf"), {}, "LAST.TML", false, false},
      {"database locked for writing", Temp("half.cpf"), [&] { ASSERT_TRUE(Exec("BEGIN IMMEDIATE")); }, "locked", false, true},
      {"database locked for everything", Temp("half.cpf"), [&] { ASSERT_TRUE(Exec("BEGIN EXCLUSIVE")); }, "locked", true, true},
  };
  const auto before = Tree(g_strDataRoot);
  for (const CASE& c : cases) {
    const int rows = Value("SELECT COUNT(*) FROM Projekte").toInt();
    bool first = true;
    int deletedWhileRunning = -1;
    PROJECTIMPORTRESULT result;
    const bool ok = CProjectArchive::ImportProject(m_db, c.archive, result, [&](qint64, qint64) {
      if (!first) return;
      first = false;
      deletedWhileRunning = Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 1").toInt();
      if (c.whileExtracting) c.whileExtracting();
    });
    quota.reset();
    Exec("ROLLBACK");
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(result.DataID, -1) << c.what;
    EXPECT_TRUE(result.error.contains(c.error)) << c.what << ": " << qPrintable(result.error);
    EXPECT_FALSE(result.error.contains("Unknown error")) << c.what;
    EXPECT_EQ(result.rollbackUnconfirmed, c.unconfirmed) << c.what << ": " << qPrintable(result.error);
    EXPECT_EQ(deletedWhileRunning, rows + 1) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), rows + (c.rowStays ? 1 : 0)) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0) << c.what;
    // A row that stayed keeps its import's marker: the clean-up of the next import removes both.
    const auto markers = [] { return QDir(g_strDataRoot + "/Projects").entryList({"*.importing"}, QDir::Files); };
    EXPECT_EQ(markers().size(), c.rowStays ? 1 : 0) << c.what;
    RemoveKilledImports(m_db);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), rows) << c.what;
    EXPECT_EQ(markers(), QStringList()) << c.what;
    EXPECT_EQ(Tree(g_strDataRoot), before) << c.what;
  }
  // The same archive imports once nothing is in the way.
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("half.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(Value("SELECT bGeloescht FROM Projekte WHERE DataID = ?", {result.DataID}).toInt(), 0);
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "Half");
}

TEST_F(ProjectArchive, ALockedDatabaseIsNamedWhenTheImportBegins) {
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;P@\n")}});
  ASSERT_TRUE(Exec("BEGIN IMMEDIATE"));
  PROJECTIMPORTRESULT result;
  EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result));
  ASSERT_TRUE(Exec("ROLLBACK"));
  EXPECT_TRUE(result.error.contains("the project database is locked by another program")) << qPrintable(result.error);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 0);
  EXPECT_EQ(QDir(g_strDataRoot + "/Projects").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Another program holds the write lock longer than the import's busy time-out and lets it go
// right after the import's transaction gave up waiting: the import fails as a whole, names
// the lock, and none of its statements ran on its own, so the project never showed, not even
// for a moment (a trigger records every moment the row was marked visible).
TEST_F(ProjectArchive, ALockHeldPastTheBusyTimeOutFailsTheWholeImportAndNamesTheLock) {
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;P@\n")}, {"/Load/a.TML", Noise(1000, 3)}});
  ASSERT_TRUE(Exec("CREATE TABLE shown (DataID INTEGER)"));
  ASSERT_TRUE(Exec("CREATE TRIGGER record_shown AFTER UPDATE OF bGeloescht ON Projekte WHEN NEW.bGeloescht = 0 "
                   "BEGIN INSERT INTO shown VALUES (NEW.DataID); END"));
  PROJECTDBSETTINGS settings = Settings();
  settings.connectOptions = "QSQLITE_BUSY_TIMEOUT=50";  // a real time-out, shortened
  CProjectDatabase db(settings);
  const auto before = Tree(g_strDataRoot);
  bool locked = false;
  int refusedBegins = 0;
  CDbTransaction::BeginObserver() = [&](bool began) {
    if (began || !locked) return;
    ++refusedBegins;
    locked = !Exec("ROLLBACK");
  };
  PROJECTIMPORTRESULT result;
  const bool ok = CProjectArchive::ImportProject(db, Temp("p.cpf"), result, [&](qint64, qint64) {
    if (!locked && refusedBegins == 0) locked = Exec("BEGIN IMMEDIATE");
  });
  CDbTransaction::BeginObserver() = {};
  if (locked) Exec("ROLLBACK");
  EXPECT_EQ(refusedBegins, 1);
  EXPECT_FALSE(ok);
  EXPECT_EQ(result.DataID, -1);
  EXPECT_TRUE(result.error.contains("the project database is locked by another program")) << qPrintable(result.error);
  EXPECT_FALSE(result.rollbackUnconfirmed);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM shown").toInt(), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE Name = 'P'").toInt(), 0);
  EXPECT_EQ(Tree(g_strDataRoot), before);
}

// An import killed after it had made its row and written part of its files leaves them
// behind, invisible; the next import removes them. A project that shows keeps its files, and
// an import that still runs (its marker locked) is left alone.
TEST_F(ProjectArchive, TheNextImportRemovesWhatAKilledImportLeft) {
  const int killed = CProjectArchive::CreateImportProjectRow(m_db);  // what a kill leaves
  ASSERT_GE(killed, 0);
  WriteFile(ProjectPath(killed) + "/Load/MEAS/00000001.TML", QByteArray(300, 'x'));
  CImportMarker running;
  const int runningId = CProjectArchive::CreateImportProjectRow(m_db, nullptr, &running);
  ASSERT_GE(runningId, 0);
  WriteFile(ProjectPath(runningId) + "/half.TML", "half");
  const int shown = MakeProject();
  WriteFile(g_strDataRoot + QStringLiteral("/Projects/projdt%1.importing").arg(shown), "");

  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;P@\n")}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result)) << qPrintable(result.error);
  EXPECT_FALSE(QFileInfo::exists(ProjectPath(killed)));
  EXPECT_TRUE(QFileInfo::exists(ProjectPath(runningId) + "/half.TML"));
  EXPECT_TRUE(QFileInfo::exists(ProjectPath(shown) + "/Load/MEAS/00000003.TML"));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE DataID = ?", {killed}).toInt(), 0);
  const QStringList markers = QDir(g_strDataRoot + "/Projects").entryList({"*.importing"}, QDir::Files);
  EXPECT_EQ(markers, QStringList{QStringLiteral("projdt%1.importing").arg(runningId)});
  EXPECT_TRUE(QFileInfo::exists(ProjectPath(result.DataID)));
}

TEST_F(ProjectArchive, CancelledImportIsRolledBack) {
  BuildZip(Temp("c.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;C@\n")}, {"/a.tml", Noise(1 << 20, 1)}, {"/b.tml", "b"}});
  const auto before = Tree(g_strDataRoot);
  std::atomic<bool> cancel{false};
  PROJECTIMPORTRESULT result;
  EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("c.cpf"), result, [&](qint64, qint64) { cancel = true; }, &cancel));
  EXPECT_TRUE(result.cancelled);
  EXPECT_FALSE(result.rollbackUnconfirmed);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
  EXPECT_EQ(Tree(g_strDataRoot), before);
}

// Extraction looks up no folder listing per file: one folder of 8,000 files takes about as
// long as 8,000 files spread over 80 folders (it once grew with the square of the files).
TEST_F(ProjectArchive, ManyFilesInOneFolderImportAsFastAsSpreadOut) {
  const auto build = [&](const QString& name, bool oneFolder) {
    std::vector<ZIPENTRY> entries = {{"/JORPATAD.DAT", DataFile("8;NAME;Many@\n")}};
    for (int i = 0; i < 8000; ++i) {
      const QString path = oneFolder ? QStringLiteral("/Load/MEAS/%1.TML").arg(i, 8, 10, QLatin1Char('0'))
                                     : QStringLiteral("/Load/M%1/%2.TML").arg(i % 80).arg(i, 8, 10, QLatin1Char('0'));
      entries.push_back({path.toUtf8(), QByteArray::number(i)});
    }
    BuildZip(Temp(name), entries, ZIP_CM_STORE);
  };
  build("one.cpf", true);
  build("spread.cpf", false);
  // The processor time the import takes, not the wall time, which other programs on a busy
  // machine stretch by chance.
  const auto importMs = [&](const QString& name) {
    const std::int64_t start = ProcessorMs();
    PROJECTIMPORTRESULT result;
    EXPECT_TRUE(CProjectArchive::ImportProject(m_db, Temp(name), result)) << qPrintable(result.error);
    return ProcessorMs() - start;
  };
  const std::int64_t spread = importMs("spread.cpf");
  const std::int64_t one = importMs("one.cpf");
  EXPECT_LT(one, 3 * spread + 500) << one << " ms in one folder, " << spread << " ms spread (processor time)";
  EXPECT_EQ(QDir(ProjectPath(2) + "/Load/MEAS").entryList(QDir::Files).size(), 8000);
}

TEST_F(ProjectArchive, AFileAndAFolderWhoseNamesDifferOnlyInCaseRefuseEachOther) {
  const QByteArray data = DataFile("8;NAME;Case@\n");
  for (const std::vector<ZIPENTRY>& entries : {std::vector<ZIPENTRY>{{"/JORPATAD.DAT", data}, {"/load", "x"}, {"/LOAD/a.tml", "y"}},
                                               std::vector<ZIPENTRY>{{"/JORPATAD.DAT", data}, {"/LOAD/a.tml", "y"}, {"/load", "x"}}}) {
    BuildZip(Temp("case.cpf"), entries);
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("case.cpf"), result));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
  }
  // Folders named in different cases are one folder, spelt as first named.
  BuildZip(Temp("case.cpf"), {{"/JORPATAD.DAT", data}, {"/Load/", {}, true}, {"/LOAD/a.tml", "a"}, {"/load/B.tml", "b"}});
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("case.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + "/Load/a.tml"), "a");
  EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + "/Load/B.tml"), "b");
}

// ---- export

// An export killed while it writes leaves the old archive and beside it only a temporary of
// the program's pattern, which the clean-up removes; files of the user beside the archive,
// whatever their names, stay through the export.
TEST_F(ProjectArchive, AKilledExportLeavesOnlyTheProgramsTemporary) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/big.bin", Noise(4 << 20, 3));
  const QString archive = Temp("out/tower.cpf");
  WriteFile(archive, "old archive");
  WriteFile(Temp("out/tower.cpf.notes"), "PK mine");
  WriteFile(Temp("out/tower.cpf.AbCdEf"), "PK\x03\x04 my own copy");
  WriteFile(Temp("out/tower.cpf.x7Yz0Q"), QByteArray());
  const QStringList users = {"tower.cpf.AbCdEf", "tower.cpf.notes", "tower.cpf.x7Yz0Q"};
  const auto entries = [&] { return QDir(Temp("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
  EXPECT_TRUE(KilledWhileWriting(2 << 20, [&] { CProjectArchive::ExportProject(m_db, archive, id); }));
  EXPECT_EQ(ReadFile(archive), "old archive");
  QStringList left = entries();
  for (const QString& name : users + QStringList{"tower.cpf"}) EXPECT_TRUE(left.removeOne(name)) << qPrintable(name);
  ASSERT_EQ(left.size(), 1) << qPrintable(left.join(' '));
  EXPECT_TRUE(IsSaveTemporaryName(left.front())) << qPrintable(left.front());
  EXPECT_EQ(RemoveLeftoverTemporaries(Temp("out"), static_cast<qint64>(std::time(nullptr)) + 2), 1);

  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id));
  EXPECT_TRUE(ReadFile(archive).startsWith("PK\x03\x04"));
  EXPECT_EQ(entries(), QStringList{"tower.cpf"} + users);
  EXPECT_EQ(ReadFile(Temp("out/tower.cpf.AbCdEf")), "PK\x03\x04 my own copy");
}

// Any name the file system takes is exported, up to 255 bytes (the library's own temporary
// "<name>.XXXXXX" would be longer), in UTF-8 too.
TEST_F(ProjectArchive, ArchivesOfEveryNameTheFileSystemTakesExport) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/a.TML", "recording");
  ASSERT_TRUE(QDir().mkpath(Temp("names")));
  const QString longest = QString(251, 'n') + ".cpf";
  const QString umlauts = QString(125, QChar(0xE4)) + "n.cpf";  // 2 bytes each: 255 bytes
  for (const QString& name : {longest, umlauts, QString(248, 'm') + ".cpf"}) {
    const QString archive = Temp("names/") + name;
    QString error;
    ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id, {}, &error)) << name.toUtf8().size() << ": " << qPrintable(error);
    PROJECTIMPORTRESULT result;
    ASSERT_TRUE(CProjectArchive::ImportProject(m_db, archive, result)) << qPrintable(result.error);
    EXPECT_EQ(ReadFile(ProjectPath(result.DataID) + "/Load/a.TML"), "recording");
    // Exported again over the first one.
    ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id, {}, &error)) << qPrintable(error);
  }
  EXPECT_EQ(QDir(Temp("names")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

// Export and import failures name the file and the system's reason in the UI language.
TEST_F(ProjectArchive, FailuresNameFileAndReasonInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const CPlatformTextsOfCatalogue platformTexts;
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/big.bin", Noise(3 << 20, 4));
  const int deleted = MakeProject();
  ASSERT_TRUE(Exec("UPDATE Projekte SET bGeloescht = 1 WHERE DataID = ?", {deleted}));
  BuildZip(Temp("one.cpf"), {{"/a.bin", Noise(1 << 20, 5)}});
  const QString tooLarge = QString::fromUtf8("die Datei ist größer, als dieses System zulässt");
  const auto exportTo = [&](int DataID, const std::atomic<bool>* cancel) {
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("de.cpf"), DataID, {}, &error, cancel));
    return error;
  };
  struct CASE {
    const char* what;
    std::function<QString()> fail;
    QString error;
  };
  const std::vector<CASE> cases = {
      {"export onto a full disk",
       [&] {
         CFileSizeQuota quota((1 << 20) + 1000);
         return exportTo(id, nullptr);
       },
       Temp("de.cpf") + " konnte nicht geschrieben werden: " + tooLarge},
      {"export cancelled",
       [&] {
         const std::atomic<bool> cancel{true};
         return exportTo(id, &cancel);
       },
       QString::fromUtf8("Der Export wurde abgebrochen.")},
      {"export onto a pipe",
       [&] {
         EXPECT_EQ(::mkfifo(QFile::encodeName(Temp("pipe.cpf")).constData(), 0644), 0);
         QString error;
         EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("pipe.cpf"), id, {}, &error));
         return error;
       },
       Temp("pipe.cpf") + QString::fromUtf8(" konnte nicht geschrieben werden: es ist ein Gerät oder ein Datenkanal, keine Datei")},
      {"export of a deleted project", [&] { return exportTo(deleted, nullptr); },
       QString::fromUtf8("das Projekt hat keinen Ordner")},
      {"import of a missing archive",
       [&] {
         PROJECTIMPORTRESULT result;
         EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("absent.cpf"), result));
         return result.error;
       },
       Temp("absent.cpf") + QString::fromUtf8(" kann nicht gelesen werden: die Datei ist nicht vorhanden")},
      {"extraction onto a full disk",
       [&] {
         int code = 0;
         const ZipPtr archive(zip_open(QFile::encodeName(Temp("one.cpf")).constData(), ZIP_RDONLY, &code));
         std::vector<IMPORTENTRY> entries;
         qint64 total = 0;
         QString error;
         CheckArchiveEntries(archive.get(), entries, total, error);  // refused for want of a data file; the entry is read
         EXPECT_EQ(entries.size(), 1u);
         EXPECT_TRUE(QDir().mkpath(Temp("out")));
         CArchiveExtraction extraction(archive.get(), Temp("out"), total, -1, {}, nullptr);
         CFileSizeQuota quota(100000);
         EXPECT_FALSE(extraction.Extract(entries.front(), error));
         return error;
       },
       "a.bin kann nicht geschrieben werden: " + tooLarge},
  };
  for (const CASE& c : cases) EXPECT_EQ(c.fail().toStdString(), c.error.toStdString()) << c.what;
}

TEST_F(ProjectArchive, ExportFailuresNameTheirReasonAndKeepTheOldArchive) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/big.bin", Noise(3 << 20, 4));
  WriteFile(Temp("old.cpf"), "old archive");
  struct CASE {
    const char* what;
    bool cancel;
    QString error;
  };
  const QString diskFull = Temp("old.cpf") + " could not be written: the file is larger than this system allows";
  for (const CASE& c : {CASE{"disk full", false, diskFull}, CASE{"cancelled", true, "The export was canceled."}}) {
    std::atomic<bool> cancel{false};
    QString error;
    bool ok = true;
    {
      std::unique_ptr<CFileSizeQuota> quota;
      if (!c.cancel) quota = std::make_unique<CFileSizeQuota>((1 << 20) + 1000);
      ok = CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, [&](qint64, qint64) { cancel = c.cancel; }, &error, &cancel);
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(error.contains(c.error)) << c.what << ": " << qPrintable(error);
    EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive") << c.what;
    EXPECT_EQ(QDir(m_root.path()).entryList({"old.cpf.*", ".quillon-*"}, QDir::Files | QDir::Hidden), QStringList()) << c.what;
  }
}

// The archive is replaced by a rename, which needs only the folder's permission: an archive the
// user may not write is refused with the reason and stays as it was.
TEST_F(ProjectArchive, AnArchiveTheUserMayNotWriteIsNotReplaced) {
  const int id = MakeProject();
  WriteFile(ProjectPath(id) + "/Load/a.TML", "recording");
  const QString archive = Temp("protected.cpf");
  WriteFile(archive, "old archive");
  ASSERT_TRUE(QFile::setPermissions(archive, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  CWithoutFileOverride user;
  if (!user.Why().empty()) GTEST_SKIP() << user.Why();
  QString error;
  EXPECT_FALSE(CProjectArchive::ExportProject(m_db, archive, id, {}, &error));
  EXPECT_TRUE(error.contains(archive + " could not be written: the file is write-protected")) << qPrintable(error);
  EXPECT_EQ(ReadFile(archive), "old archive");
}

// An export never writes into another file through a link: a project's data file that is a
// link (to another project's recording) and an archive name that is one are replaced by what
// the export writes, and the recording they named stays byte for byte; the archive carries
// the data file and imports as the project.
TEST_F(ProjectArchive, LinksInPlaceOfTheDataFileOrTheArchiveAreReplacedNotWrittenThrough) {
  const int id = MakeProject();
  const int other = MakeProject();
  const QString recording = ProjectPath(other) + "/Load/MEAS/00000003.TML";
  const QString otherRide = ProjectPath(other) + "/ACC/VR3/00000001.TML";
  ASSERT_TRUE(QFile::link(recording, ProjectPath(id) + "/JORPATAD.DAT"));
  ASSERT_TRUE(QFile::link(otherRide, Temp("linked.cpf")));
  QString error;
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("linked.cpf"), id, {}, &error)) << qPrintable(error);
  EXPECT_EQ(ReadFile(recording), QByteArray(5000, 'L'));
  EXPECT_EQ(ReadFile(otherRide), "ride data");
  for (const QString& path : {ProjectPath(id) + "/JORPATAD.DAT", Temp("linked.cpf")})
    EXPECT_FALSE(QFileInfo(path).isSymLink()) << qPrintable(path);
  EXPECT_TRUE(ReadFile(ProjectPath(id) + "/JORPATAD.DAT").contains(Utf16LE(";NAME;")));
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("linked.cpf"), result)) << qPrintable(result.error);
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(),
            QString::fromUtf8("Tower; A's\nline two"));
  EXPECT_EQ(Tree(ProjectPath(result.DataID)), Tree(ProjectPath(id)));
}

// An archive name that is a pipe, a socket or a device (root makes a second null device here)
// is refused at once by name, the pipe not waited on, and stays what it was.
TEST_F(ProjectArchive, AnArchiveNameThatIsNoFileIsRefusedByName) {
  const int id = MakeProject();
  ASSERT_EQ(::mkfifo(QFile::encodeName(Temp("target.cpf")).constData(), 0644), 0);
  std::vector<QString> names = {Temp("target.cpf")};
  if (::geteuid() == 0 && ::mknod(QFile::encodeName(Temp("null.cpf")).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
    names.push_back(Temp("null.cpf"));
  for (const QString& name : names) {
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, name, id, {}, &error)) << qPrintable(name);
    EXPECT_EQ(error.toStdString(), (name + " could not be written: it is a device or a pipe, not a file").toStdString());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) << qPrintable(name);
  }
  EXPECT_EQ(QDir(m_root.path()).entryList({".quillon-*"}, QDir::Files | QDir::Hidden), QStringList());
}
}  // namespace

namespace {
// Files deflated ahead of the writer: empty, at and around the size read at a time, and
// incompressible; and many small ones, which each worker deflates one after the other with the
// stream and buffers it keeps; each comes back whole through an ordinary zip reader, its CRC
// checked.
TEST_F(ProjectArchive, FilesOfEverySizeReadBackThroughAnOrdinaryZipReader) {
  const int id = MakeProject();
  const QString folder = ProjectPath(id) + "/Sound/";
  std::map<QString, QByteArray> files = {
      {"empty.TML", QByteArray()},
      {"piece.TML", QByteArray(256 * 1024, 'p')},
      {"piece1.TML", QByteArray(256 * 1024 + 1, 'q')},
      {"noise.TML", Noise(3 << 20, 9)},
  };
  for (int i = 0; i < 60; ++i) {
    const QByteArray noise = Noise(37 * i, static_cast<quint32>(i));
    files[QStringLiteral("small%1.TML").arg(i, 2, 10, QLatin1Char('0'))] =
        i % 2 ? noise : noise + QByteArray(4096, static_cast<char>(i));
  }
  for (const auto& [name, bytes] : files) WriteFile(folder + name, bytes);
  const QString archive = Temp("sizes.cpf");
  QString error;
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id, {}, &error)) << qPrintable(error);
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON), {"-c", R"(
import hashlib, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad: sys.exit("bad entry " + bad)
for i in z.infolist():
    if i.filename.startswith("/Sound/") and not i.is_dir():
        print(i.filename, i.file_size, hashlib.md5(z.read(i)).hexdigest())
)", archive});
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
  QStringList expected;
  for (const auto& [name, bytes] : files) {
    expected << QStringLiteral("/Sound/%1 %2 %3")
                    .arg(name)
                    .arg(bytes.size())
                    .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
  }
  QStringList listed = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  listed.sort(Qt::CaseInsensitive);
  expected.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, expected);
}
}  // namespace

namespace {
// The names an archive lists, as stored.
QStringList ArchiveNames(const QString& path) {
  QStringList names;
  int code = 0;
  const ZipPtr archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
  if (!archive) return {"<no archive>"};
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive.get(), 0); ++i)
    names << QString::fromUtf8(zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW));
  return names;
}

// No wear monitor's connection settings file goes into an archive, whoever's it is and under
// whatever name or link it is met: the project's own, in any case spelling of its folder, stays
// out as always; another's, reached through a link to it, a link to its folder, a link to a
// second folder of another case spelling or a hard link, refuses the export with the link and
// the file it leads to named; the old archive stays.
TEST_F(ProjectArchive, NoWearMonitorSettingsFileOfAnyProjectGoesIntoAnArchive) {
  const int other = MakeProject();
  const QString beta = ProjectPath(other);
  WriteFile(beta + "/OSTREL/qvset.dat", "Beta's cloud password");
  WriteFile(beta + "/Ostrel/QVSET.DAT", "Beta's older password");
  WriteFile(Temp("elsewhere/ostrel/QvSet.dat"), "a copied password");
  const QString betaSettings = QFileInfo(beta + "/OSTREL/qvset.dat").canonicalFilePath();
  const QString betaSecond = QFileInfo(beta + "/Ostrel/QVSET.DAT").canonicalFilePath();
  struct CASE {
    const char* what;
    std::function<QString(const QString& folder)> make;  // the path the refusal names
    QString settings;                                    // the settings file it names
  };
  const std::vector<CASE> cases = {
      {"a link to another project's settings file",
       [&](const QString& folder) {
         EXPECT_EQ(::symlink(QFile::encodeName("../../../" + QFileInfo(beta).fileName() + "/OSTREL/qvset.dat").constData(),
                             QFile::encodeName(folder + "/Load/MEAS/00000009.TML").constData()), 0);
         return folder + "/Load/MEAS/00000009.TML";
       },
       betaSettings},
      {"a link to its wear-monitor folder",
       [&](const QString& folder) {
         EXPECT_TRUE(QFile::link(beta + "/OSTREL", folder + "/Backup"));
         return folder + "/Backup/qvset.dat";
       },
       betaSettings},
      {"a link to its second folder of another case spelling",
       [&](const QString& folder) {
         EXPECT_TRUE(QFile::link(beta + "/Ostrel", folder + "/Load/Ostrel"));
         return folder + "/Load/Ostrel/QVSET.DAT";
       },
       betaSecond},
      {"a link in the place of the project's own wear-monitor folder",
       [&](const QString& folder) {
         EXPECT_TRUE(QDir(folder + "/OSTREL").removeRecursively());
         EXPECT_TRUE(QFile::link(beta + "/OSTREL", folder + "/Ostrel"));
         return folder + "/Ostrel/qvset.dat";
       },
       betaSettings},
      {"a hard link to its settings file",
       [&](const QString& folder) {
         EXPECT_EQ(::link(QFile::encodeName(beta + "/OSTREL/qvset.dat").constData(),
                          QFile::encodeName(folder + "/ACC/VR3/00000010.TML").constData()), 0);
         return folder + "/ACC/VR3/00000010.TML";
       },
       betaSettings},
      {"a link to a settings file outside any project",
       [&](const QString& folder) {
         EXPECT_TRUE(QFile::link(Temp("elsewhere/ostrel/QvSet.dat"), folder + "/Sound/x.TML"));
         return folder + "/Sound/x.TML";
       },
       QFileInfo(Temp("elsewhere/ostrel/QvSet.dat")).canonicalFilePath()},
  };
  for (const CASE& c : cases) {
    const int id = MakeProject();
    const QString named = c.make(ProjectPath(id));
    WriteFile(Temp("old.cpf"), "old archive");
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, {}, &error)) << c.what;
    EXPECT_EQ(error.toStdString(), QString("%1 cannot be exported: it is the wear monitor's connection settings file %2, "
                                           "which never leaves its project.")
                                       .arg(named, c.settings)
                                       .toStdString())
        << c.what;
    EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive") << c.what;
  }
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  const int id = MakeProject();
  const QString named = cases.front().make(ProjectPath(id));
  QString error;
  EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("de.cpf"), id, {}, &error));
  EXPECT_EQ(error.toStdString(), QString::fromUtf8("%1 kann nicht exportiert werden: Es ist die Datei der "
                                                   "Verbindungseinstellungen des Verschleißmonitors %2, die ihr Projekt "
                                                   "nie verlässt.")
                                     .arg(named, betaSettings)
                                     .toStdString());

  // The project's own, in another case spelling of its folder and behind a link to it, stays
  // out without a word; the other files of that folder travel.
  const QString alpha = ProjectPath(id);
  QFile::remove(named);
  WriteFile(alpha + "/ostrel/QvSet.dat", "Alpha's password");
  WriteFile(alpha + "/ostrel/qv.ini", "[control]\n");
  ASSERT_TRUE(QFile::link(alpha + "/ostrel/QvSet.dat", alpha + "/Load/old-settings.dat"));
  ASSERT_TRUE(LoadEnglishUiTexts());
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("own.cpf"), id, {}, &error)) << qPrintable(error);
  const QStringList names = ArchiveNames(Temp("own.cpf"));
  EXPECT_TRUE(names.contains("/ostrel/qv.ini")) << qPrintable(names.join(' '));
  for (const QString& name : names) EXPECT_FALSE(name.contains("qvset", Qt::CaseInsensitive)) << qPrintable(name);
  EXPECT_FALSE(names.contains("/Load/old-settings.dat"));
  // A second folder of another case spelling beside it is refused by name, as the import
  // would refuse the archive; the archive written before stays.
  WriteFile(alpha + "/OSTREL/qvset.dat", "Alpha's older password");
  EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("own.cpf"), id, {}, &error));
  const QString twice = "%1 cannot be exported: its name differs from %2 only in case, and the import takes each name only once.";
  EXPECT_TRUE(error == twice.arg(alpha + "/OSTREL", alpha + "/ostrel") || error == twice.arg(alpha + "/ostrel", alpha + "/OSTREL"))
      << qPrintable(error);
  EXPECT_EQ(ArchiveNames(Temp("own.cpf")), names);
}

// A file whose name the framework cannot carry (bytes that are no UTF-8, as unzip writes the
// names of Windows archives) is never left out without a word: the export is refused, naming
// it, in a kind folder and below a folder of such a name alike.
TEST_F(ProjectArchive, AFileWhoseNameIsNoUtf8RefusesTheExportByName) {
  const struct {
    QByteArray path;  // below the project folder, as stored on disk
    QString named;    // as the refusal names it below the project folder
  } cases[] = {
      {"/Load/MEAS/M\xFCSPV12.TML", QString::fromUtf8("/Load/MEAS/M\xEF\xBF\xBDSPV12.TML")},
      {"/Sound/Pr\xFC" "fung/x.TML", QString::fromUtf8("/Sound/Pr\xEF\xBF\xBD" "fung")},
  };
  for (const auto& c : cases) {
    const int id = MakeProject();
    const QByteArray path = QFile::encodeName(ProjectPath(id)) + c.path;
    ASSERT_EQ(::mkdir(path.left(path.lastIndexOf('/')).constData(), 0777) == 0 || errno == EEXIST, true);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, "ride", 4), 4);
    ::close(fd);
    WriteFile(Temp("old.cpf"), "old archive");
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, {}, &error)) << c.path.constData();
    EXPECT_EQ(error.toStdString(),
              QString("%1 cannot be exported: its name is not valid UTF-8 (please rename it).").arg(ProjectPath(id) + c.named).toStdString());
    EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive");
    // The framework cannot remove what it cannot name.
    EXPECT_EQ(::unlink(path.constData()), 0);
    ::rmdir(path.left(path.lastIndexOf('/')).constData());
  }
}

// A file that another program changes while the export runs (shortened, grown, replaced or
// removed after the listing, whether it was read before or after) refuses the export, naming
// the file; the old archive stays and nothing is left beside it. Also a file larger than what is
// deflated ahead, which is read while the archive is written.
TEST_F(ProjectArchive, AFileChangedWhileTheExportReadsItRefusesTheExport) {
  const struct {
    const char* what;
    const char* name;
    int size;
    std::function<void(const QString& path)> change;
  } cases[] = {
      {"shortened", "/Load/MEAS/00000005.TML", 3 << 20, [](const QString& path) { QFile(path).resize(1 << 20); }},
      {"grown", "/Load/MEAS/00000005.TML", 1 << 20,
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         file.write("more");
       }},
      {"replaced by a file of the same size", "/ACC/VR3/00000006.TML", 1 << 20,
       [&](const QString& path) {
         WriteFile(path + ".new", Noise(1 << 20, 8));
         ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
       }},
      {"removed", "/Sound/00000007.TML", 1 << 20, [](const QString& path) { QFile::remove(path); }},
      {"larger than what is deflated ahead, shortened", "/Load/big.TML", 40 << 20,
       [](const QString& path) { QFile(path).resize(63 << 10); }},
  };
  for (const auto& c : cases) {
    const int id = MakeProject();
    const QString path = ProjectPath(id) + c.name;
    WriteFile(path, c.size > (8 << 20) ? QByteArray(c.size, 'b') : Noise(c.size, 7));
    WriteFile(Temp("out/old.cpf"), "old archive");
    bool changed = false;
    QString error;
    const bool ok = CProjectArchive::ExportProject(
        m_db, Temp("out/old.cpf"), id,
        [&](qint64, qint64) {
          if (!std::exchange(changed, true)) c.change(path);
        },
        &error);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(error.toStdString(),
              QString("%1 cannot be exported: another program changed it while the export read it.").arg(path).toStdString())
        << c.what;
    EXPECT_EQ(ReadFile(Temp("out/old.cpf")), "old archive") << c.what;
    EXPECT_EQ(QDir(Temp("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"old.cpf"})
        << c.what;
  }
}

// The export refuses what its own import would refuse, naming the limit in the UI language:
// more entries than an archive may hold (here through a chain of links to folders, each
// counting what it leads to), more bytes together (a sparse file that only states its size),
// names the import cannot take, and whatever else the import finds in the archive written.
TEST_F(ProjectArchive, TheExportRefusesWhatItsImportWouldRefuse) {
  // chain/F0 holds 1,000 empty files; each further level holds 10 links to the level below it.
  for (int i = 0; i < 1000; ++i) WriteFile(Temp("chain/F0/%1.TML").arg(i), {});
  for (int level = 1; level <= 2; ++level) {
    ASSERT_TRUE(QDir().mkpath(Temp("chain/F%1").arg(level)));
    for (int i = 0; i < 10; ++i)
      ASSERT_TRUE(QFile::link(Temp("chain/F%1").arg(level - 1), Temp("chain/F%1/l%2").arg(level).arg(i)));
  }
  const int many = MakeProject();
  ASSERT_TRUE(QFile::link(Temp("chain/F2"), ProjectPath(many) + "/Load/chain"));
  const int large = MakeProject();
  {
    QFile sparse(ProjectPath(large) + "/Load/huge.TML");
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(CProjectArchive::kMaxTotalBytes + 1));
  }
  const struct {
    const char* language;
    int DataID;
    const char* error;
  } cases[] = {
      {"en", many,
       "The project holds more than 100000 files and folders, the most an archive may hold (a link to a folder counts "
       "everything in it)."},
      {"en", large, "The project's files are larger than 68.7 GB together, the most an archive may hold."},
      {"de", large, "Die Dateien des Projekts sind zusammen größer als 68,7 GB, mehr als ein Archiv enthalten darf."},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(c.language));
    WriteFile(Temp("old.cpf"), "old archive");
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), c.DataID, {}, &error));
    EXPECT_EQ(error.toStdString(), c.error);
    EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive");
  }

  // What only the archive written shows: a project data file larger than the import reads (a
  // remark of nine million characters). The archive is read back as the import reads it and
  // not written; the old one stays, with nothing beside it.
  ASSERT_TRUE(LoadEnglishUiTexts());
  const int longRemark = MakeProject();
  ASSERT_TRUE(Exec("UPDATE Projekte SET Bemerkung = ? WHERE DataID = ?", {QString(9000000, QLatin1Char('r')), longRemark}));
  {
    WriteFile(Temp("out/old.cpf"), "old archive");
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("out/old.cpf"), longRemark, {}, &error));
    EXPECT_EQ(error.toStdString(),
              "The import would refuse the archive, so it was not written. The project data file in the archive is too large.");
    EXPECT_EQ(ReadFile(Temp("out/old.cpf")), "old archive");
    EXPECT_EQ(QDir(Temp("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"old.cpf"});
  }

  // Names the import would refuse: two that differ only in case (files, or a file and a
  // folder), one with a backslash, and those unzip writes otherwise: with a control character
  // (shown written out), a file's ending in ";1". Either of the pair may be named first.
  const struct {
    const char* what;
    std::vector<const char*> files;  // below the project folder
    QStringList errors;              // %1: the project folder
  } names[] = {
      {"two files", {"/Load/MEAS/Ride.TML", "/Load/MEAS/RIDE.tml"},
       {"%1/Load/MEAS/Ride.TML cannot be exported: its name differs from %1/Load/MEAS/RIDE.tml only in case, and the "
        "import takes each name only once.",
        "%1/Load/MEAS/RIDE.tml cannot be exported: its name differs from %1/Load/MEAS/Ride.TML only in case, and the "
        "import takes each name only once."}},
      {"a file and a folder", {"/Notes/a.TML", "/NOTES"},
       {"%1/Notes cannot be exported: its name differs from %1/NOTES only in case, and the import takes each name only "
        "once.",
        "%1/NOTES cannot be exported: its name differs from %1/Notes only in case, and the import takes each name only "
        "once."}},
      {"a backslash", {"/Load/MEAS/a\\b.TML"},
       {"%1/Load/MEAS/a\\b.TML cannot be exported: the import would refuse its name: its name is not a path below the "
        "project folder."}},
      {"a control character", {"/Load/MEAS/a\x1B.TML"},
       {"%1/Load/MEAS/a\\x1B.TML cannot be exported: the import would refuse its name: its name holds the character "
        "\\x1B, which some ZIP programs leave out of the name they write."}},
      {"a control character in a folder's name", {"/Load/M\tEAS/a.TML"},
       {"%1/Load/M\\x09EAS cannot be exported: the import would refuse its name: its name holds the character \\x09, "
        "which some ZIP programs leave out of the name they write."}},
      {"a version number", {"/Load/MEAS/a.TML;1"},
       {"%1/Load/MEAS/a.TML;1 cannot be exported: the import would refuse its name: its name ends in \";1\", which some "
        "ZIP programs take for a version number and leave out of the name they write."}},
  };
  for (const auto& c : names) {
    const int id = MakeProject();
    for (const char* file : c.files) WriteFile(ProjectPath(id) + file, "ride");
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("names.cpf"), id, {}, &error)) << c.what;
    QStringList expected;
    for (const QString& text : c.errors) expected << text.arg(ProjectPath(id));
    EXPECT_TRUE(expected.contains(error)) << c.what << ": " << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(Temp("names.cpf"))) << c.what;
  }
}

// A large recording (more than the export deflates ahead: libzip deflates it as it writes)
// put back as a FIFO after the export listed it: the export opens it through the one opener,
// which refuses it by its type, and ends at once naming it; the old archive stays. An export
// that waits on the FIFO is let go after a while, so that the test ends (and fails).
TEST_F(ProjectArchive, ALargeRecordingSwappedForAFifoDuringTheExportIsRefusedWithoutWaiting) {
  const int id = MakeProject();
  const QString big = ProjectPath(id) + "/Load/MEAS/00000009.TML";
  {
    QFile sparse(big);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(40) << 20));
  }
  WriteFile(Temp("old.cpf"), "old archive");
  std::unique_ptr<testsupport::CTestFifo> fifo;
  std::promise<void> ended;
  std::atomic<bool> released{false};
  std::thread watch([&, done = ended.get_future()] {
    if (done.wait_for(std::chrono::milliseconds(testsupport::kFifoWaitMs)) == std::future_status::ready) return;
    released = true;
    do fifo->Release();
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
  });
  QString error;
  // The first progress comes once the files are listed, before any is read.
  const bool exported = CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, [&](qint64, qint64) {
    if (fifo) return;
    ASSERT_TRUE(QFile::remove(big));
    fifo = std::make_unique<testsupport::CTestFifo>(big);
    ASSERT_TRUE(fifo->IsMade());
  }, &error);
  ended.set_value();
  watch.join();
  EXPECT_FALSE(exported);
  EXPECT_FALSE(released) << "the export waited on the FIFO";
  EXPECT_EQ(error, big + " cannot be exported: another program changed it while the export read it.");
  EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive");
  EXPECT_EQ(QDir(m_root.path()).entryList({"*.cpf*", ".*"}, QDir::Files | QDir::Hidden), QStringList{"old.cpf"});
}

// Cancel ends an export at once wherever it is: inside a large recording that libzip deflates
// as it writes (a sparse GiB, which takes seconds whole), and inside one a worker deflates
// ahead while the writer waits for it (30 MiB of noise). The project holds the data file, two
// folders and the recording, the last of its four entries: the cancel comes once the progress
// has passed three quarters. The old archive stays.
TEST_F(ProjectArchive, CancelEndsTheExportInsideAFileAtOnce) {
  constexpr qint64 kEndsWithinMs = 1000;
  const struct {
    const char* what;
    qint64 bytes;
    bool sparse;
  } cases[] = {{"deflated as written", qint64(1) << 30, true}, {"deflated ahead", qint64(30) << 20, false}};
  for (const auto& c : cases) {
    const int id = CProjectTable::CreateProjectRow(m_db, "Cancelled");
    const QString big = ProjectPath(id) + "/Load/MEAS/00000009.TML";
    if (c.sparse) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(big).path()));
      QFile sparse(big);
      ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(c.bytes));
    } else {
      // A MiB of noise again and again: deflate's window of 32 KiB finds no repeat in it.
      WriteFile(big, Noise(1 << 20, 11).repeated(static_cast<qsizetype>(c.bytes >> 20)));
    }
    WriteFile(Temp("old.cpf"), "old archive");
    std::atomic<bool> cancel{false};
    QElapsedTimer sinceCancel;
    QString error;
    EXPECT_FALSE(CProjectArchive::ExportProject(m_db, Temp("old.cpf"), id, [&](qint64 done, qint64 total) {
      if (cancel || done * 4 < total * 3) return;
      cancel = true;
      sinceCancel.start();
    }, &error, &cancel)) << c.what;
    ASSERT_TRUE(sinceCancel.isValid()) << c.what;
    EXPECT_LT(sinceCancel.elapsed(), kEndsWithinMs) << c.what;
    EXPECT_EQ(error, "The export was canceled.") << c.what;
    EXPECT_EQ(ReadFile(Temp("old.cpf")), "old archive") << c.what;
    EXPECT_EQ(QDir(m_root.path()).entryList({"*.cpf*", ".*"}, QDir::Files | QDir::Hidden), QStringList{"old.cpf"}) << c.what;
    QFile::remove(big);
  }
}

// What an import extracted is flushed to the disk (the whole new folder in one sync) while the
// project is still marked deleted; a sync that fails, as on a disk that lost a write, fails the
// import with the folder and the reason named, and it is rolled back.
TEST_F(ProjectArchive, AnImportFlushesWhatItExtractedBeforeTheProjectShows) {
  BuildZip(Temp("p.cpf"), {{"/JORPATAD.DAT", DataFile("8;NAME;Flushed@\n")}, {"/Load/a.TML", "ride"}});
  struct SEEN {
    QString folder;
    int visible = -1;
    QByteArray file;
  };
  std::vector<SEEN> seen;
  PROJECTIMPORTRESULT result;
  {
    const CFileSystemSyncs syncs([&](const QString& folder) {
      SEEN at;
      at.folder = folder;
      at.visible = Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt();
      at.file = ReadFile(folder + "/Load/a.TML");
      seen.push_back(at);
    });
    ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result)) << qPrintable(result.error);
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().folder, QFileInfo(ProjectPath(result.DataID)).canonicalFilePath());
  EXPECT_EQ(seen.front().visible, 0);
  EXPECT_EQ(seen.front().file, "ride");

  const int shown = Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt();
  const QString folder = ProjectPath(result.DataID + 1);
  {
    const CFileSystemSyncs failing({}, EIO);
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, Temp("p.cpf"), result));
  }
  EXPECT_EQ(result.error.toStdString(), FileNotWrittenText(folder, SaveFailureReason(EIO)).toStdString());
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), shown);
  EXPECT_FALSE(QFileInfo::exists(folder));
}
}  // namespace
