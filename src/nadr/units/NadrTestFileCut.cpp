/*
 * Cuts a window of records out as a TML file of its own, then corrects that file through its file
 * class. CNadrWindowFile needs Begin, then the Append calls, then Finish; a failed write sets a
 * flag that stops the later calls, and the bytes counted meanwhile become the length patched in at
 * the end. The two fix functions load the finished file, copy its channels out, fit and pad them
 * to one record count, put them back, move the start time and save over the same path.
 */
#include "nadr/units/NadrTestFileCut.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "nadr/units/NadrChannelFit.h"
#include "nadr/units/NadrProjectRow.h"
#include "platform/CFileSaver.h"
#include "platform/LocalZoneOfThread.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

constexpr char kCutMeasurementTag[] = "Measurement>";
constexpr char kCutEndTag[] = "EndOfFile>";

void CutPutU32(char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// `samples` made `count` long, the last sample repeated (or zeros when there is none).
void CutPadTo(std::vector<std::int16_t>& samples, std::size_t count) {
  // A `count` below the present size cuts the tail off instead, which happens to fast samples
  // beyond the last whole tick.
  samples.resize(count, samples.empty() ? std::int16_t{0} : samples.back());
}

// The date record moved by whole seconds (UTC arithmetic: no daylight-saving jumps); a reading
// the zone skips (the unit's clock was not set forward) stays as recorded.
template <class DATEITEM>
void CutMoveDate(DATEITEM& item, std::uint64_t firstRecord, double rate) {
  if (!item.IsValid() || rate <= 0.0) return;
  const QDateTime local = item.GetDateTime().ToQDateTime();
  if (!local.isValid()) return;
  // Fractions of a second are dropped: record 2500 at 1000 records per second moves the date by 2
  // s.
  const auto seconds = static_cast<qint64>(std::floor(static_cast<double>(firstRecord) / rate));
  const QDateTime moved = QDateTime(local.date(), local.time(), QTimeZone::utc()).addSecs(seconds);
  item.SetDateTime(COleDateTime::FromQDateTime(LocalDateTime(moved.date(), moved.time())));
}

}  // namespace

// ---- the raw file

CNadrWindowFile::CNadrWindowFile() = default;
// Defined here, where CFileSaver is a complete type: the header only declares it, and unique_ptr
// cannot delete an incomplete type.
CNadrWindowFile::~CNadrWindowFile() = default;

bool CNadrWindowFile::Begin(const QString& path, const QByteArray& header) {
  m_pFile = std::make_unique<CFileSaver>(path);
  m_qwBytes = 0;
  m_bFailed = false;
  if (!m_pFile->Open()) return false;
  // 17 bytes: '<', the 4-byte length at offset 1, then the tag's 12 characters without the
  // terminating zero. The length is not known yet; Finish overwrites it.
  char opening[17] = {'<'};
  CutPutU32(opening + 1, 0);
  std::copy_n(kCutMeasurementTag, 12, opening + 5);
  m_bFailed = !m_pFile->Write(header) || !m_pFile->Write(opening, sizeof opening);
  return !m_bFailed;
}

bool CNadrWindowFile::Append(const std::uint8_t* data, std::size_t bytes) {
  if (m_bFailed || !m_pFile || !m_pFile->isOpen()) return false;
  m_bFailed = !m_pFile->Write(reinterpret_cast<const char*>(data), static_cast<qint64>(bytes));
  m_qwBytes += bytes;
  return !m_bFailed;
}

bool CNadrWindowFile::Finish() {
  // The length field has 32 bits, so 4294967295 record bytes are the most that can be finished.
  if (m_bFailed || !m_pFile || !m_pFile->isOpen() || m_qwBytes > std::numeric_limits<std::uint32_t>::max()) {
    Discard();
    return false;
  }
  char end[15] = {'<'};
  CutPutU32(end + 1, 0);
  std::copy_n(kCutEndTag, 10, end + 5);
  char length[4];
  CutPutU32(length, static_cast<std::uint32_t>(m_qwBytes));
  // Taken before the end record is written, while the position is just behind the records. Going
  // back over them and 16 of the 17 opening bytes lands right after '<': with a 100-byte header
  // and 40 record bytes, 157 - 40 - 16 = 101.
  const qint64 lengthAt = m_pFile->pos() - static_cast<qint64>(m_qwBytes) - 16;
  const bool ok = m_pFile->Write(end, sizeof end) && m_pFile->seek(lengthAt) && m_pFile->Write(length, 4) &&
                  m_pFile->Commit();
  if (!ok) Discard();
  m_pFile.reset();
  return ok;
}

void CNadrWindowFile::Discard() {
  if (m_pFile) m_pFile->Cancel();
}

// ---- the reloaded files

NADRFILEFIX NadrFixAccelFile(const QString& path, double duration, std::uint64_t firstRecord) {
  NADRFILEFIX fix;
  CTMLFileVR3 file;
  if (!file.Load(path, kTMLAllRecords)) return fix;
  if (file.m_bSensorAdded) NadrRegisterSensors(file.m_arrSensorItems);
  // A reference, because SetData below has to change the object that Save writes.
  CTMLVR3ItemContinousData& data = file.m_Measurement;
  // At least 1, since the fast channel's size is divided by it.
  const int fastPerRecord = std::max(1, data.m_nFastPerRecord);
  std::array<std::vector<std::int16_t>, 4> channels;
  for (int c = 0; c < 4; ++c) {
    const int n = std::max(0, data.GetSampleCount(c));
    channels[c].reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) channels[c].push_back(static_cast<std::int16_t>(data.GetValue(static_cast<std::uint32_t>(i), c)));
    // The file's effective rates: the parameters' rates, the channel's default for 0.
    const NADRCHANNELFIT fit = NadrFitChannel(channels[c], data.m_wRate[c], duration, c == 3);
    if (!fit.corrected && fit.k > 0) fix.shortened = true;
  }
  // Whole ticks only: 4003 fast samples at 4 per record count as 1000 records, and unless another
  // channel is longer, the last 3 are cut off below.
  std::size_t count = channels[3].size() / static_cast<std::size_t>(fastPerRecord);
  for (int c = 0; c < 3; ++c) count = std::max(count, channels[c].size());
  if (count > std::numeric_limits<std::uint32_t>::max()) return fix;
  for (int c = 0; c < 3; ++c) CutPadTo(channels[c], count);
  CutPadTo(channels[3], count * static_cast<std::size_t>(fastPerRecord));
  if (!data.SetData(channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data(),
                    static_cast<std::uint32_t>(count)))
    return fix;
  // A rate of 0 in the file is taken as 1000 records per second here; without records the date
  // stays.
  if (count != 0) CutMoveDate(file.m_DateTime, firstRecord, data.m_wRate[0] > 0 ? data.m_wRate[0] : 1000.0);
  fix.saved = file.Save(path);
  return fix;
}

NADRFILEFIX NadrFixLoadFile(const QString& path, double duration, std::uint64_t firstRecord) {
  NADRFILEFIX fix;
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kTMLAllRecords)) return fix;
  if (file.m_bSensorsRead) NadrRegisterSensors(file.m_arrSensors);
  CTMLTAVItemContinousData& data = file.m_Measurement;
  const unsigned n = data.GetSampleCount();
  const double rate = data.m_dRate;
  std::array<std::vector<std::int16_t>, CTMLTAVItemContinousData::kChannels> channels;
  // A single-channel recording carries channel 0 only; the others stay empty (padded below).
  const unsigned carried = data.GetLayout() == CTMLTAVItemContinousData::Layout::C ? 1u : unsigned(channels.size());
  std::size_t count = 0;
  for (unsigned c = 0; c < carried; ++c) {
    channels[c].reserve(n);
    for (unsigned s = 0; s < n; ++s)
      channels[c].push_back(static_cast<std::int16_t>(static_cast<long long>(data.GetValue(s, c))));
    const NADRCHANNELFIT fit = NadrFitChannel(channels[c], rate, duration, false);
    if (!fit.corrected && fit.k > 0) fix.shortened = true;
    count = std::max(count, channels[c].size());
  }
  if (count > std::numeric_limits<unsigned>::max()) return fix;
  std::array<const std::int16_t*, CTMLTAVItemContinousData::kChannels> pointers{};
  // Runs over all channels, not just those carried: SetData takes a pointer for each, so the empty
  // ones become `count` zeros.
  for (unsigned c = 0; c < channels.size(); ++c) {
    CutPadTo(channels[c], count);
    // Taken after the padding, which may move the vector's storage.
    pointers[c] = channels[c].data();
  }
  if (!data.SetData(pointers, static_cast<unsigned>(count))) return fix;
  if (count != 0) CutMoveDate(file.m_DateTime, firstRecord, rate);
  fix.saved = file.Save(path);
  return fix;
}
