// The project tree's file commands on the widget (offscreen) with real files: imports per
// folder kind, exports of one measurement and of all rides, renaming a test set. The file
// dialogs answer through the commands' dialog seam.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "OlderRideFiles.h"
#include "TestDOVFiles.h"
#include "TestTMLFiles.h"
#include "app/CRideImportConverter.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "core/Profile.h"
#include "platform/CFileSaver.h"
#include "platform/COleDateTime.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "projects/CProjectTreeFileCommands.h"
#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/IRideImportConverter.h"
#include "projects/MeasurementItemReader.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectPageFiles.h"
#include "support/ProcessBytesRead.h"
#include "support/WithoutFileOverride.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLFileVR3.h"

using tmltest::kEndRecord;
using tmltest::ReadFile;
using tmltest::Record;
using tmltest::WriteFile;

namespace {

// The message number that CTestPage maps to OnCompare. It has to equal the number the commands
// send, or the inspection device test finds no comparison request.
constexpr unsigned kCompareCaldrixData = 0x8056;
// This one number appears in three places: the project's folder name "projdt5", the low bits of
// the project node's item data (0x0F000005), and the lParam expected in a comparison request.
constexpr int kDataID = 5;

// The project page as the commands see it: it keeps the comparison requests.
class CTestPage : public QWidget {
public:
  // One request as it arrived. The path is kept as a value, so the tests can read it long after
  // the message that carried it has been handled.
  struct COMPARE {
    WPARAM wParam;
    LPARAM lParam;
    QString path;
  };
  LRESULT OnCompare(PROGRAMMESSAGE& msg) {
    // A message without a string payload gives a null pointer here. It is kept as an empty path,
    // so a test fails at its path comparison instead of crashing in the handler.
    const QString* path = msg.Payload<QString>();
    m_compares.push_back({msg.wParam, msg.lParam, path ? *path : QString()});
    return 0;
  }
  std::vector<COMPARE> Take() {
    // The tests run no event loop, so a message posted to the page waits in Qt's queue until this
    // call delivers it. Reading m_compares directly would miss it.
    QCoreApplication::sendPostedEvents(this);
    // Hands the list over and leaves an empty one behind, so a second call returns just the
    // requests that came after the first.
    return std::exchange(m_compares, {});
  }
  std::vector<COMPARE> m_compares;
  // Declared after m_compares, so it is built after the list its handler fills and destroyed
  // before it.
  CMessageMap m_messageMap{this, {{kCompareCaldrixData, &CTestPage::OnCompare}}};
};

// A ride recording of the acceleration device: recorded 2024-06-14 12:30:00, four samples.
bool WriteRide(const QString& path, const QString& id, int count = 4) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block{};
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  // The values run from 1 to 100 and start again, which keeps them inside 16 bits for any count:
  // index 3 gives 4, index 99 gives 100, index 250 gives 51.
  for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 100 + 1);
  // The chain stops at the first step that fails, and the result then skips both the id and the
  // save. The same samples serve as three channels; the fourth is passed as null.
  bool ok = file.m_Version.SetVersion(1.0f) && file.m_Parameters.SetParameters(block) &&
            file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 14, 12, 30, 0)) && file.m_DateTime.Decode() &&
            file.m_Measurement.SetData(samples.data(), samples.data(), samples.data(), nullptr, count);
  // An empty id means that no id is set at all. The export of all rides uses this to get a ride
  // that must be named after its file.
  if (ok && !id.isEmpty()) ok = file.m_ID.SetID(id);
  // Creates the parent folder, so a test may name a path in a folder that does not exist yet; for
  // an existing folder this changes nothing.
  QDir().mkpath(QFileInfo(path).path());
  return ok && file.Save(path);
}

// Converts "*.dld" files that hold the word "ride" into a recording with sync file and sound.
class CFakeConverter : public IRideImportConverter {
public:
  RIDECONVERSION ImportDldFile(const QString& source, const QString& target) override {
    m_calls.push_back(source);
    // The decision rests on the content, not on the extension. That lets a test offer "noise.dld",
    // which has the right name but is refused with WrongLayout.
    if (ReadFile(source) != "ride") return {RIDEIMPORTFAILURE::WrongLayout};
    QString sync = target;
    // The replacement is case-sensitive, so the target must end in upper-case ".TML":
    // ".../old.TML" gives ".../old.SNC". With ".tml" the sync name would equal the target's own
    // name.
    sync.replace(".TML", ".SNC");
    // Writes the same set of four files that a user's own ride can have beside it: NAME.TML,
    // NAME.SNC, NAME.TML.SND and NAME.TML.SND.SNC. The first write that fails ends the chain and
    // is reported as NotWritten.
    const bool written = WriteRide(target, "Converted") && WriteFile(sync, "sync") &&
                         WriteFile(target + ".SND", "sound") && WriteFile(target + ".SND.SNC", "sound sync");
    return {written ? RIDEIMPORTFAILURE::None : RIDEIMPORTFAILURE::NotWritten};
  }
  RIDECONVERSION ImportPmtFile(const QString&, const QString&) override { return {RIDEIMPORTFAILURE::WrongLayout}; }
  std::vector<QString> m_calls;
};

// Drives the commands as a user would: a test fills the answer fields (m_open, m_save, m_folder,
// m_rename, m_escalator), runs a tree menu command, then checks the files on disk, the tree nodes
// and the recorded boxes. GoogleTest builds a new object for each test, so the temporary root, the
// tree and the recordings start fresh. The data root, the two handlers and the converter are
// process-wide, which is why TearDown has to put them back.
class ProjectTreeFileCommands : public ::testing::Test {
protected:
  void SetUp() override {
    // The tests compare message texts literally, so the English catalogue must be loaded before a
    // command runs.
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_root.isValid());
    // The data root is a global that outlives the fixture. It is saved here and restored in
    // TearDown, so a later test does not work in a deleted temporary folder.
    m_oldDataRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(CreateProjectFolderTree(Project(""), PROJECTFOLDERS::All));
    QDir().mkpath(User(""));
    auto* layout = new QVBoxLayout(&m_page);
    m_ctrl = new CColumnTreeCtrl(&m_page);
    layout->addWidget(m_ctrl);
    m_ctrl->InsertColumn(0, "Project", HDF_LEFT, 380);
    m_page.resize(420, 360);
    m_page.show();
    m_project = Folder(TVI_ROOT, "Lift", 0x0F000000u + kDataID);
    // The item data is the folder's kind, and the kind decides the import's filter and target. As
    // the tests show, 3 stores under Load/SINGLE, 7 under ACC/VR3, 11 under YX, 17 under OSTREL
    // and 23 under Buffer; 9 holds the test sets under NADR.
    for (int kind : {3, 7, 9, 11, 17, 23}) m_folders[kind] = Folder(m_project, "folder", static_cast<std::uint32_t>(kind));

    m_commands = new CProjectTreeFileCommands(Tree(), &m_page);
    CProjectTreeFileCommands::DIALOGS d;
    d.rename = [this](const QString& name) -> std::optional<QString> {
      // The offered name is recorded first, then the hook runs, then the answer is returned. The
      // hook therefore acts while the dialog is still open from the command's point of view, which
      // lets a test change files at that moment.
      m_names.push_back(name);
      if (m_onRename) m_onRename();
      return m_rename;
    };
    d.escalator = [this](const QString& info) {
      // Records the caption shown for the recording. An empty m_escalator stands for a cancelled
      // question.
      m_names.push_back(info);
      return m_escalator;
    };
    m_commands->SetDialogs(d);
    // The file dialogs: several files one per line, a file to save, a folder.
    SetFileDialogHandler([this](const FILEDIALOGREQUEST& request) {
      m_filters.push_back(request.strFilter);
      // One handler answers three kinds of request, so the order counts: folder first, then save,
      // and what is left must be an open request for several files. An empty string means
      // cancelled in each case.
      if (request.bFolder) return m_folder;
      if (request.bSave) {
        m_names.push_back(request.strFileName);
        return m_save;
      }
      EXPECT_TRUE(request.bMultiple);
      // Joins the chosen files one per line. An empty list becomes an empty string, which is how
      // Import with no files plays a cancelled dialog.
      return m_open.join('\n');
    });
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      // The box is answered at once with OK and kept, so a test can check the number of messages,
      // their text and their buttons without anything blocking.
      m_boxes.push_back(request);
      return IDOK;
    });
  }
  void TearDown() override {
    // Both handlers capture this fixture, so they must be gone before it is destroyed; a dialog
    // asked for later would otherwise call into a dead object.
    SetFileDialogHandler({});
    SetMessageBoxHandler({});
    // The registered converter is a local variable of a test body, so its pointer must not stay
    // registered for the next test.
    SetRideImportConverter(nullptr);
    g_strDataRoot = m_oldDataRoot;
  }

  CCustomTreeChildCtrl& Tree() { return m_ctrl->GetTreeCtrl(); }
  HTREEITEM Folder(HTREEITEM parent, const QString& text, std::uint32_t data) {
    const HTREEITEM node = Tree().InsertItem(text, 0, 0, parent);
    Tree().SetItemData(node, data);
    return node;
  }
  QString Project(const QString& relative) const {
    // Builds paths under the temporary root: "YX/v103.yxr" becomes
    // "<root>/Projects/projdt5/YX/v103.yxr". An empty argument gives the project folder itself.
    return QDir(m_root.path()).filePath(QStringLiteral("Projects/projdt%1/%2").arg(kDataID).arg(relative));
  }
  QString User(const QString& name) const { return m_root.filePath("user/" + name); }
  QStringList Files(const QString& relative) const {
    // Sorted by name with upper case before lower case, so "RIDE.TML" comes before "old.SNC" in
    // the expected lists. A folder that does not exist gives an empty list.
    return QDir(Project(relative)).entryList(QDir::Files, QDir::Name);
  }
  // The entry paths of the measurement nodes below `node`, in any depth.
  QStringList NodePaths(HTREEITEM node) {
    QStringList paths;
    for (HTREEITEM c = Tree().GetChildItem(node); c; c = Tree().GetNextSiblingItem(c)) {
      // A node without a measurement, such as a plain folder, has no hItem in its entry and adds
      // no name of its own, but its children are still searched.
      const PROJECTMEASLISTITEM entry = Tree().GetMeasListItem(c);
      if (entry.hItem) paths << QFileInfo(entry.path).fileName();
      paths << NodePaths(c);
    }
    // Sorting makes the result independent of the order in which the nodes were inserted, so it
    // can be compared with the sorted file lists.
    paths.sort();
    return paths;
  }
  void Import(HTREEITEM folder, const QStringList& files) {
    // The dialog handler reads m_open while the menu command runs, so it must be set first. It
    // stays set until the next call.
    m_open = files;
    Tree().RunMenuCommand(TREECMD::Import, folder);
  }

  // Declared first and so destroyed last: the folder is removed after the page and its tree are
  // gone.
  QTemporaryDir m_root;
  QString m_oldDataRoot;
  CTestPage m_page;
  CColumnTreeCtrl* m_ctrl = nullptr;
  CProjectTreeFileCommands* m_commands = nullptr;
  HTREEITEM m_project = 0;
  std::map<int, HTREEITEM> m_folders;

  QStringList m_open;
  QString m_save;
  QString m_folder;
  // Without a value the rename dialog counts as cancelled, which is the state in which a test
  // starts.
  std::optional<QString> m_rename;
  std::function<void()> m_onRename;
  std::optional<CProjectTreeFileCommands::ESCALATORCHOICE> m_escalator;
  std::vector<QString> m_filters;
  // Collects texts from three dialogs in the order they were asked: the current name offered for
  // renaming, the caption of the escalator question and the file name proposed for saving. Tests
  // therefore mostly look at the last entry.
  std::vector<QString> m_names;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
};

// --- Imports -------------------------------------------------------------------------------

TEST_F(ProjectTreeFileCommands, TmlImportsStoreUnderNumberedNamesAndEndAtAnUnreadableFile) {
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/SINGLE.TML", User("SINGLE.TML")));
  ASSERT_TRUE(WriteFile(User("SINGLE.SNC"), "sync"));
  const QByteArray original = ReadFile(User("SINGLE.TML"));
  ASSERT_TRUE(WriteFile(User("BAD.TML"), "not a measurement"));
  // The same file is chosen twice on purpose. The second copy must get a new number, and its sync
  // file must get the same one: SINGLE_01.TML goes with SINGLE_01.SNC.
  Import(m_folders[3], {User("SINGLE.TML"), User("SINGLE.TML")});
  EXPECT_EQ(m_filters.back(), "TML files (*.tml)");
  EXPECT_EQ(Files("Load/SINGLE"), (QStringList{"SINGLE.SNC", "SINGLE.TML", "SINGLE_01.SNC", "SINGLE_01.TML"}));
  EXPECT_EQ(NodePaths(m_folders[3]), (QStringList{"SINGLE.TML", "SINGLE_01.TML"}));
  EXPECT_TRUE(m_boxes.empty());

  // The bad file is reported and nothing after it is imported.
  Import(m_folders[3], {User("BAD.TML"), User("SINGLE.TML")});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("Invalid file format!\n"));
  EXPECT_TRUE(m_boxes[0].strText.contains("BAD.TML"));
  // Still the four files of the two earlier imports. Had the import gone on after BAD.TML,
  // SINGLE.TML would have been stored a third time and made six.
  EXPECT_EQ(Files("Load/SINGLE").size(), 4);
  EXPECT_EQ(NodePaths(m_folders[3]).size(), 2);
  // The user's files are as they were.
  EXPECT_EQ(ReadFile(User("SINGLE.TML")), original);
  EXPECT_EQ(QDir(User("")).entryList(QDir::Files, QDir::Name), (QStringList{"BAD.TML", "SINGLE.SNC", "SINGLE.TML"}));

  // Cancel: nothing.
  Import(m_folders[3], {});
  EXPECT_EQ(Files("Load/SINGLE").size(), 4);
}

TEST_F(ProjectTreeFileCommands, EachInspectionDeviceImportAsksForOneComparison) {
  const QString data = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/";
  ASSERT_TRUE(WriteFile(User("broken.yxr"), "not a recording"));
  // The broken file stands between two good ones. Unlike the TML import, this one reports it and
  // goes on, so v105.yxr is still stored and only the two good files lead to a comparison.
  Import(m_folders[11], {data + "v103.yxr", User("broken.yxr"), data + "v105.yxr"});
  EXPECT_EQ(m_filters.back(), "Caldrix files (*.yxr)");
  EXPECT_EQ(Files("YX"), (QStringList{"v103.yxr", "v105.yxr"}));
  EXPECT_EQ(NodePaths(m_folders[11]), (QStringList{"v103.yxr", "v105.yxr"}));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("broken.yxr"));
  const std::vector<CTestPage::COMPARE> compares = m_page.Take();
  ASSERT_EQ(compares.size(), 2u);
  EXPECT_EQ(compares[0].path, Project("YX/v103.yxr"));
  EXPECT_EQ(compares[1].path, Project("YX/v105.yxr"));
  for (const CTestPage::COMPARE& c : compares) EXPECT_EQ(c.lParam, kDataID);
}

TEST_F(ProjectTreeFileCommands, RideImportsBringSyncAndSoundAndConvertOlderFiles) {
  ASSERT_TRUE(WriteRide(User("RIDE.TML"), "Car 1"));
  ASSERT_TRUE(WriteFile(User("RIDE.SNC"), "sync"));
  ASSERT_TRUE(WriteFile(User("RIDE.TML.SND"), "sound"));
  ASSERT_TRUE(WriteFile(User("RIDE.TML.SND.SNC"), "sound sync"));
  ASSERT_TRUE(WriteFile(User("old.dld"), "ride"));

  // Without a converter an older file does not read.
  Import(m_folders[7], {User("old.dld")});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("Invalid file format!\n"));

  CFakeConverter converter;
  SetRideImportConverter(&converter);
  Import(m_folders[7], {User("RIDE.TML"), User("old.dld")});
  EXPECT_EQ(m_filters.back(), "TML files (*.tml);;Hand terminal DR1 files (*.dld);;PMT VE2 (*.ve2);;PMT VE3 (*.ve3)");
  EXPECT_EQ(Files("ACC/VR3"), (QStringList{"RIDE.SNC", "RIDE.TML", "old.SNC", "old.TML"}));
  EXPECT_EQ(ReadFile(Project("ACC/VR3/old.SNC")), "sync");
  // The sound recording moves to its own folder under the ride's stored name: RIDE.TML.SND becomes
  // Sound/RIDE.TML, and RIDE.TML.SND.SNC becomes Sound/RIDE.SNC. The converter's output goes the
  // same way.
  EXPECT_EQ(Files("Sound"), (QStringList{"RIDE.SNC", "RIDE.TML", "old.SNC", "old.TML"}));
  EXPECT_EQ(ReadFile(Project("Sound/RIDE.TML")), "sound");
  EXPECT_EQ(ReadFile(Project("Sound/RIDE.SNC")), "sound sync");
  EXPECT_EQ(NodePaths(m_folders[7]), (QStringList{"RIDE.TML", "old.TML"}));
  // The one box is still that of the first import without a converter; the second import added
  // none.
  EXPECT_EQ(m_boxes.size(), 1u);

  // A file no reader and no converter takes ends the import.
  ASSERT_TRUE(WriteFile(User("noise.dld"), "noise"));
  Import(m_folders[7], {User("noise.dld"), User("RIDE.TML")});
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(m_boxes[1].strText.contains("noise.dld"));
  // RIDE.TML came after the refused file and was not stored again, so the four files of the
  // earlier import remain.
  EXPECT_EQ(Files("ACC/VR3").size(), 4);
  // A second import of the ride: its sound recording never replaces the first one's.
  Import(m_folders[7], {User("RIDE.TML")});
  EXPECT_TRUE(Files("ACC/VR3").contains("RIDE_01.TML"));
  EXPECT_TRUE(Files("Sound").contains("RIDE_01.TML"));
  EXPECT_EQ(ReadFile(Project("Sound/RIDE.TML")), "sound");
}

TEST_F(ProjectTreeFileCommands, TheProgramsConvertersBringOlderRidesWithTheirSoundAndSyncFiles) {
  CRideImportConverter converter;
  SetRideImportConverter(&converter);
  olderride::DLDFILE dld;
  // The x channel or its like is not set here by hand: the function gives each sample index a
  // value, 1000 for even and 2000 for odd ones, over 1200 samples.
  dld.samples = olderride::DLDFILE::Rest(1200, [](int i) { return static_cast<std::uint16_t>(i % 2 ? 2000 : 1000); });
  ASSERT_TRUE(WriteFile(User("ride01.dld"), dld.Bytes()));
  olderride::PMTFILE pmt;
  pmt.name = "";
  pmt.samples = olderride::PMTFILE::Rest(1500, 100);
  ASSERT_TRUE(WriteFile(User("hall.ve3"), pmt.Bytes()));
  // A file named as another format is not converted as this one.
  ASSERT_TRUE(WriteFile(User("hall.dld"), pmt.Bytes()));

  Import(m_folders[7], {User("ride01.dld"), User("hall.ve3"), User("hall.dld")});
  EXPECT_EQ(Files("ACC/VR3"), (QStringList{"hall.SNC", "hall.TML", "ride01.SNC", "ride01.TML"}));
  EXPECT_EQ(Files("Sound"), (QStringList{"hall.SNC", "hall.TML", "ride01.SNC", "ride01.TML"}));
  EXPECT_EQ(NodePaths(m_folders[7]), (QStringList{"hall.TML", "ride01.TML"}));
  ASSERT_EQ(m_boxes.size(), 1u);
  // The content is that of hall.ve3, which was just imported without complaint. The extension
  // therefore picks the converter, and the converter for ".dld" refuses the layout.
  EXPECT_EQ(m_boxes[0].strText, "The file is not laid out as a recording of this kind:\n" + User("hall.dld"));

  // The stored files are the recorder's and the meter's.
  CTMLFileVR3 ride;
  ASSERT_TRUE(ride.Load(Project("ACC/VR3/ride01.TML"), 0xFFFF));
  EXPECT_EQ(ride.m_ID.GetID().trimmed(), "RIDE01");
  EXPECT_EQ(ride.m_Measurement.GetSampleCount(0), 1200);
  CTMLFileSound sound;
  ASSERT_TRUE(sound.Load(Project("Sound/hall.TML"), 0xFFFF));
  EXPECT_EQ(sound.m_Measurement.GetSampleCount(), 1500u);
  // The two sync files come from different counters, so each must carry its own rate: 1024 beside
  // the ride and 1000 beside the sound recording.
  for (const auto& [path, rate] : {std::pair<QString, int>{Project("ACC/VR3/hall.SNC"), 1024}, {Project("Sound/hall.SNC"), 1000}}) {
    CTMLFileSync sync;
    ASSERT_TRUE(sync.Load(path, 0xFFFF));
    std::uint16_t counterRate = 0;
    ASSERT_TRUE(sync.m_CounterRate.GetRate(counterRate));
    EXPECT_EQ(counterRate, rate);
  }
  // The user's files stay as they were.
  EXPECT_EQ(ReadFile(User("ride01.dld")), dld.Bytes());
}

// An older recording that cannot be imported says what failed; one whose values lay beyond
// the measuring range is imported with them held at its limit, and the user learns how many.
TEST_F(ProjectTreeFileCommands, OlderRecordingsSayWhatFailedAndHowManyValuesWereClipped) {
  CRideImportConverter converter;
  SetRideImportConverter(&converter);
  olderride::DLDFILE dld;
  dld.samples = olderride::DLDFILE::Rest(1200, [](int) { return static_cast<std::uint16_t>(0); });
  const QByteArray whole = dld.Bytes();
  QByteArray wrongMark = whole;
  // Changes one byte and keeps the length, so the file can fail on its layout only and not on
  // being too short.
  wrongMark[6] = 'X';
  ASSERT_TRUE(QDir().mkpath(User("folder.dld")));
  struct CASE {
    const char* name;
    std::optional<QByteArray> bytes;  // none: a folder of that name
    QString text;
  };
  const CASE cases[] = {
      {"folder.dld", std::nullopt, User("folder.dld") + " could not be read: it is a folder, not a file"},
      {"empty.dld", QByteArray(), "The file is too short to hold a recording:\n" + User("empty.dld")},
      {"cut.dld", whole.left(100), "The file is too short to hold a recording:\n" + User("cut.dld")},
      {"mark.dld", wrongMark, "The file is not laid out as a recording of this kind:\n" + User("mark.dld")},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without bytes is the folder made above; writing a file of that name would spoil it.
    if (c.bytes) ASSERT_TRUE(WriteFile(User(c.name), *c.bytes));
    m_boxes.clear();
    Import(m_folders[7], {User(c.name)});
    ASSERT_EQ(m_boxes.size(), 1u);
    // Compared as std::string so that GoogleTest prints readable text when the two differ.
    EXPECT_EQ(m_boxes[0].strText.toStdString(), c.text.toStdString());
  }
  EXPECT_TRUE(Files("ACC/VR3").isEmpty());

  // With a gain of 16384 one count is 4 g / 32768: the two extreme words lie 3 g from the
  // rest means and beyond the stored range.
  dld.gain = 16384.0f;
  // Two samples get one extreme word each, in different channels. The message counts values, so
  // the expected number is 2. At 4 g / 32768 per count, 3 g is 24576 counts.
  dld.samples[600].x = 65535;
  dld.samples[601].y = 0;
  ASSERT_TRUE(WriteFile(User("steep.dld"), dld.Bytes()));
  m_boxes.clear();
  Import(m_folders[7], {User("steep.dld")});
  // The import succeeds and still shows a box: here the message is a notice, and the file is
  // stored all the same, as the last check shows.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText,
            "2 values lay beyond the measuring range and were held at its limit:\n" + User("steep.dld"));
  EXPECT_TRUE(Files("ACC/VR3").contains("steep.TML"));
}

TEST_F(ProjectTreeFileCommands, EscalatorImportsMarkACopyAndStoreItInTheChosenKindsFolder) {
  QString setFolder;
  ASSERT_TRUE(CreateEscalatorMeasurementSet(Project(""), setFolder));
  HTREEITEM set = 0;
  // Adds the set's node and returns it through the pointer, so the two subfolders of kinds 13
  // (handrail) and 14 (steps) can be hung below it.
  ASSERT_NE(Tree().AddMeasurementItem(m_project, setFolder, 12, &set, 0, true), 0u);
  const HTREEITEM handrail = Folder(set, "Handrail", 13);
  const HTREEITEM steps = Folder(set, "Steps/Pallet", 14);
  ASSERT_TRUE(WriteRide(User("HALL.TML"), "Hall 3"));
  const QByteArray original = ReadFile(User("HALL.TML"));

  // Asked from the handrail folder, answered "steps, down".
  m_escalator = CProjectTreeFileCommands::ESCALATORCHOICE{1, 1, -1};
  Import(handrail, {User("HALL.TML")});
  ASSERT_EQ(m_names.size(), 1u);
  EXPECT_EQ(m_names[0], FormatCaptionDateTime(QDateTime(QDate(2024, 6, 14), QTime(12, 30, 0))) + " ID: Hall 3");
  const QString stored = setFolder + "/Steps/HALL.TML";
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(stored, 0xFFFFFFFFu));
  // The stored position is the choice plus one: steps is choice 1 and stored as 2, handrail is
  // choice 0 and stored as 1. The direction is stored unchanged.
  EXPECT_EQ(file.m_EscalatorMeasPositioning.m_nValue, 2);
  EXPECT_EQ(file.m_EscalatorDirection.m_nValue, 1);
  EXPECT_EQ(NodePaths(steps), QStringList{"HALL.TML"});
  EXPECT_TRUE(NodePaths(handrail).isEmpty());
  // The position and direction are written into the stored copy; the user's file must not change
  // by a byte.
  EXPECT_EQ(ReadFile(User("HALL.TML")), original);

  // "Handrail, up, left".
  m_escalator = CProjectTreeFileCommands::ESCALATORCHOICE{0, 0, 0};
  // The reverse of the first case: asked from the steps folder and answered handrail, so the copy
  // lands in the handrail folder with side 0.
  Import(steps, {User("HALL.TML")});
  ASSERT_TRUE(file.Load(setFolder + "/Handrail/HALL.TML", 0xFFFFFFFFu));
  EXPECT_EQ(file.m_EscalatorMeasPositioning.m_nValue, 1);
  EXPECT_EQ(file.m_EscalatorDirection.m_nValue, 0);
  EXPECT_EQ(file.m_EscalatorHandrailSide.m_nValue, 0);
  EXPECT_EQ(NodePaths(handrail), QStringList{"HALL.TML"});

  // Cancel stores nothing; a file that neither reads nor converts is reported and left alone.
  m_escalator.reset();
  Import(handrail, {User("HALL.TML")});
  ASSERT_TRUE(WriteFile(User("x.ve2"), "noise"));
  Import(handrail, {User("x.ve2")});
  EXPECT_EQ(QDir(setFolder + "/Handrail").entryList(QDir::Files), QStringList{"HALL.TML"});
  // One box for the whole test: the cancelled import before it was silent, and so were the two
  // successful ones.
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("Invalid file format!\n"));
  EXPECT_EQ(ReadFile(User("x.ve2")), "noise");
}

TEST_F(ProjectTreeFileCommands, CompressedWearMonitorFilesAreUnpackedFromACopy) {
  // The unpack program: writes "<NAME>.tml" from "<NAME>.tml.pq"; "fail" in the name fails.
  const QString script = m_root.filePath("unpq.sh");
  // The pattern matches upper-case FAIL while the user's file is "fail.tpq", so exit code 3
  // appears only if the program is given a copy with an upper-case name. Otherwise the script just
  // copies its argument to the same name without ".pq".
  ASSERT_TRUE(WriteFile(script, "#!/bin/sh\ncase \"$1\" in *FAIL*) exit 3;; esac\ncp \"$1\" \"${1%.pq}\"\n"));
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The setting lies outside the fixture and TearDown does not touch it, so the test clears it
  // itself at its end.
  WriteProfileString("WearMonitor", "UnpackProgram", script);
  const QString ride = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/QV_310.TML";
  ASSERT_TRUE(QFile::copy(ride, User("1718454600.tc2")));
  ASSERT_TRUE(QFile::copy(ride, User("fail.tpq")));
  ASSERT_TRUE(QFile::copy(ride, User("plain.tml")));

  Import(m_folders[17], {User("1718454600.tc2"), User("fail.tpq"), User("plain.tml")});
  // The long name is cut to eight and four characters.
  EXPECT_EQ(Files("OSTREL"), (QStringList{"17184546.TML", "plain.tml"}));
  // "1718454600" keeps its first eight characters and becomes "17184546.TML", while plain.tml
  // needs no unpacking and keeps its name. It is stored although the file before it failed, so
  // this import goes on after an error.
  EXPECT_EQ(NodePaths(m_folders[17]), (QStringList{"17184546.TML", "plain.tml"}));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("exit code 3"));
  EXPECT_TRUE(m_boxes[0].strText.contains("fail.tpq"));
  // The user's files keep their names and contents.
  EXPECT_EQ(QDir(User("")).entryList(QDir::Files, QDir::Name),
            (QStringList{"1718454600.tc2", "fail.tpq", "plain.tml"}));
  EXPECT_EQ(ReadFile(User("1718454600.tc2")), ReadFile(ride));
  WriteProfileString("WearMonitor", "UnpackProgram", "");
}

TEST_F(ProjectTreeFileCommands, BufferTextsBecomeSimulationsAndABadTextIsReported) {
  QByteArray text = "Export\r\nBuffer Version 1.2.3 vom x\r\nBerechnung am 5.3.2007\r\n";
  // Three header lines and twelve fillers, for i from 3 to 14, put the first data row at index 15
  // when lines are counted from 0.
  for (int i = 3; i <= 14; ++i) text += "line\r\n";
  text += "0;1;0;0;0;\r\n0;1;0;0;0.001;\r\n";
  ASSERT_TRUE(WriteFile(User("Puffer 1.txt"), text));
  ASSERT_TRUE(WriteFile(User("bad.txt"), "nothing of a buffer export"));
  // The bad text comes first, so the test also shows that the import continues with the next file.
  Import(m_folders[23], {User("bad.txt"), User("Puffer 1.txt")});
  EXPECT_EQ(m_filters.back(), "text files (*.txt)");
  // The new extension is added to the whole file name, not put in place of ".txt".
  EXPECT_EQ(Files("Buffer"), QStringList{"Puffer 1.txt.tml"});
  EXPECT_EQ(NodePaths(m_folders[23]), QStringList{"Puffer 1.txt.tml"});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("bad.txt"));
}

// A chosen file that cannot be read is named with the reason: not taken for a file of another
// format (a ride import tries to convert what it does not read), not left to the system's
// error number, and a pipe is not waited for. Nothing is stored.
TEST_F(ProjectTreeFileCommands, AChosenFileThatCannotBeReadIsNamedWithTheReason) {
  ASSERT_TRUE(WriteRide(User("LOCKED.TML"), "Car 1"));
  ASSERT_TRUE(QFile::setPermissions(User("LOCKED.TML"), {}));
  ASSERT_TRUE(QDir().mkpath(User("FOLDER.TML")));
  // Nobody ever writes to this pipe, so an import that simply opened it for reading would wait
  // forever and hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(User("PIPE.TML")).constData(), 0644), 0);
  struct CASE {
    int kind;
    const char* name;
    const char* reason;
  } const cases[] = {
      {7, "LOCKED.TML", "access is denied"},
      {7, "FOLDER.TML", "it is a folder, not a file"},
      {3, "PIPE.TML", "it is a device or a pipe, not a file"},
      {11, "PIPE.TML", "it is a device or a pipe, not a file"},
      {17, "PIPE.TML", "it is a device or a pipe, not a file"},
  };
  // A user such as root may ignore file modes and could read LOCKED.TML despite its empty mode.
  // This object gives that ability up until it goes out of scope; where that is impossible the
  // test is skipped.
  const CWithoutFileOverride user;
  if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    m_boxes.clear();
    Import(m_folders[c.kind], {User(c.name)});
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText.toStdString(), (User(c.name) + " could not be read: " + c.reason).toStdString());
    EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  }
  EXPECT_TRUE(Files("ACC/VR3").isEmpty());
  EXPECT_TRUE(Files("Load/SINGLE").isEmpty());
  EXPECT_TRUE(Files("YX").isEmpty());
  EXPECT_TRUE(Files("OSTREL").isEmpty());
}

// --- Exports -------------------------------------------------------------------------------

// A recording stored write-protected exports as a new file of the usual mode (what the umask
// leaves of 0666), with its sync file, so the next export over it (the dialog asked) replaces
// it instead of being refused as write-protected; the replaced file keeps its mode.
TEST_F(ProjectTreeFileCommands, AWriteProtectedRecordingExportsAsAFileThatCanBeExportedOverAgain) {
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    // Keeps just the permission bits; a file that cannot be examined gives 0, which matches none
    // of the expected modes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  // The umask can be read only by setting one, so a value is set for a moment and the old one is
  // put back on the next line.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const QString ride = Project("ACC/VR3/0000002D.TML");
  ASSERT_TRUE(WriteRide(ride, "Car 4"));
  ASSERT_TRUE(WriteFile(Project("ACC/VR3/0000002D.SNC"), "sync"));
  for (const QString& path : {ride, Project("ACC/VR3/0000002D.SNC")}) ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[7], ride, 7, nullptr, 0, true);
  ASSERT_NE(node, 0u);

  m_save = User("Car 4.tml");
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    Tree().RunMenuCommand(TREECMD::Export, node);
    // With a umask of 022 this is 0644. Had the export copied the recording's own mode, it would
    // be 0444 and the next export would be refused.
    EXPECT_EQ(modeOf(User("Car 4.tml")), 0666u & ~mask);
    EXPECT_EQ(modeOf(User("Car 4.SNC")), 0666u & ~mask);
    ASSERT_TRUE(WriteFile(User("Car 4.tml"), "old"));
    // 0640 differs both from the recording's 0444 and from the 0644 a new file gets under a umask
    // of 022, so the check after the second export can tell that the replaced file's mode was
    // kept.
    ASSERT_EQ(::chmod(QFile::encodeName(User("Car 4.tml")).constData(), 0640), 0);
    Tree().RunMenuCommand(TREECMD::Export, node);
  }
  // GoogleTest evaluates the text behind the check only when the check fails, so front() is not
  // called on an empty list.
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().strText.toStdString();
  EXPECT_EQ(ReadFile(User("Car 4.tml")), ReadFile(ride));
  EXPECT_EQ(modeOf(User("Car 4.tml")), 0640u);
  EXPECT_EQ(ReadFile(User("Car 4.SNC")), "sync");
}

// An export to a name taken by a link that leads to no file (one that is dangling, links that
// lead round in a circle) or by a pipe is refused, and the box names it and what is wrong with
// it; the pipe is not waited on and stays a pipe.
TEST_F(ProjectTreeFileCommands, AnExportOntoALinkToNoFileOrAPipeNamesItAndWhatIsWrong) {
  const QString ride = Project("ACC/VR3/0000002E.TML");
  ASSERT_TRUE(WriteRide(ride, "Car 5"));
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[7], ride, 7, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  // The message names the link's target with its folder resolved. The temporary folder may itself
  // lie behind a link, so the expected text needs the canonical path.
  const QString real = QFileInfo(User("")).canonicalFilePath();
  // A relative target counts from the folder that holds the link, hence the "<real>/gone/car.tml"
  // expected below. The folder "gone" is never made.
  ASSERT_EQ(::symlink("gone/car.tml", QFile::encodeName(User("dangling.tml")).constData()), 0);
  ASSERT_EQ(::symlink("loop-b.tml", QFile::encodeName(User("loop-a.tml")).constData()), 0);
  ASSERT_EQ(::symlink("loop-a.tml", QFile::encodeName(User("loop-b.tml")).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(User("pipe.tml")).constData(), 0644), 0);
  const struct {
    QString chosen;
    QString reason;
  } cases[] = {
      {User("dangling.tml"), "it is a link to " + real + "/gone/car.tml, which does not exist"},
      {User("loop-a.tml"), "the links lead round in a circle"},
      {User("pipe.tml"), "it is a device or a pipe, not a file"},
  };
  for (const auto& c : cases) {
    m_boxes.clear();
    m_save = c.chosen;
    Tree().RunMenuCommand(TREECMD::Export, node);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "File could not be created!\n" + c.chosen + "\n" + c.chosen + " could not be written: " + c.reason);
  }
  // Lists links and pipes too, which a plain file listing leaves out. The four names made above
  // must be the only ones: no temporary file left behind, and nothing created at the link's
  // target.
  EXPECT_EQ(QDir(User("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"dangling.tml", "loop-a.tml", "loop-b.tml", "pipe.tml"}));
  EXPECT_EQ(QFileInfo(User("pipe.tml")).size(), 0);
  struct stat pipe {};
  // lstat looks at the entry itself without opening it, so the check neither waits on the pipe nor
  // follows a link.
  ASSERT_EQ(::lstat(QFile::encodeName(User("pipe.tml")).constData(), &pipe), 0);
  EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
}

TEST_F(ProjectTreeFileCommands, OneMeasurementExportsAsTmlWithItsSyncFileOrAsDld) {
  const QString ride = Project("ACC/VR3/0000002A.TML");
  ASSERT_TRUE(WriteRide(ride, "Shaft/A:1"));
  ASSERT_TRUE(WriteFile(Project("ACC/VR3/0000002A.SNC"), "sync"));
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[7], ride, 7, nullptr, 0, true);
  ASSERT_NE(node, 0u);

  m_save = User("copy.tml");
  Tree().RunMenuCommand(TREECMD::Export, node);
  // The id offered as the name is one plain file name.
  EXPECT_EQ(m_names.back(), "Shaft_A_1");
  EXPECT_EQ(m_filters.back(), "TML files (*.tml);;Hand terminal DR1 files (*.dld)");
  EXPECT_EQ(ReadFile(User("copy.tml")), ReadFile(ride));
  EXPECT_EQ(ReadFile(User("copy.SNC")), "sync");

  // Replacing an existing file (the dialog asked).
  ASSERT_TRUE(WriteFile(User("copy.tml"), "old"));
  Tree().RunMenuCommand(TREECMD::Export, node);
  EXPECT_EQ(ReadFile(User("copy.tml")), ReadFile(ride));

  // The extension of the chosen name picks the format, and upper case counts as well.
  m_save = User("car.DLD");
  Tree().RunMenuCommand(TREECMD::Export, node);
  EXPECT_GT(QFileInfo(User("car.DLD")).size(), 0);
  EXPECT_TRUE(m_boxes.empty());

  // A place that cannot be written: the error, nothing else.
  m_save = m_root.filePath("none/copy.tml");
  Tree().RunMenuCommand(TREECMD::Export, node);
  m_save = m_root.filePath("none/car.dld");
  Tree().RunMenuCommand(TREECMD::Export, node);
  ASSERT_EQ(m_boxes.size(), 2u);
  for (const MESSAGEBOXREQUEST& box : m_boxes) {
    EXPECT_TRUE(box.strText.startsWith("File could not be created!\n"));
    EXPECT_EQ(box.nType, MB_OK | MB_ICONERROR);
  }
  // The export must not create the missing folder on its way to the error.
  EXPECT_FALSE(QFileInfo::exists(m_root.filePath("none")));
}

// A DLD export that the target refuses (a write-protected file, a read-only folder, one ride
// of a whole folder's export) names the file and the system's reason; the file stays.
TEST_F(ProjectTreeFileCommands, ARefusedDldExportNamesTheFileAndTheReason) {
  const QString ride = Project("ACC/VR3/0000002C.TML");
  ASSERT_TRUE(WriteRide(ride, "Car 3"));
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[7], ride, 7, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  const QString locked = User("locked.dld");
  ASSERT_TRUE(WriteFile(locked, "old"));
  ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner));
  const QString closed = m_root.filePath("closed");
  ASSERT_TRUE(QDir().mkpath(closed));
  // The folder can be listed and entered, but no file can be created in it.
  ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner));
  struct CASE {
    QString target;
    QString reason;
  } const cases[] = {
      {locked, WriteProtectedReason()},
      {closed + "/car.dld", SaveFailureReason(EACCES)},
  };
  {
    // The block limits how long the ability to ignore modes is given up; the checks after it run
    // with the usual rights again.
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    for (const CASE& c : cases) {
      m_save = c.target;
      Tree().RunMenuCommand(TREECMD::Export, node);
    }
    m_folder = closed;
    Tree().RunMenuCommand(TREECMD::ExportAll, m_folders[7]);
  }
  // Two boxes from the single exports and one from the export of the folder, which holds one ride.
  ASSERT_EQ(m_boxes.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(m_boxes[i].strText, QStringLiteral("File could not be created!\n%1\n%2")
                                      .arg(QDir::toNativeSeparators(cases[i].target), cases[i].reason));
    EXPECT_EQ(m_boxes[i].nType, MB_OK | MB_ICONERROR);
  }
  EXPECT_EQ(m_boxes[2].strText, "File could not be created!\n" +
                                    FileNotWrittenText(closed + "/Car 3.DLD", SaveFailureReason(EACCES)));
  EXPECT_EQ(ReadFile(locked), "old");
  EXPECT_TRUE(QDir(closed).isEmpty());
  QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(ProjectTreeFileCommands, TheExportsProposedNameIsReadWithoutTheRidesSamples) {
  // A minute of samples at 1 kHz between the header records and the id.
  const QString ride = Project("ACC/VR3/0000002B.TML");
  ASSERT_TRUE(WriteRide(ride, "Car 2", 60000));
  // Makes sure the file is far larger than the 4096 bytes allowed below; with a small file the
  // limit would prove nothing.
  ASSERT_GT(QFileInfo(ride).size(), 1000000);
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[7], ride, 7, nullptr, 0, true);
  ASSERT_NE(node, 0u);

  // What the export has read of files when the save dialog comes up; the dialog is cancelled.
  std::optional<std::uint64_t> readWhenAsked;
  // The counter covers the whole process, so it is read directly before the command, after the
  // ride has been written and its node added.
  const std::uint64_t before = BytesReadByProcess();
  // Takes the place of the fixture's handler. The difference is taken inside it, because reading
  // done after the dialog does not matter here; the empty answer then cancels the export.
  SetFileDialogHandler([&](const FILEDIALOGREQUEST& request) {
    readWhenAsked = BytesReadByProcess() - before;
    m_names.push_back(request.strFileName);
    return QString();
  });
  Tree().RunMenuCommand(TREECMD::Export, node);
  // An empty value would mean that the dialog never came up, and reading it below would be
  // undefined.
  ASSERT_TRUE(readWhenAsked);
  EXPECT_EQ(m_names.back(), "Car 2");
  EXPECT_LT(*readWhenAsked, 4096u);
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ProjectTreeFileCommands, ExportOfAllRidesGivesSafeUniqueNames) {
  ASSERT_TRUE(WriteRide(Project("ACC/VR3/00000001.TML"), "Car 1"));
  ASSERT_TRUE(WriteRide(Project("ACC/VR3/00000002.TML"), "Car 1"));
  ASSERT_TRUE(WriteRide(Project("ACC/VR3/00000003.TML"), "../x"));
  ASSERT_TRUE(WriteRide(Project("ACC/VR3/00000004.tml"), ""));
  ASSERT_TRUE(WriteFile(Project("ACC/VR3/00000005.TML"), "not a ride"));
  const QString out = m_root.filePath("out");
  QDir().mkpath(out);
  // This name is already taken in the target folder, so the two rides with the id "Car 1" must
  // move on to _01 and _02.
  ASSERT_TRUE(WriteFile(out + "/Car 1.DLD", "keep"));

  m_folder = out;
  Tree().RunMenuCommand(TREECMD::ExportAll, m_folders[7]);
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            (QStringList{"00000004.tml.DLD", "Car 1.DLD", "Car 1_01.DLD", "Car 1_02.DLD", "_x.DLD"}));
  EXPECT_EQ(ReadFile(out + "/Car 1.DLD"), "keep");
  // An id of "../x" used as it stands would have put the file one folder above the target, which
  // is here. It becomes "_x" instead.
  EXPECT_FALSE(QFileInfo::exists(m_root.filePath("x.DLD")));
  // The file that is not a ride is left out without a message.
  EXPECT_TRUE(m_boxes.empty());

  // Cancel: nothing.
  m_folder.clear();
  Tree().RunMenuCommand(TREECMD::ExportAll, m_folders[7]);
  EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 5);
}

// --- Renaming a test set --------------------------------------------------------------------

TEST_F(ProjectTreeFileCommands, RenameChangesTheCaptionOnlyAfterASuccessfulSave) {
  // Builds a small data file by hand. The digits 240301101530 are year, month, day, hour, minute
  // and second: 2024-03-01 10:15:30, the time expected in the caption below.
  const QByteArray dov = dovtest::kDOVVersion122 + Record("DateTime", dovtest::Digits("240301101530")) +
                         Record("ProjectData", dovtest::ProjectRecord()) +
                         Record("CampaignName", dovtest::Utf16("Hall 4")) + kEndRecord;
  const QString set = Project("NADR/00000001");
  QDir().mkpath(set + "/DOV");
  ASSERT_TRUE(WriteFile(set + "/DOV/PROJDATA.TML", dov));
  const HTREEITEM node = Tree().AddMeasurementItem(m_folders[9], set, 9, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  const QString before = Tree().GetItemText(node);
  const QString when = FormatCaptionDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30)));

  // Cancel.
  Tree().RunMenuCommand(TREECMD::Rename, node);
  EXPECT_EQ(m_names.back(), "Hall 4");
  EXPECT_EQ(Tree().GetItemText(node), before);

  // The file goes away while the user types: the save fails and the caption stays.
  m_rename = "Hall 5";
  // Moves the data file away between the reading of the old name and the saving of the new one,
  // the moment at which the command must notice the failure.
  m_onRename = [&] { QFile::rename(set + "/DOV/PROJDATA.TML", set + "/DOV/moved.TML"); };
  Tree().RunMenuCommand(TREECMD::Rename, node);
  EXPECT_EQ(Tree().GetItemText(node), before);
  ASSERT_TRUE(QFile::rename(set + "/DOV/moved.TML", set + "/DOV/PROJDATA.TML"));
  // Without this the hook would move the file away again and the rename that follows could not
  // succeed.
  m_onRename = nullptr;
  Tree().RunMenuCommand(TREECMD::Rename, node);
  EXPECT_EQ(Tree().GetItemText(node), when + " Hall 5");

  // A set whose data file cannot be read asks nothing.
  const std::size_t asked = m_names.size();
  QFile::remove(set + "/DOV/PROJDATA.TML");
  Tree().RunMenuCommand(TREECMD::Rename, node);
  // The number of recorded names is unchanged, so the dialog did not come up, although m_rename
  // still holds an answer.
  EXPECT_EQ(m_names.size(), asked);
}

}  // namespace
