#pragma once
// Names of the entries of a project archive and the paths they lead to.
//
// An entry name is the path below the project folder with one leading '/' and '/' between the
// parts ("/Load/MEAS/00000003.TML"); a folder entry ends in '/'. Names are stored as UTF-8;
// archives of older versions hold them in the Windows-1252 code page.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The name as text: UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise.
QString DecodeArchiveEntryName(const QByteArray& raw);

// A name as a message may show it: every control character written as an escape ("\0",
// "\x1B"), so that a NUL byte cannot end the text and a line feed cannot break it.
QString ShownArchiveEntryName(const QString& name);
// The same for stored name bytes, decoded as DecodeArchiveEntryName decodes them.
QString ShownArchiveEntryName(const QByteArray& raw);

// Bytes in code page 437, in which ZIP writers on Windows (Info-ZIP, WinZip) store names that
// are not flagged as UTF-8, and in which unzip, Python's zipfile and the ZIP library read them.
QString DecodeCodePage437(const QByteArray& raw);

// Whether unzip writes the entry `name` (its name as the ZIP readers list it) under that very
// name. unzip leaves the control characters (0x00 to 0x1F and 0x7F) and the byte 0xFF out of the
// names it writes, and takes ';' with digits, or none, at the end of a file's name for a VMS
// version number and leaves it out too: "a.TML" and "a<DEL>.TML" or "a.TML;1" become one file,
// while Python's zipfile and the ZIP library list two. False with why (a UI text) for such a
// name.
bool UnzipWritesNameAsListed(const QByteArray& name, QString& why);

// The wear monitor's connection settings file of a project ("OSTREL/qvset.dat"). It holds a
// password or AppKey that is only obscured: it stays with the installation and travels in no
// archive, neither out nor in.
inline constexpr char kWearMonitorFolderName[] = "OSTREL";
inline constexpr char kWearMonitorSettingsName[] = "qvset.dat";
// Whether the entry `name` ("/OSTREL/qvset.dat", the leading '/' may be missing) is that file,
// without regard to case.
bool IsWearMonitorSettingsEntry(QStringView name);

struct ARCHIVEENTRYPATH {
  QStringList parts;    // the path's parts below the project folder, none empty, "." or ".."
  bool folder = false;  // the name ended in '/'
};

// Takes an entry name apart. Refused, with why: an empty name or one naming the project folder
// itself; a backslash anywhere; a second leading '/' (an absolute path); a drive letter; an
// empty part; "." or "..". A name without the leading '/' is taken below the project folder too.
bool SplitArchiveEntryName(const QString& name, ARCHIVEENTRYPATH& path, QString& why);
