/*
 * Fills the device character table by handing on to the core function.
 */
#include "app/CQuillonApp.h"
#include "core/DeviceCharTable.h"

void CQuillonApp::InitDeviceCharTables() { FillDeviceCharTable(); }
