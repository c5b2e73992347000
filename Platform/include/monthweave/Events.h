// Event slots. A slot holds at most one handler; calling it keeps the handler alive until the
// call returns, so a handler may clear or replace its own slot, or free the object that owns
// the slot, while it runs. Setting a handler allocates once; calling one allocates nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace mw {

// An event slot for handlers of the call signature Signature, R(Args...).
template <typename Signature>
class TEvent;

// An event slot for handlers of type std::function<R(Args...)>: empty or holding one handler,
// which a call keeps alive until it returns. Controls keep their events in these.
template <typename R, typename... Args>
class TEvent<R(Args...)> {
 public:
  // The handler type.
  using THandler = std::function<R(Args...)>;

  // An empty slot, or one holding Handler; assigning a handler replaces the one held, and an
  // empty function or nullptr empties the slot.
  // @{
  TEvent() = default;
  TEvent(THandler Handler) { Set(std::move(Handler)); }  // NOLINT: a slot is set from a handler
  TEvent& operator=(THandler Handler) {
    Set(std::move(Handler));
    return *this;
  }
  TEvent& operator=(std::nullptr_t) {
    FHandler.reset();
    return *this;
  }
  // @}

  // Whether the slot holds a handler.
  explicit operator bool() const { return FHandler != nullptr; }

  // The handler (an empty function for an empty slot).
  const THandler& Handler() const { return FHandler ? *FHandler : Empty(); }
  operator const THandler&() const { return Handler(); }  // NOLINT: getters return the handler

  // Calls the handler, if any; an empty slot returns R's default value.
  R operator()(Args... A) const {
    const std::shared_ptr<const THandler> Keep = FHandler;
    if (!Keep) return R();
    return (*Keep)(std::forward<Args>(A)...);
  }

 private:
  static const THandler& Empty() {
    static const THandler None;
    return None;
  }
  void Set(THandler Handler) {
    if (Handler)
      FHandler = std::make_shared<const THandler>(std::move(Handler));
    else
      FHandler.reset();
  }

  std::shared_ptr<const THandler> FHandler;
};

// The call signature of a function type; defined for std::function.
template <typename Function>
struct TSignatureOf;
// The call signature of a std::function type, for TSlot.
template <typename Signature>
struct TSignatureOf<std::function<Signature>> {
  using Type = Signature;  // R(Args...)
};

// The slot of an event type named by its std::function alias: TSlot<TNotifyEvent>.
template <typename Function>
using TSlot = TEvent<typename TSignatureOf<Function>::Type>;

}  // namespace mw
