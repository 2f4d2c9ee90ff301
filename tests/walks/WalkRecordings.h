#pragma once
// The recordings the walks file into their projects, written by quillon-walk-recordings.
#include <QString>

// The family walks' acceleration recordings (FamilyWalkRecordings.cpp), written when a walk
// runs: OUT/escalator/STEPS.TML and HANDRAIL.TML, OUT/ride/RIDE200.TML.
bool WriteFamilyWalkRecordings(const QString& out);
// The smoke walk's recordings of the kinds without a fixture (SmokeWalkRecordings.cpp), laid
// out as the kind folders of OUT/lift and OUT/escalator; committed in tests/data/walks/recordings.
bool WriteSmokeWalkRecordings(const QString& out);
