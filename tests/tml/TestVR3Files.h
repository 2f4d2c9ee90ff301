#pragma once
// Raw bytes of an acceleration recorder's file header, for the tests: what the project tree
// and the lists read of a recording.
#include <QByteArray>
#include <QString>

#include "TestDOVFiles.h"
#include "TestTMLFiles.h"

namespace vr3test {

// The recorder's 191-byte calibration block: zeros and the byte sum of the first 189 bytes (0)
// at 189.
inline QByteArray CalibrationBlock() { return QByteArray(191, '\0'); }

// 16 UTF-16LE characters, blank-padded: the id record of the device files.
inline QByteArray WideId(const QString& id) { return dovtest::Utf16(id.leftJustified(16, QLatin1Char(' '))); }

// A recording's header without samples, stamped with `dateTime` ("YYMMDDhhmmss", the device's
// clock reading).
inline QByteArray HeaderFile(const QString& id, const char* dateTime = "240601103015") {
  return tmltest::Record("Version", "VR3 V1.00\r\n") + tmltest::Record("Parameters", CalibrationBlock()) +
         tmltest::Record("DateTime", dovtest::Digits(dateTime)) + tmltest::Record("ID_Index", WideId(id)) +
         tmltest::kEndRecord;
}

}  // namespace vr3test
