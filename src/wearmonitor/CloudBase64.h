#pragma once
// A fast decoder for the common form of the cloud's Base64 answers: the standard alphabet, a
// multiple of four characters, "=" padding only at the end. Qt's decoder goes character by
// character with a branch each and took most of a download's time; this one goes four
// characters at a time through a table.
#include <QByteArray>

// Decodes `text` in place when it has the common form and answers true; any other text
// (other characters, no padding, blanks) is left as it was and the answer is false, so that a
// general decoder can judge it.
bool DecodeCommonBase64(QByteArray& text);
