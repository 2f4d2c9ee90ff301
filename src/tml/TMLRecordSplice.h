#pragma once
// Replacing one record of a TML file in its bytes, keeping every other byte as it was: what a
// file class does not know (records of newer devices or programs) survives an edit.
// A record is '<', its uint32 payload length (little-endian), its tag, '>', then the payload.
#include <QByteArray>

#include "tml/CTMLItem.h"

#include <optional>
#include <string_view>

// The record `tag` with `payload`, as it stands in a file.
QByteArray TMLRecordBytes(std::string_view tag, const QByteArray& payload);

// Why a splice was refused.
enum class TMLSPLICE {
  NotRecords,  // the bytes before the end record are no clean sequence of records
  TwoRecords,  // the tag stands more than once: which record a reader takes is unclear
};

// Puts `record` (a whole record, see TMLRecordBytes) in the place of the top-level record named
// `tag` of `file`; without such a record it goes in front of the end record, or at the end when
// there is none. Every other byte stays as it was: the end record and any bytes behind it are
// kept unread. False (out unchanged, `why` told when given) when the bytes before the end record
// do not form a clean sequence of records, or when `tag` stands more than once (also in a clean
// run of records behind the end record), so that nothing is guessed.
bool SpliceTMLRecord(const QByteArray& file, std::string_view tag, const QByteArray& record, QByteArray& out,
                     TMLSPLICE* why = nullptr);

// The payload of the first top-level record named `tag` before the end record. Nothing when
// there is none, or when the bytes before the end record do not form a clean sequence of records.
std::optional<QByteArray> TMLRecordPayload(const QByteArray& file, std::string_view tag);

// SpliceTMLRecord with the record that `item` holds: its tag and its payload as they are.
bool SpliceTMLItem(const QByteArray& file, const CTMLItem& item, QByteArray& out, TMLSPLICE* why = nullptr);
