#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <set>
#include <vector>

#include <unistd.h>

#include "core/AppGlobals.h"
#include "app/CQuillonApp.h"
#include "core/LanguageStrings.h"
#include "platform/LockedTempFolder.h"
#include "platform/MessageBox.h"
#include "support/SaveUnderFileSizeLimit.h"

namespace {
// An application object whose main window is only counted, never shown.
class TestApp : public CQuillonApp {
public:
  int windowsRun = 0;

protected:
  void RunMainWindow() override { ++windowsRun; }
};

// Writes a container "Quillon.<tag>.txt" with the given texts.
void WriteContainer(const QString& folder, const QString& tag, const std::vector<std::pair<int, QString>>& texts) {
  QFile file(QDir(folder).filePath("Quillon." + tag + ".txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (const auto& [id, text] : texts) file.write(QByteArray::number(id) + '\t' + text.toUtf8() + '\n');
}

std::vector<std::pair<int, QString>> AllIds(int except = -1) {
  std::vector<std::pair<int, QString>> texts;
  for (int id = 102; id <= 1905; ++id) {
    if (id != except) texts.emplace_back(id, QStringLiteral("id %1").arg(id));
  }
  return texts;
}

class LanguageTable : public ::testing::Test {
protected:
  void SetUp() override {
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      messages.push_back(request);
      return IDOK;
    });
    QSettings().remove("Language");
    app.SetContainerFolder(containers.path());
  }
  void TearDown() override { SetMessageBoxHandler({}); }

  void SetLanguage(int id) { QSettings().setValue("Language/LanguageID", id); }

  QTemporaryDir containers;
  TestApp app;
  std::vector<MESSAGEBOXREQUEST> messages;
};

TEST(LanguageSlotMap, IsOneToOneOverIds102To1905) {
  std::set<int> ids;
  for (int slot = 0; slot < 1804; ++slot) {
    const int id = LanguageSlotToId(slot);
    ASSERT_GE(id, 102);
    ASSERT_LE(id, 1905);
    ASSERT_EQ(LanguageIdToSlot(id), slot);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1804u);
  EXPECT_EQ(LanguageSlotToId(1804), -1);
  EXPECT_EQ(LanguageIdToSlot(101), -1);
  EXPECT_EQ(LanguageIdToSlot(1906), -1);
}

TEST(LanguageSlotMap, SlotsThatBreakTheRunOfIds) {
  const std::pair<int, int> cases[] = {{0, 102}, {52, 154}, {53, 160}, {67, 155}, {107, 194}, {119, 218},
                                       {161, 242}, {179, 280}, {243, 328}, {294, 390}, {361, 460},
                                       {398, 500}, {684, 778}, {701, 803}, {702, 804}, {703, 805}, {704, 806}, {1003, 1105}, {1103, 1205}, {1303, 1405}, {1503, 1605}, {1603, 1705}, {1703, 1805}, {1803, 1905}};
  for (const auto& [slot, id] : cases) EXPECT_EQ(LanguageSlotToId(slot), id) << "slot " << slot;
}

TEST_F(LanguageTable, EverySlotHoldsItsIdsText) {
  WriteContainer(containers.path(), "en", AllIds());
  ASSERT_TRUE(app.LoadLanguage());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(UiText(0), "id 102");
  EXPECT_EQ(UiText(107), "id 194");
  EXPECT_EQ(UiText(684), "id 778");
  EXPECT_EQ(UiText(701), "id 803");
  EXPECT_EQ(UiText(703), "id 805");
  EXPECT_EQ(UiText(1003), "id 1105");
  EXPECT_EQ(UiText(1103), "id 1205");
  EXPECT_EQ(UiText(1303), "id 1405");
  EXPECT_EQ(UiText(1503), "id 1605");
  EXPECT_EQ(UiText(1603), "id 1705");
  EXPECT_EQ(UiText(1803), "id 1905");
  EXPECT_EQ(UiText(1804), "LanguageString_1804");
  EXPECT_EQ(UiText(1823), "LanguageString_1823");
}

TEST_F(LanguageTable, LongStringIsCutTo519Characters) {
  auto texts = AllIds();
  texts[0].second = QString(600, 'x');
  WriteContainer(containers.path(), "en", texts);
  ASSERT_TRUE(app.LoadLanguage());
  EXPECT_EQ(UiText(0), QString(519, 'x'));
}

TEST_F(LanguageTable, MissingStringStopsAfterTheSlotsBeforeIt) {
  WriteContainer(containers.path(), "en", AllIds(500));
  EXPECT_FALSE(app.LoadLanguage());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].strText, "FAILURE: Unable to load the resource string, last error = 1814.");
  EXPECT_EQ(messages[0].strCaption, "Language ERROR!");
  EXPECT_EQ(messages[0].nType & 0xF0, unsigned(MB_ICONERROR));
  EXPECT_EQ(UiText(397), QStringLiteral("id %1").arg(LanguageSlotToId(397)));
  EXPECT_EQ(UiText(398), "LanguageString_398");
  EXPECT_EQ(UiText(399), "LanguageString_399");
  EXPECT_FALSE(app.IsContainerLoaded());
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(LanguageTable, MissingContainerStopsStartUpWithoutAWindow) {
  app.SetContainerFolder(containers.filePath("absent"));
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].strText, "FAILURE: Unable to load the resource container module, last error = 2.");
  EXPECT_EQ(messages[0].strCaption, "Language ERROR!");
  EXPECT_EQ(app.windowsRun, 0);
}

TEST_F(LanguageTable, StartUpRunsTheMainWindowOnce) {
  WriteContainer(containers.path(), "en", AllIds());
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.windowsRun, 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(g_nDefaultCalibDays, 365);
  EXPECT_EQ(app.ExitInstance(), 0);
}

// An application object whose main window holds a work folder and is ended by SIGTERM, as
// at logout; `refusals` closes are refused first, as a main window with a busy device does.
class CTerminatedApp : public CQuillonApp {
public:
  QString workFolder;
  int refusals = 0;
  int closeRequests = 0;

protected:
  void RunMainWindow() override {
    class CWindow : public QDialog {
    public:
      explicit CWindow(CTerminatedApp& app) : m_app(app) {}
      void done(int result) override {
        ++m_app.closeRequests;
        if (m_app.refusals-- > 0) {
          QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
          return;
        }
        QDialog::done(result);
      }
      CTerminatedApp& m_app;
    } window(*this);
    const CLockedTempFolder work(QStringLiteral("quillon-sigterm-test-"));
    workFolder = work.Path();
    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
    window.exec();
  }
};

// SIGTERM ends the program as a close of its window does: the window's close check decides,
// the start-up returns and every destructor runs (the window's work folder is gone); the
// process is not ended by the signal.
TEST_F(LanguageTable, SigtermEndsTheProgramAsACloseDoes) {
  WriteContainer(containers.path(), "en", AllIds());
  for (const int refusals : {0, 1}) {
    CTerminatedApp terminated;
    terminated.SetContainerFolder(containers.path());
    terminated.refusals = refusals;
    EXPECT_FALSE(terminated.InitInstance());
    EXPECT_EQ(terminated.closeRequests, refusals + 1);
    ASSERT_FALSE(terminated.workFolder.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(terminated.workFolder));
    EXPECT_EQ(terminated.ExitInstance(), 0);
  }
  // Outside the start-up SIGTERM is handled as before.
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Qt's own dialogs follow the UI language: their buttons are German in the German UI and
// English again once English is chosen.
TEST_F(LanguageTable, QtsOwnDialogsSpeakTheUiLanguage) {
  WriteContainer(containers.path(), "en", AllIds());
  const struct {
    int language;
    const char* cancel;
  } cases[] = {{2, "Abbrechen"}, {1, "Cancel"}};
  for (const auto& c : cases) {
    SetLanguage(c.language);
    ASSERT_TRUE(app.LoadLanguage());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << c.language;
  }
}

TEST_F(LanguageTable, LanguageWithoutItsOwnTextFallsBackToEnglish) {
  WriteContainer(containers.path(), "en", AllIds());
  WriteContainer(containers.path(), "de", {{102, QStringLiteral("Schließen")}});
  SetLanguage(2);
  ASSERT_TRUE(app.LoadLanguage());
  EXPECT_EQ(UiText(0), QStringLiteral("Schließen"));
  EXPECT_EQ(UiText(1), "id 103");
}

TEST_F(LanguageTable, LanguageSettingChoosesLanguageAndCatalogue) {
  WriteContainer(containers.path(), "en", AllIds());
  WriteContainer(containers.path(), "zh-Hant", {{102, QStringLiteral("關閉")}});
  const QString root = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillon/QVReport";
  ASSERT_TRUE(QDir().mkpath(root));
  for (const char* tag : {"en", "de", "zh"}) {
    QFile file(root + "/messages_" + tag + ".txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("xx0001=") + tag + "\n");
  }
  struct Case {
    int languageId;
    unsigned langId;
    const char* catalogueText;  // entry 1 after loading; nullptr: no catalogue
    const char* slot0;
  };
  const Case cases[] = {
      {8, 0x7C04, "zh", "關閉"}, {4, 0x0411, "en", "id 102"}, {2, 0x0407, "de", "id 102"},
      {3, 0x0004, "zh", "id 102"}, {0, 0, nullptr, "id 102"},  {11, 0, nullptr, "id 102"},
  };
  for (const Case& c : cases) {
    g_strWearReportMessages[1].clear();
    SetLanguage(c.languageId);
    TestApp app;
    app.SetContainerFolder(containers.path());
    ASSERT_TRUE(app.LoadLanguage()) << c.languageId;
    EXPECT_EQ(app.UiLanguageId(), c.langId) << c.languageId;
    EXPECT_EQ(g_strWearReportMessages[1], QString::fromLatin1(c.catalogueText ? c.catalogueText : "")) << c.languageId;
    EXPECT_EQ(UiText(0), QString::fromUtf8(c.slot0)) << c.languageId;
  }
  EXPECT_EQ(g_strDataRoot, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillon");
  QLocale::setDefault(QLocale::c());
}

// A profile whose lock names another computer (a copy running there, or one that ran here under
// an earlier name of this computer): the start ends without a window and tells, in the UI
// language, which computer holds the profile and which lock file says so; the lock stays.
TEST_F(LanguageTable, AProfileHeldOnAnotherComputerNamesTheComputerAndTheLockFile) {
  QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
  QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
  const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString lockPath = QDir(folder).filePath("Quillon.lock");
  // A lock as QLockFile writes it, with its computer line changed.
  QByteArray bytes;
  {
    QLockFile probe(lockPath);
    ASSERT_TRUE(probe.tryLock(0));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bytes = file.readAll();
  }
  QList<QByteArray> lines = bytes.split('\n');
  ASSERT_GE(lines.size(), 3);
  lines[2] = "workshop-pc";
  bytes = lines.join('\n');
  {
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  SetLanguage(2);
  app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.windowsRun, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].strText.startsWith(
      QString::fromUtf8("Quillon läuft bereits mit diesem Profil auf dem Computer „workshop-pc“.")))
      << messages[0].strText.toStdString();
  EXPECT_TRUE(messages[0].strText.contains("\n" + QDir::toNativeSeparators(lockPath) + "\n"))
      << messages[0].strText.toStdString();
  EXPECT_EQ(messages[0].strCaption, "Information");
  QFile lock(lockPath);
  ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
  EXPECT_EQ(lock.readAll(), bytes) << "the lock is not taken over";
  lock.remove();
  QSettings().remove("Language");
  QLocale::setDefault(QLocale::c());
}

// The shipped containers: English when the setting picks English, German when it picks German.
TEST(ShippedContainer, EachLanguageLoadsEveryIdInItsOwnWords) {
  struct Case {
    int languageId;
    std::vector<std::pair<int, QString>> texts;
  };
  const Case cases[] = {
      {1, {{150, "Shall the measurement really be deleted?"}, {231, "Settings"}, {283, "Import"},
           {284, "Invalid file format!"}, {348, "Rated speed"}}},
      {2, {{231, "Einstellungen"}, {283, "Importieren"}, {348, "Nenngeschwindigkeit"},
        {284, QStringLiteral("Ungültiges Dateiformat!")}, {102, QStringLiteral("Schließen")}}},
  };
  for (const Case& c : cases) {
    QSettings().setValue("Language/LanguageID", c.languageId);
    TestApp app;
    app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
    std::vector<MESSAGEBOXREQUEST> messages;
    SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& r) {
      messages.push_back(r);
      return IDOK;
    });
    EXPECT_TRUE(app.LoadLanguage()) << c.languageId;
    SetMessageBoxHandler({});
    EXPECT_TRUE(messages.empty()) << c.languageId;
    for (const auto& [id, text] : c.texts) EXPECT_EQ(UiTextOfId(id), text) << "LanguageID " << c.languageId;
  }
  QLocale::setDefault(QLocale::c());
  QSettings().remove("Language");
}
}  // namespace

// Under a limit on the size of a file (ulimit -f 16), the started program is not ended by the
// signal the limit raises: a save past it is refused with its reason and the old file stays.
TEST_F(LanguageTable, AfterStartUpASavePastTheFileSizeLimitIsRefusedWithItsReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteContainer(containers.path(), "en", AllIds());
  EXPECT_EXIT(testsupport::SaveUnderFileSizeLimit([this] { app.InitInstance(); }), ::testing::ExitedWithCode(0),
              "refused: ");
}
