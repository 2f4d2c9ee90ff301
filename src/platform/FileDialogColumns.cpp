#include "platform/FileDialogColumns.h"

#include <QFileSystemModel>
#include <QLocale>

namespace {
// The columns of Qt's file model.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;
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
