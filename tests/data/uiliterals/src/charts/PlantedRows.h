// Row labels shared by two files.
#pragma once
extern const char* const kPlantedRowLabels[2];
