#pragma once
// The size and date columns of the file dialog in the UI language. Qt's file model writes them
// in the process locale's form ("4.00 GiB", "16 Dec 2026 21:54" on a C system), whatever the
// program's language; a view of the model writes them with the UI language (Qt's default
// locale). Sorting stays the model's own, by bytes and time, not by the texts.
#include <QIdentityProxyModel>

class QFileDialog;

class CFileDialogColumns : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// Makes the dialog Qt's own (a desktop's dialog would show the process locale's forms), shows
// its columns through CFileDialogColumns and widens the size, type and date columns to their
// texts each time a folder has been read.
void ShowFileColumnsInUiLanguage(QFileDialog& dialog);
