#pragma once
// A test-control unit's project-data file (PROJDATA.TML) with a project record whose fields
// are set one by one at their byte offsets.
#include <QByteArray>

#include <cstdint>
#include <cstring>

#include "TestDOVFiles.h"
#include "TestTMLFiles.h"

namespace dovprojecttest {

// The 72-byte project record, fields at their byte offsets.
struct DovRecord {
  QByteArray name = QByteArray("\x1F\x12\x1A\x0F\x03\x01", 6);  // "LIFT42"
  QByteArray serial = QByteArray("\x18\x06", 2);                 // "S7"
  std::uint16_t load = 630, speed = 160;
  std::uint8_t suspIn = 1, suspOut = 1, ropes = 6, compensation = 0, flags = 0, ropeKind = 3;
  std::uint8_t ropeA = 8, ropeB = 50, belt = 0;
  float chain = 0.0f, height = 0.0f;
  std::uint8_t tieRopes = 2, tieA = 10, tieB = 0, brake = 5, safeties = 6;
  std::uint16_t car = 600, cw = 900, tie = 100;

  QByteArray Bytes() const {
    QByteArray r(72, '\0');
    for (int i = 0; i < 16; ++i) {
      r[4 + i] = i < name.size() ? name[i] : '\xFF';
      r[20 + i] = i < serial.size() ? serial[i] : '\xFF';
    }
    auto u16 = [&r](int at, std::uint16_t v) {
      r[at] = static_cast<char>(v & 0xFF);
      r[at + 1] = static_cast<char>(v >> 8);
    };
    auto f32 = [&r](int at, float v) { std::memcpy(r.data() + at, &v, 4); };
    u16(36, load);
    u16(38, speed);
    const std::uint8_t bytes[] = {suspIn, suspOut, ropes, compensation, flags, ropeKind, ropeA, ropeB, belt};
    for (int i = 0; i < 9; ++i) r[40 + i] = static_cast<char>(bytes[i]);
    f32(52, chain);
    f32(56, height);
    const std::uint8_t tail[] = {tieRopes, tieA, tieB, brake, safeties};
    for (int i = 0; i < 5; ++i) r[61 + i] = static_cast<char>(tail[i]);
    u16(66, car);
    u16(68, cw);
    u16(70, tie);
    return r;
  }
};

// A test file with the record, the unit system of its parameter block (none: no block) and
// the stored kinds of its tests.
inline QByteArray DovFile(const DovRecord& record, int unitSystem, const QByteArray& tests) {
  QByteArray out = dovtest::kDOVVersion122;
  if (unitSystem >= 0) {
    dovtest::ParamSpec params;
    params.unitSystem = static_cast<std::uint8_t>(unitSystem);
    out += tmltest::Record("Parameters", dovtest::ParamRecord(params));
  }
  out += tmltest::Record("DateTime", dovtest::Digits("240301101530"));
  out += tmltest::Record("ProjectData", record.Bytes());
  if (!tests.isEmpty()) out += tmltest::Record("TestData", tests);
  return out + tmltest::kEndRecord;
}

}  // namespace dovprojecttest
