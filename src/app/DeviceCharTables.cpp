#include "app/CQuillonApp.h"

void CQuillonApp::InitDeviceCharTables() {}
