#include "app/CQuillonApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <cstring>

#include "core/AppGlobals.h"
#include "app/CQuillonDlg.h"
#include "core/LanguageStrings.h"
#include "core/SettingDefaults.h"
#include "core/WearReportCatalogue.h"
#include "platform/FileSizeSignal.h"
#include "platform/MessageBox.h"
#include "platform/PathNoCase.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileLock.h"
#include "platform/TerminationSignal.h"

CQuillonApp theApp;

namespace {
const char* const kLanguageErrorCaption = "Language ERROR!";
// "Quillon is already running with this profile ..." and its caption "Information".
constexpr int kAlreadyRunningText = 1386;
constexpr int kAlreadyRunningCaption = 116;
// "... already running with this profile on the computer "%1" ... delete the lock file %2 ...".
constexpr int kRunningElsewhereText = 1634;

// The language setting's values 1..10: system language id, Qt locale, catalogue file.
struct LANGUAGEROW {
  int nLanguageID;
  unsigned nLangId;
  QLocale::Language language;
  QLocale::Script script;
  QLocale::Territory territory;
  const char* szCatalogue;
};

constexpr std::array<LANGUAGEROW, 10> kLanguages{{
    {1, 0x0409, QLocale::English, QLocale::LatinScript, QLocale::UnitedStates, "QVReport/messages_en.txt"},
    {2, 0x0407, QLocale::German, QLocale::LatinScript, QLocale::Germany, "QVReport/messages_de.txt"},
    {3, 0x0004, QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China, "QVReport/messages_zh.txt"},
    {4, 0x0411, QLocale::Japanese, QLocale::JapaneseScript, QLocale::Japan, "QVReport/messages_en.txt"},
    {5, 0x041F, QLocale::Turkish, QLocale::LatinScript, QLocale::Turkey, "QVReport/messages_en.txt"},
    {6, 0x0412, QLocale::Korean, QLocale::KoreanScript, QLocale::SouthKorea, "QVReport/messages_en.txt"},
    {7, 0x040C, QLocale::French, QLocale::LatinScript, QLocale::France, "QVReport/messages_en.txt"},
    {8, 0x7C04, QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan, "QVReport/messages_zh.txt"},
    {9, 0x041B, QLocale::Slovak, QLocale::LatinScript, QLocale::Slovakia, "QVReport/messages_en.txt"},
    {10, 0x0419, QLocale::Russian, QLocale::CyrillicScript, QLocale::Russia, "QVReport/messages_en.txt"},
}};

void ShowLanguageError(const char* format, int lastError) {
  ShowMessageBox(nullptr, QString::asprintf(format, lastError), QString::fromLatin1(kLanguageErrorCaption),
                 MB_OK | MB_ICONERROR);
}
}  // namespace

CQuillonApp::CQuillonApp() : m_uiLocale(QLocale::system()) {}

bool CQuillonApp::InitInstance() {
  // A write past the file-size limit fails with its reason instead of ending the program.
  IgnoreFileSizeSignal();
  // SIGTERM (at logout) closes the windows as the user's close does, so that the program ends
  // through its close check and every destructor runs; the main window's close leaves behind
  // project workers that do not end in time (one waiting on a file), so the program ends.
  const CTerminationSignal termination([] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* main = qobject_cast<CQuillonDlg*>(window); main != nullptr && main->isVisible()) main->Terminate();
    }
    QApplication::closeAllWindows();
  });
  QCoreApplication::setOrganizationName(QStringLiteral("Quillon"));
  QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
  if (m_strContainerFolder.isEmpty()) m_strContainerFolder = QCoreApplication::applicationDirPath() + "/lang";
  if (!TakeProfileLock()) return false;
  MakeProfilePrivate();

  if (const QScreen* screen = QGuiApplication::primaryScreen()) g_dDpiScale = screen->logicalDotsPerInchY() / 96.0;

  if (!LoadLanguage()) return false;
  InitDeviceCharTables();
  RunMainWindow();
  return false;
}

void CQuillonApp::RunMainWindow() {
  CQuillonDlg dlg;
  dlg.exec();
}

int CQuillonApp::ExitInstance() {
  m_profileLock.reset();
  if (m_container.IsOpen() && !m_container.Close()) {
    ShowLanguageError("FAILURE: Unable to unload the resource container, last error = %d.", m_container.LastError());
    return 1;
  }
  return 0;
}

bool CQuillonApp::TakeProfileLock() {
  m_profileLock = std::make_unique<CProfileLock>();
  if (m_profileLock->TryLock()) return true;
  // A lock file that cannot be made (a read-only profile folder) keeps nobody out: the
  // program then runs as it would without the lock.
  if (!m_profileLock->HeldByOther()) return true;
  // A copy on another computer has no window here to switch to: the user is told which
  // computer holds the profile and which lock file says so.
  const QString computer = m_profileLock->HolderComputer();
  const QString lockFile = QDir::toNativeSeparators(m_profileLock->Path());
  m_profileLock.reset();
  // The texts are read from the profile and the catalogue only; nothing is written.
  if (LoadLanguage()) {
    const QString text = computer.isEmpty() ? UiTextOfId(kAlreadyRunningText)
                                            : UiTextOfId(kRunningElsewhereText).arg(computer, lockFile);
    ShowMessageBox(nullptr, text, UiTextOfId(kAlreadyRunningCaption), MB_OK | MB_ICONINFORMATION);
  }
  return false;
}

bool CQuillonApp::LoadLanguage() {
  // 1. Data root: the documents folder (created when missing) followed by "Quillon".
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir().mkpath(documents)) g_strDataRoot = QDir(documents).filePath("Quillon");

  // 2. UI language and wear-report catalogue.
  const int languageId = ReadSettingInt("Language", "LanguageID");
  m_nUiLanguageId = 0;
  m_strWearReportCatalogue.clear();
  for (const LANGUAGEROW& row : kLanguages) {
    if (row.nLanguageID != languageId) continue;
    m_nUiLanguageId = row.nLangId;
    m_uiLocale = QLocale(row.language, row.script, row.territory);
    QLocale::setDefault(m_uiLocale);
    m_strWearReportCatalogue = JoinPathNoCase(g_strDataRoot, QString::fromLatin1(row.szCatalogue));
    LoadWearReportMessages(m_strWearReportCatalogue);
  }

  // Qt's own dialogs (file, message, print) speak the UI language where Qt has a translation.
  QCoreApplication::removeTranslator(&m_qtTexts);
  if (m_uiLocale.language() != QLocale::English &&
      m_qtTexts.load(m_uiLocale, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&m_qtTexts);
  }

  // 3. The resource container in the UI language.
  if (!m_container.Open(m_strContainerFolder, QStringLiteral("Quillon"), m_uiLocale)) {
    ShowLanguageError("FAILURE: Unable to load the resource container module, last error = %d.",
                      m_container.LastError());
    return false;
  }

  // 4. Placeholders in every slot, 5. the strings in ascending slot order.
  for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
    const QByteArray placeholder = QByteArray("LanguageString_") + QByteArray::number(slot);
    std::memset(g_szLanguageStrings[slot], 0, sizeof g_szLanguageStrings[slot]);
    std::copy(placeholder.begin(), placeholder.end(), g_szLanguageStrings[slot]);
  }
  for (int slot = 0; slot < kLoadedLanguageSlots; ++slot) {
    const int id = LanguageSlotToId(slot);
    if (m_container.LoadString(static_cast<unsigned>(id), g_szLanguageStrings[slot], kLanguageStringLoadLimit) == 0) {
      ShowLanguageError("FAILURE: Unable to load the resource string, last error = %d.", m_container.LastError());
      m_container.Close();
      return false;
    }
  }
  return true;
}

bool CQuillonApp::LoadWearReportMessages(const QString& path) {
  return ReadWearReportCatalogue(path, g_strWearReportMessages);
}
