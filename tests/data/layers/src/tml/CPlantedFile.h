#pragma once
#include "platform/Messaging.h"
#include "app/CQuillonDlg.h"
#include "core/AppGlobals.h"
