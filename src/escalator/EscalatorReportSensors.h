#pragma once
// The instruments a campaign report lists: the acceleration recorders of the step/pallet and
// handrail recordings (one entry per serial), then the sound level meters of the sound data.
// QtCore only.
#include <QDateTime>
#include <QString>

#include <vector>

#include "core/SensorReportList.h"
#include "escalator/EscalatorCampaign.h"

// Empties `list` and fills it from the recordings and, when the sound data are complete for the
// project's running direction `direction`, from the sound file of `campaignFolder`. Files that
// cannot be read add nothing.
void CollectEscalatorReportSensors(CSensorReportList& list, const std::vector<ESCALATOR_EVAL_TYPE>& records,
                                   const QString& campaignFolder, int direction);

// A sound meter's calibration text read as a date (ReadDateText: the forms of both UI
// languages and of the process locale, ISO, a two-digit year around today), at midnight;
// invalid when it does not read. The report then prints the text as typed.
QDateTime EscalatorSoundCalibDate(const QString& text);
