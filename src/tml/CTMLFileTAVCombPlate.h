#pragma once
// A load-device file of a comb plate test (device folder "COMBPLAT"): the header records
// and "Combplate" (always read). Only "Version" is mandatory.
#include "tml/CTMLFileTAV.h"
#include "tml/CTMLTAVItemCombplate.h"

class CTMLFileTAVCombPlate : public CTMLFileTAV {
public:
  CTMLFileTAVCombPlate() { AddRecord(m_Combplate, 0); }

  bool Parse(TMLRecordFlag flags) override;
  // Header records, then "Comment" and "Combplate" when valid.
  bool Save(const QString& path) override;

  CTMLTAVItemCombplate m_Combplate;
};
