#pragma once
// The catalogue texts of what a cloud request, a device action or an unpacked download failed
// on: the detail a failure box shows after its own sentence, so it is in the UI language too.
// Numbers in them are written as the UI language writes them (CloudFailureNumber).
#include <QLocale>
#include <QString>

#include "core/LanguageStrings.h"

enum CLOUDFAILURETEXT : int {
  // The request
  kCloudFailBadHost = 864,           // the host "%1" is not a host name with an optional port
  kCloudFailStopped = 865,           // stopped
  kCloudFailTooLarge = 891,          // the reply is larger than %1 bytes
  kCloudFailNoAnswer = 892,          // no answer within %1 ms
  kCloudFailRefused = 893,           // the connection was refused
  kCloudFailHostNotFound = 894,      // the host was not found
  kCloudFailTls = 895,               // the secure connection could not be established
  kCloudFailClosed = 954,            // the server closed the connection
  kCloudFailNetwork = 955,           // network error %1
  kCloudFailHttpStatus = 1260,       // HTTP status %1
  // The client
  kCloudFailLogin = 956,             // login: %1
  kCloudFailNoEndpoint = 957,        // no endpoint %1
  kCloudFailTokenAddress = 958,      // the token address is not on the endpoint's host
  kCloudFailNotJson = 959,           // the reply is not JSON
  kCloudFailNoCredentials = 960,     // user name and password are needed
  kCloudFailSerial = 961,            // the serial "%1" is not 12 letters or digits ...
  kCloudFailAuthorization = 962,     // the authorization (%1) cannot be sent
  kCloudFailNoAction = 963,          // no action given
  kCloudFailNoDeviceAnswer = 964,    // the reply carries no answer
  kCloudFailNotBase64 = 965,         // the answer is not Base64
  kCloudFailPeriod = 966,            // the period is not a valid date and time
  kCloudFailCountLength = 967,       // the number of files is %1 bytes long, not 4
  kCloudFailNoListEntry = 968,       // the device sent no list entry
  kCloudFailShortData = 969,         // %1: %2 bytes from offset %3 came instead of %4
  kCloudFailEnvelopeShort = 970,     // answer envelope of %1 bytes is too short
  kCloudFailEnvelopeLength = 971,    // answer envelope of %1 bytes announces %2 data bytes
  kCloudFailEnvelopeDigest = 972,    // answer envelope: MD5 digest does not match
  // The unpacking of a downloaded archive
  kCloudFailNotRegular = 973,        // %1 is not a regular file in the archive
  kCloudFailMemberTooLarge = 974,    // %1 is too large
  kCloudFailNotInArchive = 975,      // %1 is not in the archive
};

inline QString CloudFailureText(CLOUDFAILURETEXT id) { return UiTextOfId(id); }

// A number of a failure detail as the UI language writes it ("15.000" in German).
inline QString CloudFailureNumber(qint64 number) { return QLocale().toString(number); }
