#pragma once
// A load-device file of single rope weights (device folder "SINGLE"): the header records
// and "Singleweights" (0x800). "Version" and "Singleweights" are mandatory when requested.
#include "tml/CTMLFileTAV.h"
#include "tml/CTMLTAVItemSingleWeights.h"

class CTMLFileTAVWeight : public CTMLFileTAV {
public:
  CTMLFileTAVWeight() { AddRecord(m_SingleWeights, TMLTAVRecord::Singleweights); }

  bool Parse(TMLRecordFlag flags) override;
  // Header records, then "Singleweights" and "Comment" when valid.
  bool Save(const QString& path) override;

  CTMLTAVItemSingleWeights m_SingleWeights;
};
