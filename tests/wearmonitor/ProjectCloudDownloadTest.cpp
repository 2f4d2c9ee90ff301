// The project page's cloud file list, download queue and download worker.
#include "ProjectCloudJobsFixture.h"
#include "TarGzFixture.h"
#include "platform/CFileSaver.h"
#include "platform/ProgramMessage.h"
#include "platform/ThreadHandOver.h"
#include "support/FullDisk.h"

#include <algorithm>
#include <ctime>

namespace {

class ProjectCloudDownloadTest : public ProjectCloudJobsTest {
protected:
  // Lists `files` through the file-list job and waits for its box.
  void ListFiles(const QList<SIMWEARFILE>& files) {
    m_cloud.SetRawFiles(files);
    m_boxes.clear();
    Post(WM_OSTREL_FILE_LIST, 0, 1);
    ASSERT_TRUE(WaitForBoxes(1));
  }
  HTREEITEM CloudNode(const QString& name) const {
    for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE))
      if (e.path == name) return e.hItem;
    return 0;
  }
  QStringList LocalFiles() const {
    return QDir(WearFolder(1)).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Waits until the queue status says `files` files are left and no cloud node shows queued.
  bool WaitForQueue(int files) {
    return QTest::qWaitFor(
        [&] {
          if (m_cloudMain.m_status.empty() || m_cloudMain.m_status.back().first != static_cast<WPARAM>(files)) return false;
          for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE))
            if (Image(e.hItem) == kImageCloudQueued) return false;
          return true;
        },
        kCloudJobsWaitMs);
  }
};

TEST_F(ProjectCloudDownloadTest, FileListAddsOneCloudNodePerFileWithProgress) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  ListFiles({{"1700000001.TGZ", 100}, {"1700000002.RGZ", 200}, {"1700000003.TXT", 300}});
  EXPECT_EQ(m_boxes[0].strText, "File list transfer completed!\n\n3 file(s) found");
  EXPECT_EQ(m_boxes[0].strCaption, "Information");
  const std::vector<PROJECTMEASLISTITEM> nodes = Entries(MEASKIND_OSTREL_REMOTE);
  ASSERT_EQ(nodes.size(), 3u);
  for (const PROJECTMEASLISTITEM& node : nodes) {
    EXPECT_EQ(Image(node.hItem), kImageCloudListed);
    EXPECT_EQ(Tree().GetProjectOfItem(node.hItem), Tree().FindProjectItem(1));
  }
  EXPECT_EQ(CloudNode("1700000002.RGZ") != 0, true);
  EXPECT_EQ(Tree().GetMeasListItem(CloudNode("1700000003.TXT")).size, 300u);
  // Progress from none to all three, never going back.
  ASSERT_GE(m_cloudMain.m_received.size(), 2u);
  EXPECT_EQ(m_cloudMain.m_received.front(), (std::pair<WPARAM, LPARAM>{0, 0}));
  EXPECT_EQ(m_cloudMain.m_received.back(), (std::pair<WPARAM, LPARAM>{3, 3}));
  for (std::size_t i = 1; i < m_cloudMain.m_received.size(); ++i)
    EXPECT_GE(m_cloudMain.m_received[i].first, m_cloudMain.m_received[i - 1].first);
  // A second list of the same files adds nothing beside them.
  ListFiles({{"1700000001.TGZ", 100}, {"1700000002.RGZ", 200}, {"1700000003.TXT", 300}});
  EXPECT_EQ(Entries(MEASKIND_OSTREL_REMOTE).size(), 3u);
}

// The processor time the user-interface thread has used, in milliseconds: unlike the wall time,
// other programs on a busy machine do not stretch it.
std::int64_t GuiThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Measures how long the user-interface thread works at most without coming back to its event
// loop: an event that posts itself again each time it runs.
class CEventLoopStallProbe : public QObject {
public:
  void Start() {
    m_last = GuiThreadMs();
    m_bOn = true;
    Post();
  }
  void Stop() { m_bOn = false; }
  std::int64_t Longest() const { return m_longest; }

private:
  void Post() {
    HandOverTo(this, [this] {
      const std::int64_t now = GuiThreadMs();
      m_longest = std::max(m_longest, now - m_last);
      m_last = now;
      if (m_bOn) Post();
    }, Qt::QueuedConnection);
  }
  std::int64_t m_last = 0;
  std::int64_t m_longest = 0;
  bool m_bOn = false;
};

// Whether the process runs under AddressSanitizer (the libraries under test are built with it;
// this file is not, so the question is asked of the run-time).
extern "C" void __asan_init() __attribute__((weak));
bool RunsUnderAddressSanitizer() { return &__asan_init != nullptr; }

// A long list of date-named files goes into the tree while the window keeps answering: between
// two turns of its event loop the user-interface thread never works longer than a tenth of a
// second, however many files there are. That bound holds for the optimised program users get
// (the release build runs this test). Under AddressSanitizer the freeing of its quarantine stops
// whatever thread frees at that moment for a few hundred milliseconds at a time on a busy
// machine (with quarantine_size_mb=0 no turn took over 40 ms), so there the bound is a second:
// still far below the old one-node-per-event insertion, which held the thread for seconds.
TEST_F(ProjectCloudDownloadTest, ALongFileListKeepsTheWindowAnswering) {
  constexpr int kFiles = 8192;
  const std::int64_t kLongestStallMs = RunsUnderAddressSanitizer() ? 1000 : 100;
  AddWearProject(1, "Shop", true);
  OpenPage();
  QList<SIMWEARFILE> files;
  for (int i = 0; i < kFiles; ++i)
    files.push_back({QByteArray::number(1700000000 + i * 600) + ".TGZ", 100});
  m_cloud.SetRawFiles(files);
  CEventLoopStallProbe probe;
  probe.Start();
  Post(WM_OSTREL_FILE_LIST, 0, 1);
  ASSERT_TRUE(WaitForBoxes(1));
  probe.Stop();
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("File list transfer completed!\n\n%1 file(s) found").arg(kFiles));
  EXPECT_EQ(Entries(MEASKIND_OSTREL_REMOTE).size(), static_cast<std::size_t>(kFiles));
  EXPECT_LE(probe.Longest(), kLongestStallMs);
}

TEST_F(ProjectCloudDownloadTest, QueueRemoveQueueAgainCountsOneFileAndItsSize) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  // The first file is held up; the second is queued or already downloading beside it, and
  // taking it out counts the same either way.
  m_cloud.AddFault({SimCloudFault::Delay, "ZB_GetRawDataFileContent", 0, 1, 500, {}, {}, 500});
  const QByteArray recording = Recording();
  ListFiles({{"1700000001.TXT", static_cast<quint32>(recording.size()), false, recording}, {"1700000002.TXT", 5000, false, recording + QByteArray(5000 - recording.size(), 0)}});
  const HTREEITEM first = CloudNode("1700000001.TXT");
  const HTREEITEM second = CloudNode("1700000002.TXT");
  Post(WM_OSTREL_QUEUE_ADD, 1, first);
  Post(WM_OSTREL_QUEUE_ADD, 1, second);
  Post(WM_OSTREL_QUEUE_ADD, 1, second);  // shows queued: not twice
  Post(WM_OSTREL_QUEUE_REMOVE, 1, second);
  Post(WM_OSTREL_QUEUE_ADD, 1, second);
  Deliver();
  ASSERT_GE(m_cloudMain.m_status.size(), 4u);
  // 1256 + 5000 bytes: 6 KiB.
  EXPECT_EQ(m_cloudMain.m_status[0], (std::pair<WPARAM, LPARAM>{1, 1}));
  EXPECT_EQ(m_cloudMain.m_status[1], (std::pair<WPARAM, LPARAM>{2, 6}));
  EXPECT_EQ(m_cloudMain.m_status[2], (std::pair<WPARAM, LPARAM>{1, 1}));
  EXPECT_EQ(m_cloudMain.m_status[3], (std::pair<WPARAM, LPARAM>{2, 6}));
  EXPECT_EQ(Image(second), kImageCloudQueued);
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(LocalFiles(), QStringList({"1700000001.TXT", "1700000002.TXT", "qv.ini", "qvset.dat"}));
  EXPECT_EQ(Entries(MEASKIND_OSTREL_REMOTE).size(), 0u);
  EXPECT_EQ(Entries(MEASKIND_OSTREL).size(), 2u);
}

TEST_F(ProjectCloudDownloadTest, DownloadsAreUnpackedByTypeAndReplaceTheirCloudNode) {
  AddWearProject(1, "Shop", true);
  const QByteArray recording = Recording();
  ASSERT_FALSE(recording.isEmpty());
  const QString scratch = ProjectFolder(1) + "/../scratch.tgz";
  QList<SIMWEARFILE> files{{"17.TGZ", 0, false, TarGzBytes(scratch, {{"17.TML", recording}})},
                           {"5.RGZ", 0, false, TarGzBytes(scratch, {{"5.INV", recording}})},
                           {"1718454600.TXT", 0, false, recording}};
  for (SIMWEARFILE& f : files) f.nSize = static_cast<quint32>(f.content.size());
  OpenPage();
  // The device lists two files; the third comes with path parts in its listed name.
  ListFiles({files[1], files[2]});
  PostMessage(m_page.get(), WM_ADD_OSTREL_FILE, 1, 0,
              MakeMessagePayload(OSTRELFILERECORD{"rec/2024/17.TGZ", files[0].nSize}));
  Deliver();
  m_cloud.SetRawFiles(files);
  for (const QString name : {"rec/2024/17.TGZ", "5.RGZ", "1718454600.TXT"}) {
    ASSERT_NE(CloudNode(name), 0u) << name.toStdString();
    Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode(name));
  }
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(LocalFiles(), QStringList({"17.TML", "1718454600.TXT", "5.INV", "qv.ini", "qvset.dat"}));
  QStringList shown;
  for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL)) shown << QFileInfo(e.path).fileName();
  shown.sort();
  EXPECT_EQ(shown, QStringList({"17.TML", "1718454600.TXT", "5.INV"}));
  EXPECT_TRUE(Entries(MEASKIND_OSTREL_REMOTE).empty());
  EXPECT_EQ(m_cloudMain.m_status.back(), (std::pair<WPARAM, LPARAM>{0, 0}));
}

TEST_F(ProjectCloudDownloadTest, FailuresMarkTheNodeAndWriteNothingElse) {
  AddWearProject(1, "Shop", true);
  const QString scratch = ProjectFolder(1) + "/../scratch.tgz";
  const QList<SIMWEARFILE> files{
      {"1.TGZ", 0, false, TarGzBytes(scratch, {{"../1.TML", "evil"}, {"/tmp/1.TML", "evil"}})},
      {"2.TGZ", 0, false, TarGzBytes(scratch, {{"qvset.dat", "evil"}, {"qv.ini", "evil"}})},
      {"3.TGZ", 0, false, TarGzBytes(scratch, {{"3.TML", "", "/etc/passwd"}})},
  };
  QList<SIMWEARFILE> listed = files;
  for (SIMWEARFILE& f : listed) f.nSize = static_cast<quint32>(f.content.size());
  OpenPage();
  ListFiles(listed);
  // Names that are no plain local name fail before anything is asked of the cloud.
  for (const QString hostile : {"7\\..\\..\\qvset.dat", "x/1 2.TML", "8/.."}) {
    PostMessage(m_page.get(), WM_ADD_OSTREL_FILE, 1, 0, MakeMessagePayload(OSTRELFILERECORD{hostile, 10}));
  }
  Deliver();
  const std::size_t listedNodes = Entries(MEASKIND_OSTREL_REMOTE).size();
  EXPECT_EQ(listedNodes, 5u);  // ".." begins with no number: never a node
  for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE)) Post(WM_OSTREL_QUEUE_ADD, 1, e.hItem);
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(LocalFiles(), QStringList({"1.TGZ", "2.TGZ", "3.TGZ", "qv.ini", "qvset.dat"}));
  EXPECT_FALSE(QFile::exists(ProjectFolder(1) + "/1.TML"));
  OSTRELSETTINGS settings;
  EXPECT_TRUE(ReadOstrelSettingsFile(WearFolder(1) + "/qvset.dat", settings));
  ASSERT_EQ(Entries(MEASKIND_OSTREL_REMOTE).size(), listedNodes);
  for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE))
    EXPECT_EQ(Image(e.hItem), kImageCloudFailed) << e.path.toStdString();
  // A failed node can be queued again.
  const HTREEITEM again = Entries(MEASKIND_OSTREL_REMOTE).front().hItem;
  Post(WM_OSTREL_QUEUE_ADD, 1, again);
  Deliver();
  EXPECT_EQ(m_cloudMain.m_status.back().first, 1u);
  ASSERT_TRUE(WaitForQueue(0));
}

// Once the downloads have ended, one box names every file that failed and why: a cloud that
// stops answering, a file the disk does not take. A file that came is not named; the failed
// files keep the failed mark, not the queued one.
TEST_F(ProjectCloudDownloadTest, FailedDownloadsAreNamedWithWhyOnceTheDownloadsHaveEnded) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  const QByteArray recording = Recording();
  const auto size = static_cast<quint32>(recording.size());
  ListFiles({{"1700000001.TXT", size, false, recording},
             {"1700000002.TXT", size, false, recording},
             {"1700000003.TXT", size, false, recording}});
  const QString intro = "Files that could not be downloaded: 1.";

  // The cloud stops answering.
  QSettings().setValue("WearMonitor/ReadTimeoutMs", 300);
  m_cloud.AddFault({SimCloudFault::Silence, "ZB_GetRawDataFileContent", 0, -1});
  m_boxes.clear();
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  ASSERT_TRUE(WaitForBoxes(1));
  EXPECT_TRUE(m_boxes[0].strText.startsWith(intro)) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(m_boxes[0].strDetails, "1700000001.TXT: the cloud did not answer within 1 s");
  EXPECT_EQ(Image(CloudNode("1700000001.TXT")), kImageCloudFailed);

  // The disk does not take one of two files (a folder holds its name). The cloud answers
  // again, within the usual time: a loaded machine may take longer than the short wait above.
  m_cloud.ClearFaults();
  QSettings().remove("WearMonitor/ReadTimeoutMs");
  ASSERT_TRUE(QDir().mkpath(WearFolder(1) + "/1700000003.TXT"));
  m_boxes.clear();
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000002.TXT"));
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000003.TXT"));
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  ASSERT_TRUE(WaitForBoxes(1));
  Deliver();
  ASSERT_EQ(m_boxes.size(), 1u);
  const QString& text = m_boxes[0].strDetails;
  EXPECT_TRUE(m_boxes[0].strText.startsWith(intro)) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(text.startsWith("1700000003.TXT: the file could not be written to the disk (")) << text.toStdString();
  EXPECT_FALSE(text.contains("1700000002.TXT")) << text.toStdString();
  EXPECT_FALSE(text.contains("1700000001.TXT")) << text.toStdString();
  EXPECT_EQ(m_boxes[0].nType & 0xF0, 0x30u);
  EXPECT_EQ(CloudNode("1700000002.TXT"), 0u);
  EXPECT_EQ(Image(CloudNode("1700000003.TXT")), kImageCloudFailed);
}

// On a full disk a download and the unpacking of a downloaded archive are named for what failed,
// the disk's reason with them; every file of the folder stays as it was and none is added, not
// even an empty one. With the space back the same downloads succeed.
TEST_F(ProjectCloudDownloadTest, AFullDiskIsNamedAndLeavesEveryFileAsItWas) {
  AddWearProject(1, "Shop", true);
  // The wear folder on a small file system of its own, with its files and an older recording.
  QMap<QString, QByteArray> kept;
  for (const QString& name : LocalFiles()) {
    QFile file(WearFolder(1) + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    kept[name] = file.readAll();
  }
  CFullDisk disk(WearFolder(1));
  if (!disk.IsMounted()) GTEST_SKIP() << "no tmpfs can be mounted here: the project database would meet the file-size limit too";
  const QByteArray recording = Recording();
  kept["1600000000.TXT"] = recording;
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
    QFile file(WearFolder(1) + '/' + it.key());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(it.value());
  }
  const auto unchanged = [&] {
    EXPECT_EQ(disk.Entries(), QStringList(kept.keys()));
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
      QFile file(WearFolder(1) + '/' + it.key());
      EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == it.value()) << it.key().toStdString();
    }
  };
  const QByteArray archive = TarGzBytes(ProjectFolder(1) + "/../scratch.tgz", {{"17.TML", recording}});
  constexpr qint64 kRoomForTheArchive = 1200;  // the archive fits, its recording does not
  ASSERT_LT(archive.size(), kRoomForTheArchive);
  ASSERT_GT(recording.size(), kRoomForTheArchive);
  OpenPage();
  ListFiles({{"1700000001.TXT", static_cast<quint32>(recording.size()), false, recording},
             {"17.TGZ", static_cast<quint32>(archive.size()), false, archive}});
  // The list has fetched the device's qv.ini: it is one of the files to keep.
  kept.clear();
  for (const QString& name : disk.Entries()) {
    QFile file(WearFolder(1) + '/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    kept[name] = file.readAll();
  }
  const QString full = SaveFailureReason(ENOSPC);
  const struct {
    const char* file;
    qint64 left;  // bytes the disk still takes
  } cases[] = {{"1700000001.TXT", 0}, {"17.TGZ", kRoomForTheArchive}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    disk.Fill();
    if (c.left > 0) disk.Leave(c.left);
    m_boxes.clear();
    Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode(c.file));
    Deliver();
    ASSERT_TRUE(WaitForQueue(0));
    ASSERT_TRUE(WaitForBoxes(1));
    const QString& text = m_boxes[0].strDetails;
    EXPECT_TRUE(text.contains(QStringLiteral("%1: the file could not be written to the disk (").arg(c.file)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(full)) << text.toStdString();
    EXPECT_FALSE(text.contains("unpacked")) << text.toStdString();
    EXPECT_EQ(Image(CloudNode(c.file)), kImageCloudFailed);
    if (c.left == 0) unchanged();
    EXPECT_FALSE(QFile::exists(WearFolder(1) + "/17.TML"));
    disk.Free();
  }
  // With the space back both come.
  m_boxes.clear();
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("17.TGZ"));
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  Deliver();
  EXPECT_TRUE(m_boxes.empty()) << m_boxes[0].strText.toStdString();
  for (const char* name : {"1700000001.TXT", "17.TML"}) {
    QFile file(WearFolder(1) + '/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == recording) << name;
  }
}

// The cloud's refusals are named for what they are, for the file list and for a download: a
// refused login (a 401, a wrong stored password or user name), an error of the server, a cloud
// that does not answer in time.
TEST_F(ProjectCloudDownloadTest, CloudRefusalsAreNamedForWhatTheyAre) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  ListFiles({{"1700000001.TXT", 2048}});
  const QString refused =
      "the cloud refused the login (please check the user name and password in the wear monitor's connection settings)";
  struct CASE {
    const char* what;
    std::function<void()> fault;
    QString reason;
  };
  const std::vector<CASE> cases = {
      {"401 on the requests", [&] { m_cloud.AddFault({SimCloudFault::Status, "RawData", 0, -1, 401}); }, refused},
      {"wrong stored password", [&] { m_cloud.SetAccount("tech", "another password", "tok-1"); }, refused},
      {"wrong user name", [&] { m_cloud.SetAccount("someone", "pass word", "tok-1"); }, refused},
      {"server error", [&] { m_cloud.AddFault({SimCloudFault::Status, "RawData", 0, -1, 500}); },
       "the cloud's server had an error (HTTP status 500)"},
      {"silent cloud",
       [&] {
         QSettings().setValue("WearMonitor/ReadTimeoutMs", 300);
         m_cloud.AddFault({SimCloudFault::Silence, "RawData", 0, -1});
       },
       "the cloud did not answer within 1 s"},
  };
  for (const CASE& c : cases) {
    c.fault();
    // The file list.
    m_boxes.clear();
    Post(WM_OSTREL_FILE_LIST, 0, 1);
    ASSERT_TRUE(WaitForBoxes(1)) << c.what;
    EXPECT_EQ(m_boxes[0].strText, "The wear monitor's cloud could not be used: " + c.reason + ".") << c.what;
    // A download.
    m_boxes.clear();
    Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
    Deliver();
    ASSERT_TRUE(WaitForQueue(0)) << c.what;
    ASSERT_TRUE(WaitForBoxes(1)) << c.what;
    EXPECT_EQ(m_boxes[0].strDetails, "1700000001.TXT: " + c.reason) << c.what;
    m_cloud.ClearFaults();
    m_cloud.SetAccount("tech", "pass word", "tok-1");
    QSettings().remove("WearMonitor/ReadTimeoutMs");
  }
}

// However many downloads failed, the box is as high as its summary: the list of files and
// reasons is in its details, all of it.
TEST_F(ProjectCloudDownloadTest, ManyFailedDownloadsMakeOneShortBoxWithTheListInItsDetails) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  QList<SIMWEARFILE> files;
  for (int i = 0; i < 37; ++i) files.append({QByteArray::number(1700000100 + i) + ".TXT", 2048});
  ListFiles(files);
  m_cloud.AddFault({SimCloudFault::Status, "ZB_GetRawDataFileContent", 0, -1, 500});
  m_boxes.clear();
  for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE)) Post(WM_OSTREL_QUEUE_ADD, 1, e.hItem);
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  ASSERT_TRUE(WaitForBoxes(1));
  Deliver();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_FALSE(m_boxes[0].strText.contains('\n')) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(m_boxes[0].strText.startsWith("Files that could not be downloaded: 37.")) << m_boxes[0].strText.toStdString();
  const QStringList lines = m_boxes[0].strDetails.split('\n');
  ASSERT_EQ(lines.size(), 37);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));  // by file name
  for (const QString& line : lines) EXPECT_TRUE(line.endsWith(": the cloud's server had an error (HTTP status 500)")) << line.toStdString();
}

TEST_F(ProjectCloudDownloadTest, AFailedDownloadLeavesTheStatusLineAsBefore) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  ListFiles({{"1700000001.TXT", 2048}});
  m_cloud.AddFault({SimCloudFault::Status, "ZB_GetRawDataFileContent", 0, -1});
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
  Deliver();
  EXPECT_EQ(m_cloudMain.m_status.front(), (std::pair<WPARAM, LPARAM>{1, 2}));
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(m_cloudMain.m_status.back(), (std::pair<WPARAM, LPARAM>{0, 0}));
  EXPECT_EQ(Image(CloudNode("1700000001.TXT")), kImageCloudFailed);
  EXPECT_EQ(LocalFiles(), QStringList({"qv.ini", "qvset.dat"}));
}

// Files queued at once are downloaded side by side; one that fails among them fails alone.
TEST_F(ProjectCloudDownloadTest, AFailureAmongParallelDownloadsFailsOnlyItsFile) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  const QByteArray recording = Recording();
  QList<SIMWEARFILE> files;
  for (const char* name : {"1700000001.TXT", "1700000002.TXT", "1700000003.TXT", "1700000004.TXT"})
    files.append({name, static_cast<quint32>(recording.size()), false, recording});
  ListFiles(files);
  // One request each: the second to reach the cloud fails, whichever file it asks for.
  m_cloud.AddFault({SimCloudFault::Status, "ZB_GetRawDataFileContent", 1, 1});
  for (const PROJECTMEASLISTITEM& e : Entries(MEASKIND_OSTREL_REMOTE)) Post(WM_OSTREL_QUEUE_ADD, 1, e.hItem);
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  const std::vector<PROJECTMEASLISTITEM> failed = Entries(MEASKIND_OSTREL_REMOTE);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(Image(failed[0].hItem), kImageCloudFailed);
  EXPECT_EQ(Entries(MEASKIND_OSTREL).size(), 3u);
  QStringList expected{"1700000001.TXT", "1700000002.TXT", "1700000003.TXT", "1700000004.TXT", "qv.ini", "qvset.dat"};
  expected.removeOne(failed[0].path);
  EXPECT_EQ(LocalFiles(), expected);
  EXPECT_EQ(m_cloudMain.m_status.back(), (std::pair<WPARAM, LPARAM>{0, 0}));
}

// --- Close -----------------------------------------------------------------------------------------

// The idle workers wait for work or the stop without a time-out: only the stop's wake ends
// them, so a stop that did not wake them would run into the hang bound.
TEST_F(ProjectCloudDownloadTest, CloseWhileIdleEndsTheWorkerAtOnce) {
  OpenPage();
  m_page->StopWorkers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->WorkersFinished(); }, kCloudJobsWaitMs));
}

// A close that stopped the workers and was then refused gives the page its downloads back: a
// file queued afterwards is downloaded and shown as usual.
TEST_F(ProjectCloudDownloadTest, DownloadsRunAgainAfterARefusedClose) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  const QByteArray recording = Recording();
  ListFiles({{"1700000001.TXT", static_cast<quint32>(recording.size()), false, recording}});
  m_page->StopWorkers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->WorkersFinished(); }, kCloudJobsWaitMs));
  m_page->ResumeWorkers();
  EXPECT_FALSE(m_page->WorkersFinished()) << "the download workers wait for work again";
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(LocalFiles(), QStringList({"1700000001.TXT", "qv.ini", "qvset.dat"}));
  EXPECT_EQ(Entries(MEASKIND_OSTREL).size(), 1u);
  m_page->StopWorkers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->WorkersFinished(); }, kCloudJobsWaitMs));
}

// A close refused at once takes the stop back before some workers have seen it or after they
// have ended on it, again and again: every worker waits for work again (none is started twice,
// none is lost), the files queued then arrive, and the next stop still ends every worker.
TEST_F(ProjectCloudDownloadTest, StopsTakenBackAtOnceLeaveEveryWorkerAtWork) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  const QByteArray recording = Recording();
  const auto size = static_cast<quint32>(recording.size());
  ListFiles({{"1700000001.TXT", size, false, recording}, {"1700000002.TXT", size, false, recording}});
  for (int i = 0; i < 50; ++i) {
    m_page->StopWorkers();
    m_page->ResumeWorkers();
  }
  EXPECT_FALSE(m_page->WorkersFinished());
  for (const char* name : {"1700000001.TXT", "1700000002.TXT"}) Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode(name));
  Deliver();
  ASSERT_TRUE(WaitForQueue(0));
  EXPECT_EQ(LocalFiles(), QStringList({"1700000001.TXT", "1700000002.TXT", "qv.ini", "qvset.dat"}));
  EXPECT_EQ(Entries(MEASKIND_OSTREL).size(), 2u);
  m_page->StopWorkers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->WorkersFinished(); }, kCloudJobsWaitMs));
}

TEST_F(ProjectCloudDownloadTest, CloseDuringADelayedDownloadAbortsIt) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  ListFiles({{"1700000001.TXT", 2048}});
  m_cloud.AddFault({SimCloudFault::Silence, "ZB_GetRawDataFileContent", 0, -1});
  // The request's own time-out lies far beyond the wait for the workers' end below, so that only
  // the abort ends that wait.
  QSettings().setValue("WearMonitor/ReadTimeoutMs", 10 * kCloudJobsWaitMs);
  Post(WM_OSTREL_QUEUE_ADD, 1, CloudNode("1700000001.TXT"));
  Deliver();
  // The worker's request has reached the cloud.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const SIMCLOUDREQUEST& r : m_cloud.Requests())
          if (r.path.contains("ZB_GetRawDataFileContent")) return true;
        return false;
      },
      kCloudJobsWaitMs));
  EXPECT_FALSE(m_page->WorkersFinished());
  m_page->StopWorkers();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_page->WorkersFinished(); }, kCloudJobsWaitMs));
  EXPECT_EQ(LocalFiles(), QStringList({"qv.ini", "qvset.dat"}));
}

}  // namespace
