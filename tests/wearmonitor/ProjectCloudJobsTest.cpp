// The project page's wear-monitor jobs: status refresh, results and settings.
#include "ProjectCloudJobsFixture.h"
#include "platform/CFileSaver.h"
#include "projects/CProjectTable.h"
#include "support/FullDisk.h"
#include "wearmonitor/COstrelConnDlg.h"
#include "wearmonitor/CQVSensorStatusDlg.h"

namespace {

// --- Status refresh and results ----------------------------------------------------------------

TEST_F(ProjectCloudJobsTest, StatusRefreshEndsInOneBoxOrTheSensorStatus) {
  // Each row gets a project of its own, numbered from 1 in table order, so no row finds files that
  // another row's refresh has stored. A filled box column is the text expected in the single error
  // box; an empty one means the refresh must succeed.
  struct CASE {
    const char* what;
    bool settings;
    QList<SIMWEARFILE> files;
    QString box;  // empty: the sensor status dialog opens
  } cases[] = {
      {"no settings", false, {}, "Login failed"},
      {"no files", true, {}, "No raw data available!"},
      {"status file empty", true, {{"_status_.qvh", 0}, {"1.TGZ", 10}}, "Unable to receive sensor status!"},
      {"status file in capitals", true, {{"_STATUS_.QVH", 40}}, "Unable to receive sensor status!"},
      {"status file", true, {{"1.TGZ", 10}, {"_status_.qvh", 0, false, "[sensor_health]\nacc=1\n"}}, ""},
  };
  int DataID = 1;
  for (const CASE& c : cases) AddWearProject(DataID++, c.what, c.settings);
  m_cloud.SetIniFile("[general]\nlift_id=A12\n");
  OpenPage();
  // Starts again at 1 so that the second loop meets the projects in the order the first one
  // created them. DataID and the row advance together, which is why the increment stands at the
  // end of the body.
  DataID = 1;
  for (CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A file with content gets its real length, so the list and the download agree: the last row's
    // status file is declared with 0 and becomes 22 bytes. Files without content keep the declared
    // size, such as 10 for 1.TGZ or the 0 that the empty status file is about.
    for (SIMWEARFILE& f : c.files) f.nSize = f.content.isEmpty() ? f.nSize : static_cast<quint32>(f.content.size());
    m_cloud.SetRawFiles(c.files);
    m_boxes.clear();
    QString shownStatus;
    bool shown = false;
    if (c.box.isEmpty()) {
      // Set up before the refresh is posted, so the dialog cannot appear unattended. The path is
      // read while the dialog still exists, and reject() closes it so that the test can go on.
      WhenDialogShows("QVSensorStatusDlg", [&](QDialog& d) {
        shownStatus = static_cast<CQVSensorStatusDlg&>(d).StatusPath();
        shown = true;
        d.reject();
      });
    }
    Post(WM_OSTREL_STATUS_REFRESH, 0, DataID);
    if (c.box.isEmpty()) {
      // The wait keeps the event loop running, which the posted refresh and the dialog need.
      ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, kCloudJobsWaitMs));
      EXPECT_EQ(QFileInfo(shownStatus).absoluteFilePath(), QFileInfo(WearFolder(DataID) + "/_status_.qvh").absoluteFilePath());
      QFile status(shownStatus);
      ASSERT_TRUE(status.open(QIODevice::ReadOnly));
      EXPECT_EQ(status.readAll(), "[sensor_health]\nacc=1\n");
      // The refresh also stores the cloud's configuration file, set above with SetIniFile, next to
      // the status file.
      EXPECT_TRUE(QFile::exists(WearFolder(DataID) + "/qv.ini"));
    } else {
      ASSERT_TRUE(WaitForBoxes(1));
      EXPECT_EQ(m_boxes[0].strText, c.box);
      EXPECT_EQ(m_boxes[0].strCaption, "Error");
    }
    // The job has ended, so that all it posted is there to be delivered.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_pJobs->RunningJobs() == 0; }));
    Deliver();
    // The wait above is content with one box or more. Only this count, taken after the job's last
    // messages are delivered, catches a second box, or an error box shown besides the sensor
    // status.
    EXPECT_EQ(m_boxes.size(), c.box.isEmpty() ? 0u : 1u);
    ++DataID;
  }
}

// Both messages are queued before either is handled. If the jobs kept the project number in one
// shared place, the second post would overwrite the first, and project 2's refresh would run with
// project 1's missing settings.
TEST_F(ProjectCloudJobsTest, TwoRefreshesPostedBackToBackEachUseTheirProject) {
  AddWearProject(1, "Without settings", false);
  AddWearProject(2, "With settings", true);
  m_cloud.SetRawFiles({{"_status_.qvh", 3, false, "x=1"}});
  OpenPage();
  QString shownStatus;
  WhenDialogShows("QVSensorStatusDlg", [&](QDialog& d) {
    shownStatus = static_cast<CQVSensorStatusDlg&>(d).StatusPath();
    d.reject();
  });
  Post(WM_OSTREL_STATUS_REFRESH, 0, 2);
  Post(WM_OSTREL_STATUS_REFRESH, 0, 1);
  // The two outcomes may arrive in either order, so the wait is for both: the dialog of project 2
  // and the box of project 1.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shownStatus.isEmpty() && !m_boxes.empty(); }, kCloudJobsWaitMs));
  EXPECT_TRUE(shownStatus.contains("projdt2/")) << shownStatus.toStdString();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "Login failed");
  EXPECT_FALSE(QFile::exists(WearFolder(1) + "/_status_.qvh"));
}

// Posts the results straight to the page, without a cloud request. lParam carries the code, and
// wParam a number that some texts use: the file count for 3, the HTTP status for 11, the seconds
// waited for 12.
TEST_F(ProjectCloudJobsTest, ResultCodesShowTheirBox) {
  OpenPage();
  struct CASE {
    int code;
    WPARAM wParam;
    QString text;
    QString caption;
    unsigned icon;
  } cases[] = {
      {0, 1, "Login failed", "Error", MB_ICONERROR},
      {1, 1, "Ostrel device not available", "Error", MB_ICONERROR},
      {2, 1, "Internet access failed", "Error", MB_ICONERROR},
      {3, 3, "File list transfer completed!\n\n3 file(s) found", "Information", MB_ICONINFORMATION},
      {4, 1, "Login failed", "Error", MB_ICONERROR},
      {5, 1, "No raw data available!", "Error", MB_ICONWARNING},
      {6, 1, "Unable to download configuration file!", "Error", MB_ICONERROR},
      {7, 1, "Unable to receive sensor status!", "Error", MB_ICONERROR},
      {10, 1,
       "The wear monitor's cloud could not be used: the cloud refused the login (please check the user name and "
       "password in the wear monitor's connection settings).",
       "Error", MB_ICONERROR},
      {11, 503, "The wear monitor's cloud could not be used: the cloud's server had an error (HTTP status 503).", "Error",
       MB_ICONERROR},
      {12, 15, "The wear monitor's cloud could not be used: the cloud did not answer within 15 s.", "Error", MB_ICONERROR},
  };
  for (const CASE& c : cases) {
    m_boxes.clear();
    Post(WM_OSTREL_CLOUD_RESULT, c.wParam, c.code);
    Deliver();
    ASSERT_EQ(m_boxes.size(), 1u) << c.code;
    EXPECT_EQ(m_boxes[0].strText, c.text);
    EXPECT_EQ(m_boxes[0].strCaption, c.caption);
    // The mask keeps the icon bits and drops the button bits below them, so MB_ICONWARNING (0x30)
    // compares equal whichever buttons the box has.
    EXPECT_EQ(m_boxes[0].nType & 0xF0u, c.icon);
  }
  m_boxes.clear();
  // Codes without a text must be passed over silently. The boxes are cleared once and counted
  // after all four posts, so a box from any of them fails the test.
  for (int code : {9, 13, 1000, -1}) Post(WM_OSTREL_CLOUD_RESULT, 1, code);
  Deliver();
  EXPECT_TRUE(m_boxes.empty());
}

// --- Settings ------------------------------------------------------------------------------------

TEST_F(ProjectCloudJobsTest, SettingsAreWrittenAndTheLiftDataTakenOverOnYes) {
  struct CASE {
    const char* what;
    QByteArray ini;
    int answer;
    QString name;
    QString city;
    double load;
    QString told;  // the box after the question; empty: none
  } cases[] = {
      {"lift id", "[general]\nlift_id=A12\ncity=Bern\n[weight]\nmax_load=630\n", IDYES, "Shop (A12)", "Bern", 630, {}},
      // Yes with nothing to take over is answered with why nothing changed.
      {"empty lift id", "[general]\nlift_id=\ncity=\n[weight]\nmax_load=0\n", IDYES, "Shop", "Thun", 450,
       "The wear monitor's settings hold no lift data (lift ID, serial number, address or rated load): nothing was "
       "taken over into the project."},
      {"answered No", "[general]\nlift_id=A12\n", IDNO, "Shop", "Thun", 450, {}},
      {"answered Cancel", "[general]\nlift_id=A12\n", IDCANCEL, "Shop", "Thun", 450, {}},
  };
  int DataID = 1;
  for (const CASE& c : cases) {
    AddWearProject(DataID, "Shop", false);
    // Start values that differ from the first row's Bern and 630, so that both a takeover and an
    // untouched project can be told from the record.
    ASSERT_TRUE(Exec(QStringLiteral("UPDATE Projekte SET aOrt='Thun', ratedLoad=450 WHERE DataID=%1").arg(DataID)));
    QFile ini(WearFolder(DataID) + "/qv.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(c.ini);
    ++DataID;
  }
  OpenPage();
  DataID = 1;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    m_answers = {c.answer};
    m_boxes.clear();
    bool emptyFields = false;
    WhenDialogShows("OstrelConnDlg", [&](QDialog& d) {
      auto& dialog = static_cast<COstrelConnDlg&>(d);
      // Read before the fields are filled: the project was made without settings, so nothing may
      // be preset. As the flag starts as false, the check below also fails if the dialog never
      // opened.
      emptyFields = dialog.ServerEdit()->text().isEmpty() && dialog.SerialEdit()->text().isEmpty();
      dialog.ServerEdit()->setText(m_cloud.Host());
      dialog.SerialEdit()->setText(kSerial);
      dialog.UserEdit()->setText("tech");
      dialog.PasswordEdit()->setText("pass word");
      dialog.m_bTested = true;  // as after its Test button fetched qv.ini
      dialog.accept();
    });
    Post(WM_OSTREL_SETTINGS, 0, DataID);
    Deliver();
    EXPECT_TRUE(emptyFields);
    // The question comes in every row; a second box follows only where Yes found nothing to take
    // over.
    ASSERT_EQ(m_boxes.size(), c.told.isEmpty() ? 1u : 2u);
    EXPECT_EQ(m_boxes[0].strText, "Transfer project data from the Ostrel device to Korvane Telvar?");
    if (!c.told.isEmpty()) EXPECT_EQ(m_boxes[1].strText, c.told);
    // The connection settings must be stored whatever the answer was: No and Cancel refuse only
    // the lift data.
    OSTRELSETTINGS stored;
    ASSERT_TRUE(ReadOstrelSettingsFile(WearFolder(DataID) + "/qvset.dat", stored));
    EXPECT_EQ(stored.strSerial, kSerial);
    EXPECT_EQ(stored.strServer, m_cloud.Host());
    PROJECTRECORD record;
    // Read from the database, so the check covers what was saved and not what the page shows.
    ASSERT_TRUE(CProjectTable::LoadProjectRecord(m_page->Database(), DataID, record));
    EXPECT_EQ(record.Name, c.name);
    EXPECT_EQ(record.aOrt, c.city);
    EXPECT_DOUBLE_EQ(record.ratedLoad, c.load);
    ++DataID;
  }
}

// Apply keeps the dialog open while the settings cannot be written and says why: a folder that
// holds the file's name, a full disk. The old settings stay byte for byte; once the disk has
// space again the same Apply saves and closes.
TEST_F(ProjectCloudJobsTest, SettingsThatCannotBeWrittenKeepTheDialogOpenAndSayWhy) {
  AddWearProject(1, "Shop", true);
  OpenPage();
  const QString file = WearFolder(1) + "/qvset.dat";
  const auto fill = [&](COstrelConnDlg& dialog) {
    dialog.ServerEdit()->setText(m_cloud.Host());
    dialog.SerialEdit()->setText("QV-NEW");
    dialog.PasswordEdit()->setText("pass word");
  };

  // A folder holds the name: the user gives up after being told.
  AddWearProject(2, "Hall", false);
  // A directory of that name cannot be opened as a file for writing, so the save fails without any
  // special rights or a full disk.
  ASSERT_TRUE(QDir().mkpath(WearFolder(2) + "/qvset.dat"));
  bool keptOpen = false;
  WhenDialogShows("OstrelConnDlg", [&](QDialog& d) {
    auto& dialog = static_cast<COstrelConnDlg&>(d);
    fill(dialog);
    dialog.accept();
    // A successful accept() would have hidden the dialog, so being visible here means that the
    // save was refused. The reject() after it ends the dialog.
    keptOpen = dialog.isVisible();
    dialog.reject();
  });
  Post(WM_OSTREL_SETTINGS, 0, 2);
  Deliver();
  EXPECT_TRUE(keptOpen);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("The online settings could not be saved.")) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(m_boxes[0].strCaption, "Error");

  // A full disk: told why, then saved once there is space.
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // Kept in memory because mounting a file system over the folder hides what it holds. The same
  // bytes are written again below, onto the small disk, and serve as the reference for the
  // comparison.
  const QByteArray before = old.readAll();
  old.close();
  CFullDisk disk(WearFolder(1));
  if (!disk.IsMounted()) GTEST_SKIP() << "no tmpfs can be mounted here: the project database would meet the file-size limit too";
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(before);
  old.close();
  m_boxes.clear();
  keptOpen = false;
  WhenDialogShows("OstrelConnDlg", [&](QDialog& d) {
    auto& dialog = static_cast<COstrelConnDlg&>(d);
    fill(dialog);
    // Filled only now, after the old settings are back on the disk and the dialog is open, so that
    // the save is what meets the lack of space.
    disk.Fill();
    dialog.accept();
    keptOpen = dialog.isVisible();
    QFile now(file);
    // Checked while the disk is still full: a save that emptied the file before writing would have
    // lost the old settings by now.
    EXPECT_TRUE(now.open(QIODevice::ReadOnly) && now.readAll() == before);
    disk.Free();
    // The same dialog with the same entries: this second attempt must save and close, as no
    // reject() follows.
    dialog.accept();
  });
  Post(WM_OSTREL_SETTINGS, 0, 1);
  Deliver();
  EXPECT_TRUE(keptOpen);
  // Only the first box, from the refused attempt, is compared; the successful attempt may add
  // others.
  ASSERT_GE(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "The online settings could not be saved.\n\n" +
                                    FileNotWrittenText(file, SaveFailureReason(ENOSPC)));
  OSTRELSETTINGS stored;
  ASSERT_TRUE(ReadOstrelSettingsFile(file, stored));
  // The new serial number can only come from the second attempt, since the file was unchanged
  // after the first.
  EXPECT_EQ(stored.strSerial, "QV-NEW");
}

}  // namespace
