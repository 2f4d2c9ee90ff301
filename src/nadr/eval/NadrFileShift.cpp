/*
 * Moves the start of a recording by whole records. The two file functions load a file, copy its
 * payload, let ShiftAccelRecords or ShiftLoadRecords pad or trim that copy, then put it back,
 * decode it and save under the same path. Both record functions get their count from
 * NadrShiftRecordCount and refuse before touching the payload. Saving comes last, so an earlier
 * failure leaves the file on disk as it was.
 */
#include "nadr/eval/NadrFileShift.h"

#include <cmath>
#include <cstring>

#include "platform/Endian.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {
// Whole records to move by, truncated toward zero; nullopt-like false when the shift is not
// finite or moves by more records than `records`.
bool NadrShiftRecordCount(double exactRecords, std::int64_t records, std::int64_t& k) {
  // The range test comes before the cast, because converting a double beyond int64 is undefined.
  // With 10 records, -10.9 becomes -10 and is accepted, which removes all whole records, while 11
  // is refused.
  if (!std::isfinite(exactRecords)) return false;
  const double truncated = std::trunc(exactRecords);
  if (std::fabs(truncated) > static_cast<double>(records)) return false;
  k = static_cast<std::int64_t>(truncated);
  return true;
}

// Counter of a layout's first record, 0 when there is none.
std::uint32_t NadrFirstCounter(const QByteArray& payload, std::uint32_t counterOffset, std::uint32_t recordSize) {
  if (static_cast<std::uint32_t>(payload.size()) < recordSize) return 0;
  return endian::LoadU32LE(reinterpret_cast<const std::uint8_t*>(payload.constData()) + counterOffset);
}

constexpr std::uint32_t kNadrLoadRecordWithCounter7 = 7;
constexpr std::uint32_t kNadrLoadRecordWithCounter29 = 29;
constexpr std::uint8_t kNadrLoadEndByte = 0x10;
}  // namespace

bool ShiftAccelRecords(QByteArray& payload, int n, double rate, double offset, const NadrAccelSample& sample) {
  if (n <= 0 || !std::isfinite(rate) || !std::isfinite(offset)) return false;
  const std::uint32_t size = 12u + 2u * static_cast<std::uint32_t>(n);
  // Integer division ignores an incomplete record at the end. Those bytes stay in the payload but
  // do not raise the limit for the shift.
  const std::int64_t records = payload.size() / size;
  std::int64_t k = 0;
  // At 6000 samples per second and n = 60, an offset of 0.5 s gives 0.5 × 6000 / 60 = 50 records.
  if (!NadrShiftRecordCount(offset * rate / n, records, k)) return false;
  // k = 0 also ends here: nothing is removed and the call succeeds. From here on k > 0, and since
  // k may not exceed the records, a first record exists to count back from.
  if (k <= 0) {
    payload.remove(0, static_cast<qsizetype>(-k * size));
    return true;
  }
  const std::uint32_t first = NadrFirstCounter(payload, 1, size);
  QByteArray pad(static_cast<qsizetype>(k * size), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(pad.data());
  for (std::int64_t r = 0; r < k; ++r) {
    std::uint8_t* rec = out + r * size;
    rec[0] = 'S';
    // With first = 500 and k = 3 the padding gets 497, 498 and 499. The arithmetic is unsigned, so
    // a first counter smaller than k wraps around instead of overflowing.
    endian::StoreU32LE(rec + 1, first - static_cast<std::uint32_t>(k) + static_cast<std::uint32_t>(r));
    for (int c = 0; c < 3; ++c)
      endian::StoreU16LE(rec + 5 + 2 * c, static_cast<std::uint16_t>(sample(static_cast<std::uint32_t>(r % 100), c)));
    // The fast values start at byte 11, after the 'S', the four counter bytes and three 16-bit
    // slow values. They repeat the first 600 fast samples, so long padding cycles through real
    // signal.
    for (int j = 0; j < n; ++j)
      endian::StoreU16LE(rec + 11 + 2 * j, static_cast<std::uint16_t>(sample(static_cast<std::uint32_t>((r * n + j) % 600), 3)));
    rec[size - 1] = '\n';
  }
  payload.prepend(pad);
  return true;
}

bool ShiftLoadRecords(QByteArray& payload, std::uint32_t recordSize, double offset) {
  if (recordSize == 0 || !std::isfinite(offset)) return false;
  const std::int64_t records = payload.size() / recordSize;
  std::int64_t k = 0;
  if (!NadrShiftRecordCount(offset / 0.001, records, k)) return false;
  if (k <= 0) {
    payload.remove(0, static_cast<qsizetype>(-k * recordSize));
    return true;
  }
  const bool counted = recordSize == kNadrLoadRecordWithCounter7 || recordSize == kNadrLoadRecordWithCounter29;
  QByteArray model(static_cast<qsizetype>(recordSize), '\0');
  // Copying the first record keeps its other bytes in the padding. The loop below then overwrites
  // the counter and end byte in this one buffer before each append.
  if (records > 0) std::memcpy(model.data(), payload.constData(), recordSize);
  const std::uint32_t first = counted ? NadrFirstCounter(payload, 0, recordSize) : 0;
  QByteArray pad;
  pad.reserve(static_cast<qsizetype>(k * recordSize));
  for (std::int64_t r = 0; r < k; ++r) {
    auto* rec = reinterpret_cast<std::uint8_t*>(model.data());
    if (counted) {
      endian::StoreU32LE(rec, first - static_cast<std::uint32_t>(k) + static_cast<std::uint32_t>(r));
      rec[recordSize - 1] = kNadrLoadEndByte;
    }
    pad.append(model);
  }
  payload.prepend(pad);
  return true;
}

bool ShiftAccelFileStart(const QString& path, double offset) {
  CTMLFileVR3 file;
  if (!file.Load(path, kTMLAllRecords) || !file.m_Measurement.IsValid()) return false;
  double rate = 1.0;
  if (file.m_Parameters.IsValid()) {
    const std::uint16_t stored = file.m_Parameters.m_Block.wRate[3];
    rate = stored == 0 ? 6000.0 : stored;
  }
  const CTMLVR3ItemContinousData& data = file.m_Measurement;
  const auto bytes = data.GetPayload();
  QByteArray payload(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  // The lambda reads the decoded values of the loaded file by reference, so it must be used before
  // SetPayload and Decode replace them. The padding goes into the separate payload copy meanwhile.
  const NadrAccelSample sample = [&data](std::uint32_t index, int channel) { return data.GetValue(index, channel); };
  if (!ShiftAccelRecords(payload, data.m_nFastPerRecord, rate, offset, sample)) return false;
  // Decoding again brings the decoded values in line with the new payload and rejects one that no
  // longer decodes before anything is saved.
  if (!file.m_Measurement.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())) ||
      !file.m_Measurement.Decode())
    return false;
  return file.Save(path);
}

bool ShiftLoadFileStart(const QString& path, double offset) {
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kTMLAllRecords) || !file.m_Measurement.IsValid()) return false;
  // The record size depends on the layout of the loaded file. A size of 0 is refused by
  // ShiftLoadRecords.
  const std::uint32_t size = CTMLTAVItemContinousData::RecordSize(file.m_Measurement.GetLayout());
  const auto bytes = file.m_Measurement.GetPayload();
  QByteArray payload(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  if (!ShiftLoadRecords(payload, size, offset)) return false;
  if (!file.m_Measurement.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())) ||
      !file.m_Measurement.Decode())
    return false;
  return file.Save(path);
}
