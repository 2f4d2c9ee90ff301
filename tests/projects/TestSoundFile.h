#pragma once
// A sound level recording without samples: version 1.0, recorded 2024-02-29 08:00:05 by
// "SLM 1".
#include <QString>

#include "platform/COleDateTime.h"
#include "tml/CTMLFileSound.h"

inline bool SaveSoundFile(const QString& path) {
  CTMLFileSound sound;
  if (!sound.m_Version.SetVersion(1.0f) || !sound.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)) ||
      !sound.m_ID.SetID("SLM 1") || !sound.m_Measurement.SetPayload("", 0))
    return false;
  sound.m_Measurement.Decode();
  return sound.Save(path);
}
