#include "core/Lawful.h"
#include "platform/Endian.h"
