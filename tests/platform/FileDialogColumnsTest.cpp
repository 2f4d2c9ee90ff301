// The file dialog's size and date columns in the UI language's form, whatever the process
// locale, and its sorting by size and date still by bytes and time.
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeView>

#include "QtDialogLanguage.h"
#include "platform/FileDialog.h"
#include "support/ModalDialog.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

class FileDialogColumns : public QtDialogInUiLanguage {
protected:
  // A file of a size and a modification time, in the test's folder.
  void MakeFile(const QString& name, qint64 size, const QDateTime& modified) {
    QFile file(m_dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));  // sparse: a recording of gigabytes takes no room
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  // The texts of one column, row by row, as the dialog's detail view shows them.
  static QStringList Column(const QTreeView& view, int column) {
    QStringList texts;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
      texts << model->index(row, column, view.rootIndex()).data().toString();
    return texts;
  }

  QTemporaryDir m_dir;
};

TEST_P(FileDialogColumns, SizesAndDatesShowInTheUiLanguageAndSortByBytesAndTime) {
  const QDateTime older(QDate(2025, 11, 3), QTime(8, 15));
  const QDateTime newer(QDate(2026, 3, 15), QTime(17, 40));
  MakeFile(QStringLiteral("campaign.tml"), 4LL << 30, older);  // 4 GiB
  MakeFile(QStringLiteral("notes.txt"), 1536, newer);
  bool checked = false;
  OnModalDialog([&](QDialog& shown) {
    const RejectDialogOnExit closer{shown};
    ASSERT_NE(qobject_cast<QFileDialog*>(&shown), nullptr);
    auto* view = shown.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
      return Column(*view, kNameColumn).size() == 2 && !Column(*view, kDateColumn).contains(QString());
    }));

    view->sortByColumn(kNameColumn, Qt::AscendingOrder);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Column(*view, kNameColumn).first() == "campaign.tml"; }));
    const QStringList sizes = Column(*view, kSizeColumn);
    const QStringList dates = Column(*view, kDateColumn);
    for (const QString& text : sizes + dates) EXPECT_EQ(FigureFaults(text), "") << text.toStdString();
    EXPECT_TRUE(sizes[0].startsWith(GermanUi() ? "4,00 " : "4.00 ")) << sizes[0].toStdString();
    EXPECT_TRUE(sizes[1].startsWith(GermanUi() ? "1,50 " : "1.50 ")) << sizes[1].toStdString();
    EXPECT_TRUE(dates[0].startsWith(GermanUi() ? "03.11.25" : "11/3/25")) << dates[0].toStdString();
    EXPECT_TRUE(dates[1].startsWith(GermanUi() ? "15.03.26" : "3/15/26")) << dates[1].toStdString();

    // Sorted by the bytes and the time, not by the texts ("4,00 GiB" < "1,50 KiB" as text
    // would put the small file last; the dates' texts sort by day first).
    const QStringList smallFirst = {QStringLiteral("notes.txt"), QStringLiteral("campaign.tml")};
    const QStringList bigFirst = {QStringLiteral("campaign.tml"), QStringLiteral("notes.txt")};
    view->sortByColumn(kSizeColumn, Qt::AscendingOrder);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Column(*view, kNameColumn) == smallFirst; }))
        << Column(*view, kNameColumn).join(' ').toStdString();
    view->sortByColumn(kDateColumn, Qt::AscendingOrder);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Column(*view, kNameColumn) == bigFirst; }))
        << Column(*view, kNameColumn).join(' ').toStdString();
    view->sortByColumn(kDateColumn, Qt::DescendingOrder);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Column(*view, kNameColumn) == smallFirst; }))
        << Column(*view, kNameColumn).join(' ').toStdString();
    checked = true;
  });
  FILEDIALOGREQUEST request;
  request.strFolder = m_dir.path();
  EXPECT_EQ(ShowFileDialog(request), QString());
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Languages, FileDialogColumns, ::testing::Values("en", "de"), UiLanguageName);

}  // namespace
