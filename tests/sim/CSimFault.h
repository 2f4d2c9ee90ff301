#pragma once
// A fault a simulated device puts into one of its replies.
#include <cstddef>
#include <cstdint>
#include <vector>

struct CSimFault {
  enum class Kind {
    Silence,     // the reply is not sent at all
    Latency,     // the reply starts `ms` of program time late
    Short,       // only the first `count` bytes are sent
    Extra,       // `bytes` are sent after the reply
    Corrupt,     // byte `index` is XORed with `mask`
    Disconnect,  // the link drops after the first `count` bytes of the reply
  };
  Kind kind = Kind::Silence;
  int64_t ms = 0;
  size_t count = 0;
  size_t index = 0;
  uint8_t mask = 0xFF;
  std::vector<uint8_t> bytes;

  static CSimFault Make(Kind kind) {
    CSimFault f;
    f.kind = kind;
    return f;
  }
  static CSimFault Silence() { return Make(Kind::Silence); }
  static CSimFault Latency(int64_t ms) {
    CSimFault f = Make(Kind::Latency);
    f.ms = ms;
    return f;
  }
  static CSimFault Short(size_t keep) {
    CSimFault f = Make(Kind::Short);
    f.count = keep;
    return f;
  }
  static CSimFault Extra(std::vector<uint8_t> bytes) {
    CSimFault f = Make(Kind::Extra);
    f.bytes = std::move(bytes);
    return f;
  }
  static CSimFault Corrupt(size_t index, uint8_t mask = 0xFF) {
    CSimFault f = Make(Kind::Corrupt);
    f.index = index;
    f.mask = mask;
    return f;
  }
  static CSimFault Disconnect(size_t afterBytes = 0) {
    CSimFault f = Make(Kind::Disconnect);
    f.count = afterBytes;
    return f;
  }
};
