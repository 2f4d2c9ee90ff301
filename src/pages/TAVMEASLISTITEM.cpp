#include "pages/TAVMEASLISTITEM.h"

#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"

// Load flags: every record, but only the header records of a continuous recording (its
// samples can be large and the list shows none of them). A traction file is read by the
// balance file class.
const TAVMEASKIND g_TAVMeasKinds[6] = {
    {"SINGLE", 136, 0xFFFF, WM_TAV_FILE_SINGLE, MEASKIND_LOAD_SINGLE},
    {"ADJUST", 135, 0xFFFF, WM_TAV_FILE_ADJUST, MEASKIND_LOAD_ADJUST},
    {"BALANCE", 137, 0xFFFF, WM_TAV_FILE_BALANCE, MEASKIND_LOAD_BALANCE},
    {"MEAS", 138, 0x3F, WM_TAV_FILE_MEAS, MEASKIND_LOAD_MEAS},
    {"TRACTION", 396, 0xFFFF, WM_TAV_FILE_TRACTION, MEASKIND_LOAD_TRACTION},
    {"COMBPLAT", 763, 0xFFFF, WM_TAV_FILE_COMBPLAT, MEASKIND_LOAD_COMBPLATE},
};

int TAVMeasKindOfMessage(unsigned message) {
  for (int kind = 0; kind < kTAVMeasKindCount; ++kind) {
    if (g_TAVMeasKinds[kind].nFileMessage == message) return kind;
  }
  return -1;
}

int TAVMeasKindOfFolder(const QString& folder) {
  for (int kind = 0; kind < kTAVMeasKindCount; ++kind) {
    if (folder == QLatin1String(g_TAVMeasKinds[kind].szFolder)) return kind;
  }
  return -1;
}
