// The settings job of the project page's wear-monitor jobs: the online settings dialog, the
// settings file, and the lift's data taken over from the device's ini file.
#include "core/CIniEx.h"
#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "platform/PathNoCase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectTable.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/COstrelConnDlg.h"
#include "wearmonitor/CProjectCloudJobs.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/ProjectWearFolder.h"
#include "wearmonitor/QvIniKeys.h"

namespace {

// "The wear monitor's settings hold no lift data ...", "The lift data could not be saved ...",
// and the captions "Information" and "Error".
constexpr int kNoLiftDataText = 1399;
constexpr int kLiftDataNotSavedText = 1400;
constexpr int kInformationCaptionText = 116;
constexpr int kErrorCaptionText = 182;

// The lift's data of the device's ini file over the record: texts replace the fields when
// they are not empty, the lift id is appended to the name as " (<id>)", a load of 0 is none.
// The number of values taken.
int TakeOverIniData(CIniEx& ini, PROJECTRECORD& record) {
  int taken = 0;
  const QString liftId = QvIniText(ini, QVINI_LIFT_ID);
  if (!liftId.isEmpty()) {
    record.Name += QStringLiteral(" (%1)").arg(liftId);
    ++taken;
  }
  auto replace = [&](QVINIKEY key, QString& field) {
    const QString value = QvIniText(ini, key);
    if (value.isEmpty()) return;
    field = value;
    ++taken;
  };
  replace(QVINI_LIFT_SN, record.aFabriknummer);
  replace(QVINI_STREET, record.aStrasse);
  replace(QVINI_ZIP, record.aPLZ);
  replace(QVINI_CITY, record.aOrt);
  replace(QVINI_COUNTRY, record.aCountry);
  const int maxLoad = QvIniInt(ini, QVINI_MAX_LOAD);
  if (maxLoad != 0) {
    record.ratedLoad = maxLoad;
    ++taken;
  }
  return taken;
}

}  // namespace

LRESULT CProjectCloudJobs::OnOstrelSettings(WPARAM, LPARAM lParam) {
  if (lParam < 0 || lParam > INT32_MAX) return 0;
  const int DataID = static_cast<int>(lParam);
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectRecord(m_page.Database(), DataID, record)) return 0;
  const QString folder = ProjectWearFolder(DataID, true);
  if (folder.isEmpty()) return 0;

  COstrelConnDlg dialog(&m_page);
  dialog.setObjectName(QStringLiteral("OstrelConnDlg"));
  dialog.m_strDeviceFolder = folder;
  // A project without (readable) settings shows empty fields.
  CCloudClient client;
  client.InitEndpoints();
  OSTRELSETTINGS settings;
  ReadOstrelSettings(DataID, client, settings);
  dialog.m_strServer = settings.strServer;
  dialog.m_strSerial = settings.strSerial;
  dialog.m_strUser = settings.strUser;
  dialog.m_strPassword = settings.strPassword;
  dialog.m_nAuthMode = settings.nMode;
  // Apply saves while the dialog is open: a failed save keeps it open and says why.
  dialog.m_fnApply = [&dialog] {
    const OSTRELSETTINGS edited{dialog.m_strServer, dialog.m_strSerial, dialog.m_strUser, dialog.m_strPassword,
                                dialog.m_nAuthMode};
    QString error;
    if (WriteOstrelSettingsFile(JoinPathNoCase(dialog.m_strDeviceFolder, OstrelSettingsFileName()), edited, &error))
      return true;
    ShowMessageBox(&dialog, UiTextOfId(1156).arg(error), UiTextOfId(182), MB_OK | MB_ICONERROR);
    return false;
  };
  if (dialog.exec() != QDialog::Accepted) return 0;

  CIniEx ini;
  if (!ini.Open(JoinPathNoCase(folder, QvIniFileName())) || !dialog.m_bTested) return 0;
  if (ShowMessageBox(&m_page, UiTextOfId(1157),
                     UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return 0;
  // Yes always ends in something the user sees: the fields with the data, or why not.
  if (TakeOverIniData(ini, record) == 0) {
    ShowMessageBox(&m_page, UiTextOfId(kNoLiftDataText), UiTextOfId(kInformationCaptionText),
                   MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  if (!m_page.SaveProjectRecord(record, PROJSAVE_ALL)) {
    ShowMessageBox(&m_page, UiTextOfId(kLiftDataNotSavedText), UiTextOfId(kErrorCaptionText), MB_OK | MB_ICONERROR);
    return 0;
  }
  // The fields are filled again only when they show this project: filled with it while they
  // belong to another, a Save would write this project's data into that one.
  if (DataID == m_page.CurrentProjectID() && CProjectTable::LoadProjectRecord(m_page.Database(), DataID, record))
    m_page.ShowProjectRecord(record);
  return 0;
}
