#pragma once
// The result rows of the campaign's ISO 8100-34 report: the sound-level table, the step/pallet
// vibration table and the handrail vibration table, every number already a finished text with
// its unit, so that the report layout only places texts. QtCore only.
#include <QString>

#include <vector>

#include "escalator/EscalatorCampaign.h"

class CTMLFileEscalatorSound;

// The kinds of a report row (ESCALATOR_REPORT_ENTRY::type).
enum ESCALATORREPORTROW : int {
  ESCALATOR_ROW_TITLE = 0,    // header1, header2: the title line of a table
  ESCALATOR_ROW_COLUMNS = 1,  // subheader1..5: column heads (the layout adds "#")
  ESCALATOR_ROW_VALUES = 2,   // entry0..5: one line of values, entry0 the running number
  ESCALATOR_ROW_BLANK = 3,    // an empty line between tables
};

ESCALATOR_REPORT_ENTRY MakeEscalatorTitleRow(QString header1, QString header2);
ESCALATOR_REPORT_ENTRY MakeEscalatorColumnRow(QString subheader1, QString subheader2, QString subheader3,
                                              QString subheader4, QString subheader5);
ESCALATOR_REPORT_ENTRY MakeEscalatorValueRow(QString entry0, QString entry1, QString entry2, QString entry3,
                                             QString entry4, QString entry5);
ESCALATOR_REPORT_ENTRY MakeEscalatorBlankRow();

// The campaign's sound file "Sound/Sound.tml" (any letter case) in the campaign folder.
QString EscalatorSoundFilePath(const QString& campaignFolder);

// Replaces `rows` by the rows of the campaign in `campaignFolder` with the recordings `records`
// and the project's running direction (for the sound-data check). False, with no rows at all,
// when the sound file cannot be loaded. The sound table is built only when the sound data are
// complete; a vibration table only when its evaluated recordings found movement.
bool BuildEscalatorReportRows(const QString& campaignFolder, int direction,
                              const std::vector<ESCALATOR_EVAL_TYPE>& records,
                              std::vector<ESCALATOR_REPORT_ENTRY>& rows);

// The texts of the rows, also for the tests.
QString EscalatorLevelText(double level);            // "72.4 dB(A)"
QString EscalatorPositionText(int index, double position, int distanceUnit);
QString EscalatorVibrationText(double value);        // in the user's acceleration unit
