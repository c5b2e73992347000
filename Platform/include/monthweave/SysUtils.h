// The platform's exceptions, the assertion, integer-to-text and the pseudo-random generator.
// Every error the platform or the control raises derives from Exception.
#pragma once

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

#include <monthweave/Types.h>

namespace mw {

// The base of every error the platform and the control raise; Message is its text.
class Exception : public std::runtime_error {
 public:
  // An error with the text Message.
  explicit Exception(const String& Message) : std::runtime_error(Message) {}
  // The error's text (what()).
  String Message() const { return what(); }
};

// A failed Assert.
class EAssertionFailed : public Exception {
  using Exception::Exception;
};
// A value that cannot be converted or assigned: not a date, not a number, an Assign between
// classes that do not fit.
class EConvertError : public Exception {
  using Exception::Exception;
};
// A list index out of bounds.
class EListError : public Exception {
  using Exception::Exception;
};
// An image that cannot be read, decoded or made (too large, an unknown format).
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
// A call the object's state does not allow (no window system, a control inside itself, ...).
class EInvalidOperation : public Exception {
  using Exception::Exception;
};

// Raises EAssertionFailed with Message when Condition is false. The message is only turned
// into a String on failure, so a passing assertion costs no allocation.
// @{
void Assert(bool Condition, const char* Message = "Assertion failure");
void Assert(bool Condition, const String& Message);
// @}

// The decimal digits of Value, with a leading "-" when negative.
String IntToStr(int64_t Value);

// Gives a variable a value for the length of a scope and puts the old one back when the scope is
// left, also by an exception.
template <typename T>
class TScopedValue {
 public:
  // Gives Variable Value until the scope ends.
  TScopedValue(T& Variable, T Value) : FVariable(Variable), FOld(std::exchange(Variable, Value)) {}
  ~TScopedValue() { FVariable = std::move(FOld); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& FVariable;
  T FOld;
};

// Pseudo-random numbers: Randomize seeds from the clock; Random(N) is uniform in 0..N-1
// (0 when N <= 0). RandSeed sets a fixed seed for repeatable runs.
// @{
void Randomize();
void RandSeed(uint64_t Seed);
int32_t Random(int32_t N);
// @}

// Where an error goes that cannot be raised to a caller (one caught at the boundary of the event
// loop, or in a destructor): to the handler the application installed, which shows it; without
// one, a line on standard error.
// @{
using TExceptionHandler = std::function<void(const std::exception& E)>;
void ApplicationHandleException(const std::exception& E);
// @}
// Installs Handler and returns the previous one (empty: standard error).
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler Handler);

}  // namespace mw
