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

// The lift's data of the device's ini file over the record: texts replace the fields when
// they are not empty, the lift id is appended to the name as " (<id>)", a load of 0 is none.
void TakeOverIniData(CIniEx& ini, PROJECTRECORD& record) {
  const QString liftId = QvIniText(ini, QVINI_LIFT_ID);
  if (!liftId.isEmpty()) record.Name += QStringLiteral(" (%1)").arg(liftId);
  auto replace = [&](QVINIKEY key, QString& field) {
    const QString value = QvIniText(ini, key);
    if (!value.isEmpty()) field = value;
  };
  replace(QVINI_LIFT_SN, record.aFabriknummer);
  replace(QVINI_STREET, record.aStrasse);
  replace(QVINI_ZIP, record.aPLZ);
  replace(QVINI_CITY, record.aOrt);
  replace(QVINI_COUNTRY, record.aCountry);
  const int maxLoad = QvIniInt(ini, QVINI_MAX_LOAD);
  if (maxLoad != 0) record.ratedLoad = maxLoad;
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
  if (dialog.exec() != QDialog::Accepted) return 0;

  const OSTRELSETTINGS edited{dialog.m_strServer, dialog.m_strSerial, dialog.m_strUser, dialog.m_strPassword,
                              dialog.m_nAuthMode};
  QString error;
  if (!WriteOstrelSettingsFile(JoinPathNoCase(folder, OstrelSettingsFileName()), edited, &error)) {
    ShowMessageBox(&m_page, UiTextOfId(1156).arg(error),
                   UiTextOfId(182), MB_OK | MB_ICONERROR);
  }

  CIniEx ini;
  if (!ini.Open(JoinPathNoCase(folder, QvIniFileName())) || !dialog.m_bTested) return 0;
  if (ShowMessageBox(&m_page, UiTextOfId(1157),
                     UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return 0;
  TakeOverIniData(ini, record);
  m_page.SaveProjectRecord(record, PROJSAVE_ALL);
  if (CProjectTable::LoadProjectRecord(m_page.Database(), DataID, record)) m_page.ShowProjectRecord(record);
  return 0;
}
