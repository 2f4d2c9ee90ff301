#pragma once
// The lift-ride file of the PC-based ride recorder: three acceleration channels, velocity,
// distance and jerk as int16 samples, the recorder's parameter block with the scaling of
// every channel, its results block, the id, date and lift information. Read only.
//
// Records and their bits in the selection word (callers pass 0xFFFF for everything):
//   "Version" 0x1, "ID_Index" 0x2, "Parameters" 0x8, "XAcceleration" 0x10,
//   "YAcceleration" 0x20, "ZAcceleration" 0x40, "Jerk" 0x80, "Velocity" 0x100,
//   "Distance" 0x200, "Results" 0x400, "DateTime" 0x800, "ExtendedID" and "ActGWSName"
//   0x1000, "LiftInfo" 0x2000. "ID_Chars", "EndOfFile" and unknown tags are skipped; the
//   records are read to the end of the file.
//
// The parameter block's layout depends on the file version, and the channel factors on the
// parameter and results blocks: all of this is settled once the whole file has been read,
// so that the records may come in any order.
#include <QString>

#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDateTime.h"
#include "tml/CTMLItemDistance.h"
#include "tml/CTMLItemIndex.h"
#include "tml/CTMLItemJerk.h"
#include "tml/CTMLItemLiftInfo.h"
#include "tml/CTMLItemParameters.h"
#include "tml/CTMLItemResults.h"
#include "tml/CTMLItemVelocity.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLItemXAcceleration.h"
#include "tml/CTMLItemYAcceleration.h"
#include "tml/CTMLItemZAcceleration.h"
#include "tml/TMLRecordFlags.h"

class CTMLFile : public CTMLFileBase {
public:
  CTMLFile();

  // Opens the file, keeps its path and clears the modified flag, then answers what Parse
  // answers. A path that cannot be opened answers false and keeps the previous path.
  bool Load(const QString& path, TMLFileRecordFlag flags) override;
  // The records to the end of the file. True when the version bit was not asked for, else
  // whether the version record decoded.
  bool Parse(TMLFileRecordFlag flags) override;

  CTMLItemVersion m_Version;
  CTMLItemIndex m_ID;
  CTMLItem m_IDChars{"ID_Chars"};  // never read
  CTMLItemParameters m_Parameters;
  CTMLItemResults m_Results;
  CTMLItemDistance m_Distance;
  CTMLItemJerk m_Jerk;
  CTMLItemVelocity m_Velocity;
  CTMLItemXAcceleration m_XAcceleration;
  CTMLItemYAcceleration m_YAcceleration;
  CTMLItemZAcceleration m_ZAcceleration;
  CTMLItemDateTime m_DateTime;
  CTMLItemLiftInfo m_LiftInfo;

protected:
  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;

private:
  // What depends on more than one record: the parameter block in the file's layout, the
  // distance multipliers, the factors and unit texts, the id's keyboard layout, the name.
  void FinishParse();

  CTMLItem m_ExtendedIDRecord{"ExtendedID"};
  CTMLItem m_ActiveNameRecord{"ActGWSName"};
  bool m_bParsing = false;
  bool m_bVersionRead = false;
  bool m_bParametersRead = false;
  bool m_bActiveNameRead = false;
  QString m_strActiveNameRead;
};
