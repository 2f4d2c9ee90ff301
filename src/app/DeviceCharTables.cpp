#include "app/CQuillonApp.h"
#include "app/DeviceCharTable.h"

void CQuillonApp::InitDeviceCharTables() { FillDeviceCharTable(); }
