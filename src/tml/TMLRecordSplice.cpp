#include "tml/TMLRecordSplice.h"

#include <cstdint>
#include <optional>
#include <span>

namespace {

// As long as a tag the file reader takes.
constexpr qsizetype kSpliceMaxTagLength = CTMLItem::kMaxReadTag;
constexpr std::string_view kSpliceEndTag = "EndOfFile";

struct SPLICERECORD {
  qsizetype start = 0;
  qsizetype end = 0;  // one past the payload
  std::string_view tag;
};

// The record starting at pos; nothing when the bytes there are no whole record.
std::optional<SPLICERECORD> RecordAt(const QByteArray& file, qsizetype pos) {
  const qsizetype size = file.size();
  if (pos + 6 > size || file[pos] != '<') return std::nullopt;
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= std::uint32_t(static_cast<std::uint8_t>(file[pos + 1 + i])) << (8 * i);
  const qsizetype tagStart = pos + 5;
  // The tag runs up to the first '>'; like the file reader, an empty one is a tag too.
  const qsizetype close = file.indexOf('>', tagStart);
  if (close < 0 || close - tagStart > kSpliceMaxTagLength) return std::nullopt;
  if (static_cast<qint64>(length) > size - (close + 1)) return std::nullopt;
  SPLICERECORD record;
  record.start = pos;
  record.end = close + 1 + static_cast<qsizetype>(length);
  record.tag = std::string_view(file.constData() + tagStart, static_cast<std::size_t>(close - tagStart));
  return record;
}

}  // namespace

QByteArray TMLRecordBytes(std::string_view tag, const QByteArray& payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  QByteArray out;
  out.reserve(6 + static_cast<qsizetype>(tag.size()) + payload.size());
  out.append('<');
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
  out.append(tag.data(), static_cast<qsizetype>(tag.size()));
  out.append('>');
  out.append(payload);
  return out;
}

namespace {
// Whether a clean run of records from pos on (stopping at the first bytes that are none) holds
// one named `tag`: behind the end record, where a reader that goes on past it would take it.
bool TagInRecordsFrom(const QByteArray& file, qsizetype pos, std::string_view tag) {
  while (pos < file.size()) {
    const std::optional<SPLICERECORD> r = RecordAt(file, pos);
    if (!r) return false;
    if (r->tag == tag) return true;
    pos = r->end;
  }
  return false;
}
}  // namespace

bool SpliceTMLRecord(const QByteArray& file, std::string_view tag, const QByteArray& record, QByteArray& out,
                     TMLSPLICE* why) {
  const auto refuse = [why](TMLSPLICE fault) {
    if (why) *why = fault;
    return false;
  };
  QByteArray result;
  result.reserve(file.size() + record.size());
  bool placed = false;
  qsizetype pos = 0;
  while (pos < file.size()) {
    const std::optional<SPLICERECORD> r = RecordAt(file, pos);
    if (!r) return refuse(TMLSPLICE::NotRecords);
    if (r->tag == tag) {
      // A second record of the tag: which one a reader takes is not for this code to guess.
      if (placed) return refuse(TMLSPLICE::TwoRecords);
      result.append(record);
      placed = true;
    } else if (r->tag == kSpliceEndTag) {
      // The end record and whatever follows it stay as they are.
      if (TagInRecordsFrom(file, r->end, tag)) return refuse(TMLSPLICE::TwoRecords);
      if (!placed) result.append(record);
      result.append(file.constData() + r->start, file.size() - r->start);
      out = std::move(result);
      return true;
    } else {
      result.append(file.constData() + r->start, r->end - r->start);
    }
    pos = r->end;
  }
  if (!placed) result.append(record);
  out = std::move(result);
  return true;
}

std::optional<QByteArray> TMLRecordPayload(const QByteArray& file, std::string_view tag) {
  for (qsizetype pos = 0; pos < file.size();) {
    const std::optional<SPLICERECORD> r = RecordAt(file, pos);
    if (!r || r->tag == kSpliceEndTag) return std::nullopt;
    if (r->tag == tag) {
      const qsizetype payload = r->start + 1 + 4 + static_cast<qsizetype>(r->tag.size()) + 1;
      return file.mid(payload, r->end - payload);
    }
    pos = r->end;
  }
  return std::nullopt;
}

bool SpliceTMLItem(const QByteArray& file, const CTMLItem& item, QByteArray& out, TMLSPLICE* why) {
  const std::span<const std::uint8_t> payload = item.GetPayload();
  const QByteArray bytes(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size()));
  return SpliceTMLRecord(file, item.GetTag(), TMLRecordBytes(item.GetTag(), bytes), out, why);
}
