#pragma once
// One message of the program as it travels between windows and threads: the message value,
// the two integer parameters and an owned payload.
//
// A payload is an object the sender gives away with the message (a path, a measurement
// reference, a project record, a block of samples). It belongs to the message and is freed
// with it on every path: after the receiver's handler ran, when no handler takes the message,
// and when the receiver is destroyed before the message is delivered. A handler that keeps
// the object moves it out with TakePayload; a relay moves the whole message on.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

class CMessagePayload {
public:
  virtual ~CMessagePayload() = default;
};

template <class T>
class TMessagePayload final : public CMessagePayload {
public:
  explicit TMessagePayload(T v) : value(std::move(v)) {}
  T value;
};

using MessagePayloadPtr = std::unique_ptr<CMessagePayload>;

// Wraps a value as a message payload.
template <class T>
MessagePayloadPtr MakeMessagePayload(T value) {
  return std::make_unique<TMessagePayload<T>>(std::move(value));
}

struct PROGRAMMESSAGE {
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  MessagePayloadPtr payload;

  // The payload as a T, or nullptr when there is none or it holds another type.
  template <class T>
  T* Payload() const {
    auto* holder = dynamic_cast<TMessagePayload<T>*>(payload.get());
    return holder ? &holder->value : nullptr;
  }

  // Moves the payload's value out and frees the holder; nothing when there is no payload of
  // type T (the payload then stays with the message and is freed with it).
  template <class T>
  std::optional<T> TakePayload() {
    T* p = Payload<T>();
    if (!p) return std::nullopt;
    std::optional<T> value(std::move(*p));
    payload.reset();
    return value;
  }
};
