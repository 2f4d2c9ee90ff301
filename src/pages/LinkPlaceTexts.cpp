/*
 * Words the places where an instrument is searched for or reached, for display to the user.
 */
#include "pages/LinkPlaceTexts.h"

#include <QStringList>

#include "core/LanguageStrings.h"
#include "devices/USB/CHIDDevice.h"

namespace {
QString LinkPlaceComPort(int port) { return QStringLiteral("COM") + QString::number(port); }
}  // namespace

// Ports 3 and 5 without the bridge give "COM3, COM5"; no places give an empty text.
QString SearchedPlacesText(const LINKSEARCH& search) {
  QStringList places;
  if (search.bBridge) places << UiTextOfId(867);
  for (int port : search.ComPorts) places << LinkPlaceComPort(port);
  return places.join(QLatin1String(", "));
}

QString LinkPlaceText(const CHIDDevice& device) {
  return device.m_nTransport == TRANSPORT_COM ? device.m_Serial.m_strPort : UiTextOfId(867);
}

// Replaces every %s in the text, not just the first.
QString NoInstrumentText(const QString& places) {
  return QString(UiTextOfId(866)).replace(QLatin1String("%s"), places);
}
