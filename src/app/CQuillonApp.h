#pragma once
// The application object: start-up, UI language, and exit. The whole life of the process
// is the modal main window that InitInstance runs.
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <memory>

#include "platform/ProfileLock.h"
#include "platform/StringContainer.h"

class CQuillonApp {
public:
  CQuillonApp();
  virtual ~CQuillonApp() = default;

  // Start-up: the profile's lock (a second copy on the same profile tells the user and ends
  // without touching profile or database), profile, display scale, language and string table, device character tables,
  // then the modal main window. Always false: the program ends when it returns. A SIGTERM
  // meanwhile closes the windows as the user would (CTerminationSignal).
  bool InitInstance();
  // Exit: releases the text container. 1 when it cannot be released, otherwise 0.
  int ExitInstance();

  // Selects the UI language from the profile, loads the wear-report catalogue and copies
  // the UI strings 102..803 into g_szLanguageStrings. False when start-up must stop (the
  // reason has been shown in a message box).
  bool LoadLanguage();
  // Reads the wear-report catalogue at `path` into g_strWearReportMessages.
  bool LoadWearReportMessages(const QString& path);
  // Fills g_DeviceCharTable.
  void InitDeviceCharTables();

  // Folder of the UI text container; by default "lang" beside the executable.
  void SetContainerFolder(const QString& folder) { m_strContainerFolder = folder; }
  const QString& ContainerFolder() const noexcept { return m_strContainerFolder; }
  bool IsContainerLoaded() const noexcept { return m_container.IsOpen(); }

  // Windows language id chosen by the language setting; 0 when the system's choice stays.
  unsigned UiLanguageId() const noexcept { return m_nUiLanguageId; }
  // The wear-report catalogue that the language setting chose; empty when none.
  const QString& WearReportCatalogue() const noexcept { return m_strWearReportCatalogue; }

protected:
  // Builds and runs the main window modally.
  virtual void RunMainWindow();

private:
  // Takes the profile's lock; false, after telling the user, when another copy holds it.
  bool TakeProfileLock();

  std::unique_ptr<CProfileLock> m_profileLock;  // held from start-up to exit
  CStringContainer m_container;  // the resource container
  QString m_strContainerFolder;
  unsigned m_nUiLanguageId = 0;
  QLocale m_uiLocale;
  QTranslator m_qtTexts;  // Qt's own dialogs in the UI language
  QString m_strWearReportCatalogue;
};

extern CQuillonApp theApp;
