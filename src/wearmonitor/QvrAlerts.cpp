/*
 * Numbers alert texts by their position in fixed lists, so reordering a list changes the numbers
 * it gives.
 */
#include "wearmonitor/QvrAlerts.h"

#include <QStringList>

namespace {
int IndexIn(const QStringList& texts, const QString& text, int unknown) {
  const qsizetype i = texts.indexOf(text);
  // A text not in the list has index -1 and gets the caller's `unknown`.
  return i < 0 ? unknown : static_cast<int>(i);
}
}  // namespace

int QvrSeverityOf(const QString& text) {
  static const QStringList texts{"INFO", "DEBUG", "WARNING", "ERROR", "CRITICAL"};
  return IndexIn(texts, text, -1);
}

int QvrComponentOf(const QString& text) {
  // An unlisted text also gives 0, so callers cannot tell it from "UNKNOWN".
  static const QStringList texts{"UNKNOWN", "CABIN_DOOR", "SHAFT_DOOR", "DRIVING_UNIT", "MOTOR",
                                 "GEARBOX", "GUIDES",     "CABIN",      "DEVICE",       "SUSPENSION_MEANS"};
  return IndexIn(texts, text, 0);
}

int QvrDrivingSituationOf(const QString& text) {
  static const QStringList texts{"NONE", "DOOR_CLOSE", "ACCELERATION", "CONSTANT_RIDE", "DECELERATION", "LEVELING", "DOOR_OPEN"};
  return IndexIn(texts, text, 0);
}
