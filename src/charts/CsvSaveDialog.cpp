/*
 * Fills a save request with start folder, name pattern, filter and suffix, and returns the shared
 * file dialog's answer unchanged.
 */
#include "charts/CsvSaveDialog.h"

#include <QDir>
#include <QStandardPaths>

#include "core/LanguageStrings.h"
#include "platform/FileDialog.h"

QString AskCsvSavePath(QWidget* owner, bool chartsFolder) {
  FILEDIALOGREQUEST request;
  request.pOwner = owner;
  request.bSave = true;
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // The reported desktop path may not exist on disk.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const QDir charts(QDir(folder).filePath(QStringLiteral("Charts")));
  // The Charts folder is used only when present; it is not created here.
  request.strFolder = chartsFolder && charts.exists() ? charts.path() : folder;
  request.strFileName = QStringLiteral("*.csv");
  request.strFilter = UiTextOfId(1299);
  request.strDefaultSuffix = QStringLiteral("csv");
  return ShowFileDialog(request);
}
