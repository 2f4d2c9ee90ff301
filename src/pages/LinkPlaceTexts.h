#pragma once
// How the boxes name where an instrument was looked for or found: the USB bridge and the
// serial ports "COM<n>", and the box text of a connect that no instrument answered.
#include <QString>

class CHIDDevice;
struct LINKSEARCH;

// The places a search looked, in its order: "USB, COM7".
QString SearchedPlacesText(const LINKSEARCH& search);
// Where an open link leads: the USB bridge or "COM<n>".
QString LinkPlaceText(const CHIDDevice& device);
// "No instrument answered on <places>." with its hint (catalogue text 866).
QString NoInstrumentText(const QString& places);
