#pragma once
// One alert of the wear monitor as the report keeps it, and the readers of the cloud's texts.
#include <QString>

#include "platform/COleDateTime.h"

struct QVR_ALERTS {
  COleDateTime dtTimestamp;   // when the device raised it, UTC (milliseconds kept)
  int nSeverity = -1;         // INFO 0, DEBUG 1, WARNING 2, ERROR 3, CRITICAL 4, other -1
  int nComponent = 0;         // see QvrComponentOf
  int nComponentError = 0;
  int nFloor = 0;             // 0 .. floor count - 1
  int nDrivingSituation = 0;  // see QvrDrivingSituationOf
};

// The cloud's texts as numbers (matched exactly, case counts).
int QvrSeverityOf(const QString& text);           // unknown: -1
int QvrComponentOf(const QString& text);          // UNKNOWN 0, CABIN_DOOR 1 .. SUSPENSION_MEANS 9; unknown: 0
int QvrDrivingSituationOf(const QString& text);   // NONE 0, DOOR_CLOSE 1 .. DOOR_OPEN 6; unknown: 0
