#pragma once
// The connection settings of a project's wear monitor, kept encrypted in "qvset.dat" of the
// project's wear-monitor folder: cloud server (the host of an endpoint), device serial, user
// name, password or AppKey, and the authentication mode.
//
// The plain record, every character one UTF-16 code unit, without separators:
//   version "%08X" (3), then the lengths of the four texts "%08X" each, the four texts, and
//   the mode "%02d" (0 user name and password, 1 AppKey).
// Version 2 records lack the mode (read as 0); version 1 records (no password length) are
// never accepted. The record is stored as one archive string, encrypted with MFC::CCrypto
// under the pass phrase of the profile setting "WearMonitor/SettingsKey".
#include <QString>

class CCloudClient;

inline constexpr int kOstrelSettingsVersion = 3;
inline constexpr int kOstrelModePassword = 0;
inline constexpr int kOstrelModeAppKey = 1;

struct OSTRELSETTINGS {
  QString strServer;
  QString strSerial;
  QString strUser;      // may be empty; not shown in AppKey mode
  QString strPassword;  // the password (mode 0) or the AppKey (mode 1)
  int nMode = kOstrelModePassword;
};

// The file name inside the wear-monitor folder.
QString OstrelSettingsFileName();

// The pass phrase of the settings files: the profile setting "WearMonitor/SettingsKey", whose
// default is the value every installation has used. Files written under one value read only
// under the same value.
QString OstrelSettingsPassPhrase();

// The version-3 record of `s`.
QString FormatOstrelSettingsRecord(const OSTRELSETTINGS& s);

// Parses a record into `s`. Fields are filled in order as they are parsed, so a record that
// fails late leaves the earlier fields set. False for a header that is not hexadecimal,
// lengths beyond the record, version 1, an empty serial, from version 2 an empty password
// or AppKey, and from version 3 a mode that is not a two-digit number.
bool ParseOstrelSettingsRecord(const QString& record, OSTRELSETTINGS& s);

// Writes the encrypted record to `path`, replacing the file only when the whole write worked;
// the file is readable by its owner only. False, with the reason in `error`, on failure.
bool WriteOstrelSettingsFile(const QString& path, const OSTRELSETTINGS& s, QString* error = nullptr);

// Reads and parses the settings file at `path` (fields as ParseOstrelSettingsRecord). False
// when it does not open, does not decrypt under the pass phrase or does not parse.
bool ReadOstrelSettingsFile(const QString& path, OSTRELSETTINGS& s);

// "qvset.dat" in the wear-monitor folder of project DataID; empty when the data root is not
// set.
QString OstrelSettingsPath(int DataID);

// Points `client` at the endpoint whose host equals s.strServer exactly (case counts; an empty
// server matches nothing): every matching endpoint is selected in turn and gets the serial and
// the credentials (and with `withAppKey` in AppKey mode the key as its AppKey), so with equal
// hosts the last one stays selected. Answers its number, -1 when none matched.
int PointClientAtServer(CCloudClient& client, const OSTRELSETTINGS& s, bool withAppKey);

// Reads the settings of project DataID and points `client` at them: for every endpoint whose
// host equals the stored server exactly (case counts), the endpoint is selected and gets the
// serial and the credentials, so with equal hosts the last one stays selected. `s` gets the
// parsed fields also when no endpoint matches; its server is empty unless one matched. True
// when at least one endpoint matched.
bool ReadOstrelSettings(int DataID, CCloudClient& client, OSTRELSETTINGS& s);
