#pragma once
// A sync file (.SNC): one device's log of the sync events exchanged between the devices
// that record one lift ride together, beside that device's measurement file.
//
// Records and selection bits (Save writes them in this order, all mandatory):
//   "Version" 0x1 ("SYNC V%.2f\r\n"), "DateTime" 0x8, "SyncTable" 0x100, "ID_Index" 0x200,
//   "Itself" 0x2, "CounterRate" 0x4
// The streaming save writes all but the table, then the header of "SyncTable".
#include "tml/CTMLFileBase.h"
#include "tml/CTMLSyncItemCounterRate.h"
#include "tml/CTMLSyncItemItselfID.h"
#include "tml/CTMLSyncItemTable.h"
#include "tml/CTMLSyncItemVersion.h"
#include "tml/CTMLVR3ItemDateTime.h"
#include "tml/CTMLVR3ItemIDChars.h"

class CTMLFileSync : public CTMLFileBase {
public:
  CTMLFileSync();

  // As the shared Load; the loaded flag becomes the result.
  bool Load(const QString& path, TMLRecordFlag flags) override;
  bool Save(const QString& path) override;
  bool BeginStreamingSave(const QString& path) override;

  bool IsLoaded() const noexcept { return m_bLoaded; }

  CTMLSyncItemVersion m_Version;
  CTMLVR3ItemDateTime m_DateTime;
  CTMLSyncItemTable m_SyncTable;
  CTMLVR3ItemIDChars m_ID;
  CTMLSyncItemItselfID m_Itself;
  bool m_bLoaded = false;
  CTMLSyncItemCounterRate m_CounterRate;

protected:
  // Also forgets the table, the own id and the counter rate of the file read before, so
  // that a file without them cannot be matched with another file's values.
  void ClearForParse(TMLRecordFlag flags) override;
};
