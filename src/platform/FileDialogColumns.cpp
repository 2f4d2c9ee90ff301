#include "platform/FileDialogColumns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace {
// The columns of Qt's file model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
// Room the dialog takes on a laptop screen of 1366 pixels, so that the name keeps its room
// beside the fitted columns.
constexpr int kFileDialogWidth = 820;
}  // namespace

QVariant CFileDialogColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files || !index.isValid() ||
      (index.column() != kSizeColumn && index.column() != kDateColumn))
    return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  const QFileInfo info = files->fileInfo(source);
  if (index.column() == kDateColumn) return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
  // Folders have no size shown, as in the model itself.
  if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
  return QLocale().formattedDataSize(info.size());
}

void ShowFileColumnsInUiLanguage(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* columns = new CFileDialogColumns(&dialog);
  dialog.setProxyModel(columns);
  dialog.resize(std::max(dialog.width(), kFileDialogWidth), dialog.height());
  auto* files = qobject_cast<QFileSystemModel*>(columns->sourceModel());
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!files || !view) return;
  QObject::connect(files, &QFileSystemModel::directoryLoaded, view, [view] {
    for (const int column : {kSizeColumn, kTypeColumn, kDateColumn}) view->resizeColumnToContents(column);
  });
}
