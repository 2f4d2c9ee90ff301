#include "devices/VR3/CKL2Device.h"

CKL2Device::CKL2Device() { SetModel(g_VR3Models[VR3MODEL_KL2]); }

CKL2Device::~CKL2Device() = default;
