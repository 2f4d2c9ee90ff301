#pragma once
// Compares a typed secret with the real one in time that depends only on their lengths, not
// on where they first differ.
#include <QString>

bool SecretEquals(const QString& typed, const QString& secret);
