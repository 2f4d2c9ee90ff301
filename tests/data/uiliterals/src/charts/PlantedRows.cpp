// The row labels: one a code, one with words that the other file shows.
#include "charts/PlantedRows.h"

const char* const kPlantedRowLabels[2] = {"ISO X", "Planted row const."};
