// SIGTERM (sent at logout) while the program exports or imports a project archive: the
// program, started as it is started (the start-up with its signal hand-over, the main window
// with its project page), ends within a short time, and the export or import ends as its
// Cancel does: the archive that was there stays as it was with nothing beside it, an import
// leaves neither a project nor a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <zlib.h>

#include <csignal>
#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

#include "HandMadeZip.h"
#include "app/CQuillonApp.h"
#include "app/CQuillonDlg.h"
#include "core/AppGlobals.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/ProjectDataFile.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectRecord.h"
#include "support/NoTipOfDay.h"
#include "support/TestFifo.h"

namespace {
// How soon after SIGTERM the program has ended. The close check's own wait for the project
// page's workers is longer, so a close that waits for the archive work in vain exceeds it.
constexpr qint64 kEndsWithinMs = 6000;
static_assert(kEndsWithinMs < CQuillonDlg::kWorkerWaitMs);
// The export reads a sparse file of this size (no disk space), far more than it deflates in
// the time the test needs; the import unpacks a stored entry of this size, a hole in the
// archive file, of which a cancelled import writes only the start.
constexpr qint64 kExportedBytes = qint64{16} << 30;
constexpr qint64 kImportedBytes = qint64{1} << 30;

// The CRC-32 of `size` zero bytes, `size` a power of two of at least 1 MiB.
quint32 CrcOfManyZeros(qint64 size) {
  qint64 length = qint64{1} << 20;
  uLong crc = CrcOfZeros(length);
  for (; length < size; length *= 2) crc = crc32_combine64(crc, crc, length);
  return static_cast<quint32>(crc);
}

// An archive of a project named `name` whose second entry holds `bigBytes` zero bytes, stored,
// as a hole in the file.
bool WriteBigArchive(const QString& path, const QString& name, qint64 bigBytes) {
  const HANDMADEENTRY data = StoredEntry("/JORPATAD.DAT", FormatProjectDataLine(PROJECTDATA_TEXT, "NAME", name));
  HANDMADEENTRY big{"/ACC/VR3/00000001.TML", {}, CrcOfManyZeros(bigBytes), static_cast<quint32>(bigBytes),
                    static_cast<quint32>(bigBytes), 0};
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray first = LocalHeader(data) + data.packed;
  const QByteArray bigHeader = LocalHeader(big);
  const quint32 directoryOffset = static_cast<quint32>(first.size() + bigHeader.size() + bigBytes);
  const QByteArray directory = CentralDirectory({data, big}, {0, static_cast<quint32>(first.size())});
  return file.write(first + bigHeader) == first.size() + bigHeader.size() && file.seek(directoryOffset) &&
         file.write(directory + EndRecord(2, static_cast<quint32>(directory.size()), directoryOffset)) > 0 &&
         file.flush();
}

QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

int UndeletedProjects() {
  CProjectDatabase db;
  if (!db.Open()) return -1;
  QSqlQuery query(db.Connection());
  return query.exec(QStringLiteral("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0")) && query.next() ? query.value(0).toInt() : -1;
}

// Whether an export or import shows progress in its box.
bool ShowsProgress(const QProgressDialog* progress) {
  return progress != nullptr && progress->value() > 0 && progress->value() < progress->maximum();
}

class SigtermDuringArchiveWork : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().clear();
    testsupport::SwitchOffTipOfDay();
    // An update check that the test outlasts asks a closed local port, never the network.
    QSettings().setValue("Update/Address", "https://127.0.0.1:9/update");
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    SetFileDialogHandler([this](const FILEDIALOGREQUEST&) { return m_dialogAnswer; });
    m_app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
    ASSERT_TRUE(m_out.isValid());
  }
  void TearDown() override {
    SetFileDialogHandler({});
    SetMessageBoxHandler({});
  }

  // Starts the program; once its main window is up and its project page has loaded, `work`
  // runs on the page. SIGTERM is sent as soon as `due` holds for the page's progress box (null
  // when there is none), by default once the export or import has shown progress. A program
  // that has not ended long after is helped on (the work cancelled, `helpOn` run, the signal
  // sent again) so that the test ends either way. Answers how long the program ran on after
  // the first signal.
  qint64 RunProgramAndTerminate(const std::function<void(CProjectDlg&)>& work,
                                const std::function<bool(const QProgressDialog*)>& due = ShowsProgress,
                                const std::function<void()>& helpOn = {}) {
    QElapsedTimer sent;
    bool looking = true;
    QTimer opened;
    QObject::connect(&opened, &QTimer::timeout, [&] {
      CQuillonDlg* dlg = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<CQuillonDlg*>(w); main != nullptr && main->isVisible()) dlg = main;
      }
      auto* page = dlg ? qobject_cast<CProjectDlg*>(dlg->Page(CQuillonDlg::PAGE_PROJECT)) : nullptr;
      if (page == nullptr || page->IsLoading() || !looking) return;
      looking = false;
      opened.stop();
      // Both timers go with the main window, before the start-up gives SIGTERM back.
      auto* progressWatch = new QTimer(dlg);
      QObject::connect(progressWatch, &QTimer::timeout, progressWatch, [&sent, &due, page, progressWatch] {
        if (!due(page->findChild<QProgressDialog*>())) return;
        progressWatch->stop();
        sent.start();
        ::kill(::getpid(), SIGTERM);
      });
      progressWatch->start(5);
      auto* helper = new QTimer(dlg);
      QObject::connect(helper, &QTimer::timeout, helper, [&sent, &helpOn, page] {
        if (!sent.isValid() || sent.elapsed() < kEndsWithinMs) return;
        if (auto* progress = page->findChild<QProgressDialog*>()) {
          if (auto* cancel = progress->findChild<QPushButton*>()) cancel->click();
        }
        if (helpOn) helpOn();
        ::kill(::getpid(), SIGTERM);
      });
      helper->start(500);
      work(*page);
    });
    opened.start(10);
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(m_app.ExitInstance(), 0);
    EXPECT_TRUE(sent.isValid()) << "no progress was seen";
    return sent.isValid() ? sent.elapsed() : -1;
  }

  // The archive exported last week, at the path the save dialog answers.
  QString OldArchiveAsAnswer() {
    m_dialogAnswer = m_out.filePath("tower.cpf");
    QFile file(m_dialogAnswer);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kOldArchive) == qint64(sizeof kOldArchive) - 1);
    return m_dialogAnswer;
  }
  // The old archive is there as it was, with nothing beside it.
  void ExpectOldArchiveAlone() {
    QFile file(m_dialogAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(kOldArchive));
    EXPECT_EQ(EntriesOf(m_out.path()), QStringList{"tower.cpf"});
  }
  // A new project "Tower" made on the page, holding sparse recordings of `sizes` bytes
  // (00000001.TML, 00000002.TML, ...) in its folder of rides; its DataID and that folder.
  static std::pair<int, QString> NewProjectWithRecordings(CProjectDlg& page, std::initializer_list<qint64> sizes) {
    PROJECTRECORD lent;
    lent.Name = QStringLiteral("Tower");
    SendMessage(&page, WM_IMPORT_NEW_PROJECT, 0, 0, MakeMessagePayload(&lent));
    EXPECT_GT(lent.DataID, 0);
    const QString folder = ProjectFolderOfDataDir(lent.DataDir) + "/ACC/VR3";
    EXPECT_TRUE(QDir().mkpath(folder));
    int number = 0;
    for (const qint64 bytes : sizes) {
      QFile sparse(folder + QStringLiteral("/%1.TML").arg(++number, 8, 10, QLatin1Char('0')));
      EXPECT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(bytes));
    }
    return {lent.DataID, folder};
  }

  static constexpr char kOldArchive[] = "the archive exported last week";
  CQuillonApp m_app;
  QTemporaryDir m_out;
  QString m_dialogAnswer;
  QStringList m_boxes;
};

TEST_F(SigtermDuringArchiveWork, AnExportEndsAsItsCancelDoesAndTheProgramEnds) {
  OldArchiveAsAnswer();
  QString rides;
  const qint64 ranOn = RunProgramAndTerminate([&](CProjectDlg& page) {
    const auto [DataID, folder] = NewProjectWithRecordings(page, {kExportedBytes});
    rides = folder;
    SendMessage(&page, WM_EXPORT_PROJECT, 0, DataID);
  });
  EXPECT_GE(ranOn, 0);
  EXPECT_LT(ranOn, kEndsWithinMs);
  ExpectOldArchiveAlone();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
  if (!rides.isEmpty()) QDir(rides).removeRecursively();
}

// A large recording put back as a FIFO while the export reads a larger one before it (both
// more than the export deflates ahead, which libzip deflates as it writes): the export never
// waits on the FIFO but ends, naming it, and SIGTERM, sent once it has ended (or a while after
// the FIFO came, had it waited), ends the program. The archive that was there stays.
TEST_F(SigtermDuringArchiveWork, AnExportThatMeetsAFifoInPlaceOfARecordingEndsAndSoDoesTheProgram) {
  OldArchiveAsAnswer();
  QString rides;
  std::unique_ptr<testsupport::CTestFifo> fifo;
  QElapsedTimer sinceFifo;
  const auto due = [&](const QProgressDialog* progress) {
    if (!fifo) {
      if (!ShowsProgress(progress)) return false;
      EXPECT_TRUE(QFile::remove(rides + "/00000002.TML"));
      fifo = std::make_unique<testsupport::CTestFifo>(rides + "/00000002.TML");
      EXPECT_TRUE(fifo->IsMade());
      sinceFifo.start();
      return false;
    }
    return progress == nullptr || sinceFifo.elapsed() > testsupport::kFifoWaitMs / 2;
  };
  bool released = false;
  const auto release = [&] {
    released = true;
    if (fifo) fifo->Release();
  };
  const qint64 ranOn = RunProgramAndTerminate(
      [&](CProjectDlg& page) {
        const auto [DataID, folder] = NewProjectWithRecordings(page, {qint64{64} << 20, qint64{40} << 20});
        rides = folder;
        SendMessage(&page, WM_EXPORT_PROJECT, 0, DataID);
      },
      due, release);
  EXPECT_FALSE(released) << "the export waited on the FIFO";
  EXPECT_GE(ranOn, 0);
  EXPECT_LT(ranOn, kEndsWithinMs);
  ExpectOldArchiveAlone();
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes.front().contains(rides + "/00000002.TML")) << m_boxes.front().toStdString();
  fifo.reset();
  if (!rides.isEmpty()) QDir(rides).removeRecursively();
}

TEST_F(SigtermDuringArchiveWork, AnImportIsRolledBackAndTheProgramEnds) {
  m_dialogAnswer = m_out.filePath("big.cpf");
  ASSERT_TRUE(WriteBigArchive(m_dialogAnswer, QStringLiteral("Big tower"), kImportedBytes));
  int rowsBefore = -1;
  QStringList foldersBefore;
  const qint64 ranOn = RunProgramAndTerminate([&](CProjectDlg& page) {
    rowsBefore = UndeletedProjects();
    foldersBefore = EntriesOf(g_strDataRoot + "/Projects");
    static_cast<QPushButton*>(page.Control(CProjectDlg::IDC_IMPORT))->click();
  });
  EXPECT_GE(ranOn, 0);
  EXPECT_LT(ranOn, kEndsWithinMs);
  EXPECT_GE(rowsBefore, 0);
  EXPECT_EQ(UndeletedProjects(), rowsBefore);
  EXPECT_EQ(EntriesOf(g_strDataRoot + "/Projects"), foldersBefore);
  EXPECT_EQ(EntriesOf(m_out.path()), QStringList{"big.cpf"});
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();
}

}  // namespace
