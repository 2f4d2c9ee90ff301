#pragma once
// Names in a folder that the framework's text cannot carry: bytes that are no valid UTF-8 do
// not come back from a QString as they were, so its folder listings pass over such files and
// nothing could open them by the name it would give. Copies and exports that must leave
// nothing out without a word ask for them first.
#include <QByteArrayList>
#include <QString>

// The raw names of `folder`'s entries that do not come back from QFile::decodeName as they
// were; empty when there is none or the folder cannot be listed.
QByteArrayList NamesNotCarried(const QString& folder);

// The path of `name` in `folder` as a user may read it, the bytes that are no UTF-8 shown as
// the replacement character.
QString ShownNotCarriedPath(const QString& folder, const QByteArray& name);
