#pragma once
// A load-device file of a counterweight balancing or traction test (device folders
// "BALANCE" and "TRACTION"): the header records, "CarWeight" (0x40), "CounterWeight"
// (0x80), "RatedLoad" (0x100), "WeightBalance" (0x200) and "Traction" (always read).
// "Version" and "WeightBalance" are mandatory when requested.
#include "tml/CTMLFileTAV.h"
#include "tml/CTMLTAVItemCarWeight.h"
#include "tml/CTMLTAVItemCounterWeight.h"
#include "tml/CTMLTAVItemRatedLoad.h"
#include "tml/CTMLTAVItemTraction.h"
#include "tml/CTMLTAVItemWeightBalance.h"

class CTMLFileTAVCWBalance : public CTMLFileTAV {
public:
  CTMLFileTAVCWBalance() {
    AddRecord(m_CarWeight, TMLTAVRecord::CarWeight);
    AddRecord(m_CounterWeight, TMLTAVRecord::CounterWeight);
    AddRecord(m_RatedLoad, TMLTAVRecord::RatedLoad);
    AddRecord(m_WeightBalance, TMLTAVRecord::WeightBalance);
    AddRecord(m_Traction, 0);
  }

  bool Parse(TMLRecordFlag flags) override;
  // Header records, then "CarWeight", "CounterWeight", "RatedLoad", "WeightBalance",
  // "Comment" and "Traction" when valid.
  bool Save(const QString& path) override;

  CTMLTAVItemCarWeight m_CarWeight;
  CTMLTAVItemCounterWeight m_CounterWeight;
  CTMLTAVItemRatedLoad m_RatedLoad;
  CTMLTAVItemWeightBalance m_WeightBalance;
  CTMLTAVItemTraction m_Traction;
};
