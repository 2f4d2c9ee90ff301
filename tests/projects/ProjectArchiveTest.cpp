// Exporting a project into a ".cpf" archive and importing archives, friendly and hostile.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <zip.h>

#include <map>

#include "ProjectDbFixture.h"
#include "Utf16Bytes.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "projects/CProjectArchive.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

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

// Every file and folder below root: relative path -> content ("<dir>" for folders).
std::map<QString, QByteArray> Tree(const QString& root) {
  std::map<QString, QByteArray> tree;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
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

void BuildZip(const QString& path, const std::vector<ZIPENTRY>& entries) {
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
    }
    ASSERT_GE(index, 0) << entry.name.constData();
    if (entry.unixMode) {
      ASSERT_EQ(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, entry.unixMode << 16), 0);
    }
  }
  ASSERT_EQ(zip_close(archive), 0);
}

QByteArray DataFile(const QString& lines) { return Utf16LE(lines); }

class ProjectArchive : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    FillUiTextsWithIds();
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

TEST_F(ProjectArchive, ArchiveLayoutAsAnOrdinaryZipReaderSeesIt) {
  const int id = MakeProject();
  const QString archive = Temp("tower.cpf");
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, archive, id));
  QProcess python;
  python.start("python3", {"-c", R"(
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

TEST_F(ProjectArchive, LinksInTheProjectFolderAreLeftOut) {
  const int id = MakeProject();
  WriteFile(Temp("outside/secret.txt"), "secret");
  ASSERT_TRUE(QFile::link(Temp("outside"), ProjectPath(id) + "/Linked"));
  ASSERT_TRUE(QFile::link(Temp("outside/secret.txt"), ProjectPath(id) + "/secret.tml"));
  ASSERT_TRUE(CProjectArchive::ExportProject(m_db, Temp("links.cpf"), id));
  PROJECTIMPORTRESULT result;
  ASSERT_TRUE(CProjectArchive::ImportProject(m_db, Temp("links.cpf"), result)) << qPrintable(result.error);
  const auto imported = Tree(ProjectPath(result.DataID));
  EXPECT_EQ(imported.count("Linked"), 0u);
  EXPECT_EQ(imported.count("secret.tml"), 0u);
  EXPECT_EQ(imported.count("Load/MEAS/00000003.TML"), 1u);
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
    // The new row stays, marked deleted; its folder is gone; nothing else changed.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), rows + 1) << c.what;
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
    QByteArray bytes = ReadFile(archive);
    int patched = 0;
    const auto patch = [&](const QByteArray& signature, int sizeOffset, int nameLengthOffset, int nameOffset) {
      for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        const int nameLength = static_cast<uchar>(bytes[at + nameLengthOffset]) | (static_cast<uchar>(bytes[at + nameLengthOffset + 1]) << 8);
        if (bytes.mid(at + nameOffset, nameLength) != "/big.bin") continue;
        for (int i = 0; i < 4; ++i) bytes[at + sizeOffset + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
        ++patched;
      }
    };
    patch(QByteArray("PK\x03\x04", 4), 22, 26, 30);  // local header: uncompressed size at 22
    patch(QByteArray("PK\x01\x02", 4), 24, 28, 46);  // central directory: uncompressed size at 24
    ASSERT_EQ(patched, 2);
    WriteFile(archive, bytes);
    PROJECTIMPORTRESULT result;
    EXPECT_FALSE(CProjectArchive::ImportProject(m_db, archive, result)) << stated;
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
    EXPECT_EQ(QDir(g_strDataRoot + "/Projects").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }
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
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {result.DataID}).toString(), "#151");
  EXPECT_EQ(result.skipped.size(), 2) << qPrintable(result.skipped.join('\n'));
}
}  // namespace
