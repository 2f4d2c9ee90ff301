#pragma once
// Small hand-made files of the older instruments, built byte by byte from their layouts:
// hand-terminal downloads (".dld") and PMT vibration-analyser files (".ve2" .. ".ve6").
#include <QByteArray>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace olderride {

inline void PutU16(QByteArray& b, int at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
inline void PutU32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void PutF32(QByteArray& b, int at, float v) { PutU32(b, at, std::bit_cast<std::uint32_t>(v)); }
inline void PutF64(QByteArray& b, int at, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  PutU32(b, at, static_cast<std::uint32_t>(bits));
  PutU32(b, at + 4, static_cast<std::uint32_t>(bits >> 32));
}

// One sample record of a download file.
struct DLDSAMPLE {
  int counter = 0;
  std::uint16_t x = 32768, y = 32768, z = 32768;
  std::uint16_t fast1 = 32768, fast2 = 32768;
  std::uint16_t level = 0;
};

// A download file: offsets 32768 and gains 32768 on every channel (a word of 32768 is
// 0 m/s^2, one count is 2 x 9.80665 / 32768 m/s^2), the identity axis matrix, then the
// records and the trailer.
struct DLDFILE {
  QByteArray text = "V 1.20";
  std::uint32_t serial = 12345678;
  double calibDate = 45000.0;  // 2023-03-15
  float gain = 32768.0f;
  std::vector<DLDSAMPLE> samples;
  QByteArray trailer = QByteArray(4, '\0');

  QByteArray Bytes() const {
    QByteArray b(6 + 1 + 128 + 1, '\0');
    std::memcpy(b.data(), text.constData(), 6);
    b[6] = 'D';
    PutU32(b, 7, serial);
    PutF64(b, 7 + 8, calibDate);
    for (int c = 0; c < 4; ++c) {
      PutF32(b, 7 + 16 + 8 * c, 32768.0f);
      PutF32(b, 7 + 20 + 8 * c, gain);
    }
    for (int i = 0; i < 9; ++i) PutF32(b, 7 + 56 + 4 * i, i % 4 == 0 ? 1.0f : 0.0f);
    b[135] = '\r';
    for (const DLDSAMPLE& s : samples) b += Record(s);
    return b + trailer;
  }
  static QByteArray Record(const DLDSAMPLE& s) {
    QByteArray r(17, '\0');
    r[0] = 'N';
    r[1] = static_cast<char>(s.counter);
    PutU16(r, 2, s.x);
    PutU16(r, 4, s.y);
    PutU16(r, 6, s.z);
    PutU16(r, 8, s.fast1);
    PutU16(r, 10, s.fast2);
    PutU16(r, 14, s.level);
    r[16] = '\r';
    return r;
  }
  // `count` records at rest with counters from `first` on (0 after 249) and the levels
  // `level(i)`.
  template <typename Level>
  static std::vector<DLDSAMPLE> Rest(int count, Level level, int first = 0) {
    std::vector<DLDSAMPLE> out;
    for (int i = 0; i < count; ++i) {
      DLDSAMPLE s;
      s.counter = (first + i) % 250;
      s.level = level(i);
      out.push_back(s);
    }
    return out;
  }
};

// The 9-byte trailer of a download file: 0 and the recording time.
inline QByteArray DldDateTrailer(int hour, int minute, int day, int month, int year) {
  QByteArray t(9, '\0');
  t[4] = static_cast<char>(hour);
  t[5] = static_cast<char>(minute);
  t[6] = static_cast<char>(day);
  t[7] = static_cast<char>(month);
  t[8] = static_cast<char>(year - 2000);
  return t;
}

// One sample of an analyser file.
struct PMTSAMPLE {
  std::int16_t x = 0, y = 0, z = 0, sound = 0;
};

// An analyser file: the header fields as texts, then the samples from offset 3666.
struct PMTFILE {
  QByteArray serial = "123456789";
  QByteArray hour = "14", minute = "07", second = "09", month = "03", day = "05", year = "2024";
  std::uint16_t rate = 1024;
  float sensitivity[3] = {10.0f, 10.0f, 10.0f};
  float soundFactor = 0.02f;
  QByteArray name = "Car 2 ";
  std::vector<PMTSAMPLE> samples;

  QByteArray Bytes() const {
    QByteArray b(3666, '\0');
    auto put = [&b](int at, const QByteArray& text, int size) { std::memcpy(b.data() + at, text.constData(), std::min<int>(size, text.size())); };
    put(17, serial, 9);
    put(46, hour, 2);
    put(49, minute, 2);
    put(52, second, 2);
    put(54, month, 2);
    put(57, day, 2);
    put(60, year, 4);
    PutU16(b, 70, rate);
    for (int a = 0; a < 3; ++a) PutF32(b, 76 + 4 * a, sensitivity[a]);
    PutF32(b, 88, soundFactor);
    put(430 + 5 * 64, name, 20);
    for (const PMTSAMPLE& s : samples) {
      QByteArray r(8, '\0');
      PutU16(r, 0, static_cast<std::uint16_t>(s.x));
      PutU16(r, 2, static_cast<std::uint16_t>(s.y));
      PutU16(r, 4, static_cast<std::uint16_t>(s.z));
      PutU16(r, 6, static_cast<std::uint16_t>(s.sound));
      b += r;
    }
    return b;
  }
  // `count` samples at rest with the sound value `sound`.
  static std::vector<PMTSAMPLE> Rest(int count, std::int16_t sound) { return std::vector<PMTSAMPLE>(static_cast<std::size_t>(count), PMTSAMPLE{0, 0, 0, sound}); }
};

}  // namespace olderride
