#pragma once
// A load-device file of a rope tensioning (device folder "ADJUST"): the header records,
// "SingleweightsB" (0x1000), "SingleweightsA" (0x2000) and "LifeTimeDiff" (0x4000).
// "Version" and "SingleweightsB" are mandatory when requested.
#include "tml/CTMLFileTAV.h"
#include "tml/CTMLTAVItemLifeTimeDiff.h"
#include "tml/CTMLTAVItemWeightsAfter.h"
#include "tml/CTMLTAVItemWeightsBefore.h"

class CTMLFileTAVTensioning : public CTMLFileTAV {
public:
  CTMLFileTAVTensioning() {
    AddRecord(m_WeightsBefore, TMLTAVRecord::SingleweightsB);
    AddRecord(m_WeightsAfter, TMLTAVRecord::SingleweightsA);
    AddRecord(m_LifeTimeDiff, TMLTAVRecord::LifeTimeDiff);
  }

  bool Parse(TMLRecordFlag flags) override;
  // Header records, then "LifeTimeDiff", "SingleweightsA", "SingleweightsB" and "Comment"
  // when valid.
  bool Save(const QString& path) override;

  CTMLTAVItemWeightsBefore m_WeightsBefore;
  CTMLTAVItemWeightsAfter m_WeightsAfter;
  CTMLTAVItemLifeTimeDiff m_LifeTimeDiff;
};
