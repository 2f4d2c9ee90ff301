// The ride view's Export button: its menu, the save dialog, the file written, and the messages
// for recordings that cannot be exported.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "TestTMLFiles.h"
#include "UiTextsForTest.h"
#include "charts/CsvTextWriter.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

namespace {

// The dialog and message handlers are shared by the process and refer to this object, so two of
// these fixtures must not be alive at once.
struct CSVEXPORTVIEW : RIDEVIEWFIXTURE {
  QTemporaryDir dir;
  QStringList menuItems;
  // Positions count from 1, so the default picks the first entry and 0 stands for a dismissed
  // menu.
  int menuAnswer = 1;
  std::vector<FILEDIALOGREQUEST> dialogs;
  std::vector<QString> messages;

  CSVEXPORTVIEW() {
    SetUiText(190, QStringLiteral("Time"));
    SetUiText(212, QStringLiteral("Save As CSV File"));
    view->SetPopupMenuChooser([this](const QStringList& items, QPoint) {
      menuItems = items;
      return menuAnswer;
    });
    SetFileDialogHandler([this](const FILEDIALOGREQUEST& request) {
      dialogs.push_back(request);
      return dir.filePath(QStringLiteral("out.csv"));
    });
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      messages.push_back(request.strText);
      return IDOK;
    });
  }
  // The handlers would outlive the fixture and call into a destroyed object if they were left
  // installed.
  ~CSVEXPORTVIEW() {
    SetFileDialogHandler({});
    SetMessageBoxHandler({});
  }
  // Goes through the real button, and click() does nothing on a disabled one, so the button has to
  // be enabled without any data loaded into the view.
  void Export(const QString& recording) {
    view->m_measurement.path = recording;
    static_cast<QPushButton*>(view->Control(CMorvaskViewDlg::IDC_EXPORT))->click();
  }
  // The file is read as UTF-16 little endian; the decoder drops a leading byte order mark by
  // default. A missing file gives an empty string, which the callers notice by the line count.
  QString Written() const {
    QFile file(dir.filePath(QStringLiteral("out.csv")));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QStringDecoder(QStringConverter::Utf16LE)(file.readAll());
  }
};

}  // namespace

TEST(MorvaskCsvExport, TheMenuAndTheDialogLeadToTheFileInTheLocalesFormat) {
  CSVEXPORTVIEW f;
  const QString recording = f.dir.filePath(QStringLiteral("ride.TML"));
  ASSERT_TRUE(ridetest::WriteVR3File(recording, ridetest::VR3SPEC{}));
  f.Export(recording);
  EXPECT_EQ(f.menuItems, QStringList{QStringLiteral("Save As CSV File")});
  ASSERT_EQ(f.dialogs.size(), 1u);
  EXPECT_TRUE(f.dialogs[0].bSave);
  EXPECT_EQ(f.dialogs[0].strDefaultSuffix, QStringLiteral("csv"));
  EXPECT_FALSE(f.dialogs[0].strFolder.endsWith(QStringLiteral("Charts")));
  EXPECT_TRUE(f.messages.empty());
  const QStringList lines = f.Written().split(QLatin1Char('\n'));
  // A header, 800 samples and the empty piece that split leaves after the last line feed.
  ASSERT_EQ(lines.size(), 1 + 800 + 1);  // the text ends with a line feed
  const CSVSEPARATORS local = CsvSeparatorsFor(QLocale::system());
  // The expected text is built from the system locale's separators, so the test holds on any
  // machine. The list separator also follows the last column.
  EXPECT_EQ(lines[0], QStringLiteral("Time [s]%1X [m/s²]%1Y [m/s²]%1Z [m/s²]%1").arg(local.strList));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0") + local.strDecimal + QStringLiteral("100000") + local.strList));

  // Anything but the menu's entry does nothing.
  f.menuAnswer = 0;
  f.Export(recording);
  // The requests add up over the fixture's life, so a count still at 1 means that no second dialog
  // was opened.
  EXPECT_EQ(f.dialogs.size(), 1u);
}

TEST(MorvaskCsvExport, RecordingsThatCannotBeExportedAreToldAndWriteNothing) {
  struct CASE {
    const char* name;
    QByteArray bytes;
  };
  const CASE cases[] = {
      {"no sample rate", ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3, 4, 5, 6}), {})},
      {"sample rate 0",
       ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), tmltest::Record("QV_SampleRate", tmltest::LE32({0})))},
      {"not a recording", QByteArray("no file of ours")},
  };
  for (const CASE& c : cases) {
    // A fresh fixture for each case brings an empty folder and message list, so a file or message
    // from one case cannot count for the next.
    CSVEXPORTVIEW f;
    const QString recording = f.dir.filePath(QStringLiteral("wear.tml"));
    ASSERT_TRUE(tmltest::WriteFile(recording, c.bytes));
    f.Export(recording);
    EXPECT_EQ(f.messages.size(), 1u) << c.name;
    EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("out.csv")))) << c.name;
  }
}

TEST(MorvaskCsvExport, AWearMonitorRecordingGivesTimeAndTheThreeAxes) {
  CSVEXPORTVIEW f;
  const QString recording = f.dir.filePath(QStringLiteral("wear.tml"));
  // Six values are two samples of three axes. At 4 samples per second the second one lies at 0.25
  // s.
  ASSERT_TRUE(tmltest::WriteFile(recording, ridetest::OstrelFile("QV V3.11", tmltest::LE16({32768, 32768, 32768, 65535, 65535, 65535}),
                                                                 tmltest::Record("QV_SampleRate", tmltest::LE32({4})))));
  f.Export(recording);
  EXPECT_TRUE(f.messages.empty());
  const CSVSEPARATORS s = CsvSeparatorsFor(QLocale::system());
  const QStringList lines = f.Written().split(QLatin1Char('\n'));
  // Header, two samples and the empty last piece; the check also guards the access to lines[2].
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0") + s.strDecimal + QStringLiteral("250000") + s.strList)) << lines[2].toStdString();
}
