#pragma once
// What a measurement node of the project tree shows, read from the measurement's file by
// its kind: the caption, the image, the path its entry keeps and, for wear-monitoring
// files, the day group it belongs to. No window is involved; the tree inserts the node.
//
// Captions:
//   most device files   "<date and time> ID: <id>"; without an id the file name (after the
//                       last '/', every ".TML" removed) stands in for the id
//   inspection test set "<date and time> <user id>" of <set>/DOV/PROJDATA.TML
//   inspection device   "<date and time> <measurement name>"; a raw-data file its file name
//   escalator set       the campaign name of <set>/PROJDATA.TML
//   wear monitor file   "<date and time> (UTC) | <start floor>-<stop floor>", "raw" for
//                       ".INV", "T&C" for ".TC1".."TC3"; "*" for a reference ride
//   cloud file          "<date and time> (UTC)", "raw" for ".INV"/".RGZ", "T&C" for ".TCn",
//                       the time being the number the name begins with, in seconds since 1970
// Dates and times are shown in the user's locale; the tree orders dated nodes by their
// recording time, not by the caption's text, so that the order does not depend on the UI
// language's date form.
#include <QDateTime>
#include <QString>

#include <optional>

struct MEASITEMREAD {
  QString caption;
  int image = -1;         // index in the tree's image list; -1 for none
  QString entryPath;      // the path the tree's entry keeps
  QString dayCaption;     // "<date> (UTC)" for kinds 17 and 19, else empty
  // Where the node stands among its siblings: the recording's date and time as written in
  // the file (no time zone applied), in milliseconds; nothing for a node without a
  // recording time (an escalator set, a raw-data file), which is placed by its caption.
  std::optional<qint64> sortTime;
};

// The sort time of a recording made at `dateTime` (its wall-clock date and time).
qint64 MeasurementSortTime(const QDateTime& dateTime);
// The sort time of the day that `sortTime` falls on (its midnight).
qint64 MeasurementSortDay(qint64 sortTime);

// Reads the measurement at `path` as `kind` requires. Nothing when the kind is no
// measurement kind, the file cannot be read with its kind's class or a cloud name does not
// begin with a number. A lift inspection measuring device recording enters its sensor in
// the sensor registry.
std::optional<MEASITEMREAD> ReadMeasurementItem(const QString& path, int kind);

// The node of a wear-monitoring file on disk, from its recording time (UTC), its start and
// stop floors (-1 when not recorded; the caption then shows "-") and whether it is a reference
// ride.
MEASITEMREAD OstrelItem(const QString& path, const QDateTime& recorded, int startFloor, int stopFloor, bool reference);

// Date and time as captions show them: the user's short date and the time with seconds.
QString FormatCaptionDateTime(const QDateTime& dateTime);

// The file name that stands in for a missing id: the part of `path` after its last '/'
// (the last 12 characters when there is none) with every `remove` taken out, case-sensitive.
QString CaptionFileName(const QString& path, const QString& remove = QStringLiteral(".TML"));

// The number a cloud file's name begins with (the name being the part after the last '/'),
// or nothing when it does not begin with a decimal number (digits, optionally after a sign).
std::optional<int> CloudNameNumber(const QString& path);
